// The program's entry: reads the command line, places the storage roots, chooses the stage (a window, or the
// headless stage with its script), installs the device extension and the accelerometer, creates the launcher
// and runs the frame loop. At the end one summary line goes to stdout.
//
// Exit status: 0 after the frames ran or when the program or a "quit" ended the run; 2 for a bad command line
// or script (nothing runs); 1 when start-up fails (no window, no place for a writable root, no page bridge).
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Launcher.h"
#include "app/PanoramaViewer.h"
#include "content/ContentDownload.h"
#include "menu/MenuScreen.h"
#include "menu/QrScanner.h"
#include "platform/barcode.h"
#include "platform/device_extension.h"
#include "platform/file_read_async.h"
#include "platform/file_write_async.h"
#include "platform/filesystem.h"
#include "platform/frame_dump.h"
#include "platform/gpu.h"
#include "platform/image_decoder.h"
#include "platform/log.h"
#include "platform/options.h"
#include "platform/page_bridge.h"
#include "platform/page_params.h"
#include "platform/script.h"
#include "platform/sensors.h"
#include "platform/stage.h"
#include "platform/system_info.h"
#include "platform/system_open.h"
#include "platform/text_input.h"
#include "viewer/CardboardParams.h"

namespace {

void PrintError(const std::string& text) {
    std::fprintf(stderr, "tessaric: %s\n", text.c_str());
}

int BadCommandLine(const std::string& reason) {
    PrintError(reason);
    std::fprintf(stderr, "\n%s", platform::Usage().c_str());
    return 2;
}

std::string ExecutableDir() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : exe.parent_path().string();
}

// Every service's script commands; a new scriptable service adds its registration here.
void RegisterScriptCommands() {
    platform::RegisterStageScriptCommands();
    platform::RegisterSensorScriptCommands();
    platform::RegisterDeviceScriptCommands();
    platform::RegisterBarcodeScriptCommands();
    platform::RegisterGpuScriptCommands();
    platform::RegisterNetworkScriptCommands();
    platform::RegisterPageBridgeScriptCommands();
    PanoramaViewer::RegisterScriptCommands();
    PanoramaViewer::RegisterDialogScriptCommands();
    CardboardParams::RegisterScriptCommands();
    MenuScreen::RegisterScriptCommands();
    SettingsScreen::RegisterScriptCommands();
}

int Run(const platform::LaunchOptions& options, std::vector<platform::ScriptEvent> script) {
    using namespace platform;
    // Before "init" lines, which may hand profile URLs to the codec.
    if (!options.profileHost.empty()) CardboardParams::profileHosts.service = options.profileHost;
    CameraSource camera;
    if (!options.cameraImages.empty()) {
        camera.kind = CameraSource::Kind::Images;
        camera.images = options.cameraImages;
    }
    camera.device = options.camera;
    // A headless run never opens a window, the camera view included.
    camera.window = !options.headless;
    Barcode::SetSource(std::move(camera));
    if (options.headless) {
        auto stage = std::make_unique<HeadlessStage>(options.width, options.height);
        std::vector<HeadlessStage::Event> frameEvents;
        for (const ScriptEvent& event : script) {
            if (event.frame != SCRIPT_INIT_FRAME) frameEvents.push_back({event.frame, event.action});
        }
        stage->SetEvents(std::move(frameEvents));
        Stage::Install(std::move(stage));
        // Each turn then hands over every decode submitted before it, so headless runs repeat frame for
        // frame.
        ImageDecoder::SetMode(DecodeMode::DETERMINISTIC);
        Gyroscope::Install(std::make_unique<ScriptableDeviceExtension>(options.invocationUrl, false));
        auto accelerometer = std::make_unique<ScriptableAccelerometer>();
        accelerometer->supported = false;  // until the script's first "acc"
        Accelerometer::Install(std::move(accelerometer));
        // Nothing is started from a headless run; the addresses are only noted.
        SystemOpen::Install(std::make_unique<RecordingOpener>());
    } else {
        WindowStageResult window = CreateWindowStage(options.width, options.height);
        if (!window.stage) {
            PrintError("cannot open a window: " + window.error);
            std::fputs("Use --headless to run without a display.\n", stderr);
            return 1;
        }
        Stage::Install(std::move(window.stage));
        Gyroscope::Install(std::make_unique<DesktopDeviceExtension>(options.invocationUrl));
        Accelerometer::Install(CreateSdlAccelerometer());
    }
    // The embedding page is there before start-up, which offers it the callbacks.
    if (!options.pageBridgeSocket.empty()) {
        if (auto error = ConnectPageSocket(options.pageBridgeSocket)) {
            PrintError("cannot reach the page bridge: " + *error);
            Stage::Reset();
            Gyroscope::Reset();
            Accelerometer::Reset();
            return 1;
        }
    }
    (void)InstallRunGpu(options.headless, options.noGpu, !options.dumpDir.empty());
    // "init" lines reach the services before start-up, so that start-up sees them.
    for (const ScriptEvent& event : script) {
        if (event.frame == SCRIPT_INIT_FRAME && event.action) event.action();
    }
    if (!options.dumpDir.empty()) FrameDump::AttachToStage();
    // No host by default: nothing contacts the network unless told.
    ContentDownload::SetContentHosts(options.contentHosts);
    ContentDownload::state.refererAddress = options.referer;
    NetworkMonitor::Configure(options.probeUrl);

    RunSummary summary;
    {
        Launcher launcher;
        summary = Stage::Run(options.frames);
        // Running out of frames closes the app as its window would: the app gets its exiting event.
        Stage::DispatchExiting();
    }
    std::printf("%s\n", FormatSummary(summary).c_str());
    std::fflush(stdout);
    RemoveGpuStages();
    // A scan still running ends here, while the queue its workers post to still stands.
    QrScanner::Reset();
    ImageDecoder::Shutdown();
    fs::FinishAsyncReads();
    fs::FinishAsyncWrites();
    fs::FinishTreeMoves();
    Stage::Reset();
    Accelerometer::Reset();
    Gyroscope::Reset();
    PageBridge::Reset();
    Barcode::Reset();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace platform;
    RegisterScriptCommands();
    const CommandLineParse parse = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (parse.help) {
        std::fputs(Usage().c_str(), stdout);
        return 0;
    }
    if (!parse.Ok()) return BadCommandLine(parse.error);
    const LaunchOptions& options = parse.options;
    Options::current = options;
    SetLogToStderr(options.log);

    std::vector<ScriptEvent> script;
    if (!options.scriptFile.empty()) {
        ScriptParse loaded = LoadScript(options.scriptFile);
        if (!loaded.Ok()) {
            std::fprintf(stderr, "%s\n", loaded.error.c_str());
            return 2;
        }
        script = std::move(loaded.events);
        if (const int past = EventsPastFrames(script, options.frames); past > 0) {
            std::fprintf(stderr,
                         "tessaric: warning: %s: %d line(s) for frames past the last frame (%d) never run\n",
                         options.scriptFile.c_str(), past, options.frames - 1);
        }
    }
    if (!options.dumpDir.empty()) {
        if (auto error = FrameDump::Configure(options.dumpDir)) return BadCommandLine(*error);
    }

    for (const std::string& param : options.params) {
        if (!PageParams::Add(param)) return BadCommandLine("--param needs a non-empty NAME");
    }
    SystemInfo::Override(options.systemLang, options.osName, options.dpi);

    fs::RootOptions roots;
    roots.dataDir = options.dataDir;
    roots.storageDir = options.storageDir;
    roots.cardDir = options.cardDir;
    roots.executableDir = ExecutableDir();
    if (auto error = fs::ConfigureRoots(roots)) {
        PrintError("cannot place the storage: " + *error);
        return 1;
    }
    return Run(options, std::move(script));
}
