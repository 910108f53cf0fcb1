#pragma once
// For the platform's own GPU layer: the window of the window stage, to make its drawing surface on.

struct SDL_Window;

namespace platform {

// The installed window stage's SDL window, or nullptr (headless, or no stage).
[[nodiscard]] SDL_Window* CurrentSdlWindow();

}  // namespace platform
