// A site visit over HTTP, end to end in process: the demo's mono site on scripted servers on 127.0.0.1,
// opened by the direct start with the "<SERVER>" form of its folder URL, drawn by the display without a GPU.
// Fail-over to the host that answers, tile files of the level fetched one by one asked for nearest to the
// view first and only once the view has been still, the files kept in storage and read from there next time,
// a missing site's dialog, a site opened while another one still loads, level-0 files cut short, from storage
// or by a server that closes the connection, shown on the recording GPU, the share of decoded pictures a
// turn composes, and the group's sound played from its stored copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/AppTestFixture.h"
#include "fixture/DemoContent.h"
#include "fixture/SitePacker.h"
#include "platform/gpu_recording.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "render/GpuSprite.h"
#include "render/PanoramaTile.h"
#include "streaming/SiteFormat.h"
#include "support/NetworkPump.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedServer.h"
#include "ui/Localizer.h"

namespace {

namespace stdfs = std::filesystem;

constexpr const char* MONO = "360_DEMO_MONO";
constexpr int TOP = 3;  // the mono demo's level fetched tile by tile

class SiteVisitHttpTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        dir =
            stdfs::temp_directory_path() / ("tessaric-visit-http-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        stdfs::remove_all(dir);
        for (const char* name :
             {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            env.Set(name, nullptr);
        env.Set("HOME", (dir / "home").c_str());
        env.Set("XDG_CACHE_HOME", (dir / "cache").c_str());
        env.Set("XDG_DOCUMENTS_DIR", (dir / "documents").c_str());
        platform::fs::RootOptions roots;
        roots.dataDir = (dir / "app").string();
        roots.storageDir = (dir / "storage").string();
        ASSERT_FALSE(platform::fs::ConfigureRoots(roots));
        platform::Http::Configure({"*"});
    }
    void TearDown() override {
        launcher.reset();
        AppTest::TearDown();
        servers.clear();
        stdfs::remove_all(dir);
    }

    // The mono demo site below the content folder of a server tree.
    void PackMono() { PackDemo(0, dir / "tree" / "plume-mobile"); }

    // A demo site of the fixture's list, written below the folder.
    void PackDemo(size_t index, const stdfs::path& folder) {
        // Packed once per run: the cases of a table share it.
        static std::map<size_t, PackedSite> packedSites;
        if (!packedSites.contains(index)) {
            const PackResult packed = SitePacker::Pack(DemoContent::Sites().at(index));
            ASSERT_TRUE(packed.site) << packed.error;
            packedSites[index] = *packed.site;
        }
        site = packedSites[index];
        ASSERT_FALSE(SitePacker::Write(site, folder));
    }

    ScriptedServer& AddServer() {
        servers.push_back(std::make_unique<ScriptedServer>(4000));
        return *servers.back();
    }

    void StartSite(const std::vector<std::string>& hosts, const std::string& folder = MONO,
                   bool keepLog = false) {
        ContentDownload::SetContentHosts(hosts);
        StartFolder("http://<SERVER>/plume-mobile/" + folder + "/", keepLog);
    }

    // With keepLog, the debug overlay's page parameter, which keeps the last log lines.
    void StartFolder(const std::string& url, bool keepLog = false) {
        StartParams params;
        params.width = 1280;
        params.height = 720;
        params.pageParams = {"dir=" + url};
        if (keepLog) params.pageParams.push_back("deb");
        Start(params);
    }

    // A kept log line that holds the text.
    static bool Logged(const std::string& text) {
        const auto lines = platform::LogEntries();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    static std::string LogText() {
        std::string text;
        for (const std::string& line : platform::LogEntries()) text += "\n" + line;
        return text;
    }

    // Where a site's 1000.dat comes from in the cut-file cases.
    enum class Source { Storage, Server };

    // Opens the packed site with its 1000.dat cut after `cut` bytes, on the recording GPU: a stored file of
    // that size, or a server that announces the whole file and closes after `cut` bytes. Returns the file's
    // URL as the visit names it.
    std::string OpenCut(Source source, size_t cut) {
        const std::string& file = site.files.at("1000.dat");
        platform::InstallGpuStage(std::make_unique<platform::RecordingGpuStage>());
        if (source == Source::Storage) {
            const stdfs::path folder = dir / "app" / "data" / "demo";
            EXPECT_FALSE(SitePacker::Write(site, folder));
            EXPECT_TRUE(platform::fs::WriteFile(folder / site.folder / "1000.dat", file.substr(0, cut)).Ok());
            StartFolder("demo/" + site.folder + "/", true);
        } else {
            ScriptedServer& server = AddServer();
            EXPECT_FALSE(SitePacker::Write(site, dir / "tree" / "plume-mobile"));
            server.Tree("/plume-mobile/", dir / "tree" / "plume-mobile");
            server.CutOff("/plume-mobile/" + site.folder + "/1000.dat", file, cut);
            StartSite({server.Host()}, site.folder, true);
        }
        return Viewer().siteUrl.value_or("") + "1000.dat";
    }

    // Steps frames until done holds (at most frames steps).
    bool StepUntil(const std::function<bool()>& done, int frames = 600) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            if (!Step()) return false;
        }
        return done();
    }

    bool LevelShown(int level) {
        const auto& v = Viewer();
        if (level >= static_cast<int>(v.levels.size())) return false;
        const auto& tiles = *v.levels[static_cast<size_t>(level)];
        return !tiles.empty() &&
               std::all_of(tiles.begin(), tiles.end(), [](const auto& t) { return t->shown; });
    }

    int TileRequests(const ScriptedServer& server) {
        int count = 0;
        for (const auto& request : server.Requests()) {
            if (request.path.find("/" + std::string(MONO) + "/4") != std::string::npos &&
                request.path.find("4000") == std::string::npos)
                ++count;
        }
        return count;
    }

    // Files the visit stored, below the storage places.
    std::vector<std::string> StoredFiles() {
        std::vector<std::string> files;
        for (const char* place : {"storage", "cache", "documents"}) {
            if (!stdfs::exists(dir / place)) continue;
            for (const auto& entry : stdfs::recursive_directory_iterator(dir / place)) {
                if (entry.is_regular_file() &&
                    entry.path().parent_path().filename().string().starts_with("360_"))
                    files.push_back(entry.path().lexically_relative(dir).generic_string());
            }
        }
        return files;
    }

    stdfs::path dir;
    ScopedEnv env;
    PackedSite site;
    std::vector<std::unique_ptr<ScriptedServer>> servers;
};

TEST_F(SiteVisitHttpTest, SiteLoadsFromTheHostThatAnswersAndIsReadFromStorageNextTime) {
    PackMono();
    const std::string refused = "127.0.0.1:" + std::to_string(ScriptedServer::RefusedPort());
    ScriptedServer& answering = AddServer();
    answering.Tree("/plume-mobile/", dir / "tree" / "plume-mobile");
    StartSite({refused, answering.Host()});
    ASSERT_TRUE(StepUntil([&] { return LevelShown(0) && LevelShown(2); }));
    EXPECT_GE(answering.CountFor("/plume-mobile/360_DEMO_MONO/1000.dat"), 1);
    EXPECT_FALSE(Shell().activeDialog);
    EXPECT_EQ(Viewer().siteStreamState, DownloadState::IDLE);
    // Every request carried the content downloads' Referer.
    for (const auto& request : answering.Requests())
        EXPECT_EQ(request.referer, ContentDownload::state.refererAddress);

    const auto stored = StoredFiles();
    EXPECT_TRUE(std::any_of(stored.begin(), stored.end(),
                            [](const std::string& f) { return f.ends_with("/1000.dat"); }));
    EXPECT_TRUE(std::any_of(stored.begin(), stored.end(),
                            [](const std::string& f) { return f.ends_with("/3000.dat"); }));

    // Another visit of the same site reads every file from storage.
    const int before = answering.RequestCount();
    const std::string url = *Viewer().siteUrl;
    Viewer().Reset(false);
    Viewer().OpenSite(url);
    ASSERT_TRUE(StepUntil([&] { return LevelShown(0) && LevelShown(2); }));
    EXPECT_EQ(answering.RequestCount(), before);
    EXPECT_GT(Viewer().filesLocal, 0);
    EXPECT_EQ(Viewer().filesDownloaded, 0);
    EXPECT_FALSE(platform::SoundService::DeviceOpen());  // a site without sound opens no audio device
}

TEST_F(SiteVisitHttpTest, TileFilesComeNearestFirstOnceTheViewIsStill) {
    PackMono();
    ScriptedServer& server = AddServer();
    server.Tree("/plume-mobile/", dir / "tree" / "plume-mobile");
    StartSite({server.Host()});
    ASSERT_TRUE(StepUntil([&] { return LevelShown(2); }));
    EXPECT_EQ(TileRequests(server), 0);  // the levels below come whole

    auto& v = Viewer();
    // Zoom in: level 3 is wanted tile by tile.
    v.fovTarget = v.fovSmoothed = Shell().viewFov = 40;
    ASSERT_TRUE(Step());
    const int zoomed = FrameClock::state.now;
    int firstRequestTime = -1;
    ASSERT_TRUE(StepUntil([&] {
        if (firstRequestTime < 0 && TileRequests(server) > 0) firstRequestTime = FrameClock::state.now;
        return TileRequests(server) >= 3;
    }));
    EXPECT_GE(firstRequestTime - zoomed, 200);
    EXPECT_EQ(v.shownLevel, TOP);

    // The first tile asked for lies nearest to the view's direction.
    const auto requests = server.Requests();
    std::string first;
    for (const auto& request : requests) {
        if (request.path.find("/4") != std::string::npos && request.path.find("4000") == std::string::npos) {
            first = request.path;
            break;
        }
    }
    ASSERT_FALSE(first.empty());
    const int number = std::stoi(first.substr(first.rfind('/') + 1));
    const int index = number - SiteFormat::DataFileNumber(TOP, 1);
    const double degrees = std::numbers::pi / 180;
    const auto angleTo = [&](const PanoramaTile& tile) {
        // The direction under the view's centre is the view angle negated.
        const double yaw = -Shell().viewYaw * degrees, pitch = Shell().viewPitch * degrees;
        const double x = -std::cos(pitch) * std::sin(yaw), y = std::sin(pitch),
                     z = -std::cos(pitch) * std::cos(yaw);
        const double d =
            std::sqrt(tile.axisX * tile.axisX + tile.axisY * tile.axisY + tile.axisZ * tile.axisZ);
        return std::acos(std::clamp((tile.axisX * x + tile.axisY * y + tile.axisZ * z) / d, -1.0, 1.0));
    };
    const auto& tiles = *v.levels[TOP];
    const double best = angleTo(**std::min_element(
        tiles.begin(), tiles.end(), [&](const auto& a, const auto& b) { return angleTo(*a) < angleTo(*b); }));
    ASSERT_GE(index, 0);
    ASSERT_LT(index, static_cast<int>(tiles.size()));
    EXPECT_NEAR(angleTo(*tiles[static_cast<size_t>(index)]), best, 1e-9) << first;
    // One tile file at a time.
    EXPECT_LE(v.requestsInFlight, 1);
}

TEST_F(SiteVisitHttpTest, MissingSiteGivesTheFileNotFoundDialogAndStoresNothing) {
    ScriptedServer& a = AddServer();
    ScriptedServer& b = AddServer();
    for (ScriptedServer* server : {&a, &b}) server->Status("/plume-mobile/360_DEMO_MONO/1000.dat", 404);
    StartSite({a.Host(), b.Host()});
    ASSERT_TRUE(StepUntil([&] { return Shell().activeDialog != nullptr; }, 200));
    EXPECT_EQ(Shell().activeDialog->message, Localizer::Translate(CONFIRM_FILE_NOT_FOUND));
    EXPECT_GE(a.RequestCount(), 1);
    EXPECT_GE(b.RequestCount(), 1);
    EXPECT_EQ(Viewer().siteStreamState, DownloadState::ERROR_READ);
    EXPECT_FALSE(Viewer().siteUrl);
    EXPECT_TRUE(StoredFiles().empty());
    // No red banner while the dialog is open.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(Step());
        const auto& drawn = Viewer().drawnIndicatorState;
        EXPECT_TRUE(!PanoramaViewer::visit.loadIndicator || !drawn || drawn->indicatorColor == 0) << i;
    }
}

TEST_F(SiteVisitHttpTest, DripFedHeaderConnectsThenDownloadsWithAGrowingBar) {
    PackMono();
    ScriptedServer& server = AddServer();
    server.Tree("/plume-mobile/", dir / "tree" / "plume-mobile");
    const std::string& header = site.files.at("1000.dat");
    server.Serve("/plume-mobile/360_DEMO_MONO/1000.dat", header, header.size() / 10 + 1, 40);
    StartSite({server.Host()});
    Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
    std::vector<std::string> texts;
    std::vector<double> progress;  // the bar's width
    ASSERT_TRUE(StepUntil(
        [&] {
            if (PanoramaViewer::visit.loadIndicator) {
                const std::string& text = Viewer().loadIndicatorText;
                if (texts.empty() || texts.back() != text) texts.push_back(text);
                if (text == "Downloading..." && Viewer().loadIndicatorBar)
                    progress.push_back(Viewer().loadIndicatorBar->scaleX);
            }
            return LevelShown(0) && LevelShown(2) && !PanoramaViewer::visit.loadIndicator;
        },
        1200));
    ASSERT_GE(texts.size(), 2U);
    EXPECT_EQ(texts[0], "Connecting...");
    EXPECT_EQ(texts[1], "Downloading...");
    ASSERT_FALSE(progress.empty());
    // Before the first tile's bytes the bar shows the wait estimate; from the first tiles on it only grows.
    progress.erase(progress.begin(), std::min_element(progress.begin(), progress.end()));
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << ::testing::PrintToString(progress);
    EXPECT_LT(progress.front(), progress.back());
}

TEST_F(SiteVisitHttpTest, LevelFileCutOffEverywhereIsADownloadErrorToDelete) {
    PackMono();
    ScriptedServer& a = AddServer();
    ScriptedServer& b = AddServer();
    const std::string& level = site.files.at("3000.dat");
    for (ScriptedServer* server : {&a, &b}) {
        server->Tree("/plume-mobile/", dir / "tree" / "plume-mobile");
        server->CutOff("/plume-mobile/360_DEMO_MONO/3000.dat", level, level.size() / 2);
    }
    StartSite({a.Host(), b.Host()});
    Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
    ASSERT_TRUE(StepUntil(
        [&] {
            return PanoramaViewer::visit.loadIndicator && Viewer().loadIndicatorText == "Download error!";
        },
        1200));
    ASSERT_TRUE(Step());
    EXPECT_EQ(Viewer().drawnIndicatorState->indicatorColor, 0xFF0000);
    EXPECT_TRUE(Viewer().deleteOnBack);
    EXPECT_GE(a.CountFor("/plume-mobile/360_DEMO_MONO/3000.dat") +
                  b.CountFor("/plume-mobile/360_DEMO_MONO/3000.dat"),
              2);
}

TEST_F(SiteVisitHttpTest, UnreachableSiteSaysTheServerIsNotResponding) {
    const std::string refused = "127.0.0.1:" + std::to_string(ScriptedServer::RefusedPort());
    StartSite({refused});
    ASSERT_TRUE(StepUntil([&] { return Shell().activeDialog != nullptr; }, 200));
    EXPECT_EQ(Shell().activeDialog->message, Localizer::Translate(CONFIRM_NOT_RESPONDING));
    EXPECT_EQ(Viewer().siteStreamState, DownloadState::ERROR_SERVER);
    // The view of a failing site is not held for its level 0.
    EXPECT_FALSE(Viewer().HasMissingVisibleTile(72));
}

TEST_F(SiteVisitHttpTest, SiteOpenedWhileAnotherLoadsShowsNothingOfTheFirst) {
    PackMono();
    ScriptedServer& server = AddServer();
    // The mono site drips; the flat fixture site answers at once.
    const std::string& mono = site.files.at("1000.dat");
    server.Serve("/plume-mobile/360_DEMO_MONO/1000.dat", mono, mono.size() / 20, 20);
    SiteOptions flat;
    flat.id = "FLAT";
    flat.segments = 48;
    flat.tilePixels = 16;
    flat.levelCount = 1;
    flat.source = TileSource::Flat;
    const PackResult other = SitePacker::Pack(flat);
    ASSERT_TRUE(other.site) << other.error;
    server.Serve("/plume-mobile/360_FLAT/1000.dat", other.site->files.at("1000.dat"));
    StartSite({server.Host()});
    ASSERT_TRUE(
        StepUntil([&] { return !Viewer().levels.empty() && Viewer().levels[0]->size() == 210; }, 200));

    auto& v = Viewer();
    v.Reset(false);
    v.OpenSite("http://<SERVER>/plume-mobile/360_FLAT/");
    ASSERT_TRUE(StepUntil([&] { return LevelShown(0) && v.levels[0]->size() == 792; }, 400));
    // Let the first site's drip end too: its bytes and pictures change nothing.
    PumpFor(300);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(Step());
    ASSERT_EQ(v.levels.size(), 1u);
    EXPECT_EQ(v.levels[0]->size(), 792u);
    for (int i = 0; i < v.tileSpriteLayer->NumChildren(); ++i) {
        const auto child = v.tileSpriteLayer->ChildAt(i);
        ASSERT_TRUE(child->bitmap) << i;
        EXPECT_EQ(child->bitmap->Width(), 16) << i;  // the mono site's tiles are 64 pixels wide
    }
    EXPECT_TRUE(v.tileDecoders.empty());
}

// A level-0 file cut inside its tile records shows the tiles that arrived and the error placeholder over the
// rest, says what is missing, and the view climbs to a level that covers the failed tiles: on a site of four
// levels and on one of three, from storage and from a server that closes the connection at that byte.
TEST_F(SiteVisitHttpTest, ALevelZeroFileCutInItsRecordsShowsWhatArrivedAndClimbsOverTheRest) {
    enum class Cut { InsideTheFirstRecord, HalfWay, OneByteShort };
    struct Case {
        std::string name;
        size_t demo;  // index in the demo list: the mono site (4 levels), group site A (3 levels)
        Cut cut;
        Source source;
    };
    std::vector<Case> cases;
    for (const auto& [demo, levels] : {std::pair<size_t, std::string>{0, "4 levels"}, {2, "3 levels"}}) {
        for (const auto& [cut, where] : {std::pair<Cut, std::string>{Cut::InsideTheFirstRecord, "first record"},
                                         {Cut::HalfWay, "half-way"},
                                         {Cut::OneByteShort, "one byte short"}}) {
            cases.push_back({levels + ", " + where + ", storage", demo, cut, Source::Storage});
            cases.push_back({levels + ", " + where + ", server", demo, cut, Source::Server});
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        PackDemo(c.demo, dir / "pack");
        const std::string& file = site.files.at("1000.dat");
        const size_t header = file.size() - site.level0Records.size();
        // The records' ends, in file order: a tile arrived when its record ends within the cut.
        std::vector<std::pair<int, size_t>> records;
        for (size_t at = header; at < file.size();) {
            int32_t index = 0, size = 0;
            std::memcpy(&index, file.data() + at, 4);
            std::memcpy(&size, file.data() + at + 4, 4);
            at += SiteFormat::TILE_RECORD_HEAD + static_cast<size_t>(size);
            records.emplace_back(index, at);
        }
        const size_t firstEnd = records.front().second;
        const size_t cut = c.cut == Cut::InsideTheFirstRecord ? header + (firstEnd - header) / 2
                           : c.cut == Cut::HalfWay            ? header + (file.size() - header) / 2
                                                              : file.size() - 1;
        std::vector<bool> arrived(records.size(), false);
        int delivered = 0;
        for (const auto& [index, end] : records) {
            if (end > cut) continue;
            arrived.at(static_cast<size_t>(index)) = true;
            ++delivered;
        }
        const std::string url = OpenCut(c.source, cut);
        const int tiles = static_cast<int>(records.size());
        const std::string line = "; " + std::to_string(cut) + " bytes read, " +
                                 std::to_string(tiles - delivered) + " of " + std::to_string(tiles) +
                                 " tiles missing";
        ASSERT_TRUE(StepUntil([&] { return Logged(line); }, 300)) << line << LogText();
        EXPECT_TRUE(Logged(url + ": "));
        EXPECT_EQ(Viewer().siteStreamState, DownloadState::ERROR_READ);
        EXPECT_FALSE(Shell().activeDialog);

        auto& v = Viewer();
        const auto& levelZero = *v.levels.at(0);
        ASSERT_TRUE(StepUntil([&] {
            return std::all_of(levelZero.begin(), levelZero.end(),
                               [](const auto& t) { return t->shown || t->requestFailed; });
        }));
        for (int index = 0; index < tiles; ++index) {
            SCOPED_TRACE(index);
            const bool came = arrived[static_cast<size_t>(index)];
            EXPECT_EQ(levelZero[static_cast<size_t>(index)]->shown, came);
            EXPECT_EQ(levelZero[static_cast<size_t>(index)]->requestFailed, !came);
            // The error placeholder covers a failed tile, whatever level is drawn.
            const GpuTile* gpu = GpuRenderer::TileAt(0, GpuRenderer::TileSlot(index));
            ASSERT_NE(gpu, nullptr);
            EXPECT_EQ(gpu->downloadState < 0, !came);
        }
        // The levels above are whole: the view climbs and draws one of them whole over the failed tiles.
        ASSERT_TRUE(StepUntil([&] { return v.shownLevel > 0 && LevelShown(v.shownLevel); }));
        ASSERT_TRUE(StepUntil([&] { return GpuRenderer::drawLevel == v.shownLevel; }, 120));
        // The stored file is left as it was.
        if (c.source == Source::Storage) {
            EXPECT_EQ(stdfs::file_size(dir / "app" / "data" / "demo" / site.folder / "1000.dat"), cut);
        }
    }
}

// A level-0 file without a whole site header, cut inside it or empty: the log says what is missing and
// nothing climbs; from storage that is ERROR_READ, from a server that delivered nothing ERROR_SERVER with the
// "not responding" dialog. A cut among the shared picture headers leaves a table whose tiles all failed.
TEST_F(SiteVisitHttpTest, ALevelZeroFileWithoutItsWholeHeaderLogsItAndDoesNotClimb) {
    enum class Cut { Empty, InsideTheSiteHeader, InsideThePictureHeaders };
    struct Case {
        const char* name;
        Cut cut;
        Source source;
        const char* logged;
        bool table;
        std::string_view state;
        bool dialog;
    };
    const char* noHeader = ": the site header is missing";
    const char* noPictureHeader = ": the file ends before the shared header of level ";
    const Case cases[] = {
        {"empty, storage", Cut::Empty, Source::Storage, noHeader, false, DownloadState::ERROR_READ, false},
        {"empty, server", Cut::Empty, Source::Server, noHeader, false, DownloadState::ERROR_SERVER, true},
        {"site header, storage", Cut::InsideTheSiteHeader, Source::Storage, noHeader, false,
         DownloadState::ERROR_READ, false},
        // Bytes that never formed a header stay in the buffer: a failed file, not a silent server.
        {"site header, server", Cut::InsideTheSiteHeader, Source::Server, noHeader, false,
         DownloadState::ERROR_READ, false},
        {"picture headers, storage", Cut::InsideThePictureHeaders, Source::Storage, noPictureHeader, true,
         DownloadState::ERROR_READ, false},
        {"picture headers, server", Cut::InsideThePictureHeaders, Source::Server, noHeader, false,
         DownloadState::ERROR_READ, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        PackDemo(0, dir / "pack");
        const size_t header = site.files.at("1000.dat").size() - site.level0Records.size();
        const size_t cut = c.cut == Cut::Empty ? 0 : c.cut == Cut::InsideTheSiteHeader ? 16 : header - 1;
        const std::string url = OpenCut(c.source, cut);
        ASSERT_TRUE(StepUntil([&] { return Logged(url + c.logged); }, 300)) << LogText();
        EXPECT_TRUE(Logged(std::to_string(cut) + " bytes read"));
        EXPECT_EQ(Viewer().siteStreamState, c.state);
        EXPECT_EQ(Shell().activeDialog != nullptr, c.dialog);
        if (c.dialog) {
            EXPECT_EQ(Shell().activeDialog->message, Localizer::Translate(CONFIRM_NOT_RESPONDING));
        }
        for (int i = 0; i < 60; ++i) ASSERT_TRUE(Step());
        auto& v = Viewer();
        const bool table = !v.levels.empty() && !v.levels[0]->empty();
        EXPECT_EQ(table, c.table);
        if (table) {
            EXPECT_TRUE(std::all_of(v.levels[0]->begin(), v.levels[0]->end(),
                                    [](const auto& t) { return t->requestFailed; }));
        }
        EXPECT_EQ(v.shownLevel, 0);
        EXPECT_EQ(v.currentLevel, 0);
        if (c.source == Source::Storage) {
            EXPECT_EQ(stdfs::file_size(dir / "app" / "data" / "demo" / site.folder / "1000.dat"), cut);
        }
    }
}

// Streaming in the deterministic headless mode, a turn composes at most its share of decoded pictures (a
// 2048 x 2048 atlas' worth of pixels, and the one that crosses it), however many arrive together: the level-2
// file's 210 pictures of 256 x 256 pixels reach the atlases over several frames.
TEST_F(SiteVisitHttpTest, ATurnComposesAtMostItsShareOfDecodedPictures) {
    PackDemo(0, dir / "pack");
    platform::ImageDecoder::SetMode(platform::DecodeMode::DETERMINISTIC);
    (void)OpenCut(Source::Storage, site.files.at("1000.dat").size());
    auto& v = Viewer();
    std::set<std::pair<int, int>> composed;
    int64_t most = 0, largest = 0;
    int framesComposingLevelTwo = 0;
    ASSERT_TRUE(StepUntil([&] {
        int64_t pixels = 0;
        bool levelTwo = false;
        for (int level = 0; level < GpuRenderer::tileLevelCount; ++level) {
            for (int slot = 0; slot < GpuRenderer::TilesPerLevel(); ++slot) {
                const GpuTile* tile = GpuRenderer::TileAt(level, slot);
                if (tile == nullptr || !tile->composed || !composed.insert({level, slot}).second) continue;
                const int64_t cell = static_cast<int64_t>(tile->width) * tile->width;
                pixels += cell;
                largest = std::max(largest, cell);
                levelTwo = levelTwo || level == 2;
            }
        }
        most = std::max(most, pixels);
        if (levelTwo) ++framesComposingLevelTwo;
        return v.shownLevel == 2 && GpuRenderer::drawLevel == 2 && GpuRenderer::missingTiles == 0;
    }));
    EXPECT_LE(most, 2048 * 2048 + largest);
    EXPECT_GE(framesComposingLevelTwo, 4);
}

// The group's sound over HTTP: fetched into storage with its bytes counted, and played only from the stored
// copy, once it is whole.
TEST_F(SiteVisitHttpTest, SoundPlaysOnlyFromItsStoredCopy) {
    auto owned = std::make_unique<platform::ScriptableSound>();
    platform::ScriptableSound& sound = *owned;
    platform::SoundService::Install(std::move(owned));
    const auto sites = DemoContent::Sites();
    const auto member =
        std::find_if(sites.begin(), sites.end(), [](const auto& s) { return s.id == "DEMO_A"; });
    ASSERT_NE(member, sites.end());
    const PackResult packed = SitePacker::Pack(*member);
    ASSERT_TRUE(packed.site) << packed.error;
    ASSERT_FALSE(SitePacker::Write(*packed.site, dir / "tree" / "plume-mobile"));
    const std::string& soundBytes = packed.site->files.at("3999.dat");
    ScriptedServer& server = AddServer();
    server.Tree("/plume-mobile/", dir / "tree" / "plume-mobile");
    const std::string soundPath = "/plume-mobile/360_DEMO_A/3999.dat";
    StartSite({server.Host()}, "360_DEMO_A");

    ASSERT_TRUE(StepUntil([&] { return !sound.calls.empty(); }, 1200));
    ASSERT_FALSE(sound.calls.empty());
    const std::string load = sound.calls.front();
    // The stored file, never the server's URL.
    ASSERT_TRUE(load.starts_with("load /")) << load;
    const stdfs::path stored = load.substr(5);
    EXPECT_TRUE(stored.generic_string().ends_with("/360_DEMO_A/3999.dat")) << load;
    EXPECT_EQ(stdfs::file_size(stored), soundBytes.size());
    EXPECT_EQ(server.CountFor(soundPath), 1);
    EXPECT_TRUE(sound.calls.size() > 1 && sound.calls[1].starts_with("play " + stored.string()));
    // The sound's bytes count as downloaded bytes of the visit.
    EXPECT_GE(PanoramaViewer::visit.bytesDownloaded, static_cast<int>(soundBytes.size()));
}

}  // namespace
