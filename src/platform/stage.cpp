/*
 * Keeps the state of the program's single stage and drives its main loop, on top of an installed
 * implementation that supplies ticks, events and presentation. The implementation feeds input and
 * window changes into the Dispatch methods, which update the shared state and raise the listeners;
 * requests from the program go the other way. Step runs one turn in a fixed order: tick, events,
 * timers and finished background work, then the frame's listeners and, on request, a draw. The
 * headless implementation computes its clock from the frame count and plays events from a script,
 * whose commands are registered at the end.
 */
#include "platform/stage.h"

#include <cmath>
#include <utility>

#include "platform/barcode.h"
#include "platform/context_menu.h"
#include "platform/display_list.h"
#include "platform/graphics2d.h"
#include "platform/http.h"
#include "platform/page_bridge.h"
#include "platform/result_queue.h"
#include "platform/text_input.h"
#include "platform/script.h"
#include "platform/sensors.h"
#include "platform/sound.h"
#include "platform/strings.h"
#include "platform/timers.h"

namespace platform {
namespace {

// Handed to Http::Poll in each headless turn; a window run passes 0 so that its frames are not
// held up.
constexpr int HEADLESS_HTTP_WAIT_MS = 50;
// A turn's share of decoded pictures, each of which the frame thread copies into an atlas: a fixed number of
// pixels headless (a 2048 x 2048 atlas' worth), so that runs repeat frame for frame, and a time in a window.
constexpr PacedShare HEADLESS_PICTURES_PER_TURN{2048 * 2048, 0};
constexpr PacedShare WINDOW_PICTURES_PER_TURN{0, 4};

// Handlers in the order they were added, each under an id that no other list uses.
template <typename Handler>
struct ListenerList {
    std::vector<std::pair<ListenerId, Handler>> items;

    // Handlers may add or remove listeners while they run: walk a copy, skipping the removed ones.
    template <typename... Args>
    void Raise(const Args&... args) const {
        // The copy also keeps a handler's function alive when it removes itself while running. A
        // listener added during the raise is not in the copy and is first called at the next one.
        const auto snapshot = items;
        for (const auto& [id, handler] : snapshot) {
            if (Contains(id) && handler) handler(args...);
        }
    }
    [[nodiscard]] bool Contains(ListenerId id) const {
        for (const auto& item : items) {
            if (item.first == id) return true;
        }
        return false;
    }
    void Remove(ListenerId id) {
        std::erase_if(items, [id](const auto& item) { return item.first == id; });
    }
};

using Simple = ListenerList<std::function<void()>>;

// Everything the stage knows sits in one value, so Reset can put back all defaults with a single
// assignment.
struct StageState {
    std::unique_ptr<StageImpl> impl;
    int width = 0;
    int height = 0;
    double frameRate = Stage::NOMINAL_FRAME_RATE;
    DisplayState displayState = DisplayState::Normal;
    // The implementation's text for the last refused request; a later success leaves it in place.
    std::string displayStateRefusal;
    bool autoOrients = true;
    // None until SetOrientation is called.
    std::optional<StageOrientation> requestedOrientation;
    IdleMode idleMode = IdleMode::Normal;
    bool drawRequested = false;
    bool exitRequested = false;
    // Set by DispatchExiting, or at the end of a turn after an exit request. From then on Step
    // does nothing until Reset.
    bool ended = false;
    bool started = false;
    // Goes up at the end of a turn, while framesRun goes up right after the EnterFrame listeners:
    // in the Draw listeners of the first turn they read 0 and 1.
    int frameIndex = 0;
    int framesRun = 0;
    int drawEvents = 0;
    ListenerId nextId = 1;
    Simple start;
    // Listeners() does not check its index, so an event with a value of 6 or more needs a larger
    // array.
    Simple simple[6];  // by StageEvent
    ListenerList<std::function<void(DisplayState)>> displayStateListeners;
    ListenerList<std::function<void(const PointerEvent&)>> pointer;
    ListenerList<std::function<void(const WheelEvent&)>> wheel;
    ListenerList<std::function<void(const KeyEvent&)>> keyDown;
    ListenerList<std::function<void(const KeyEvent&)>> keyUp;
    std::function<void(int)> afterDraw;
    std::function<void(int, const Bitmap&)> presentHook;
    bool displayListShown = false;
    CursorShape cursorShape = CursorShape::Automatic;
    bool cursorShown = true;
    // What the system's cursor was last given, and where the mouse is (none off the stage).
    std::optional<std::pair<CursorShape, bool>> appliedCursor;
    std::optional<std::pair<double, double>> mousePosition;
};

// Reset assigns into this object and does not replace it, so a reference held across a handler
// stays valid.
StageState& State() {
    static StageState state;
    return state;
}

Simple& Listeners(StageEvent event) {
    return State().simple[static_cast<int>(event)];
}

// One counter numbers the listeners of every list, so Unlisten can offer an id to all of them and
// hit at most one. Reset starts it at 1 again, so an id must not be used after a Reset.
template <typename List, typename Handler>
ListenerId AddTo(List& list, Handler handler) {
    const ListenerId id = State().nextId++;
    list.items.emplace_back(id, std::move(handler));
    return id;
}

// A shape set by the program wins. With Automatic the display list is asked at the mouse's
// position; with the mouse off the stage the answer stays Automatic.
CursorShape ResolvedCursor() {
    const auto& state = State();
    if (state.cursorShape != CursorShape::Automatic || !state.mousePosition) return state.cursorShape;
    const auto [x, y] = *state.mousePosition;
    return DisplayList::HandCursorAt(x, y, state.width, state.height) ? CursorShape::Hand
                                                                      : CursorShape::Automatic;
}

// Gives the system's cursor the shape and visibility wanted now, when they changed.
void ApplyCursor() {
    auto& state = State();
    const std::pair<CursorShape, bool> wanted{ResolvedCursor(), state.cursorShown};
    if (state.appliedCursor == wanted) return;
    state.appliedCursor = wanted;
    if (state.impl) state.impl->ApplyCursor(wanted.first, wanted.second);
}

bool SameName(std::string_view a, std::string_view b) {
    return ToLowerAscii(a) == ToLowerAscii(b);
}

// The one code point of a UTF-8 text, or none when it holds more or less than one.
std::optional<uint32_t> SingleCodePoint(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[0]);
    // The lead byte tells the length: "é" is C3 A9, and C3 >> 5 is 6, which means 2 bytes. A
    // continuation byte in first place gives 0 and is refused.
    size_t length = lead < 0x80           ? 1
                    : (lead >> 5) == 0x6  ? 2
                    : (lead >> 4) == 0xE  ? 3
                    : (lead >> 3) == 0x1E ? 4
                                          : 0;
    if (length == 0 || text.size() != length) return std::nullopt;
    // Drops the length marker from the lead byte: for two bytes 0x7F >> 2 is 0x1F, so C3 leaves 3.
    // The loop then adds six bits per byte: (3 << 6) | 0x29 is 233, the code point of "é".
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (next & 0x3F);
    }
    return code;
}

// Knows no "leave": the mouse command handles that word before it asks here, and for touch it is
// an error.
std::optional<PointerPhase> Phase(std::string_view word) {
    if (word == "down") return PointerPhase::Down;
    if (word == "move") return PointerPhase::Move;
    if (word == "up") return PointerPhase::Up;
    return std::nullopt;
}

using Args = std::vector<std::string>;
using Parsed = ScriptCommands::Parsed;

std::optional<PointerButton> ButtonByName(std::string_view name) {
    if (name == "left") return PointerButton::Left;
    if (name == "middle") return PointerButton::Middle;
    if (name == "right") return PointerButton::Right;
    return std::nullopt;
}

std::optional<DeviceOrientation> DeviceOrientationByName(std::string_view name) {
    if (name == "unknown") return DeviceOrientation::Unknown;
    if (name == "upright") return DeviceOrientation::Upright;
    if (name == "rotatedLeft") return DeviceOrientation::RotatedLeft;
    if (name == "rotatedRight") return DeviceOrientation::RotatedRight;
    if (name == "upsideDown") return DeviceOrientation::UpsideDown;
    return std::nullopt;
}

std::optional<StageOrientation> StageOrientationByName(std::string_view name) {
    if (name == "default") return StageOrientation::Default;
    if (name == "rotatedLeft") return StageOrientation::RotatedLeft;
    if (name == "rotatedRight") return StageOrientation::RotatedRight;
    if (name == "upsideDown") return StageOrientation::UpsideDown;
    if (name == "unknown") return StageOrientation::Unknown;
    return std::nullopt;
}

// The range is checked on the parsed value before the cast, so the cast to int loses nothing. "0"
// and "16385" both give none.
std::optional<int> StageSide(std::string_view text) {
    const auto value = ScriptCommands::Whole(text);
    if (!value || *value < 1 || *value > 16384) return std::nullopt;
    return static_cast<int>(*value);
}

}  // namespace

// Turns a script's key word into a key code and a character. Longer texts are tried as key names
// first; when that fails they may still be one non-ASCII character, since "é" is two bytes, while
// an unknown word such as "foo" ends as none.
std::optional<KeyEvent> ScriptKey(std::string_view text) {
    if (text.size() > 1) {
        if (auto entry = KeyByName(text)) return KeyEvent{entry->code, entry->charCode};
    }
    const auto code = SingleCodePoint(text);
    if (!code) return std::nullopt;
    if (*code == '+') return KeyEvent{KEY_PLUS, '+'};
    if (*code == '-') return KeyEvent{KEY_MINUS, '-'};
    // Both cases of a letter share the capital's code while the character keeps its case: "a"
    // gives code 65 and character 97, "A" gives 65 and 65. A character such as "é" keeps KEY_NONE
    // and is known by its character alone.
    int keyCode = KEY_NONE;
    if (*code >= 'a' && *code <= 'z') keyCode = static_cast<int>(*code - 'a' + 'A');
    if ((*code >= 'A' && *code <= 'Z') || (*code >= '0' && *code <= '9')) keyCode = static_cast<int>(*code);
    if (*code == ' ') keyCode = KEY_SPACE;
    return KeyEvent{keyCode, *code};
}

// Ignores ASCII case; the first matching entry wins.
std::optional<KeyEntry> KeyByName(std::string_view name) {
    for (const KeyEntry& entry : KEY_TABLE) {
        if (SameName(entry.name, name)) return entry;
    }
    return std::nullopt;
}

// One line, for example "summary frames=10 draws=4 clock_ms=150 size=800x600".
std::string FormatSummary(const RunSummary& summary) {
    return "summary frames=" + std::to_string(summary.frames) +
           " draws=" + std::to_string(summary.drawEvents) + " clock_ms=" + std::to_string(summary.clockMs) +
           " size=" + std::to_string(summary.width) + "x" + std::to_string(summary.height);
}

// Takes ownership and destroys the previous implementation. The size comes from the new one
// without a Resize event; a null one leaves the last size in place.
void Stage::Install(std::unique_ptr<StageImpl> impl) {
    auto& state = State();
    state.impl = std::move(impl);
    // ApplyCursor skips a cursor it has already handed over, even one noted while nothing was
    // installed. The new implementation has been given none, so the note must go.
    state.appliedCursor.reset();
    if (state.impl) {
        state.width = state.impl->InitialWidth();
        state.height = state.impl->InitialHeight();
    }
}

StageImpl* Stage::Installed() {
    return State().impl.get();
}

bool Stage::Headless() {
    return State().impl && State().impl->Headless();
}

void Stage::Reset() {
    // The implementation goes last, after the listeners that may refer to it.
    auto impl = std::move(State().impl);
    // impl is the first member, so assigning over it would destroy the implementation ahead of the
    // listener lists. It has been moved out by now, which also makes Installed() answer null while
    // the destructor runs.
    State() = StageState{};
    impl.reset();
}

int Stage::Width() {
    return State().width;
}

int Stage::Height() {
    return State().height;
}

double Stage::FrameRate() {
    return State().frameRate;
}

// Ignores zero, negative, infinite and NaN rates and keeps the old one; the headless clock divides
// by this value.
void Stage::SetFrameRate(double framesPerSecond) {
    if (std::isfinite(framesPerSecond) && framesPerSecond > 0) State().frameRate = framesPerSecond;
}

DisplayState Stage::GetDisplayState() {
    return State().displayState;
}

// True means accepted, not done: displayState changes when the implementation reports back through
// DispatchDisplayState, which the headless stage does at its next event delivery. Without an
// implementation the answer is false and the refusal text stays as it was.
bool Stage::SetDisplayState(DisplayState displayState) {
    auto& state = State();
    if (!state.impl) return false;
    if (displayState == state.displayState) return true;
    if (state.impl->RequestDisplayState(displayState)) return true;
    state.displayStateRefusal = state.impl->DisplayStateRefusal();
    return false;
}

std::string Stage::DisplayStateRefusal() {
    return State().displayStateRefusal;
}

DeviceOrientation Stage::GetDeviceOrientation() {
    const auto& impl = State().impl;
    return impl ? impl->GetDeviceOrientation() : DeviceOrientation::Unknown;
}

StageOrientation Stage::GetOrientation() {
    const auto& impl = State().impl;
    return impl ? impl->GetOrientation() : StageOrientation::Unknown;
}

void Stage::SetAutoOrients(bool on) {
    State().autoOrients = on;
}

bool Stage::AutoOrients() {
    return State().autoOrients;
}

// The request is remembered even when there is no implementation to turn.
void Stage::SetOrientation(StageOrientation orientation) {
    auto& state = State();
    state.requestedOrientation = orientation;
    if (state.impl) state.impl->TurnTo(orientation);
}

std::optional<StageOrientation> Stage::RequestedOrientation() {
    return State().requestedOrientation;
}

void Stage::SetIdleMode(IdleMode mode) {
    auto& state = State();
    state.idleMode = mode;
    if (state.impl) state.impl->ApplyIdleMode(mode);
}

IdleMode Stage::GetIdleMode() {
    return State().idleMode;
}

// Takes effect when called while the EnterFrame listeners run, since Step looks at the flag right
// after them.
void Stage::RequestDraw() {
    State().drawRequested = true;
}

// The turn in progress, or the next one when called between turns, still runs to its end. Step
// then marks the stage as ended without an Exiting event.
void Stage::RequestExit() {
    State().exitRequested = true;
}

bool Stage::Ended() {
    return State().ended;
}

int Stage::FrameIndex() {
    return State().frameIndex;
}

ListenerId Stage::ListenStart(std::function<void()> handler) {
    return AddTo(State().start, std::move(handler));
}

ListenerId Stage::Listen(StageEvent event, std::function<void()> handler) {
    return AddTo(Listeners(event), std::move(handler));
}

ListenerId Stage::ListenDisplayState(std::function<void(DisplayState)> handler) {
    return AddTo(State().displayStateListeners, std::move(handler));
}

ListenerId Stage::ListenPointer(std::function<void(const PointerEvent&)> handler) {
    return AddTo(State().pointer, std::move(handler));
}

ListenerId Stage::ListenWheel(std::function<void(const WheelEvent&)> handler) {
    return AddTo(State().wheel, std::move(handler));
}

ListenerId Stage::ListenKeyDown(std::function<void(const KeyEvent&)> handler) {
    return AddTo(State().keyDown, std::move(handler));
}

ListenerId Stage::ListenKeyUp(std::function<void(const KeyEvent&)> handler) {
    return AddTo(State().keyUp, std::move(handler));
}

// The caller need not say which list the id came from; one that is unknown or already removed
// changes nothing.
void Stage::Unlisten(ListenerId id) {
    auto& state = State();
    state.start.Remove(id);
    for (auto& list : state.simple) list.Remove(id);
    state.displayStateListeners.Remove(id);
    state.pointer.Remove(id);
    state.wheel.Remove(id);
    state.keyDown.Remove(id);
    state.keyUp.Remove(id);
}

// The position is stored first, then the event is routed, then the cursor is resolved from the new
// position, even when a menu has taken the event.
void Stage::DispatchPointer(const PointerEvent& event) {
    auto& state = State();
    // Touches leave the mouse position and the cursor alone.
    if (!event.touch) {
        if (event.phase == PointerPhase::Leave) {
            state.mousePosition.reset();
        } else {
            state.mousePosition = {event.x, event.y};
        }
    }
    // The right and middle buttons belong to the context menu, and an open popup takes the mouse.
    const bool taken = ContextMenus::TakePointer(event) || event.button != PointerButton::Left;
    // TakePointer stands first in the condition above so that it sees events of every button; with
    // the operands swapped it would miss the right and middle ones.
    if (!taken) state.pointer.Raise(event);
    if (!event.touch) ApplyCursor();
}

bool Stage::HasPointerCursor() {
    return State().impl && State().impl->HasPointerCursor();
}

void Stage::SetCursor(CursorShape shape) {
    State().cursorShape = shape;
    ApplyCursor();
}

void Stage::ShowCursor(bool shown) {
    State().cursorShown = shown;
    ApplyCursor();
}

CursorShape Stage::Cursor() {
    return State().cursorShape;
}

// Worked out afresh at each call, not read from what the system was last given.
CursorShape Stage::ShownCursorShape() {
    return ResolvedCursor();
}

bool Stage::CursorShown() {
    return State().cursorShown;
}

bool Stage::HasTouchInput() {
    return State().impl && State().impl->HasTouchInput();
}

void Stage::DispatchWheel(const WheelEvent& event) {
    State().wheel.Raise(event);
}

// The context menu is asked before text input, and text input before the listeners; whichever
// takes the key keeps it from the rest.
void Stage::DispatchKey(bool down, const KeyEvent& event) {
    if (ContextMenus::TakeKey(down, event)) return;
    if (TextInput::TakeKey(down, event)) return;
    if (down) {
        State().keyDown.Raise(event);
    } else {
        State().keyUp.Raise(event);
    }
}

void Stage::DispatchActivate() {
    Listeners(StageEvent::Activate).Raise();
}

void Stage::DispatchDeactivate() {
    Listeners(StageEvent::Deactivate).Raise();
}

// The listeners run before ended is set, so Ended() is still false for them. A call on an ended
// stage does nothing.
void Stage::DispatchExiting() {
    if (State().ended) return;
    Listeners(StageEvent::Exiting).Raise();
    State().ended = true;
}

// The size is stored before the raise, since the listeners get no arguments and have to read
// Width() and Height().
void Stage::DispatchResize(int width, int height) {
    auto& state = State();
    if (width == state.width && height == state.height) return;
    state.width = width;
    state.height = height;
    Listeners(StageEvent::Resize).Raise();
}

// SetDisplayState leaves the change to this method, so displayState holds what the implementation
// reported, not what was asked for. A report of the present state raises nothing.
void Stage::DispatchDisplayState(DisplayState displayState) {
    auto& state = State();
    if (displayState == state.displayState) return;
    state.displayState = displayState;
    state.displayStateListeners.Raise(displayState);
}

void Stage::SetAfterDraw(std::function<void(int frameIndex)> hook) {
    State().afterDraw = std::move(hook);
}

// The implementation gets the frame before the hook does; the hook runs without an implementation
// too.
void Stage::Present2DFrame(const Bitmap& frame) {
    auto& state = State();
    if (state.impl) state.impl->Present2D(frame);
    if (state.presentHook) state.presentHook(state.frameIndex, frame);
}

void Stage::SetPresentHook(std::function<void(int frameIndex, const Bitmap& frame)> hook) {
    State().presentHook = std::move(hook);
}

void Stage::ShowDisplayList(bool on) {
    State().displayListShown = on;
}

bool Stage::DisplayListShown() {
    return State().displayListShown;
}

// The flag is set before the raise, so a start listener that calls Start again does not raise the
// list a second time.
void Stage::Start() {
    auto& state = State();
    if (state.started) return;
    state.started = true;
    state.start.Raise();
}

// Runs one turn and tells whether another may follow. With no implementation, or after the end, it
// returns false before touching anything.
bool Stage::Step() {
    auto& state = State();
    if (state.ended || !state.impl) return false;
    Start();
    const int frame = state.frameIndex;
    state.impl->AwaitTick(frame, state.frameRate);
    // Taken before the event handlers run, so timers are judged by the time of the tick however
    // long those handlers take.
    const int tickTime = Milliseconds();
    state.impl->DeliverEvents(frame);
    // A quit among the events drops the rest of the turn, which then counts neither in framesRun
    // nor in frameIndex.
    if (state.ended) return false;
    PageBridge::Deliver();
    Accelerometer::DeliverSamples();
    Timers::FireDue(tickTime);
    // Headless runs wait for the expected worker results, so that a run repeats exactly, and give the answers
    // of content servers a moment to arrive in the turn they were asked for.
    const bool headless = state.impl->Headless();
    ResultQueue::Poll(headless, headless ? HEADLESS_PICTURES_PER_TURN : WINDOW_PICTURES_PER_TURN);
    Barcode::Poll();
    Http::Poll(headless ? HEADLESS_HTTP_WAIT_MS : 0);
    NetworkChange::Poll();
    SoundService::Poll();
    // Clears what events, timers and results above, or the last turn's Draw listeners, have
    // requested. A draw happens only when an EnterFrame listener asks for it in this turn.
    state.drawRequested = false;
    Listeners(StageEvent::EnterFrame).Raise();
    ++state.framesRun;
    const bool draw = state.drawRequested;
    if (draw) {
        state.drawRequested = false;
        Listeners(StageEvent::Draw).Raise();
        ++state.drawEvents;
    }
    // Happens with or without a draw request. It comes after the Draw listeners, so their changes
    // are in this frame's picture, and before afterDraw, so that hook finds the frame presented.
    if (state.displayListShown) Present2DFrame(DisplayList::DrawFrame(state.width, state.height));
    if (draw && state.afterDraw) state.afterDraw(frame);
    // Raised last, so that the handlers and hooks above read the index of the frame in progress.
    ++state.frameIndex;
    if (state.exitRequested) state.ended = true;
    return !state.ended;
}

// The limit counts the frames since the last Reset, not those of this call: after 5 single steps,
// Run(10) runs 5 more. A limit of 0 or less runs until Step returns false.
RunSummary Stage::Run(int frameLimit) {
    // Step would do this too, but not without an implementation, nor when the limit has already
    // been reached.
    Start();
    while (frameLimit <= 0 || State().framesRun < frameLimit) {
        if (!Step()) break;
    }
    return Summary();
}

RunSummary Stage::Summary() {
    const auto& state = State();
    return RunSummary{state.framesRun, state.drawEvents, Milliseconds(), state.width, state.height};
}

HeadlessStage::HeadlessStage(int stageWidth, int stageHeight) : width(stageWidth), height(stageHeight) {}

// The events must be ordered by frame: delivery stops at the first one that lies ahead, and an
// earlier one behind it would have to wait.
void HeadlessStage::SetEvents(std::vector<Event> scriptEvents) {
    events = std::move(scriptEvents);
    nextEvent = 0;
}

void HeadlessStage::Resize(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
    Stage::DispatchResize(newWidth, newHeight);
}

// Moves the computed clock on by one frame without any real waiting. Frame 0 sits at time 0; at 60
// frames per second frame 3 is at 3 * 1000 / 60 = 50 ms.
void HeadlessStage::AwaitTick(int frameIndex, double frameRate) {
    if (frameIndex == 0) {
        anchorMs = 0;
        anchorRate = frameRate;
        steps = 0;
        return;
    }
    // A new rate starts a new run of steps from the exact time reached, so nothing is rounded on the way.
    if (frameRate != anchorRate) {
        // One step at 30 frames per second reaches 33.33 ms, and a step at 60 from there reaches
        // 50; from a rounded 33 it would read 49. This must come before the two lines below,
        // because ExactMs() needs the old rate and step count.
        anchorMs = ExactMs();
        anchorRate = frameRate;
        steps = 0;
    }
    ++steps;
}

double HeadlessStage::ExactMs() const {
    // A rate of 0 or less cannot be divided by, so the time stays at the anchor.
    if (anchorRate <= 0) return anchorMs;
    return anchorMs + static_cast<double>(steps) * 1000.0 / anchorRate;
}

int HeadlessStage::NowMs() const {
    // The sum is exact for rates that divide 1000 ms evenly; the small margin keeps a sum of thirds whole.
    return static_cast<int>(std::floor(ExactMs() + 1e-6));
}

void HeadlessStage::DeliverEvents(int frameIndex) {
    if (grantedState) {
        const DisplayState granted = *grantedState;
        // Emptied before the dispatch, so a state that a listener requests in turn is kept for the
        // next delivery.
        grantedState.reset();
        Stage::DispatchDisplayState(granted);
    }
    // The comparison also catches events whose frame has already passed. A quit holds back those
    // behind it, even ones of the same frame.
    while (nextEvent < events.size() && events[nextEvent].frame <= frameIndex && !Stage::Ended()) {
        // The action is copied out and the index moved on before it runs, because an action may
        // replace events through SetEvents.
        const auto action = events[nextEvent++].action;
        if (action) action();
    }
}

// A return to Normal is granted even while full screen is refused. The grant is only noted here;
// DeliverEvents reports it.
bool HeadlessStage::RequestDisplayState(DisplayState displayState) {
    if (displayState != DisplayState::Normal && !fullScreenAllowed) return false;
    grantedState = displayState;
    return true;
}

// Null when nothing or another kind of stage is installed, so the script actions that need a
// headless stage then do nothing.
HeadlessStage* HeadlessStage::Current() {
    return dynamic_cast<HeadlessStage*>(Stage::Installed());
}

namespace {

// The pointer, the wheel and the keys.
void RegisterInputCommands() {
    // The parser checks the words and returns an action to run later, which holds its values by
    // copy since args may be gone by then. It reads args[0] without a size check, relying on the
    // argument counts given to Register.
    ScriptCommands::Register("mouse", 1, 4, [](const Args& args) -> Parsed {
        // Handled before Phase, as it is the one word without a position.
        if (args[0] == "leave") {
            if (args.size() != 1) return ScriptCommands::Error("mouse leave takes no position");
            return {[] { Stage::DispatchPointer(PointerEvent{PointerPhase::Leave, 0, 0, false, 0}); }, {}};
        }
        const auto phase = Phase(args[0]);
        if (!phase)
            return ScriptCommands::Error("mouse takes down, move, up or leave, not \"" + args[0] + "\"");
        if (args.size() < 3) return ScriptCommands::Error("mouse " + args[0] + " needs X Y");
        const auto x = ScriptCommands::Number(args[1]);
        const auto y = ScriptCommands::Number(args[2]);
        if (!x || !y) return ScriptCommands::Error("mouse needs two finite numbers X Y");
        PointerEvent event{*phase, *x, *y, false, 0};
        if (args.size() == 4) {
            const auto button = ButtonByName(args[3]);
            // A move with a button is refused even when the button's name is valid.
            if (!button || *phase == PointerPhase::Move)
                return ScriptCommands::Error("mouse down and up take a button left, middle or right");
            event.button = *button;
        }
        return {[event] { Stage::DispatchPointer(event); }, {}};
    });
    ScriptCommands::Register("touch", 4, 4, [](const Args& args) -> Parsed {
        const auto phase = Phase(args[0]);
        if (!phase) return ScriptCommands::Error("touch takes down, move or up, not \"" + args[0] + "\"");
        const auto id = ScriptCommands::Whole(args[1]);
        const auto x = ScriptCommands::Number(args[2]);
        const auto y = ScriptCommands::Number(args[3]);
        if (!id || !x || !y)
            return ScriptCommands::Error("touch needs a whole ID and two finite numbers X Y");
        const PointerEvent event{*phase, *x, *y, true, *id};
        return {[event] { Stage::DispatchPointer(event); }, {}};
    });
    ScriptCommands::Register("wheel", 1, 1, [](const Args& args) -> Parsed {
        const auto delta = ScriptCommands::Number(args[0]);
        if (!delta) return ScriptCommands::Error("wheel needs a finite DELTA");
        const double value = *delta;
        return {[value] {
                    // The size is read when the action runs, not when it is parsed, so earlier
                    // resizes count: on an 800 x 600 stage the wheel turns at 400, 300.
                    Stage::DispatchWheel(WheelEvent{value, Stage::Width() / 2.0, Stage::Height() / 2.0});
                },
                {}};
    });
    ScriptCommands::Register("key", 2, 2, [](const Args& args) -> Parsed {
        if (args[0] != "down" && args[0] != "up") {
            return ScriptCommands::Error("key takes down or up, not \"" + args[0] + "\"");
        }
        // Resolved while parsing, so an unknown key is reported there and not when its frame
        // comes.
        const auto key = ScriptKey(args[1]);
        if (!key) return ScriptCommands::Error("unknown key \"" + args[1] + "\"");
        const bool down = args[0] == "down";
        const KeyEvent event = *key;
        return {[down, event] { Stage::DispatchKey(down, event); }, {}};
    });
}

// The window: its size, focus, full screen, closing, cursor and touch capability.
void RegisterWindowCommands() {
    ScriptCommands::Register("resize", 2, 2, [](const Args& args) -> Parsed {
        const auto w = StageSide(args[0]);
        const auto h = StageSide(args[1]);
        if (!w || !h) return ScriptCommands::Error("resize needs two whole numbers from 1 to 16384");
        const int newWidth = *w;
        const int newHeight = *h;
        return {[newWidth, newHeight] {
                    if (auto* stage = HeadlessStage::Current()) stage->Resize(newWidth, newHeight);
                },
                {}};
    });
    ScriptCommands::Register("focus", 1, 1, [](const Args& args) -> Parsed {
        if (args[0] == "in") return {[] { Stage::DispatchActivate(); }, {}};
        if (args[0] == "out") return {[] { Stage::DispatchDeactivate(); }, {}};
        return ScriptCommands::Error("focus takes in or out, not \"" + args[0] + "\"");
    });
    ScriptCommands::Register("fullscreen", 1, -1, [](const Args& args) -> Parsed {
        if (args[0] != "allow" && args[0] != "refuse") {
            return ScriptCommands::Error("fullscreen takes allow or refuse, not \"" + args[0] + "\"");
        }
        const bool allow = args[0] == "allow";
        if (allow && args.size() > 1) return ScriptCommands::Error("fullscreen allow takes no message");
        std::string message(HeadlessStage::DEFAULT_REFUSAL);
        if (args.size() > 1) {
            message.clear();
            // The message arrives split into words and is joined with single spaces: "refuse not
            // now" gives "not now". Without words the default text stands.
            for (size_t i = 1; i < args.size(); ++i) message += (i > 1 ? " " : "") + args[i];
        }
        return {[allow, message] {
                    if (auto* stage = HeadlessStage::Current()) stage->AllowFullScreen(allow, message);
                },
                {}};
    });
    ScriptCommands::Register("orientation", 2, 2, [](const Args& args) -> Parsed {
        if (args[0] == "device") {
            const auto value = DeviceOrientationByName(args[1]);
            if (!value) {
                return ScriptCommands::Error(
                    "orientation device takes unknown, upright, rotatedLeft, rotatedRight or upsideDown");
            }
            return {[orientation = *value] {
                        if (auto* stage = HeadlessStage::Current()) stage->SetDeviceOrientation(orientation);
                    },
                    {}};
        }
        if (args[0] == "stage") {
            const auto value = StageOrientationByName(args[1]);
            if (!value) {
                return ScriptCommands::Error(
                    "orientation stage takes default, rotatedLeft, rotatedRight, upsideDown or unknown");
            }
            return {[orientation = *value] {
                        if (auto* stage = HeadlessStage::Current()) stage->SetStageOrientation(orientation);
                    },
                    {}};
        }
        return ScriptCommands::Error("orientation takes device or stage, not \"" + args[0] + "\"");
    });
    ScriptCommands::Register("quit", 0, 0, [](const Args&) -> Parsed {
        // Runs during event delivery, so the turn it falls in ends there, with no timers and no
        // EnterFrame.
        return {[] { Stage::DispatchExiting(); }, {}};
    });
    ScriptCommands::Register("cursor", 1, 1, [](const Args& args) -> Parsed {
        if (args[0] != "on" && args[0] != "off") {
            return ScriptCommands::Error("cursor takes on or off, not \"" + args[0] + "\"");
        }
        const bool on = args[0] == "on";
        return {[on] {
                    if (auto* stage = HeadlessStage::Current()) stage->SetPointerCursor(on);
                },
                {}};
    });
    // The device's touch capability is read once, at start-up.
    ScriptCommands::Register(
        "touchscreen", 1, 1,
        [](const Args& args) -> Parsed {
            if (args[0] != "on" && args[0] != "off") {
                return ScriptCommands::Error("touchscreen takes on or off, not \"" + args[0] + "\"");
            }
            const bool on = args[0] == "on";
            return {[on] {
                        if (auto* stage = HeadlessStage::Current()) stage->SetTouchInput(on);
                    },
                    {}};
        },
        true);
}

}  // namespace

// Call this before parsing a script that uses these commands.
void RegisterStageScriptCommands() {
    RegisterInputCommands();
    RegisterWindowCommands();
}

}  // namespace platform
