/*
 * Returns the whole shell record to its defaults, destroying the menu, dialog and head tracker it
 * owns.
 */
#include "app/ShellState.h"

#include "app/Launcher.h"
#include "menu/MenuScreen.h"
#include "render/GpuSprite.h"
#include "ui/MessageDialog.h"
#include "viewer/HeadTracker.h"

void ShellState::Reset() {
    *this = ShellState{};
}
