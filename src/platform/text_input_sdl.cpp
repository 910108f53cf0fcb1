/*
 * Passes the focused field's rectangle and the start and stop of text input to SDL, and does
 * nothing while SDL's video subsystem is not initialised.
 */
#include <SDL.h>

#include "platform/text_input.h"

namespace platform {

void StartNativeTextInput(const TextInputViewport& viewport) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_Rect rect{static_cast<int>(viewport.x), static_cast<int>(viewport.y), static_cast<int>(viewport.width),
                  static_cast<int>(viewport.height)};
    SDL_SetTextInputRect(&rect);
    SDL_StartTextInput();
}

void StopNativeTextInput() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_StopTextInput();
}

}  // namespace platform
