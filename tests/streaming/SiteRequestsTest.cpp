// The site visit's file requests: the URLs and counters of level, tile and item files, the choice of the next
// tile file, and what the failure or the end of a level or tile file does to the visit. Events are sent
// through each download's own event source, with its buffer set as the download would leave it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SiteVisitFixture.h"
#include "app/UserTexts.h"
#include "content/DownloadEvents.h"
#include "ui/Localizer.h"

namespace {

// Exercises the viewer's file requests without a transfer: a test lays out a tile pyramid or sets
// visit fields, makes a request, and finds the new download at the back of siteDownloads. It then
// fills the download's buffer and dispatches COMPLETE or ERROR, so the viewer's handlers run
// before the dispatch returns. The checks compare the in-flight counters, tile flags, stream
// state, log and dialog with their values before the event. A handled end frees the download, so a
// reference to it must not be used afterwards. Tests driven by a table call TearDown and SetUp
// themselves, because the counters and the shell and visit state would otherwise carry over
// between cases.
const std::string SITE = "file:///content/plume-mobile/360_FIXTURE/";

class SiteRequestsTest : public SiteVisitTest {
protected:
    // The menu hangs on the static shell, so it would outlive the test that made it. It is dropped
    // before the base fixture takes the rest down.
    void TearDown() override {
        PanoramaViewer::shell.menu.reset();
        SiteVisitTest::TearDown();
    }

    // Refers to the newest request. The list must not be empty, and the reference dies when that
    // download's end has been handled.
    ContentDownload& Last() { return *viewer().siteDownloads.back(); }
    // The listeners run inside the call. After COMPLETE or ERROR the download passed in may
    // already be freed, so callers copy what they need from it first.
    static void Send(ContentDownload& download, const char* type) {
        DownloadEvent event;
        event.type = type;
        download.events->DispatchEvent(event);
    }
    // Leaves the buffer as a finished transfer would, with the parser having used the first
    // consumed bytes. What lies behind them is the remainder that the failure handling looks at:
    // "header" plus a page, with 6 consumed, leaves just the page.
    static void SetData(ContentDownload& download, std::string_view bytes, size_t consumed) {
        download.data.assign(bytes.begin(), bytes.end());
        download.bytesReported = download.bytesTotal = bytes.size();
        download.bytesConsumed = consumed;
    }
    // Null means that no dialog is open, which an empty text could not tell apart. The pointer
    // leads into the dialog and is valid while that dialog stays open.
    const std::string* DialogText() {
        const auto& dialog = PanoramaViewer::shell.activeDialog;
        return dialog ? &dialog->message : nullptr;
    }
};

// The file number is the level plus one, times 1000, so level 3 gives 4000. With firstFullLevel at
// 3 the name of level 3 gains an underscore, while with 2 it has none.
TEST_F(SiteRequestsTest, LevelFilesAreNamedByLevelAndCounted) {
    struct Case {
        std::string site;
        int firstFullLevel;
        int level;
        std::string url;
        bool levelZero;
    };
    // The last two rows put digits that look like a file name into the folder. A replacement that
    // searched the whole URL would damage "4000." or "360_1000" there.
    const std::vector<Case> cases = {
        {SITE, 2, 0, SITE + "1000.dat", true},
        {SITE, 2, 3, SITE + "4000.dat", false},
        {SITE, 3, 3, SITE + "4000_.dat", false},
        // Only the file's own name changes.
        {"file:///stored/4000./360_X/", 3, 3, "file:///stored/4000./360_X/4000_.dat", false},
        {"file:///stored/360_1000/", 2, 1, "file:///stored/360_1000/2000.dat", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Without a fresh visit the second case would find two downloads and counters of 2.
        TearDown();
        SetUp();
        viewer().siteUrl = c.site;
        PanoramaViewer::visit.firstFullLevel = c.firstFullLevel;
        viewer().RequestLevelFile(c.level);
        ASSERT_EQ(viewer().siteDownloads.size(), 1u);
        EXPECT_EQ(Last().url, c.url);
        EXPECT_EQ(Last().level, c.level);
        // A level file has no tile number, so the index holds a marker that tells it from a tile's
        // download.
        EXPECT_EQ(Last().index, PanoramaViewer::LEVEL_FILE_STREAM);
        EXPECT_EQ(Last().sessionId, SESSION);
        // A level file raises both counters: the general one, and the one that holds tile requests
        // back.
        EXPECT_EQ(viewer().requestsInFlight, 1);
        EXPECT_EQ(viewer().levelFilesInFlight, 1);
        EXPECT_EQ(viewer().filesLocal, 1);
        EXPECT_EQ(viewer().filesDownloaded, 0);
        // Only a request for level 0 is remembered here; for the other levels the pointer stays
        // null.
        EXPECT_EQ(viewer().levelZeroStream, c.levelZero ? &Last() : nullptr);
    }
}

// A tile's number follows its level file's number: level 3 has 4000, so its tile 0 is 4001. The
// three items end in 999 instead, and carry level 0 whatever their thousands digit is.
TEST_F(SiteRequestsTest, TileAndItemFilesAreNamedByNumber) {
    MakePyramid(24, 64, 5, 2, 3);
    viewer().RequestTileFile(3, 0);
    EXPECT_EQ(Last().url, SITE + "4001.dat");
    EXPECT_EQ(Last().level, 3);
    EXPECT_EQ(Last().index, 0);
    // The request itself marks the tile busy, before a byte has arrived.
    EXPECT_TRUE(Tile(3, 0).busy);
    EXPECT_EQ(viewer().requestsInFlight, 1);
    // A tile file must not raise this counter, or it would block further tiles as a level file
    // does.
    EXPECT_EQ(viewer().levelFilesInFlight, 0);

    struct Item {
        int item;
        std::string file;
    };
    for (const Item& item : {Item{PanoramaViewer::LOGO_PAIR_STREAM, "2999.dat"},
                             Item{PanoramaViewer::STEREO_BADGE_STREAM, "5999.dat"},
                             Item{PanoramaViewer::VIEW_MASK_STREAM, "4999.dat"}}) {
        viewer().RequestItemFile(item.item);
        EXPECT_EQ(Last().url, SITE + item.file);
        EXPECT_EQ(Last().index, item.item);
        EXPECT_EQ(Last().level, 0);
    }
    // Items count as files but not as requests in flight.
    EXPECT_EQ(viewer().requestsInFlight, 1);
    // One tile and three items.
    EXPECT_EQ(viewer().filesLocal, 4);

    // A failed item changes nothing but frees its download.
    ContentDownload& mask = Last();
    // Of the four downloads the tile and two items remain. The stream state stays idle because the
    // visit can go on without an item.
    Send(mask, DownloadEvents::ERROR);
    EXPECT_EQ(viewer().siteDownloads.size(), 3u);
    EXPECT_EQ(viewer().siteStreamState, DownloadState::IDLE);
}

// The search runs over wanted tiles of the current level that have no bytes yet, and the smallest
// distanceKey wins. Two things override the distance: a tile also missing one level below goes
// first, and a tile already held one level above is passed over. The result is 1 when a file was
// requested and 0 when none was.
TEST_F(SiteRequestsTest, NextTileIsTheNearestWantedOneCoarserLevelFirst) {
    struct Case {
        const char* name;
        int current;
        bool localSource;
        // Level-3 keys of tiles 5 and 7; whether tile 5 is missing on level 2 too; whether level 4 holds
        // tile 7.
        double key5;
        double key7;
        bool belowMissing;
        bool aboveHolds7;
        int answer;
        int level;
        int index;
    };
    // With keys 10 and 3 tile 7 wins. Equal keys of 4 keep tile 5, the first one met. If tile 5 is
    // also missing on level 2, its level 2 file is requested although tile 7 is nearer. If level 4
    // holds tile 7, the farther tile 5 is taken.
    const std::vector<Case> cases = {
        {"nearest", 3, true, 10, 3, false, false, 1, 3, 7},
        {"tie goes to the first", 3, true, 4, 4, false, false, 1, 3, 5},
        {"coarser level first", 3, true, 10, 3, true, false, 1, 2, 5},
        {"a higher level holds it", 3, true, 10, 3, false, true, 1, 3, 5},
        {"from a web server", 2, false, 10, 3, false, false, 1, 2, 7},
        // Levels fetched whole bring their tiles with their files: the tile is only stamped.
        {"whole level from files", 2, true, 10, 3, false, false, 0, -1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        MakePyramid(24, 64, 5, 2, 3);
        // A recognisable time, so that the stamp on the chosen tile can be told from a default
        // value.
        FrameClock::state.now = 1234;
        viewer().currentLevel = c.current;
        viewer().localSource = c.localSource;
        Tile(c.current, 5).wanted = Tile(c.current, 7).wanted = true;
        Tile(c.current, 5).distanceKey = c.key5;
        Tile(c.current, 7).distanceKey = c.key7;
        // Its key of 0 would beat both other tiles, so it shows that tiles with their bytes are
        // left out before distances are compared.
        Tile(c.current, 9).wanted = true;
        Tile(c.current, 9).bytesReceived = true;  // has its bytes already
        Tile(c.current, 9).distanceKey = 0;
        if (c.belowMissing) Tile(c.current - 1, 5).wanted = true;
        if (c.aboveHolds7) viewer().SetTileState(4, 7, 1);
        EXPECT_EQ(viewer().RequestNextTile(), c.answer);
        // The stamp goes on the tile of the current level, even when the file requested belongs to
        // the level below.
        EXPECT_EQ(Tile(c.current, c.index).downloadState, 1234);
        // The tile is stamped but no download starts, since its bytes come with the whole level's
        // file.
        if (c.answer == 0) {
            EXPECT_TRUE(viewer().siteDownloads.empty());
            continue;
        }
        ASSERT_EQ(viewer().siteDownloads.size(), 1u);
        EXPECT_EQ(Last().level, c.level);
        EXPECT_EQ(Last().index, c.index);
        // The busy mark, unlike the stamp, belongs to the level whose file was requested.
        EXPECT_TRUE(Tile(c.level, c.index).busy);
    }
    // Nothing wanted: nothing asked for.
    TearDown();
    SetUp();
    MakePyramid(24, 64, 5, 2, 3);
    viewer().currentLevel = 3;
    EXPECT_EQ(viewer().RequestNextTile(), 0);
}

// The failure is put down to the server when no unread bytes remain and no tile arrived; otherwise
// it is a read error. A short remainder containing "not found" also brings up the missing-file
// dialog.
TEST_F(SiteRequestsTest, FailedLevelFileTellsASilentServerFromAMissingFile) {
    // The odd capitals show that the search ignores case.
    const std::string notFound =
        "<html><head><title>404 Not Found</title></head><body>nOT fOUND</body></html>";
    // These 1209 bytes end in the searched words, yet count as too long for an error page, so no
    // dialog opens.
    const std::string longPage = std::string(1200, 'x') + "not found";
    struct Case {
        const char* name;
        std::string data;
        size_t consumed;
        bool menuOffline;
        std::string_view state;
        std::optional<std::string_view> dialog;
        int delivered = 0;  // tiles that arrived whole before the failure
    };
    // "header bytes" is 12 long and fully consumed without a tile, so the server fell silent.
    // "header and records" is 18 long and also fully consumed, but five tiles came with it, which
    // makes it a read error. Known to be offline, the state is the same as for a silent server and
    // just the dialog is left out.
    const std::vector<Case> cases = {
        {"nothing arrived", "", 0, false, DownloadState::ERROR_SERVER, CONFIRM_NOT_RESPONDING},
        {"all of it was used", "header bytes", 12, false, DownloadState::ERROR_SERVER,
         CONFIRM_NOT_RESPONDING},
        // Cut after whole records: the file failed, the server did not fall silent.
        {"all of it was used by tiles", "header and records", 18, false, DownloadState::ERROR_READ,
         std::nullopt, 5},
        {"cut inside a record", "header and records and a part", 18, false, DownloadState::ERROR_READ,
         std::nullopt, 5},
        {"nothing arrived, known offline", "", 0, true, DownloadState::ERROR_SERVER, std::nullopt},
        {"a not-found page", notFound, 0, false, DownloadState::ERROR_READ, CONFIRM_FILE_NOT_FOUND},
        {"a page after the used bytes", "header" + notFound, 6, false, DownloadState::ERROR_READ,
         CONFIRM_FILE_NOT_FOUND},
        {"invalid UTF-8 around it",
         "\xFF\xFE Not \x80"
         "Found? not found \xC3",
         0, false, DownloadState::ERROR_READ, CONFIRM_FILE_NOT_FOUND},
        {"another short page", "Service Unavailable", 0, false, DownloadState::ERROR_READ, std::nullopt},
        {"a long remainder", longPage, 0, false, DownloadState::ERROR_READ, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        MakePyramid(24, 64, 3, 2, 3);
        if (c.menuOffline) {
            PanoramaViewer::shell.menu = std::make_unique<MenuScreen>();
            MenuScreen::networkAvailable = false;
        }
        FrameClock::state.now = 777;
        // A nonzero value that shows whether the site was forgotten: it drops to 0 then, and stays
        // 60 otherwise.
        PanoramaViewer::visit.pendingArrivalFov = 60;
        // The failed level file takes one off this count, however many tiles it lacked.
        viewer().tilesWanted = 3;
        viewer().RequestLevelFile(0);
        viewer().requestsInFlight = 2;  // a tile file is in flight too
        ContentDownload& download = Last();
        SetData(download, c.data, c.consumed);
        for (int index = 0; index < c.delivered; ++index) Tile(0, index).bytesReceived = true;
        // Drops lines logged during setup, so a match below must come from the failure.
        platform::ClearLog();
        const std::string url = download.url;  // the download is freed at its end
        Send(download, DownloadEvents::ERROR);

        EXPECT_EQ(viewer().siteStreamState, c.state);
        EXPECT_EQ(viewer().loadErrorTime, 777);
        EXPECT_EQ(viewer().requestsInFlight, 1);
        EXPECT_EQ(viewer().levelFilesInFlight, 0);
        EXPECT_EQ(viewer().tilesWanted, 2);
        // Only the tiles that did not arrive failed; the line names the file, its bytes and what is missing.
        for (int index = 0; index < TileCount(); ++index)
            EXPECT_EQ(Tile(0, index).requestFailed, index >= c.delivered) << index;
        // The byte count is the whole buffer, not the consumed part: the file cut inside a record
        // reports 29 bytes, of which 18 were used.
        EXPECT_TRUE(Logged(url + ": the download failed; " + std::to_string(c.data.size()) + " bytes read, " +
                           std::to_string(TileCount() - c.delivered) + " of " + std::to_string(TileCount()) +
                           " tiles missing"));
        EXPECT_TRUE(viewer().siteDownloads.empty());
        // A silent server or a missing file makes the viewer forget the site, even when the
        // offline menu keeps the dialog away. Any other read error keeps the URL and the pending
        // field of view.
        const bool forgotten = c.state == DownloadState::ERROR_SERVER || c.dialog.has_value();
        EXPECT_EQ(viewer().siteUrl.has_value(), !forgotten);
        EXPECT_EQ(PanoramaViewer::visit.pendingArrivalFov, forgotten ? 0 : 60);
        if (!c.dialog) {
            EXPECT_EQ(DialogText(), nullptr);
            continue;
        }
        ASSERT_NE(DialogText(), nullptr);
        EXPECT_EQ(*DialogText(), Localizer::Translate(*c.dialog));
        const MessageDialog& dialog = *PanoramaViewer::shell.activeDialog;
        EXPECT_FALSE(dialog.HasOkButton());
        EXPECT_EQ(dialog.lineCount, 2);
        EXPECT_EQ(dialog.panelAlpha, 0.6);
    }
}

// A tile's failure is confined to that tile: its neighbour, the stream state and the dialog stay
// as they were. Both counters are checked because only the general one may fall, from 2 to 1.
TEST_F(SiteRequestsTest, FailedTileFileFailsItsTileOnly) {
    MakePyramid(24, 64, 5, 2, 3);
    viewer().shownLevel = 3;
    viewer().tilesWanted = 1;
    viewer().RequestLevelFile(2);
    // The tile comes second so that Last() picks it and not the level file.
    viewer().RequestTileFile(3, 4);
    Send(Last(), DownloadEvents::ERROR);
    EXPECT_TRUE(Tile(3, 4).requestFailed);
    EXPECT_FALSE(Tile(3, 5).requestFailed);
    EXPECT_EQ(viewer().tilesWanted, 0);
    EXPECT_EQ(viewer().requestsInFlight, 1);
    // The level file still holds the tile requests back.
    EXPECT_EQ(viewer().levelFilesInFlight, 1);
    EXPECT_EQ(viewer().siteStreamState, DownloadState::IDLE);
    EXPECT_EQ(DialogText(), nullptr);
}

// The parser lowers the counters when it reads a file's end, so the COMPLETE handler may lower
// them only if the parser did not get there. Both routes must lead from 2 to 1; lowering twice
// would give 0 and let tile requests out too early.
TEST_F(SiteRequestsTest, FinishedLevelFileSetsTheStreamStateAndEndsOnlyWhatTheParserDidNot) {
    struct Case {
        const char* name;
        int level;
        bool readToEnd;
        bool allReceived;
        bool inMenu;
        bool table;
        std::string_view state;
    };
    // Missing tiles are an error for levels 0 and 1. In the menu level 1 may lack them, and level
    // 3 may lack them outside it too.
    const std::vector<Case> cases = {
        {"level 0 lacks tiles", 0, true, false, false, true, DownloadState::ERROR_READ},
        {"level 0 whole", 0, true, true, false, true, DownloadState::IDLE},
        {"an empty file before any header", 0, false, false, false, false, DownloadState::ERROR_READ},
        {"level 1 lacks tiles", 1, true, false, false, true, DownloadState::ERROR_READ},
        {"level 1 lacks tiles in the menu", 1, true, false, true, true, DownloadState::IDLE},
        {"level 1 whole", 1, true, true, false, true, DownloadState::IDLE},
        {"level 3 lacks tiles", 3, true, false, false, true, DownloadState::IDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.table) {
            MakePyramid(24, 64, 5, 1, 3);
        } else {
            viewer().levelCount = 4;
        }
        PanoramaViewer::shell.inMenu = c.inMenu;
        // Starting from an error makes an idle result meaningful: the handler must have set it.
        viewer().siteStreamState = std::string(DownloadState::ERROR_READ);
        viewer().RequestLevelFile(c.level);
        // Another level file is in flight too; this one's end is counted exactly once.
        viewer().requestsInFlight = 2;
        viewer().levelFilesInFlight = 2;
        ContentDownload& download = Last();
        // Added once to both byte totals of the visit, which are expected to be exactly 300.
        download.storedBytes = 300;
        if (c.readToEnd) {
            SetData(download, "bytes", 5);
            // The parser lowered the counters at the end it read.
            viewer().requestsInFlight = viewer().levelFilesInFlight = 1;
        }
        if (c.allReceived) {
            for (const auto& tile : *viewer().levels[c.level]) tile->bytesReceived = true;
        }
        platform::ClearLog();
        const std::string url = download.url;  // the download is freed at its end
        Send(download, DownloadEvents::COMPLETE);
        EXPECT_EQ(viewer().siteStreamState, c.state);
        // A file that ended short fails the tiles it lacked and says so; one without a header says that.
        const bool short_ = c.table && c.state == DownloadState::ERROR_READ;
        if (c.table) {
            // Without a header there are no tiles to look at.
            EXPECT_EQ(Tile(c.level, 0).requestFailed, short_);
        }
        EXPECT_EQ(Logged(url + ": the file ends after its last whole tile record"), short_);
        EXPECT_EQ(Logged(url + ": the site header is missing"), !c.table);
        EXPECT_EQ(viewer().requestsInFlight, 1);
        EXPECT_EQ(viewer().levelFilesInFlight, 1);
        EXPECT_EQ(PanoramaViewer::visit.bytesDownloaded, 300);
        EXPECT_EQ(PanoramaViewer::visit.bytesCopied, 300);
        EXPECT_EQ(viewer().levels.size(), c.table ? 5u : 4u);
        EXPECT_TRUE(viewer().siteDownloads.empty());
    }
}

// A download keeps the session number it was requested with. Once the viewer's number has moved
// on, its events are ignored, except that the download is still freed.
TEST_F(SiteRequestsTest, EventsOfAnEndedVisitChangeNothing) {
    MakePyramid(24, 64, 3, 2, 3);
    viewer().RequestLevelFile(0);
    viewer().RequestTileFile(2, 3);
    ++viewer().sessionId;
    // The counters stand as after a new start. A late event that still lowered them would show as
    // -1.
    viewer().requestsInFlight = viewer().levelFilesInFlight = 0;
    ContentDownload& tile = Last();
    // Taken before any event is sent. The list holds pointers, so freeing the tile's download
    // leaves this reference valid.
    ContentDownload& level = *viewer().siteDownloads.front();
    tile.storedBytes = level.storedBytes = 100;
    Send(tile, DownloadEvents::ERROR);
    Send(level, DownloadEvents::COMPLETE);
    EXPECT_EQ(viewer().siteStreamState, DownloadState::IDLE);
    EXPECT_FALSE(Tile(2, 3).requestFailed);
    EXPECT_EQ(viewer().requestsInFlight, 0);
    EXPECT_EQ(PanoramaViewer::visit.bytesDownloaded, 0);
    EXPECT_EQ(DialogText(), nullptr);
    EXPECT_TRUE(viewer().siteDownloads.empty());
}

// COMPLETE with an empty buffer is no success for a tile: the tile is marked failed, and the
// counter still falls to 0 so that another request can go out.
TEST_F(SiteRequestsTest, EmptyTileFileFailsItsTileAndReleasesTheNextRequest) {
    MakePyramid(24, 64, 5, 2, 3);
    viewer().RequestTileFile(4, 9);
    Send(Last(), DownloadEvents::COMPLETE);
    EXPECT_EQ(viewer().requestsInFlight, 0);
    EXPECT_TRUE(Tile(4, 9).requestFailed);
}

TEST_F(SiteRequestsTest, RequestForTheSiteSoundCarriesTheReferer) {
    // The address is static state shared by all downloads. Clearing it below both tests the
    // request without a header and keeps it from reaching later tests.
    ContentDownload::state.refererAddress = "http://example.invalid/tour.html";
    const platform::HttpRequest request = PanoramaViewer::MakeRequestWithReferer(SITE + "3999.dat");
    EXPECT_EQ(request.url, SITE + "3999.dat");
    ASSERT_EQ(request.headers.size(), 1u);
    EXPECT_EQ(request.headers[0].first, "Referer");
    EXPECT_EQ(request.headers[0].second, "http://example.invalid/tour.html");
    ContentDownload::state.refererAddress.clear();
    EXPECT_TRUE(PanoramaViewer::MakeRequestWithReferer(SITE).headers.empty());
}

}  // namespace
