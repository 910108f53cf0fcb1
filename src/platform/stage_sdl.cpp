// The window stage over SDL2: a resizable high-density window whose focus becomes activate and deactivate and
// whose close becomes exiting. Mouse events that SDL makes from touches are dropped, and no touch is made
// from the mouse, so each counts once; the mouse leaving the window is a pointer leave. The wheel gives 3 per
// notch; the right and middle buttons are passed on with their button (the stage keeps them from the app's
// pointer listeners). The system cursor is the window's: the pointing hand or the default arrow, shown or
// hidden. A window knows no device orientation; turning it changes nothing. Kept awake, it holds the screen
// saver off. A refused full screen keeps SDL's message.
// Between ticks the loop waits on SDL's queue until the next tick of the current rate, so a low rate never
// delays a quit. Frames drawn without the GPU are copied onto the window's own surface.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/gpu.h"
#include "platform/graphics2d.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/text_input.h"
#include "platform/stage.h"
#include "platform/stage_sdl.h"
#include "platform/system_info.h"

namespace platform {
namespace {

// The longest single wait on HTTP sockets in AwaitTick. Window events are polled only between
// these waits, so a longer slice would make input slower to notice during a transfer.
constexpr int HTTP_WAIT_SLICE_MS = 2;
// The wheel's delta for one notch.
constexpr double WHEEL_NOTCH = 3;

// Maps an SDL key symbol to the stage's key code: named keys through the switch, then three ranges
// by arithmetic, then KEY_NONE. The symbol names the unshifted key, so letters arrive in lower
// case.
int KeyCodeOf(const SDL_Keysym& key) {
    const SDL_Keycode sym = key.sym;
    switch (sym) {
        case SDLK_ESCAPE:
            return KEY_ESCAPE;
        case SDLK_AC_BACK:
            return KEY_BACK;
        case SDLK_BACKSPACE:
            return KEY_BACKSPACE;
        case SDLK_TAB:
            return KEY_TAB;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KEY_ENTER;
        case SDLK_SPACE:
            return KEY_SPACE;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return KEY_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return KEY_CONTROL;
        case SDLK_MENU:
        case SDLK_APPLICATION:
            return KEY_MENU;
        case SDLK_LEFT:
            return KEY_LEFT;
        case SDLK_UP:
            return KEY_UP;
        case SDLK_RIGHT:
            return KEY_RIGHT;
        case SDLK_DOWN:
            return KEY_DOWN;
        case SDLK_PAGEUP:
            return KEY_PAGE_UP;
        case SDLK_PAGEDOWN:
            return KEY_PAGE_DOWN;
        case SDLK_PLUS:
        case SDLK_EQUALS:
        case SDLK_KP_PLUS:
            return KEY_PLUS;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            return KEY_MINUS;
        // SDL numbers the keypad digits 1 to 9 in a row and puts 0 after 9, so 0 needs its own
        // case and the range below covers the rest.
        case SDLK_KP_0:
            return KEY_NUMPAD_0;
        default:
            break;
    }
    // Keypad 5 is four past SDLK_KP_1, which gives KEY_NUMPAD_0 + 1 + 4, that is KEY_NUMPAD_0 + 5.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return KEY_NUMPAD_0 + 1 + (sym - SDLK_KP_1);
    if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return sym;
    return KEY_NONE;
}

// Finds the character for a key that KeyCodeOf has already mapped. A non-zero character in
// KEY_TABLE wins; otherwise the symbol itself serves if it is printable ASCII, and 0 means no
// character.
uint32_t CharCodeOf(const SDL_Keysym& key, int keyCode) {
    for (const KeyEntry& entry : KEY_TABLE) {
        if (entry.code == keyCode && entry.charCode != 0) return entry.charCode;
    }
    // Shift and Caps Lock cancel each other: with exactly one of them the a key gives 65, with
    // both or neither it falls through to the next test and gives 97.
    const bool upper = ((key.mod & KMOD_SHIFT) != 0) != ((key.mod & KMOD_CAPS) != 0);
    if (key.sym >= SDLK_a && key.sym <= SDLK_z && upper)
        return static_cast<uint32_t>('A' + (key.sym - SDLK_a));
    if (key.sym >= 32 && key.sym < 127) return static_cast<uint32_t>(key.sym);
    return 0;
}

// The stage on a real window. AwaitTick gathers events in pending while it sleeps, and
// DeliverEvents later hands them to Stage in arrival order, so no listener runs in the middle of
// the wait. The object owns the window and both cursors, so a copy would free them twice.
class SdlStage : public StageImpl {
public:
    explicit SdlStage(SDL_Window* sdlWindow) : window(sdlWindow), start(std::chrono::steady_clock::now()) {
        SDL_GetWindowSizeInPixels(window, &width, &height);
        // Comes after the size is read, because PublishDisplay falls back on width and height.
        PublishDisplay();
    }
    // The default cursor is put back first so that no freed cursor stays in use; then the cursors
    // and the window go while the video subsystem is still up.
    ~SdlStage() override {
        SDL_SetCursor(SDL_GetDefaultCursor());
        if (handCursor != nullptr) SDL_FreeCursor(handCursor);
        if (arrowCursor != nullptr) SDL_FreeCursor(arrowCursor);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        // The last SDL user shuts SDL down, so nothing of it outlives the run.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
    SdlStage(const SdlStage&) = delete;
    SdlStage& operator=(const SdlStage&) = delete;

    [[nodiscard]] SDL_Window* Window() const { return window; }
    [[nodiscard]] SDL_Cursor* HandCursor() const { return handCursor; }
    [[nodiscard]] SDL_Cursor* ArrowCursor() const { return arrowCursor; }
    bool Headless() const override { return false; }
    int InitialWidth() const override { return width; }
    int InitialHeight() const override { return height; }

    int NowMs() const override { return static_cast<int>(std::floor(ElapsedMs())); }

    // Sleeps until one period after the previous tick while collecting events, but dispatches none
    // of them. At 25 frames a second the period is 40 ms, so a lastTick of 1000 gives a deadline
    // of 1040. Frame 0 does not wait and only sets the starting time.
    void AwaitTick(int frameIndex, double frameRate) override {
        if (frameIndex == 0) {
            lastTick = ElapsedMs();
            return;
        }
        const double period = 1000.0 / frameRate;
        const double deadline = lastTick + period;
        for (;;) {
            const double now = ElapsedMs();
            if (now >= deadline) break;
            SDL_Event event;
            // SDL waits in whole milliseconds. Rounding up keeps a remainder of 0.3 ms from
            // becoming 0, which would spin through the loop until the deadline.
            int timeout = std::max(1, static_cast<int>(std::ceil(deadline - now)));
            // While transfers run the wait goes to their sockets in short slices, so that a download is not
            // held to what the socket buffers take in one frame.
            if (Http::Running() > 0) {
                Http::Wait(std::min(timeout, HTTP_WAIT_SLICE_MS));
                timeout = 0;
            }
            if (timeout == 0 ? SDL_PollEvent(&event) == 1 : SDL_WaitEventTimeout(&event, timeout) == 1) {
                pending.push_back(event);
                if (event.type == SDL_QUIT) break;
            }
        }
        // A late frame starts the count again rather than hurrying to catch up.
        const double now = ElapsedMs();
        // A small delay keeps the beat: waking at 1050 for a deadline of 1040 stores 1040, so the
        // next tick is due at 1080. Waking at 1090 is more than one 40 ms period late and stores
        // 1090, so the next is due at 1130.
        lastTick = now - deadline > period ? now : std::max(deadline, lastTick);
    }

    void DeliverEvents(int) override {
        if (grantedState) {
            const DisplayState granted = *grantedState;
            // Cleared before the dispatch, so that a new request made by a listener is kept for
            // the next call and not wiped out.
            grantedState.reset();
            Stage::DispatchDisplayState(granted);
        }
        SDL_Event event;
        while (SDL_PollEvent(&event) == 1) pending.push_back(event);
        // The list is taken out of the member before any listener runs, so the loop does not
        // depend on pending staying unchanged.
        const auto events = std::move(pending);
        pending.clear();
        for (const SDL_Event& e : events) {
            Translate(e);
            // Once the stage has ended, the remaining events of this batch are dropped.
            if (Stage::Ended()) break;
        }
    }

    // Switches the window but only notes the new state; DeliverEvents announces it, so this method
    // calls no listener itself. A second grant before then replaces the first, and only the last
    // is announced.
    bool RequestDisplayState(DisplayState displayState) override {
        const Uint32 flags = displayState == DisplayState::Normal ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (SDL_SetWindowFullscreen(window, flags) != 0) {
            const char* error = SDL_GetError();
            refusal = error != nullptr ? error : "";
            return false;
        }
        grantedState = displayState;
        return true;
    }

    std::string DisplayStateRefusal() const override { return refusal; }

    void ApplyIdleMode(IdleMode mode) override {
        if (mode == IdleMode::KeepAwake) {
            SDL_DisableScreenSaver();
        } else {
            SDL_EnableScreenSaver();
        }
    }

    void Present2D(const Bitmap& frame) override {
        if (frame.Empty()) return;
        // Fetched for each frame, since a resize makes the earlier window surface invalid.
        SDL_Surface* target = SDL_GetWindowSurface(window);
        // The frame's words are 0xAARRGGBB, which is SDL's ARGB8888; opaque, so premultiplied or not alike.
        SDL_Surface* source = nullptr;
        if (target != nullptr) {
            // This surface only borrows the frame's pixels: nothing is copied, and freeing it
            // leaves them alone. The const_cast is needed because SDL's parameter is not const.
            source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(frame.Data()), frame.Width(),
                                                        frame.Height(), 32, frame.Stride(),
                                                        SDL_PIXELFORMAT_ARGB8888);
        }
        bool shown = source != nullptr;
        if (shown) {
            // A surface with an alpha channel blends by default; this makes the blit a plain copy.
            SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
            shown = SDL_BlitSurface(source, nullptr, target, nullptr) == 0;
            shown = shown && SDL_UpdateWindowSurface(window) == 0;
            SDL_FreeSurface(source);
        }
        if (!shown && !presentFailureLogged) {
            presentFailureLogged = true;
            Log("Unable to present the frame on the window; ", SDL_GetError());
        }
    }

    bool HasPointerCursor() const override { return SDL_GetDefaultCursor() != nullptr; }

    bool HasTouchInput() const override { return SDL_GetNumTouchDevices() > 0; }

    // Each cursor is made at first use and kept in the member that the reference picks. If
    // creation fails, the current cursor stays and the next call for that shape tries again;
    // showing or hiding happens either way.
    void ApplyCursor(CursorShape shape, bool shown) override {
        SDL_Cursor*& cursor = shape == CursorShape::Automatic ? arrowCursor : handCursor;
        if (cursor == nullptr) {
            cursor = SDL_CreateSystemCursor(shape == CursorShape::Automatic ? SDL_SYSTEM_CURSOR_ARROW
                                                                            : SDL_SYSTEM_CURSOR_HAND);
        }
        if (cursor != nullptr) SDL_SetCursor(cursor);
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    }

private:
    double ElapsedMs() const {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    // Gives SystemInfo the density and resolution of the window's display, with a fallback for
    // each step: display 0 for a negative index, 96 dpi, and the window's own size.
    void PublishDisplay() {
        const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
        float dpi = 0;
        if (SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || !(dpi > 0)) dpi = 96;
        SDL_DisplayMode mode{};
        if (SDL_GetCurrentDisplayMode(display, &mode) != 0) {
            mode.w = width;
            mode.h = height;
        }
        SystemInfo::SetDisplay(dpi, mode.w, mode.h);
    }

    // Window points to stage pixels.
    double Scale() const {
        // A window 800 points wide with 1600 pixels gives 2, so a click at point 10 lands on pixel
        // 20. The horizontal ratio serves both axes, and a width of 0 points gives 1 instead of a
        // division by zero.
        int points = 0;
        SDL_GetWindowSize(window, &points, nullptr);
        return points > 0 ? static_cast<double>(width) / points : 1.0;
    }

    // Turns one SDL event into the matching call. Mouse positions arrive in points and go through
    // Scale; finger positions arrive as fractions of the window. Types not named here are ignored.
    void Translate(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                Stage::DispatchExiting();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Stage::DispatchActivate();
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Stage::DispatchDeactivate();
                if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
                    Stage::DispatchPointer(PointerEvent{PointerPhase::Leave, 0, 0, false, 0});
                }
                // SDL sends this for changes by the user and by the program alike, such as going
                // full screen. The members are refreshed before the dispatch because Scale and the
                // finger events depend on them.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    SDL_GetWindowSizeInPixels(window, &width, &height);
                    Stage::DispatchResize(width, height);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                const PointerButton button = e.button.button == SDL_BUTTON_LEFT    ? PointerButton::Left
                                             : e.button.button == SDL_BUTTON_RIGHT ? PointerButton::Right
                                                                                   : PointerButton::Middle;
                // The expression above calls each button that is neither left nor right the middle
                // one, so side buttons must be dropped here before they pass as middle clicks.
                if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT &&
                    e.button.button != SDL_BUTTON_MIDDLE) {
                    break;
                }
                Stage::DispatchPointer(PointerEvent{
                    e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up, e.button.x * Scale(),
                    e.button.y * Scale(), false, 0, button});
                break;
            }
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                Stage::DispatchPointer(
                    PointerEvent{PointerPhase::Move, e.motion.x * Scale(), e.motion.y * Scale(), false, 0});
                break;
            case SDL_MOUSEWHEEL: {
                // A sideways turn alone gives nothing: only the vertical movement zooms and scrolls.
                if (e.wheel.which == SDL_TOUCH_MOUSEID || e.wheel.preciseY == 0) break;
                // A flipped wheel reports its movement reversed, and the sign turns it back: 0.5
                // of a notch gives 1.5, and 1 on a flipped wheel gives -3.
                const double sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
                int x = 0;
                int y = 0;
                SDL_GetMouseState(&x, &y);
                Stage::DispatchWheel(
                    WheelEvent{sign * WHEEL_NOTCH * e.wheel.preciseY, x * Scale(), y * Scale()});
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const PointerPhase phase = e.type == SDL_FINGERDOWN ? PointerPhase::Down
                                           : e.type == SDL_FINGERUP ? PointerPhase::Up
                                                                    : PointerPhase::Move;
                // A finger at 0.25 of an 800 pixel width is at 200; the size is already in pixels,
                // so Scale has no part here. The id keeps several fingers apart.
                Stage::DispatchPointer(PointerEvent{phase, e.tfinger.x * width, e.tfinger.y * height, true,
                                                    static_cast<int64_t>(e.tfinger.fingerId)});
                break;
            }
            case SDL_TEXTINPUT:
                (void)TextInput::TypeIntoFocused(e.text.text);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const int keyCode = KeyCodeOf(e.key.keysym);
                Stage::DispatchKey(e.type == SDL_KEYDOWN,
                                   KeyEvent{keyCode, CharCodeOf(e.key.keysym, keyCode)});
                break;
            }
            default:
                break;
        }
    }

    SDL_Window* window;
    std::chrono::steady_clock::time_point start;
    // In pixels, not points; refreshed at each size event.
    int width = 0;
    int height = 0;
    double lastTick = 0;
    std::vector<SDL_Event> pending;
    std::optional<DisplayState> grantedState;
    bool presentFailureLogged = false;
    std::string refusal;
    SDL_Cursor* handCursor = nullptr;
    SDL_Cursor* arrowCursor = nullptr;
};

}  // namespace

// The cast gives nullptr both for no stage and for a stage of another kind. The stage keeps
// ownership, so the pointer is good only while the stage lives.
SDL_Window* CurrentSdlWindow() {
    const auto* stage = dynamic_cast<const SdlStage*>(Stage::Installed());
    return stage != nullptr ? stage->Window() : nullptr;
}

namespace window_test {
namespace {

const SdlStage* Current() {
    return dynamic_cast<const SdlStage*>(Stage::Installed());
}

Uint32 WindowId() {
    const SdlStage* stage = Current();
    return stage != nullptr ? SDL_GetWindowID(stage->Window()) : 0;
}

// SDL copies the event into its queue, so a local one will do. It then takes the same way as real
// input, through pending into Translate.
void Push(SDL_Event event) {
    if (Current() != nullptr) SDL_PushEvent(&event);
}

}  // namespace

void PushMouseButton(bool down, int x, int y, int button, bool fromTouch) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = WindowId();
    event.button.which = fromTouch ? SDL_TOUCH_MOUSEID : 0;
    event.button.button = static_cast<Uint8>(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    Push(event);
}

void PushMouseMotion(int x, int y, bool fromTouch) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = WindowId();
    event.motion.which = fromTouch ? SDL_TOUCH_MOUSEID : 0;
    event.motion.x = x;
    event.motion.y = y;
    Push(event);
}

void PushMouseWheel(float preciseX, float preciseY, bool flipped) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = WindowId();
    event.wheel.preciseX = preciseX;
    event.wheel.preciseY = preciseY;
    // The cast drops the fraction, so 0.5 becomes 0 here; Translate reads preciseY and still sees
    // the half notch.
    event.wheel.x = static_cast<Sint32>(preciseX);
    event.wheel.y = static_cast<Sint32>(preciseY);
    event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    Push(event);
}

// The character is that of the unshifted key: a capital A is sent as a with shift set, and
// CharCodeOf makes 65 of it.
void PushKey(bool down, int32_t character, bool shift, bool capsLock) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = WindowId();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = character;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(character);
    event.key.keysym.mod = static_cast<Uint16>((shift ? KMOD_LSHIFT : 0) | (capsLock ? KMOD_CAPS : 0));
    Push(event);
}

// Here x and y are fractions of the window, because Translate multiplies them by its size: 0.5 is
// the middle. A phase other than 0 or 2 counts as a move.
void PushFinger(int phase, int64_t fingerId, float x, float y) {
    SDL_Event event{};
    event.type = phase == 0 ? SDL_FINGERDOWN : phase == 2 ? SDL_FINGERUP : SDL_FINGERMOTION;
    event.tfinger.fingerId = fingerId;
    event.tfinger.x = x;
    event.tfinger.y = y;
    Push(event);
}

void PushWindowLeave() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = WindowId();
    event.window.event = SDL_WINDOWEVENT_LEAVE;
    Push(event);
}

// Compares handles, so only the stage's own cursors are recognised. A null cursor is turned away
// first; otherwise it would match a shape that has not been made yet.
ShownCursor CurrentCursor() {
    const SdlStage* stage = Current();
    SDL_Cursor* shown = SDL_GetCursor();
    if (stage == nullptr || shown == nullptr) return ShownCursor::Other;
    if (shown == stage->HandCursor()) return ShownCursor::Hand;
    if (shown == stage->ArrowCursor()) return ShownCursor::Arrow;
    return ShownCursor::Other;
}

bool CursorVisible() {
    return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

}  // namespace window_test

// Starts SDL's video and opens the window. On failure the result carries the message and no stage;
// on success the stage takes over the window and the duty to shut SDL's subsystems down.
WindowStageResult CreateWindowStage(int width, int height) {
    WindowStageResult result;
    // A mouse stays a mouse: touch points come only from touch devices.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        result.error = SDL_GetError();
        return result;
    }
    // SDL falls back to drivers that show nothing; a window run wants a real display unless asked otherwise.
    const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    // An empty SDL_VIDEODRIVER counts as not set. If a driver is named there, one that shows
    // nothing is taken as wanted.
    if ((driver == "offscreen" || driver == "dummy") && (chosen == nullptr || chosen[0] == '\0')) {
        result.error = "no display found (DISPLAY and WAYLAND_DISPLAY are not usable)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
        return result;
    }
    // The GPU layer draws on this window with an OpenGL ES 3.0 context.
    PrepareWindowGl();
    // SDL reads its OpenGL attributes when it creates the window, so they have to be in place by
    // now.
    SDL_Window* window =
        SDL_CreateWindow("Tessaric", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_OPENGL);
    if (window == nullptr) {
        result.error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return result;
    }
    result.stage = std::make_unique<SdlStage>(window);
    return result;
}

}  // namespace platform
