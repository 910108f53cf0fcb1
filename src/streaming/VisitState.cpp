#include "streaming/VisitState.h"

#include "render/GpuSprite.h"
#include "render/PanoramaTile.h"

void VisitState::Reset() {
    *this = VisitState{};
}
