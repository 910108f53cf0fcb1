// A site visit over HTTP, end to end in process: the demo's mono site on scripted servers on 127.0.0.1,
// opened by the direct start with the "<SERVER>" form of its folder URL, drawn by the display without a GPU.
// Fail-over to the host that answers, tile files of the level fetched one by one asked for nearest to the
// view first and only once the view has been still, the files kept in storage and read from there next time,
// a missing site's dialog, and a site opened while another one still loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/AppTestFixture.h"
#include "fixture/DemoContent.h"
#include "fixture/SitePacker.h"
#include "platform/sound.h"
#include "render/PanoramaTile.h"
#include "streaming/SiteFormat.h"
#include "support/NetworkPump.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedServer.h"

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
    void PackMono() {
        const PackResult packed = SitePacker::Pack(DemoContent::Sites().front());
        ASSERT_TRUE(packed.site) << packed.error;
        site = *packed.site;
        ASSERT_FALSE(SitePacker::Write(site, dir / "tree" / "plume-mobile"));
    }

    ScriptedServer& AddServer() {
        servers.push_back(std::make_unique<ScriptedServer>(4000));
        return *servers.back();
    }

    void StartSite(const std::vector<std::string>& hosts, const std::string& folder = MONO) {
        ContentDownload::SetContentHosts(hosts);
        StartParams params;
        params.width = 1280;
        params.height = 720;
        params.pageParams = {"dir=http://<SERVER>/plume-mobile/" + folder + "/"};
        Start(params);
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
