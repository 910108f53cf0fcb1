// The barcode service over real ZBar: still-picture frames made at run time by the fixture's code pictures
// (good, turned, damaged, none, two codes, a bar code, broken files), the answer's one run on the frame
// thread, destroying a scanner mid-scan, the failing cameras, the scriptable scanner and the "camera"
// command.
#include "PlatformFixture.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fixture/CodePicture.h"
#include "platform/barcode.h"
#include "platform/image_encoder.h"

namespace {

using namespace platform;

// What the scan's callback reported. onFrameThread starts out true and changes only in the
// callback, so it says something only when runs is at least 1.
struct Answer {
    std::string status;
    std::string text;
    int runs = 0;
    bool onFrameThread = true;
};

// The order matters: everything is switched off first, then QR codes on. The other way round, the
// first entry would be applied last and switch QR codes off too.
const std::vector<BarcodeConfig> QR_ONLY = {{BARCODE_ALL_SYMBOLOGIES, BARCODE_SETTING_ENABLE, 0},
                                            {BARCODE_QR_CODE, BARCODE_SETTING_ENABLE, 1}};

// Uses EXPECT because gtest's ASSERT can't be used in a function that returns a value. A failed
// encoding is recorded as a failure, and an empty pattern lets the caller go on.
ModulePattern Qr(QrRequest wanted) {
    std::optional<ModulePattern> code = EncodeQr(wanted);
    EXPECT_TRUE(code.has_value()) << wanted.data;
    return code.value_or(ModulePattern{});
}

// level is the QR error correction letter, from L, the weakest, through M and Q to H, the
// strongest.
QrRequest Text(std::string text, char level = 'M', int moduleSize = 4) {
    QrRequest wanted;
    wanted.data = std::move(text);
    wanted.level = level;
    wanted.moduleSize = moduleSize;
    return wanted;
}

// A test sets a source, starts a scan and then runs loop turns itself, so the test's thread plays
// the frame thread. Nothing is delivered between turns, which is what makes counting them
// meaningful.
class BarcodeTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The source and the running scans belong to the process, not to the fixture, so what an
        // earlier test left has to go first.
        Barcode::Reset();
        const char* tmp = std::getenv("TESSARIC_TEST_TMP");
        // Process id and test name keep test processes that run side by side out of each other's
        // folders.
        work = std::filesystem::path(tmp ? tmp : "/tmp") /
               ("barcode-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder can be left over from an aborted run whose process id has come round again.
        std::filesystem::remove_all(work);
        std::filesystem::create_directories(work);
        // Logged searches the kept entries.
        SetLogKeep(true);
    }
    // The order counts. The scanner goes first, so a late result can't reach the callback, which
    // writes into this fixture; then the queue is emptied, and only after that are the pictures
    // removed.
    void TearDown() override {
        scanner.reset();
        ResultQueue::Poll();
        Barcode::Reset();
        std::filesystem::remove_all(work);
        PlatformTest::TearDown();
    }

    // PNG is lossless, so the fast setting affects only the file's size and the scanner gets
    // exactly the pixels drawn.
    std::string WritePicture(const std::string& name, const Bitmap& picture) {
        const auto png = EncodePng(picture, PngCompression::FAST);
        EXPECT_TRUE(png.has_value());
        return WriteBytes(name, std::string(png->begin(), png->end()));
    }
    // Writes the bytes as given, whatever the name says, so that a ".png" can hold text, half a
    // picture or nothing.
    std::string WriteBytes(const std::string& name, const std::string& bytes) {
        const std::filesystem::path path = work / name;
        EXPECT_TRUE(fs::WriteFile(path, bytes).Ok());
        return path.string();
    }

    // Starts a QR-only scan of the current source, answered into `answer`.
    void StartScan() {
        // Assigning here destroys a scanner that is still held, and its scan with it.
        scanner = Barcode::CreateScanner();
        for (const BarcodeConfig& c : QR_ONLY) scanner->SetConfig(c.symbology, c.setting, c.value);
        // Captured by value, since the callback runs after this method has returned.
        const std::thread::id frameThread = std::this_thread::get_id();
        scanner->ScanCode([this, frameThread](const std::string& status, const std::string& text) {
            answer.status = status;
            answer.text = text;
            ++answer.runs;
            answer.onFrameThread = std::this_thread::get_id() == frameThread;
        });
    }

    // Loop turns as the stage runs them, until the scan is answered or the turns run out.
    int Turns(int most) {
        // Stops as soon as the answer is in and returns the turns used. An answer in the very last
        // turn and no answer at all both return `most`, so callers look at the answer as well.
        int turns = 0;
        for (; turns < most && answer.runs == 0; ++turns) {
            ResultQueue::Poll(true);
            Barcode::Poll();
        }
        return turns;
    }

    // One whole scan over the given files. Each frame takes a turn, and three spare turns leave
    // room for the end of the source to be reported: a single file gets 4 turns at most.
    Answer ScanFrames(const std::vector<std::string>& files) {
        answer = {};
        Barcode::SetSource({CameraSource::Kind::Images, {}, false, files});
        StartScan();
        Turns(static_cast<int>(files.size()) + 3);
        scanner.reset();
        return answer;
    }

    // Matches any part of an entry, so tests name only the stable start of a message and not paths
    // or system errors.
    static bool Logged(const std::string& part) {
        for (const std::string& entry : LogEntries()) {
            if (entry.find(part) != std::string::npos) return true;
        }
        return false;
    }

    std::filesystem::path work;
    // Its callback holds a pointer to the fixture, so TearDown drops it while answer still exists.
    std::unique_ptr<BarcodeScanner> scanner;
    Answer answer;
};

// Each picture is the only frame of its scan. A picture without a readable QR code therefore ends
// in ABORTED, when the frames run out, and not in an error.
TEST_F(BarcodeTest, StillFramesGiveOneDefinedOutcomeEach) {
    const std::string url = "https://qr.example/s/abc";
    // The level and the number of flips together decide the outcome: H can restore about 30
    // percent of a code and survives 12 flipped modules, while L restores about 7 percent and
    // fails at 400.
    auto flipped = [&](char level, int flips, uint32_t seed) {
        QrRequest wanted = Text(url, level, 5);
        wanted.flippedModules = flips;
        wanted.seed = seed;
        return DrawCodes({Qr(wanted)}, 480, 480);
    };
    // A decoder finds a QR code by its three corner patterns, so without one the code isn't found,
    // however intact its data is.
    QrRequest erased = Text(url);
    erased.eraseFinder = true;
    QrRequest binary;
    binary.data = std::string("http://a\0b\x01\xff", 12);
    // ZBar gives text: bytes that are not UTF-8 are read as Latin-1.
    const std::string binaryRead = std::string("http://a\0b\x01\xc3\xbf", 13);
    binary.eightBit = true;
    // 17 characters of address and 2100 of filler give 2117, just past 2048, so a buffer of that
    // size would cut the text.
    const std::string longText = "http://x.invalid/" + std::string(2100, 'a');
    struct Case {
        std::string name;
        Bitmap picture;
        std::string status;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"module 2, level L", DrawCodes({Qr(Text(url, 'L', 2))}, 640, 480), "OK", url},
        {"module 3, level Q", DrawCodes({Qr(Text(url, 'Q', 3))}, 640, 480), "OK", url},
        {"module 8, level H", DrawCodes({Qr(Text(url, 'H', 8))}, 640, 480), "OK", url},
        {"no quiet zone beyond two",
         DrawCodes({Qr([&] {
                       QrRequest s = Text(url);
                       // The QR standard asks for four light modules around a code; this one has
                       // two.
                       s.quietZone = 2;
                       return s;
                   }())},
                   640, 480),
         "OK", url},
        {"turned 90", DrawCodes({Qr(Text(url))}, 640, 480, 90), "OK", url},
        {"turned 180", DrawCodes({Qr(Text(url))}, 640, 480, 180), "OK", url},
        {"turned 33", DrawCodes({Qr(Text(url, 'M', 5))}, 640, 480, 33), "OK", url},
        {"flipped within the correction", flipped('H', 12, 7), "OK", url},
        {"flipped beyond the correction", flipped('L', 400, 7), "ABORTED", ""},
        {"finder pattern erased", DrawCodes({Qr(erased)}, 640, 480), "ABORTED", ""},
        {"no code", DrawNoCode(640, 480), "ABORTED", ""},
        {"a bar code alone", DrawCodes({*EncodeEan13("400638133393", 3)}, 640, 480), "ABORTED", ""},
        {"a bar code beside a QR code", DrawCodes({*EncodeEan13("400638133393", 3), Qr(Text(url))}, 900, 480),
         "OK", url},
        {"any bytes", DrawCodes({Qr(binary)}, 640, 480), "OK", binaryRead},
        {"over 2048 bytes", DrawCodes({Qr(Text(longText, 'L', 3))}, 800, 800), "OK", longText},
    };
    for (const Case& c : cases) {
        // The same file name is used for each case. That works because ScanFrames has ended its
        // scan before the next picture is written.
        const Answer got = ScanFrames({WritePicture("frame.png", c.picture)});
        EXPECT_EQ(got.status, c.status) << c.name;
        EXPECT_EQ(got.text, c.text) << c.name;
        EXPECT_EQ(got.runs, 1) << c.name;
        EXPECT_TRUE(got.onFrameThread) << c.name;
    }
}

TEST_F(BarcodeTest, OneFramePerTurnAndTheFirstCodeWins) {
    const std::string none = WritePicture("none.png", DrawNoCode(320, 240));
    const std::string two = WritePicture(
        "two.png",
        DrawCodes({Qr(Text("http://first.invalid/a")), Qr(Text("http://second.invalid/b"))}, 800, 400));
    Barcode::SetSource({CameraSource::Kind::Images, {}, false, {none, none, two, none}});
    // The frames are none, none, two, none. The scan has to end at the third, so the fourth is
    // never needed.
    StartScan();
    // The first frame goes out with the scan's start, each later one in the turn after the one before: the
    // third answers in the third turn.
    EXPECT_EQ(Turns(10), 3);
    EXPECT_EQ(answer.status, "OK");
    // Either code is accepted, since the order in which ZBar reports two symbols in one picture is
    // not part of what is promised.
    EXPECT_TRUE(answer.text == "http://first.invalid/a" || answer.text == "http://second.invalid/b")
        << answer.text;
    EXPECT_EQ(Barcode::Running(), 0);
    // ZBar itself sees both codes of that frame.
    const DecodedImage decoded = DecodeImage(std::span<const uint8_t>(
        reinterpret_cast<const uint8_t*>(fs::ReadFile(two).bytes.data()), fs::ReadFile(two).bytes.size()));
    ASSERT_TRUE(decoded.Ok());
    const std::vector<uint8_t> grey = GreyFrame(decoded.bitmap);
    GreyFrameScanner qrOnly(QR_ONLY);
    // Shows that the single answer above is the service's choice, and not a code that ZBar failed
    // to read.
    EXPECT_EQ(qrOnly.Scan(grey.data(), decoded.bitmap.Width(), decoded.bitmap.Height()).size(), 2u);
}

// The scanner without settings reads what ZBar enables by itself, which includes EAN-13; the same
// picture gives nothing under QR_ONLY. This is what turns a bar code alone into ABORTED in a scan.
TEST_F(BarcodeTest, TheBarCodeIsReadOnlyWithZbarsDefaults) {
    const Bitmap picture = DrawCodes({*EncodeEan13("400638133393", 3)}, 640, 480);
    const std::vector<uint8_t> grey = GreyFrame(picture);
    GreyFrameScanner defaults({});
    const std::vector<BarcodeSymbol> read = defaults.Scan(grey.data(), picture.Width(), picture.Height());
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].type, "EAN-13");
    // Twelve digits were encoded and thirteen are read. The last is the check digit: the weighted
    // sum of 400638133393 is 89, and 1 brings it to 90.
    EXPECT_EQ(read[0].data, "4006381333931");
    GreyFrameScanner qrOnly(QR_ONLY);
    EXPECT_TRUE(qrOnly.Scan(grey.data(), picture.Width(), picture.Height()).empty());
}

// A file that can't be decoded is a camera error, unlike a picture that decodes but shows no code,
// which ends in ABORTED.
TEST_F(BarcodeTest, FramesThatDoNotDecodeAreCameraErrors) {
    const std::string good = WritePicture("good.png", DrawCodes({Qr(Text("http://a.invalid/"))}, 320, 320));
    std::string truncated = fs::ReadFile(good).bytes;
    // Half the file still starts like a proper PNG, so the failure comes while the pixels are
    // being read, not at the signature.
    truncated.resize(truncated.size() / 2);
    struct Case {
        std::string name;
        std::string file;
    };
    const std::vector<Case> cases = {
        {"missing", (work / "missing.png").string()},
        {"not a picture", WriteBytes("text.png", "http://a.invalid/ is not a picture")},
        {"truncated", WriteBytes("cut.png", truncated)},
        {"empty", WriteBytes("empty.png", "")},
        {"beyond the decoder's limits", WritePicture("wide.png", Bitmap(IMAGE_MAX_SIDE + 1, 2))},
        {"a folder", work.string()},
    };
    for (const Case& c : cases) {
        // Without this, the message of an earlier case would satisfy the check below.
        ClearLog();
        const Answer got = ScanFrames({c.file});
        EXPECT_EQ(got.status, "CAMERA_ERROR") << c.name;
        EXPECT_EQ(got.runs, 1) << c.name;
        EXPECT_TRUE(Logged("Barcode: frame ")) << c.name;
    }
    // A bad frame ends the scan even when a good one follows.
    EXPECT_EQ(ScanFrames({cases[0].file, good}).status, "CAMERA_ERROR");
}

// The code is in the fourth frame and would be answered in the fourth turn, so after 0, 1 or 3
// turns the scan is still open when the scanner goes.
TEST_F(BarcodeTest, DestroyingTheScannerEndsItsScanWithoutAnAnswer) {
    const std::string none = WritePicture("none.png", DrawNoCode(1280, 720));
    const std::string code = WritePicture("code.png", DrawCodes({Qr(Text("http://a.invalid/"))}, 320, 320));
    for (int turnsBefore : {0, 1, 3}) {
        answer = {};
        Barcode::SetSource({CameraSource::Kind::Images, {}, false, {none, none, none, code}});
        StartScan();
        for (int i = 0; i < turnsBefore; ++i) {
            ResultQueue::Poll(true);
            Barcode::Poll();
        }
        // A frame may be with the worker now: it finishes, and its result finds nobody.
        scanner.reset();
        EXPECT_EQ(Barcode::Running(), 0);
        // More turns than there are frames left, so an answer that was still possible would have
        // come by now.
        for (int i = 0; i < 6; ++i) {
            ResultQueue::Poll(true);
            Barcode::Poll();
        }
        EXPECT_EQ(answer.runs, 0) << turnsBefore;
        // The worker's result must also leave the queue, even though nobody is there to receive
        // it.
        EXPECT_EQ(ResultQueue::Outstanding(), 0) << turnsBefore;
    }
    // An answer already posted is dropped too.
    Barcode::SetSource({CameraSource::Kind::Error, {}, false, {}});
    StartScan();
    // The error is already waiting in the queue here, since no poll has run since the scan began.
    // Destroying the scanner has to cancel that delivery too.
    scanner.reset();
    ResultQueue::Poll(true);
    EXPECT_EQ(answer.runs, 0);
}

TEST_F(BarcodeTest, ClosingTheViewAndRunningOutOfFramesAbort) {
    const std::string none = WritePicture("none.png", DrawNoCode(320, 240));
    Barcode::SetSource({CameraSource::Kind::Images, {}, false, {none, none, none}});
    StartScan();
    ResultQueue::Poll(true);
    Barcode::Poll();
    Barcode::CloseViews();
    // Closing is only noticed in a later turn, so the answer is waited for instead of being
    // expected at once.
    EXPECT_LE(Turns(3), 2);
    EXPECT_EQ(answer.status, "ABORTED");
    EXPECT_EQ(answer.runs, 1);
    // A second ScanCode on the same scanner starts nothing.
    scanner->ScanCode([this](const std::string&, const std::string&) { ++answer.runs; });
    // A scanner serves one scan. If the second call had started another, its callback would raise
    // runs to 2.
    for (int i = 0; i < 5; ++i) {
        ResultQueue::Poll(true);
        Barcode::Poll();
    }
    EXPECT_EQ(answer.runs, 1);
}

TEST_F(BarcodeTest, CamerasThatCannotOpen) {
    struct Case {
        std::string name;
        CameraSource source;
        std::string status;
        std::string logged;
    };
    // Not const, because the last case can only be added where the machine has no capture device.
    // Its empty source names no device and leaves the search to the service.
    std::vector<Case> cases = {
        {"camera error", {CameraSource::Kind::Error, {}, false, {}}, "CAMERA_ERROR", "Barcode: the camera"},
        {"unavailable",
         {CameraSource::Kind::Unavailable, {}, false, {}},
         "UNKNOWN_ERROR",
         "Barcode: no barcode"},
        {"no such device",
         {CameraSource::Kind::Device, (work / "video9").string(), false, {}},
         "CAMERA_ERROR",
         "Barcode: cannot open"},
        {"not a device",
         {CameraSource::Kind::Device, "/dev/null", true, {}},
         "CAMERA_ERROR",
         "Barcode: cannot open"},
    };
    if (VideoCaptureDevices().empty()) {
        cases.push_back({"no capture device", {}, "CAMERA_ERROR", "Barcode: no video capture device"});
    }
    for (const Case& c : cases) {
        ClearLog();
        answer = {};
        Barcode::SetSource(c.source);
        StartScan();
        // Opening a device takes an unknown time, so the limit here is time and not turns: 500
        // waits of 10 ms, about five seconds, left early once the answer is in.
        for (int i = 0; i < 500 && answer.runs == 0; ++i) {
            ResultQueue::Poll(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_EQ(answer.runs, 1) << c.name;
        EXPECT_TRUE(Logged(c.logged)) << c.name;
        scanner.reset();
    }
}

TEST_F(BarcodeTest, OnlyNodesThatCaptureVideoAreCameras) {
    // V4L2's bits: video capture 0x1, metadata capture 0x00800000, streaming 0x04000000, per-node caps given
    // 0x80000000. A camera's metadata node belongs to a device that captures, but captures nothing itself.
    struct Case {
        uint32_t capabilities, deviceCaps;
        bool camera;
    };
    // With the top bit set, the second value decides: 0x84800001 with 0x04800000 has the capture
    // bit only in the first, so the node is no camera. With the top bit clear, the first value
    // decides and the 0 beside it is ignored.
    const std::vector<Case> cases = {
        {0x84800001, 0x04000001, true},
        {0x84800001, 0x04800000, false},
        {0x04000001, 0, true},
        {0x04800000, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(CapturesVideo(c.capabilities, c.deviceCaps), c.camera);
}

// The V4L2 path where this machine has a camera: the scan runs without a window until it is destroyed.
TEST_F(BarcodeTest, ACaptureDeviceScansUntilDestroyed) {
    const std::vector<std::string> devices = VideoCaptureDevices();
    if (devices.empty()) GTEST_SKIP() << "no video capture device";
    Barcode::SetSource({CameraSource::Kind::Device, devices.front(), false, {}});
    StartScan();
    // About 200 ms, enough to have the device opened on most machines but not required: the checks
    // below hold whether or not it got that far.
    for (int i = 0; i < 20; ++i) {
        ResultQueue::Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    scanner.reset();
    ResultQueue::Poll();
    // A camera that cannot stream says so; one that streams is ended without an answer.
    if (answer.runs > 0) {
        EXPECT_EQ(answer.status, "CAMERA_ERROR");
    }
    EXPECT_LE(answer.runs, 1);
}

// The scriptable scanner stands in for the camera and ZBar: it notes each call as text and answers
// when the test says so, or at once when an answer is set beforehand.
TEST_F(BarcodeTest, TheScriptableScannerRecordsAndAnswers) {
    auto script = std::make_shared<ScriptableBarcode>();
    Barcode::InstallScriptable(script);
    StartScan();
    // The whole sequence is compared, which also fixes the order of the two settings: all
    // symbologies off, then QR on.
    EXPECT_EQ(script->calls,
              (std::vector<std::string>{"create", "SetConfig 0 0 0", "SetConfig 64 0 1", "ScanCode"}));
    EXPECT_EQ(script->Running(), 1);
    ResultQueue::Poll();
    // Polling alone brings no answer; the scan waits for Finish.
    EXPECT_EQ(answer.runs, 0);
    script->Finish("OK", "qr.example/x");
    script->Finish("ABORTED");  // only the first answer counts
    ResultQueue::Poll();
    EXPECT_EQ(answer.status, "OK");
    EXPECT_EQ(answer.text, "qr.example/x");
    EXPECT_EQ(answer.runs, 1);
    scanner.reset();
    EXPECT_EQ(script->calls.back(), "destroy");

    script->answer = {{"CAMERA_ERROR", ""}};
    answer = {};
    // With the answer set beforehand, one poll delivers it without a call to Finish.
    StartScan();
    ResultQueue::Poll();
    EXPECT_EQ(answer.status, "CAMERA_ERROR");
}

TEST_F(BarcodeTest, TheCameraCommand) {
    // The parser knows "camera" only once it is registered; otherwise the good script would be
    // refused as well.
    RegisterBarcodeScriptCommands();
    const ScriptParse good = ParseScript(
        "t.txt", "init camera image a.png b.png\n1 camera error\n2 camera unavailable\n3 camera close\n");
    ASSERT_TRUE(good.Ok()) << good.error;
    // Parsing only collects the events, and the source changes when an action runs. The two
    // pictures don't have to exist, since setting a source doesn't open them.
    good.events[0].action();
    EXPECT_TRUE(Barcode::HasStillImages());
    EXPECT_EQ(Barcode::Source().images, (std::vector<std::string>{"a.png", "b.png"}));
    good.events[1].action();
    EXPECT_EQ(Barcode::Source().kind, CameraSource::Kind::Error);
    good.events[2].action();
    EXPECT_EQ(Barcode::Source().kind, CameraSource::Kind::Unavailable);
    // In turn: no mode, pictures without a file, a word too many after "error" and after "close",
    // and a mode that doesn't exist.
    for (const char* bad :
         {"1 camera", "1 camera image", "1 camera error now", "1 camera close 2", "1 camera on"}) {
        const ScriptParse parse = ParseScript("bad.txt", bad);
        EXPECT_FALSE(parse.Ok()) << bad;
        // The message starts with file and line, so a mistake in a long script can be found.
        EXPECT_TRUE(parse.error.starts_with("bad.txt:1: ")) << parse.error;
    }
}

TEST_F(BarcodeTest, AStillPictureCameraIsACameraToTheDesktop) {
    Gyroscope::Install(std::make_unique<ScriptableDeviceExtension>("", false));
    // The starting point: this extension reports no camera by itself, so the 1 that follows can
    // only come from the still pictures.
    EXPECT_EQ(Gyroscope::GetCameraPermission(), 0);
    Barcode::SetSource({CameraSource::Kind::Images, {}, false, {"a.png"}});
    EXPECT_EQ(Gyroscope::GetCameraPermission(), 1);
    // The desktop's own extension must give the same answer while the picture source is still set.
    Gyroscope::Install(std::make_unique<DesktopDeviceExtension>(""));
    EXPECT_EQ(Gyroscope::GetCameraPermission(), 1);
    // A device that does not capture is no camera.
    Barcode::SetSource({CameraSource::Kind::Device, "/dev/null", false, {}});
    EXPECT_EQ(Gyroscope::GetCameraPermission(), 0);
}

}  // namespace
