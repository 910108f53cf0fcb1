// The site stream parser behind real content downloads from a scripted server on 127.0.0.1: a tool-made file
// 1000 read as its bytes arrive in several reports; broken files and a download of a visit that has ended,
// which the parser closes so that they send nothing more.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/PanoramaViewer.h"
#include "content/ContentDownload.h"
#include "content/ContentFixture.h"
#include "content/DownloadEvents.h"
#include "fixture/SitePacker.h"
#include "fixture/SiteStreamFeeder.h"
#include "render/PanoramaTile.h"
#include "support/NetworkPump.h"
#include "support/ScriptedServer.h"

namespace {

// Feeds packed site files through real downloads into the parser and records what comes out.
// Download() connects progress events to OnSiteStreamData and merely notes the end events, so the
// viewer's own end handling does not run. Changes to counters and state therefore come from the
// parser. Because transfers are asynchronous, each test starts a load and then pumps until a
// condition holds. SetUp must install the recording callbacks before any bytes arrive.
constexpr int SESSION = 4;
const std::string SITE_URL = "http://<SERVER>/plume-mobile/360_NET/";

class SiteStreamDownloadTest : public ContentTest {
protected:
    // Packs a small site of two levels and replaces the parser's outgoing calls. The decode call
    // records its arguments, and the request calls do nothing, so that no download starts beyond
    // those a test makes.
    void SetUp() override {
        ContentTest::SetUp();
        SiteStreamFeeder::ResetVisitState();
        server = std::make_unique<ScriptedServer>();
        ContentDownload::SetContentHosts({server->Host()});
        viewer = std::make_unique<PanoramaViewer>(nullptr);
        viewer->siteUrl = SITE_URL;
        viewer->sessionId = SESSION;
        viewer->startedInMenu = true;
        // These callbacks live in static visit state but capture this test, so TearDown has to
        // reset them.
        PanoramaViewer::SiteStreamCalls& calls = PanoramaViewer::visit.calls;
        calls.decodeTile = [this](int level, int index, const TileBytes& picture) {
            decodes.push_back({level, index});
            pictures.push_back(*picture);
        };
        calls.scheduleTiles = [](const std::shared_ptr<PanoramaViewer::TileList>&) { return false; };
        calls.requestLevelFile = [](int) {};
        calls.requestItemFile = [](int) {};
        PackResult packed = SitePacker::Pack([] {
            SiteOptions options;
            options.id = "NET";
            options.tilePixels = 8;
            options.levelCount = 2;
            options.source = TileSource::Flat;
            return options;
        }());
        // Stops before the move below, which needs a packed site; the message carries the packer's
        // error.
        ASSERT_TRUE(packed.site) << packed.error;
        site = std::move(*packed.site);
    }
    // The downloads go first because their listeners hold a plain pointer to the viewer.
    void TearDown() override {
        downloads.clear();
        viewer.reset();
        server->Stop();
        SiteStreamFeeder::ResetVisitState();
        ContentTest::TearDown();
    }

    // A download of the site's file whose events are counted and whose progress goes to the parser.
    ContentDownload& Download(const std::string& name, int session, int level) {
        // Held by pointer, so the returned reference stays valid when the vector grows.
        downloads.push_back(std::make_unique<ContentDownload>(SITE_URL + name, session, level, -1));
        ContentDownload& download = *downloads.back();
        PanoramaViewer* target = viewer.get();
        download.events->AddEventListener(DownloadEvents::PROGRESS,
                                          [this, target](const DownloadEvent& event) {
                                              // Counted before the parser runs, so a report that
                                              // makes the parser close the download is included.
                                              ++progressEvents;
                                              target->OnSiteStreamData(event);
                                          });
        // Both kinds of end are recorded, so an empty list proves that neither was sent.
        for (const char* type : {DownloadEvents::COMPLETE, DownloadEvents::ERROR}) {
            download.events->AddEventListener(
                type, [this](const DownloadEvent& event) { ends.push_back(event.type); });
        }
        return download;
    }

    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<PanoramaViewer> viewer;
    PackedSite site;
    std::vector<std::unique_ptr<ContentDownload>> downloads;
    // Runs parallel to pictures: entry i of both belongs to the same decode call.
    std::vector<std::pair<int, int>> decodes;
    std::vector<std::string> pictures;
    int progressEvents = 0;
    std::vector<std::string> ends;
};

TEST_F(SiteStreamDownloadTest, FileOneThousandIsReadAsItsBytesArrive) {
    const std::string& file = site.files.at("1000.dat");
    server->Serve("/plume-mobile/360_NET/1000.dat", file, 997, 5);
    // The download bypasses the viewer's request methods, so the counters are raised by hand. The
    // parser brings them to 0 at the end of the file.
    viewer->requestsInFlight = viewer->levelFilesInFlight = 1;
    ContentDownload& download = Download("1000.dat", SESSION, 0);
    download.Load();
    ASSERT_TRUE(PumpUntil([&] { return !ends.empty(); }));
    EXPECT_EQ(ends, std::vector<std::string>{"complete"});
    EXPECT_GT(progressEvents, 1);  // in several reports
    EXPECT_EQ(download.bytesConsumed, file.size());
    EXPECT_EQ(viewer->requestsInFlight, 0);
    EXPECT_EQ(viewer->levelFilesInFlight, 0);
    EXPECT_EQ(viewer->siteStreamState, DownloadState::IDLE);
    // With the viewer's COMPLETE handling not connected, the total holds what the parser adds by
    // itself, the size of the site header.
    EXPECT_EQ(PanoramaViewer::visit.bytesDownloaded,
              static_cast<int>(SiteFormat::EncodeSiteHeader(site.header).size()));
    ASSERT_EQ(decodes.size(), 210u);
    // A record is a tile index, a body size and the body. Reading them in that order gives the
    // expected sequence of decodes.
    LittleEndianReader records(site.level0Records);
    for (size_t i = 0; i < decodes.size(); ++i) {
        const int32_t index = *records.ReadInt32();
        const std::string_view body = *records.ReadBytes(*records.ReadInt32());
        EXPECT_EQ(decodes[i], std::make_pair(0, index));
        // Records leave out the start shared by a level's pictures. The parser must put the level
        // header in front of the body before decoding.
        EXPECT_EQ(pictures[i], site.header.levelHeaders[0] + std::string(body));
    }
}

// A broken size stops the parser inside the file. It counts the file as ended and closes the
// download at once, so a later COMPLETE cannot lower the counters again.
TEST_F(SiteStreamDownloadTest, AReadErrorClosesTheDownloadSoThatNothingFollows) {
    for (const char* variant : {"negative-jpeg-size", "oversized-jpeg-size"}) {
        SCOPED_TRACE(variant);
        // A copy, so that the second variant does not inherit the first one's damage.
        PackedSite broken = site;
        ASSERT_FALSE(SitePacker::Break(broken, *SitePacker::VariantByName(variant)));
        server->Serve("/plume-mobile/360_NET/1000.dat", broken.files.at("1000.dat"), 997, 2);
        ends.clear();
        // Starting from 2 tells one lowering from two.
        viewer->requestsInFlight = viewer->levelFilesInFlight = 2;
        ContentDownload& download = Download("1000.dat", SESSION, 0);
        download.Load();
        // No end event will come, so the wait is on the download's own flag.
        ASSERT_TRUE(PumpUntil([&] { return download.ended; }));
        // Gives a late event time to turn up before its absence is checked.
        PumpFor(100);
        EXPECT_TRUE(ends.empty());  // no "complete" that could count the file again
        EXPECT_EQ(viewer->requestsInFlight, 1);
        EXPECT_EQ(viewer->levelFilesInFlight, 1);
        EXPECT_EQ(viewer->siteStreamState, DownloadState::ERROR_READ);
    }
}

// The session number is one behind the viewer's, so the parser rejects the first report without
// decoding. It still releases the request, from 2 to 1.
TEST_F(SiteStreamDownloadTest, ADownloadOfAnEndedVisitIsClosedAtItsFirstReport) {
    const std::string& file = site.files.at("2000.dat");
    server->Serve("/plume-mobile/360_NET/2000.dat", file, 500, 20);
    viewer->requestsInFlight = 2;
    ContentDownload& download = Download("2000.dat", SESSION - 1, 1);
    download.Load();
    ASSERT_TRUE(PumpUntil([&] { return progressEvents > 0; }));
    PumpFor(300);
    EXPECT_EQ(progressEvents, 1);
    EXPECT_TRUE(ends.empty());  // closed: neither "complete" nor "error" follows
    EXPECT_TRUE(download.ended);
    EXPECT_EQ(viewer->requestsInFlight, 1);
    // The bytes that had arrived by then are marked as consumed and counted for the visit,
    // although nothing was made of them.
    EXPECT_EQ(PanoramaViewer::visit.bytesDownloaded, static_cast<int>(download.bytesConsumed));
    EXPECT_GT(download.bytesConsumed, 0u);
    EXPECT_TRUE(decodes.empty());
}

}  // namespace
