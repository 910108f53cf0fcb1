#pragma once
// The display stage: the surface the program draws on and the source of its frame, draw, input and lifecycle
// events. One implementation is installed per run: a resizable high-density SDL2 window, or the headless
// stage with its virtual clock that scripts and tests drive. The system talks only to the static `Stage`
// facade: it listens to the events, reads the size, sets the frame rate, asks for a draw event and for
// display states.
//
// One loop turn, in this order: read the tick time; deliver the due events (the window's queue, or the
// script's lines for this frame in file order) and sensor samples; fire due timers; hand over results queued
// by platform workers, HTTP progress and sound completions; raise the per-frame event; raise the draw event
// when a per-frame step asked for it; present the 2D list when it is the display. The page bridge's calls in
// are delivered at the end of the event phase, after the window's or the script's events. Exiting (the
// window closed, or the script's `quit`) is raised in the event phase and ends the loop there; an exit
// request (RequestExit) ends it after the turn without an exiting event.
//
// Pointer input goes to the context menu first (platform/context_menu.h): the right and middle buttons never
// reach the pointer listeners, and an open popup takes the mouse and Escape.
//
// Orientation: the device's physical orientation and the stage's own are read from the implementation; a
// window knows neither (the device unknown, the stage default), the headless stage has them from its
// script. Whether the stage turns itself with the device, and the turns the system asks for, are recorded by
// the facade; on a window they change nothing. The system idle mode (the screen kept awake, or normal) is
// recorded and handed to the implementation: a window switches the screen saver off while kept awake.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Bitmap;

enum class DisplayState { Normal, FullScreen, FullScreenInteractive };

// The device's physical orientation, and the stage's orientation against the device's natural one.
enum class DeviceOrientation { Unknown, Upright, RotatedLeft, RotatedRight, UpsideDown };
enum class StageOrientation { Default, RotatedLeft, RotatedRight, UpsideDown, Unknown };

enum class IdleMode { Normal, KeepAwake };

// The key codes of the keys the system names, one table for the window and the headless script. Letters and
// digits of the main keyboard use their upper-case ASCII code.
constexpr int KEY_NONE = 0;
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_TAB = 9;
constexpr int KEY_ENTER = 13;
constexpr int KEY_SHIFT = 16;
constexpr int KEY_CONTROL = 17;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_SPACE = 32;
constexpr int KEY_PAGE_UP = 33;
constexpr int KEY_PAGE_DOWN = 34;
constexpr int KEY_LEFT = 37;
constexpr int KEY_UP = 38;
constexpr int KEY_RIGHT = 39;
constexpr int KEY_DOWN = 40;
constexpr int KEY_NUMPAD_0 = 96;  // ... KEY_NUMPAD_0 + 9
constexpr int KEY_PLUS = 187;
constexpr int KEY_MINUS = 189;
constexpr int KEY_BACK = 0x1000;  // the device's back key
constexpr int KEY_MENU = 0x1001;  // the device's menu key

struct KeyEntry {
    int code;
    std::string_view name;  // the script's name of the key
    uint32_t charCode;      // the character it types, 0 for none
};

inline constexpr KeyEntry KEY_TABLE[] = {
    {KEY_ESCAPE, "Escape", 27},
    {KEY_BACK, "Back", 0},
    {KEY_BACKSPACE, "Backspace", 8},
    {KEY_TAB, "Tab", 9},
    {KEY_ENTER, "Enter", 13},
    {KEY_SPACE, "Space", 32},
    {KEY_SHIFT, "Shift", 0},
    {KEY_CONTROL, "Control", 0},
    {KEY_MENU, "Menu", 0},
    {KEY_LEFT, "Left", 0},
    {KEY_UP, "Up", 0},
    {KEY_RIGHT, "Right", 0},
    {KEY_DOWN, "Down", 0},
    {KEY_PAGE_UP, "PageUp", 0},
    {KEY_PAGE_DOWN, "PageDown", 0},
    {KEY_NUMPAD_0, "Numpad0", '0'},
    {KEY_NUMPAD_0 + 1, "Numpad1", '1'},
    {KEY_NUMPAD_0 + 2, "Numpad2", '2'},
    {KEY_NUMPAD_0 + 3, "Numpad3", '3'},
    {KEY_NUMPAD_0 + 4, "Numpad4", '4'},
    {KEY_NUMPAD_0 + 5, "Numpad5", '5'},
    {KEY_NUMPAD_0 + 6, "Numpad6", '6'},
    {KEY_NUMPAD_0 + 7, "Numpad7", '7'},
    {KEY_NUMPAD_0 + 8, "Numpad8", '8'},
    {KEY_NUMPAD_0 + 9, "Numpad9", '9'},
    {KEY_PLUS, "Plus", '+'},
    {KEY_MINUS, "Minus", '-'},
};

// The table entry of a key name (case-insensitive), or none.
[[nodiscard]] std::optional<KeyEntry> KeyByName(std::string_view name);

// Leave: the mouse left the stage (no position).
enum class PointerPhase { Down, Move, Up, Leave };

enum class PointerButton { Left, Middle, Right };

// A mouse press, move, release or leave, or a touch point's (with its id). Moves and touches carry Left.
struct PointerEvent {
    PointerPhase phase = PointerPhase::Down;
    double x = 0;  // stage pixels
    double y = 0;
    bool touch = false;
    int64_t touchId = 0;  // 0 for the mouse
    PointerButton button = PointerButton::Left;
};

struct WheelEvent {
    double delta = 0;  // positive away from the user
    double x = 0;      // the pointer's position in stage pixels
    double y = 0;
};

struct KeyEvent {
    int keyCode = KEY_NONE;
    uint32_t charCode = 0;  // the code point typed, 0 for none
};

// A key as the script names it: a name of the key table, or one character; none for anything else.
[[nodiscard]] std::optional<KeyEvent> ScriptKey(std::string_view text);

// The shapes of the system's pointer cursor: hand and button are the system's pointing hand, automatic its
// default arrow, or the hand while the mouse lies over a visible item of the stage's 2D list that asks for it
// (DisplayObject::handCursor).
enum class CursorShape { Automatic, Hand, Button };

// What a stage implementation gives the loop.
class StageImpl {
public:
    virtual ~StageImpl() = default;
    [[nodiscard]] virtual bool Headless() const = 0;
    // Waits for (window) or moves to (headless) the tick of frameIndex at the given rate; frame 0 starts at
    // once.
    virtual void AwaitTick(int frameIndex, double frameRate) = 0;
    // Milliseconds since the run began, cut to whole ones.
    [[nodiscard]] virtual int NowMs() const = 0;
    // Hands the events due for this frame to the Stage's Dispatch functions.
    virtual void DeliverEvents(int frameIndex) = 0;
    // Asks for a display state; false when it is refused. A granted change is reported in the next event
    // phase.
    [[nodiscard]] virtual bool RequestDisplayState(DisplayState state) = 0;
    // The platform's message of the last refused request.
    [[nodiscard]] virtual std::string DisplayStateRefusal() const { return {}; }
    [[nodiscard]] virtual DeviceOrientation GetDeviceOrientation() const { return DeviceOrientation::Unknown; }
    [[nodiscard]] virtual StageOrientation GetOrientation() const { return StageOrientation::Default; }
    // The system asks for the stage to be turned (after it stopped turning itself).
    virtual void TurnTo(StageOrientation /*orientation*/) {}
    virtual void ApplyIdleMode(IdleMode /*mode*/) {}
    // The display's size in pixels when the stage starts.
    [[nodiscard]] virtual int InitialWidth() const = 0;
    [[nodiscard]] virtual int InitialHeight() const = 0;
    // Shows a frame drawn without the GPU (the window's own surface); headless stages show nothing.
    virtual void Present2D(const Bitmap& /*frame*/) {}
    // Whether the system shows a pointer cursor at all (a mouse is present).
    [[nodiscard]] virtual bool HasPointerCursor() const { return false; }
    // Whether the device delivers touch points.
    [[nodiscard]] virtual bool HasTouchInput() const { return false; }
    // Shows the cursor in a resolved shape (Automatic here means the arrow) or hides it.
    virtual void ApplyCursor(CursorShape /*shape*/, bool /*shown*/) {}
};

enum class StageEvent { EnterFrame, Draw, Activate, Deactivate, Exiting, Resize };

using ListenerId = int;

struct RunSummary {
    int frames = 0;      // per-frame events raised
    int drawEvents = 0;  // draw events raised
    int clockMs = 0;     // the clock after the last turn
    int width = 0;       // the stage size at the end
    int height = 0;
};

// "summary frames=F draws=D clock_ms=C size=WxH", the last line a run prints on stdout.
[[nodiscard]] std::string FormatSummary(const RunSummary& summary);

class Stage {
public:
    static constexpr double NOMINAL_FRAME_RATE = 60;

    // Installs the run's implementation (and takes its size); replaces any earlier one.
    static void Install(std::unique_ptr<StageImpl> impl);
    [[nodiscard]] static StageImpl* Installed();
    [[nodiscard]] static bool Headless();
    // Drops the implementation, the listeners and the counters (tests).
    static void Reset();

    [[nodiscard]] static int Width();
    [[nodiscard]] static int Height();
    [[nodiscard]] static double FrameRate();
    // Takes effect from the next tick. A rate that is not finite or not above 0 is ignored.
    static void SetFrameRate(double framesPerSecond);
    [[nodiscard]] static DisplayState GetDisplayState();
    // Asks for a display state; false when it is refused (the state stays). The change event follows.
    [[nodiscard]] static bool SetDisplayState(DisplayState state);
    // The platform's message of the last refusal (empty when none came).
    [[nodiscard]] static std::string DisplayStateRefusal();

    [[nodiscard]] static DeviceOrientation GetDeviceOrientation();
    [[nodiscard]] static StageOrientation GetOrientation();
    // Whether the stage turns itself with the device (on at start).
    static void SetAutoOrients(bool on);
    [[nodiscard]] static bool AutoOrients();
    // Turns the stage; the last turn asked for is kept.
    static void SetOrientation(StageOrientation orientation);
    [[nodiscard]] static std::optional<StageOrientation> RequestedOrientation();

    static void SetIdleMode(IdleMode mode);
    [[nodiscard]] static IdleMode GetIdleMode();
    // Raises the draw event once after the current per-frame step.
    static void RequestDraw();
    // Ends the run after the current loop turn.
    static void RequestExit();
    [[nodiscard]] static bool Ended();
    // The frame being run (or the next one, between turns).
    [[nodiscard]] static int FrameIndex();

    // Listeners run in the order they were added. Start runs once, before frame 0 ("on the stage").
    static ListenerId ListenStart(std::function<void()> handler);
    static ListenerId Listen(StageEvent event, std::function<void()> handler);
    static ListenerId ListenDisplayState(std::function<void(DisplayState)> handler);
    static ListenerId ListenPointer(std::function<void(const PointerEvent&)> handler);
    static ListenerId ListenWheel(std::function<void(const WheelEvent&)> handler);
    static ListenerId ListenKeyDown(std::function<void(const KeyEvent&)> handler);
    static ListenerId ListenKeyUp(std::function<void(const KeyEvent&)> handler);
    static void Unlisten(ListenerId id);

    // The system pointer cursor. Its shape and visibility are kept whether or not the system shows one; the
    // shown shape follows the mouse over the 2D list's hand items while the shape is Automatic.
    [[nodiscard]] static bool HasPointerCursor();
    static void SetCursor(CursorShape shape);
    static void ShowCursor(bool shown);
    [[nodiscard]] static CursorShape Cursor();
    // The shape applied to the system's cursor: Automatic resolved to Hand over a hand item.
    [[nodiscard]] static CursorShape ShownCursorShape();
    [[nodiscard]] static bool CursorShown();
    // Whether the device delivers touch points.
    [[nodiscard]] static bool HasTouchInput();

    // Raised by the implementations (and by tests, which act as one).
    static void DispatchPointer(const PointerEvent& event);
    static void DispatchWheel(const WheelEvent& event);
    static void DispatchKey(bool down, const KeyEvent& event);
    static void DispatchActivate();
    static void DispatchDeactivate();
    // Raises exiting; the loop ends after the event phase.
    static void DispatchExiting();
    // Takes the new size; raises the resize event when it changed.
    static void DispatchResize(int width, int height);
    static void DispatchDisplayState(DisplayState state);

    // After each draw event, with the frame's number: where the GPU layer hands frames over to be dumped.
    static void SetAfterDraw(std::function<void(int frameIndex)> hook);
    // Presents a frame drawn without the GPU: opaque, the stage's size, top-left aligned. The window shows
    // it; then the present hook gets it with the frame's number.
    static void Present2DFrame(const Bitmap& frame);
    // Without a GPU the stage's 2D list (DisplayList::Root) is the display: while this is on, every loop turn
    // ends by drawing the list into a frame of the stage's size and presenting it, after the draw event.
    static void ShowDisplayList(bool on);
    [[nodiscard]] static bool DisplayListShown();
    // Where presented 2D frames go besides the display: the frame dump of a headless run.
    static void SetPresentHook(std::function<void(int frameIndex, const Bitmap& frame)> hook);

    // Runs the start listeners (once).
    static void Start();
    // One loop turn; false once the run has ended (before or during this turn).
    static bool Step();
    // Start, then turns until frameLimit frames have run (0: no limit) or the run ends.
    static RunSummary Run(int frameLimit);
    [[nodiscard]] static RunSummary Summary();
};

// The headless stage: no window and no SDL video. Frames are numbered from 0 and frame 0 runs at 0 ms; each
// later frame moves the clock on by 1000 / the current rate ms, summed without drift and read cut to whole
// ms.
class HeadlessStage : public StageImpl {
public:
    // An event of the script: run in the event phase of its frame, in the order given.
    struct Event {
        int frame = 0;
        std::function<void()> action;
    };

    HeadlessStage(int width, int height);

    // The events for frames 0 and later; they must come in frame order.
    void SetEvents(std::vector<Event> events);
    static constexpr std::string_view DEFAULT_REFUSAL = "Full screen is not allowed here";

    // Whether full-screen requests are granted (the default) or refused, and the message of a refusal.
    void AllowFullScreen(bool allow, std::string message = std::string(DEFAULT_REFUSAL)) {
        fullScreenAllowed = allow;
        refusalMessage = std::move(message);
    }
    // The scripted orientations; a turn of the stage takes effect at once.
    void SetDeviceOrientation(DeviceOrientation orientation) { deviceOrientation = orientation; }
    void SetStageOrientation(StageOrientation orientation) { stageOrientation = orientation; }
    // Whether the system shows a pointer cursor (off by default) and whether touch points exist (on).
    void SetPointerCursor(bool present) { pointerCursor = present; }
    void SetTouchInput(bool present) { touchInput = present; }
    // Resizes the stage at once and raises the resize event.
    void Resize(int width, int height);

    [[nodiscard]] bool Headless() const override { return true; }
    void AwaitTick(int frameIndex, double frameRate) override;
    [[nodiscard]] int NowMs() const override;
    // The exact time of the current tick, in milliseconds.
    [[nodiscard]] double ExactMs() const;
    void DeliverEvents(int frameIndex) override;
    [[nodiscard]] bool RequestDisplayState(DisplayState state) override;
    [[nodiscard]] std::string DisplayStateRefusal() const override { return refusalMessage; }
    [[nodiscard]] DeviceOrientation GetDeviceOrientation() const override { return deviceOrientation; }
    [[nodiscard]] StageOrientation GetOrientation() const override { return stageOrientation; }
    void TurnTo(StageOrientation orientation) override { stageOrientation = orientation; }
    [[nodiscard]] int InitialWidth() const override { return width; }
    [[nodiscard]] int InitialHeight() const override { return height; }
    [[nodiscard]] bool HasPointerCursor() const override { return pointerCursor; }
    [[nodiscard]] bool HasTouchInput() const override { return touchInput; }
    // The shape and visibility are only recorded (Stage::ShownCursorShape, Stage::CursorShown).
    void ApplyCursor(CursorShape, bool) override {}

    // The installed stage when it is headless, else none.
    [[nodiscard]] static HeadlessStage* Current();

private:
    int width;
    int height;
    bool fullScreenAllowed = true;
    std::string refusalMessage{DEFAULT_REFUSAL};
    DeviceOrientation deviceOrientation = DeviceOrientation::Unknown;
    StageOrientation stageOrientation = StageOrientation::Default;
    bool pointerCursor = false;
    bool touchInput = true;
    std::vector<Event> events;
    size_t nextEvent = 0;
    std::optional<DisplayState> grantedState;
    // The clock: anchorMs plus steps of 1000 / anchorRate since the last rate change.
    double anchorMs = 0;
    double anchorRate = 0;
    long long steps = 0;
};

// The window stage over SDL2, or none with the reason (the SDL error) when no window can be made.
struct WindowStageResult {
    std::unique_ptr<StageImpl> stage;
    std::string error;
};
[[nodiscard]] WindowStageResult CreateWindowStage(int width, int height);

// Registers the stage's script commands (mouse, touch, wheel, key, resize, focus, fullscreen, quit, cursor,
// touchscreen, orientation).
void RegisterStageScriptCommands();

}  // namespace platform
