/*
 * Parses small scripts and runs their actions against headless services, then checks what those
 * services report. Parsing and running are separate: ParseScript turns text into events with a
 * frame, a line and an action, or into an error, and nothing happens until RunActions calls the
 * actions. SetUp registers the commands and installs the services, with listeners that write each
 * event as a short text into seen. Commands have to be registered before a script that uses them
 * is parsed.
 */
#include "PlatformFixture.h"

#include <string>
#include <vector>

#include "platform/strings.h"

namespace {

using namespace platform;

// Installs the headless services with every built-in command and writes down what the script's actions do.
class ScriptTest : public PlatformTest {
protected:
    // Also called by hand between table cases, so it has to start from nothing each time: the base
    // reset drops the former services and listeners, and seen is emptied before new ones are
    // added.
    void SetUp() override {
        PlatformTest::SetUp();
        seen.clear();
        RegisterStageScriptCommands();
        RegisterSensorScriptCommands();
        RegisterDeviceScriptCommands();
        Stage::Install(std::make_unique<HeadlessStage>(640, 480));
        Gyroscope::Install(std::make_unique<ScriptableDeviceExtension>("", false));
        Accelerometer::Install(std::make_unique<ScriptableAccelerometer>());
        accelerometer.Listen([this](const AccelerometerSample& s) {
            seen.push_back("acc " + ShortestNumber(s.x) + " " + ShortestNumber(s.y) + " " +
                           ShortestNumber(s.z));
        });
        Stage::ListenPointer([this](const PointerEvent& e) {
            const char* phase = e.phase == PointerPhase::Down   ? "down"
                                : e.phase == PointerPhase::Move ? "move"
                                : e.phase == PointerPhase::Up   ? "up"
                                                                : "leave";
            // Gives texts such as "touch 2 down 100 200" or "mouse down 10 20.5"; only touches
            // carry an id.
            seen.push_back(std::string(e.touch ? "touch " + std::to_string(e.touchId) + " " : "mouse ") +
                           phase + " " + ShortestNumber(e.x) + " " + ShortestNumber(e.y));
        });
        Stage::ListenWheel(
            [this](const WheelEvent& e) { seen.push_back("wheel " + ShortestNumber(e.delta)); });
        Stage::ListenKeyDown([this](const KeyEvent& e) {
            // The key code comes first, then the character code: 65 and 97 for a lower-case "a".
            seen.push_back("keydown " + std::to_string(e.keyCode) + " " + std::to_string(e.charCode));
        });
        Stage::ListenKeyUp([this](const KeyEvent& e) {
            seen.push_back("keyup " + std::to_string(e.keyCode) + " " + std::to_string(e.charCode));
        });
        Stage::Listen(StageEvent::Resize, [this] {
            seen.push_back("resize " + std::to_string(Stage::Width()) + "x" +
                           std::to_string(Stage::Height()));
        });
        Stage::Listen(StageEvent::Activate, [this] { seen.push_back("activate"); });
        Stage::Listen(StageEvent::Deactivate, [this] { seen.push_back("deactivate"); });
        Stage::Listen(StageEvent::Exiting, [this] { seen.push_back("exiting"); });
    }
    void TearDown() override {
        // The listener captures this fixture, so it is taken off before the platform is reset.
        accelerometer.StopListening();
        PlatformTest::TearDown();
    }

    // Runs the actions of a parsed script in order, delivering samples as the loop would.
    void RunActions(const ScriptParse& script) {
        for (const ScriptEvent& event : script.events) event.action();
        Accelerometer::DeliverSamples();
    }

    Accelerometer accelerometer;
    std::vector<std::string> seen;
};

TEST_F(ScriptTest, ValidLinesAndTheEventsTheyGive) {
    struct Case {
        const char* line;
        // What seen must hold afterwards; empty when the line is valid but no listener should hear
        // of it.
        std::vector<std::string> events;
    };
    // Keys may lack either code: "back" has no character, giving 4096 and 0, and "ç" has no key
    // code, giving 0 and 231. A mouse leave has no position and reports 0 0. Numbers may use an
    // exponent, so 4e1 arrives as 40.
    const Case cases[] = {
        {"0 mouse down 10 20.5", {"mouse down 10 20.5"}},
        {"0 mouse move -3 4e1", {"mouse move -3 40"}},
        {"0 mouse up 0 0", {"mouse up 0 0"}},
        {"0 mouse leave", {"mouse leave 0 0"}},
        {"0 mouse up 1 2 left", {"mouse up 1 2"}},
        // The right and middle buttons belong to the context menu.
        {"0 mouse down 1 2 right", {}},
        {"0 mouse up 1 2 middle", {}},
        {"5 touch down 2 100 200", {"touch 2 down 100 200"}},
        {"5 touch move 2 101 201", {"touch 2 move 101 201"}},
        {"5 touch up 2 101 201", {"touch 2 up 101 201"}},
        {"1 wheel -3", {"wheel -3"}},
        {"1 key down Escape", {"keydown 27 27"}},
        {"1 key up back", {"keyup 4096 0"}},
        {"1 key down a", {"keydown 65 97"}},
        {"1 key down ç", {"keydown 0 231"}},
        {"1 key down +", {"keydown 187 43"}},
        {"1 key up Numpad7", {"keyup 103 55"}},
        {"2 resize 800 600", {"resize 800x600"}},
        {"2 focus out", {"deactivate"}},
        {"2 focus in", {"activate"}},
        {"3 quit", {"exiting"}},
        {"4 acc 0 -1 0.25", {"acc 0 -1 0.25"}},
        {"  7   wheel   1   # a comment", {"wheel 1"}},
        {"# only a comment", {}},
        {"", {}},
        {"init resize 320 240", {"resize 320x240"}},
    };
    for (const Case& c : cases) {
        // A fresh platform for each line, so one case's events and stage size cannot leak into the
        // next. The framework calls SetUp and TearDown around the whole test as well, so both must
        // bear being repeated.
        SetUp();
        const ScriptParse script = ParseScript("t.txt", c.line);
        ASSERT_TRUE(script.Ok()) << c.line << ": " << script.error;
        RunActions(script);
        EXPECT_EQ(seen, c.events) << c.line;
        TearDown();
    }
}

TEST_F(ScriptTest, OrientationAndFullScreenRefusalSetTheHeadlessStage) {
    // The refusal text is the rest of the line, taken as it stands: quotes and the backslash are
    // ordinary characters here and group or escape nothing.
    const ScriptParse script = ParseScript("t.txt",
                                           "0 orientation device rotatedLeft\n"
                                           "0 orientation stage upsideDown\n"
                                           "0 fullscreen refuse Denied \"here\" \\ now\n");
    ASSERT_TRUE(script.Ok()) << script.error;
    RunActions(script);
    EXPECT_EQ(Stage::GetDeviceOrientation(), DeviceOrientation::RotatedLeft);
    EXPECT_EQ(Stage::GetOrientation(), StageOrientation::UpsideDown);
    // The script only prepares the refusal; it shows when full screen is asked for.
    EXPECT_FALSE(Stage::SetDisplayState(DisplayState::FullScreen));
    EXPECT_EQ(Stage::DisplayStateRefusal(), "Denied \"here\" \\ now");
    // A turn asked for is recorded and, headless, taken at once.
    Stage::SetOrientation(StageOrientation::RotatedRight);
    EXPECT_EQ(Stage::GetOrientation(), StageOrientation::RotatedRight);
    Stage::SetIdleMode(IdleMode::KeepAwake);
    EXPECT_EQ(Stage::GetIdleMode(), IdleMode::KeepAwake);

    // Each line is wrong in one word: an unknown orientation, an unknown target, a button on a
    // move, an unknown button, and a word too many after allow.
    for (const char* bad : {"0 orientation device sideways", "0 orientation screen default",
                            "0 mouse move 1 2 right", "0 mouse down 1 2 thumb", "0 fullscreen allow now"}) {
        EXPECT_FALSE(ParseScript("t.txt", bad).Ok()) << bad;
    }
}

TEST_F(ScriptTest, FramesInitAndFileOrder) {
    // The script starts with a byte order mark, has one CRLF line end and lacks a final line
    // break, and none of these may change the result.
    const ScriptParse script = ParseScript("t.txt",
                                           "\xEF\xBB\xBF# a script\n"
                                           "init ext intent tessaric://T1\n"
                                           "0 wheel 1\r\n"
                                           "\n"
                                           "0 wheel 2\n"
                                           "12 key down Enter\n"
                                           "12 key up Enter");
    ASSERT_TRUE(script.Ok()) << script.error;
    ASSERT_EQ(script.events.size(), 5u);
    const int frames[] = {SCRIPT_INIT_FRAME, 0, 0, 12, 12};
    const int lines[] = {2, 3, 5, 6, 7};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(script.events[i].frame, frames[i]);
        EXPECT_EQ(script.events[i].line, lines[i]);
    }
    // A run of 12 frames covers 0 to 11, so both events of frame 12 are left over; 13 frames reach
    // them.
    EXPECT_EQ(EventsPastFrames(script.events, 12), 2);
    EXPECT_EQ(EventsPastFrames(script.events, 13), 0);
}

TEST_F(ScriptTest, CursorAndTouchscreenSetTheHeadlessStage) {
    // The headless stage starts as a touch device without a cursor, so the script below has to
    // turn both settings round to prove anything.
    EXPECT_FALSE(Stage::HasPointerCursor());
    EXPECT_TRUE(Stage::HasTouchInput());
    const ScriptParse script = ParseScript("t.txt", "init touchscreen off\ninit cursor on\n");
    ASSERT_TRUE(script.Ok()) << script.error;
    RunActions(script);
    EXPECT_TRUE(Stage::HasPointerCursor());
    EXPECT_FALSE(Stage::HasTouchInput());
    // The cursor may change at a later frame, while touchscreen is accepted at init only.
    RunActions(ParseScript("t.txt", "init touchscreen on\n4 cursor off"));
    EXPECT_FALSE(Stage::HasPointerCursor());
    EXPECT_TRUE(Stage::HasTouchInput());
}

TEST_F(ScriptTest, ExtensionAnswers) {
    // The extension that SetUp installed; the bridge between script and test is this one object,
    // as the commands set its answers and the getters return them.
    auto* ext = ScriptableDeviceExtension::Current();
    const ScriptParse script = ParseScript("t.txt",
                                           "init ext intent tessaric://T1_STEREO\n"
                                           "init ext vrservice 1\n"
                                           "init ext api 24\n"
                                           "init ext screen 420 418 1080 1920 90 Maker Phone 2\n"
                                           "init ext camera -2 -2 1\n"
                                           "init ext viewer http://127.0.0.1/cardboard/cfg?p=x\n"
                                           "0 euler 10 -20 5 100\n");
    ASSERT_TRUE(script.Ok()) << script.error;
    RunActions(script);
    const auto info = ext->GetSystemInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->intentData, "tessaric://T1_STEREO");
    EXPECT_TRUE(info->vrServiceRunning);
    EXPECT_EQ(info->androidOsVersion, 24);
    const auto dim = ext->GetScreenDim();
    ASSERT_TRUE(dim);
    EXPECT_EQ(dim->xdpi, 420);
    EXPECT_EQ(dim->ydpi, 418);
    EXPECT_EQ(dim->widthPixels, 1080);
    EXPECT_EQ(dim->heightPixels, 1920);
    EXPECT_EQ(dim->rotation, 90);
    // The words after the rotation are joined into one name, so it may contain spaces.
    EXPECT_EQ(dim->theDeviceName, "Maker Phone 2");
    // The three scripted answers are handed out one per call in their order, as if the user
    // granted the permission only after two checks.
    EXPECT_EQ(ext->GetCameraPermission(), -2);
    EXPECT_EQ(ext->GetCameraPermission(), -2);
    EXPECT_EQ(ext->GetCameraPermission(), 1);
    EXPECT_EQ(ext->GetViewerParams(), "http://127.0.0.1/cardboard/cfg?p=x");
    EXPECT_TRUE(ext->isOrientationSupported());
    const auto euler = ext->GetEuler();
    ASSERT_TRUE(euler);
    EXPECT_EQ(euler->e_yaw, 10);
    EXPECT_EQ(euler->e_pitch, -20);
    EXPECT_EQ(euler->e_roll, 5);
    EXPECT_EQ(euler->e_fps, 100);
    // The time step follows from the optional fourth number of euler: 1 / 100 is 0.01 seconds.
    EXPECT_DOUBLE_EQ(euler->e_gyro_dt, 0.01);

    // Withdraws the answers of the named getters, which then return nothing although values were
    // set before.
    RunActions(ParseScript("t.txt", "0 ext null GetSystemInfo\n0 ext null GetEuler\n"));
    EXPECT_FALSE(ext->GetSystemInfo());
    EXPECT_FALSE(ext->GetEuler());
}

TEST_F(ScriptTest, InvalidLinesNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Errors read "file:line: message". The number of arguments is checked against the command's
    // range before their values are, so a bare "0 mouse" gives a count, while "0 mouse down 1"
    // passes that check and fails on the missing Y. Frames may repeat but not go down, and init
    // comes before frame 0. Sizes of 1 and 16384 are still allowed. 1e999 is refused because it is
    // not finite.
    const Case cases[] = {
        {"0 jump 1", "bad.txt:1: unknown command \"jump\""},
        {"# ok\n0 wheel", "bad.txt:2: wheel takes 1 arguments, not 0"},
        {"0 wheel 1 2", "bad.txt:1: wheel takes 1 arguments, not 2"},
        {"0 mouse down 1", "bad.txt:1: mouse down needs X Y"},
        {"0 mouse move", "bad.txt:1: mouse move needs X Y"},
        {"0 mouse", "bad.txt:1: mouse takes 1 to 4 arguments, not 0"},
        {"0 mouse leave 1 2", "bad.txt:1: mouse leave takes no position"},
        {"0 mouse press 1 2", "bad.txt:1: mouse takes down, move, up or leave, not \"press\""},
        {"0 cursor maybe", "bad.txt:1: cursor takes on or off, not \"maybe\""},
        {"0 cursor", "bad.txt:1: cursor takes 1 arguments, not 0"},
        {"init touchscreen yes", "bad.txt:1: touchscreen takes on or off, not \"yes\""},
        {"init touchscreen off\n0 touchscreen on", "bad.txt:2: touchscreen is only allowed at init"},
        {"0 mouse down x 2", "bad.txt:1: mouse needs two finite numbers X Y"},
        {"0 mouse down nan 2", "bad.txt:1: mouse needs two finite numbers X Y"},
        {"0 wheel inf", "bad.txt:1: wheel needs a finite DELTA"},
        {"0 acc 1 1e999 0", "bad.txt:1: acc needs three finite numbers X Y Z (in g)"},
        {"0 touch down 1.5 1 1", "bad.txt:1: touch needs a whole ID and two finite numbers X Y"},
        {"5 wheel 1\n4 wheel 1", "bad.txt:2: frame 4 comes after frame 5"},
        {"0 wheel 1\ninit wheel 1", "bad.txt:2: frame init comes after frame 0"},
        {"-1 wheel 1", "bad.txt:1: frame must be \"init\" or a whole number from 0, not \"-1\""},
        {"x wheel 1", "bad.txt:1: frame must be \"init\" or a whole number from 0, not \"x\""},
        {"3", "bad.txt:1: missing command after the frame"},
        {"0 key down Insert", "bad.txt:1: unknown key \"Insert\""},
        {"0 key press a", "bad.txt:1: key takes down or up, not \"press\""},
        {"0 resize 0 10", "bad.txt:1: resize needs two whole numbers from 1 to 16384"},
        {"0 resize 10 16385", "bad.txt:1: resize needs two whole numbers from 1 to 16384"},
        {"0 focus away", "bad.txt:1: focus takes in or out, not \"away\""},
        {"0 fullscreen maybe", "bad.txt:1: fullscreen takes allow or refuse, not \"maybe\""},
        {"0 quit now", "bad.txt:1: quit takes 0 arguments, not 1"},
        {"0 euler 1 2", "bad.txt:1: euler takes 3 to 4 arguments, not 2"},
        {"0 euler 1 2 3 0", "bad.txt:1: euler FPS must be above 0"},
        {"0 ext", "bad.txt:1: ext takes at least 1 arguments, not 0"},
        {"0 ext teleport 1", "bad.txt:1: unknown extension answer \"teleport\""},
        {"0 ext api x", "bad.txt:1: ext api takes one whole API level"},
        {"0 ext camera 5", "bad.txt:1: ext camera answers are 1, 0 or -2, not \"5\""},
        {"0 ext screen 1 1 1 1 45",
         "bad.txt:1: ext screen needs positive densities and sizes and a rotation of 0, "
         "90, -90 or 180"},
    };
    for (const Case& c : cases) {
        const ScriptParse script = ParseScript("bad.txt", c.text);
        EXPECT_FALSE(script.Ok()) << c.text;
        EXPECT_EQ(script.error, c.error) << c.text;
        // One bad line voids the script: in "5 wheel 1" followed by "4 wheel 1" the first line is
        // valid, yet its event is not returned either.
        EXPECT_TRUE(script.events.empty()) << c.text;
    }
}

TEST_F(ScriptTest, UnreadableFileAndRegisteredCommands) {
    const ScriptParse missing = LoadScript("/nonexistent/script.txt");
    EXPECT_EQ(missing.error.rfind("/nonexistent/script.txt:0: cannot read the script: ", 0), 0u)
        << missing.error;

    // A later service adds its own command without touching the parser.
    int lost = 0;
    // The 0 and 1 are the least and most arguments, so the handler need not check for more. It
    // runs while parsing and returns either an error or an action; lost changes only when that
    // action runs, and must outlive it, being captured by reference.
    ScriptCommands::Register("gpu-lose", 0, 1,
                             [&](const std::vector<std::string>& args) -> ScriptCommands::Parsed {
                                 if (!args.empty() && args[0] != "now")
                                     return ScriptCommands::Error("gpu-lose takes only \"now\"");
                                 return {[&] { ++lost; }, {}};
                             });
    EXPECT_TRUE(ScriptCommands::Known("gpu-lose"));
    RunActions(ParseScript("t.txt", "3 gpu-lose\n4 gpu-lose now"));
    // Both forms count, the bare one and the one with "now".
    EXPECT_EQ(lost, 2);
    // The handler gives only the message; the parser puts the file name and line in front.
    EXPECT_EQ(ParseScript("t.txt", "3 gpu-lose later").error, "t.txt:1: gpu-lose takes only \"now\"");
}

}  // namespace
