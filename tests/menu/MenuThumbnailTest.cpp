// Menu thumbnails in process: the source chosen (installed folder, stored copy, content servers), the stored
// copy of a fetched picture, fail-over over three scripted hosts, the failures that end a load, the release
// rules, items destroyed with work in flight, and the crop of large pictures.
#include "content/ContentStorage.h"
#include "content/ContentFixture.h"

#include "menu/MenuItem.h"
#include "platform/file_read_async.h"
#include "platform/file_write_async.h"
#include "platform/image_encoder.h"
#include "platform/system_info.h"
#include "render/GpuSprite.h"
#include "support/NetworkPump.h"
#include "support/ScriptedServer.h"

namespace {

// The fill is made opaque before encoding. JPEG is lossy, so a decoded pixel only comes close to
// rgb, and tests compare it through Near instead of for equality.
std::string Jpeg(int width, int height, uint32_t rgb = 0x3070C0) {
    platform::Bitmap picture(width, height);
    picture.Fill(0xFF000000 | rgb);
    auto bytes = platform::EncodeJpeg(picture, 90);
    return std::string(bytes->begin(), bytes->end());
}

// A picture with a red left band, a blue right band and a green centre mark.
std::string BandedJpeg(int width, int height) {
    // The marks scale with the picture. At 800 x 600 the side bands are 80 pixels wide, and the
    // centre mark covers x 360 to 440 and y 270 to 330, so one sampled pixel tells which part of
    // the source a crop shows.
    platform::Bitmap picture(width, height);
    picture.Fill(0xFF808080);
    platform::Canvas canvas(picture);
    canvas.Rect(0, 0, width * 0.1, height);
    canvas.Fill(0xFF0000);
    canvas.Rect(width * 0.9, 0, width * 0.1, height);
    canvas.Fill(0x0000FF);
    canvas.Rect(width * 0.45, height * 0.45, width * 0.1, height * 0.1);
    canvas.Fill(0x00FF00);
    // Full chroma resolution keeps the colours from bleeding across the edges of the narrow bands,
    // which the crop tests sample only a few pixels from the border.
    auto bytes = platform::EncodeJpeg(picture, 95, platform::JpegSubsampling::S444);
    return std::string(bytes->begin(), bytes->end());
}

// Compares red, green and blue separately and ignores alpha, so a decoded 0xFF3070C0 matches
// 0x3070C0. A channel may differ by exactly the tolerance: with 40, 0x30 against 0x58 still passes
// and 0x59 does not.
bool Near(uint32_t pixel, uint32_t rgb, int tolerance = 40) {
    for (int shift : {16, 8, 0}) {
        if (std::abs(static_cast<int>(pixel >> shift & 0xFF) - static_cast<int>(rgb >> shift & 0xFF)) > tolerance)
            return false;
    }
    return true;
}

class MenuThumbnailTest : public ContentTest {
public:
    // The base fixture comes up first because the rest builds on it. The log is kept because the
    // failed-write test counts its lines afterwards.
    void SetUp() override {
        ContentTest::SetUp();
        MenuItem::Reset();
        platform::SetLogKeep(true);
    }
    void TearDown() override {
        // Reads still running are finished before the decoder, the result queue and the item state
        // are reset, and the base fixture goes last, the reverse of SetUp. A test may therefore
        // end with loads outstanding.
        platform::fs::FinishAsyncReads();
        platform::ImageDecoder::Reset();
        platform::ResultQueue::Reset();
        MenuItem::Reset();
        ContentTest::TearDown();
    }

    // Only the item id is set, which makes the relative path tn/360_<id>.jpg, the same name
    // ServedPath and Stored build. The caller owns the item and can destroy it in the middle of a
    // load.
    static std::unique_ptr<MenuItem> Site(const std::string& id) {
        return std::make_unique<MenuItem>(MenuItem::Creation{.itemId = id});
    }
    void Hosts(const std::vector<std::string>& hosts) { ContentDownload::SetContentHosts(hosts); }
    // The host written here is not contacted: requests go to the hosts given to Hosts. The path
    // part does reach them, so it must stay in step with the prefix in ServedPath.
    static std::string Base() { return "http://<SERVER>/plume-mobile/"; }
    static std::string ServedPath(const std::string& id) { return "/plume-mobile/tn/360_" + id + ".jpg"; }

    // Loads as the tile views do, with a view so that the bytes decode at once; true once settled.
    static bool Load(MenuItem& item, const std::string& base = Base()) {
        item.tileView = std::make_shared<GpuSprite>();
        // An earlier loadError is not cleared here. Settle would take it for the result of this
        // load and return at once, so a test that loads again after a failure resets the error
        // first.
        item.LoadThumbnail(nullptr, std::nullopt, base, nullptr);
        return Settle(item);
    }
    // Stands in for the menu's frames: it pumps results and runs the item's pending steps. Settled
    // means loaded or failed, so a true result says nothing about success and callers check
    // thumbnailLoaded themselves.
    static bool Settle(MenuItem& item) {
        return PumpUntil([&item] {
            // A pending step is run only while neither a file read nor a download is open;
            // otherwise the pump would push the item on before its bytes have arrived.
            if (item.loadStepPending && !item.fileStream && !item.stream) {
                item.LoadThumbnailFrom(std::nullopt, std::nullopt, std::nullopt, nullptr);
            }
            return item.thumbnailLoaded || item.loadError.has_value();
        });
    }
    // The stored copy, or the place the next fetch stores it.
    static std::filesystem::path Stored(const std::string& id) {
        return ContentStorage::ResolveContentFile("tn/360_" + id + ".jpg", 0, false).value_or("");
    }

    ScriptedServer a, b, c;
    // A loopback address that refuses connections lets fail-over be tested without waiting for a
    // time-out.
    std::string refused = "127.0.0.1:" + std::to_string(ScriptedServer::RefusedPort());
};

TEST_F(MenuThumbnailTest, TheSourcesInTheirOrderAndASecondRunReadsTheStoredCopy) {
    a.Serve(ServedPath("FETCHED"), Jpeg(64, 48));
    Hosts({a.Host()});
    ASSERT_TRUE(platform::fs::WriteFile(dir / "app" / "data" / "tn" / "360_INSTALLED.jpg", Jpeg(64, 48)).Ok());
    // This copy is a decoy: if the card were a source, ONCARD would load with no request instead
    // of failing after three.
    ASSERT_TRUE(platform::fs::WriteFile(PlacePath(CARD_CACHE) / "tn" / "360_ONCARD.jpg", Jpeg(64, 48)).Ok());
    std::filesystem::create_directories(PlacePath(APP_STORAGE) / "tn");
    ASSERT_TRUE(platform::fs::WriteFile(Stored("STORED"), Jpeg(64, 48)).Ok());

    struct Case {
        std::string id;
        int requests;
        bool loaded;
    };
    for (const Case& k : std::vector<Case>{{"INSTALLED", 0, true}, {"STORED", 0, true}, {"FETCHED", 1, true},
                                           {"ONCARD", 3, false}}) {  // the card is not asked; one host stands in all three places
        // The server's counter runs on through all cases, so each case is judged by the
        // difference.
        const int before = a.RequestCount();
        auto item = Site(k.id);
        ASSERT_TRUE(Load(*item)) << k.id;
        EXPECT_EQ(item->thumbnailLoaded, k.loaded) << k.id << " " << item->loadError.value_or("");
        EXPECT_EQ(a.RequestCount() - before, k.requests) << k.id;
    }
    platform::fs::FinishAsyncWrites();  // the stored copy is written off the frame thread
    EXPECT_TRUE(std::filesystem::exists(Stored("FETCHED")));

    // The next run finds the copy and asks no server.
    auto again = Site("FETCHED");
    ASSERT_TRUE(Load(*again));
    EXPECT_TRUE(again->thumbnailLoaded);
    // The count covers both runs: the first fetch accounts for the 1, and a second fetch would
    // make it 2.
    EXPECT_EQ(a.CountFor(ServedPath("FETCHED")), 1);
    EXPECT_TRUE(again->url->starts_with("file://"));

    // Without a content base the address is relative: a file below the application folder, or an I/O error.
    ASSERT_TRUE(platform::fs::WriteFile(dir / "app" / "tn" / "360_RELATIVE.jpg", Jpeg(64, 48)).Ok());
    auto relative = Site("RELATIVE");
    // The file for this load lies directly below app, not below app/data where the installed
    // pictures are, so the two lookups cannot be mistaken for each other.
    ASSERT_TRUE(Load(*relative, ""));
    EXPECT_TRUE(relative->thumbnailLoaded) << relative->loadError.value_or("");
    auto nowhere = Site("NOWHERE");
    ASSERT_TRUE(Load(*nowhere, ""));
    EXPECT_FALSE(nowhere->thumbnailLoaded);
    EXPECT_EQ(a.CountFor(ServedPath("RELATIVE")) + a.CountFor(ServedPath("NOWHERE")), 0);
}

// An item with only an icon name takes its picture from tn-main, with the -hd suffix when
// hdThumbnails is set. An item that also has an id gets no suffix there, a plain site uses tn, and
// a site with children borrows the name of its first child, here A. The paths are read straight
// after LoadThumbnail, so it must set them before any result arrives.
TEST_F(MenuThumbnailTest, NamesOfIconsAndOfSites) {
    MenuItem category({.iconName = "kale"});
    MenuItem viewer({.itemId = "cardboard", .iconName = "cardboard"});
    MenuItem site({.itemId = "SITE"});
    MenuItem first({.itemId = "A"});
    MenuItem second({.itemId = "B"});
    site.items->push_back(&first);
    site.items->push_back(&second);
    MenuItem::hdThumbnails = true;
    for (MenuItem* item : {&category, &viewer, &site, &first}) item->LoadThumbnail(nullptr, {}, "", nullptr);
    EXPECT_EQ(category.relativePath, "tn-main/kale-hd.jpg");
    EXPECT_EQ(viewer.relativePath, "tn-main/cardboard.jpg");
    EXPECT_EQ(site.relativePath, "tn/360_A.jpg");
    EXPECT_EQ(first.relativePath, "tn/360_A.jpg");
    (void)Settle(category);
    (void)Settle(site);
}

TEST_F(MenuThumbnailTest, FailOverOverThreeHosts) {
    // First refused, second answers: the next item starts with the second host.
    b.Serve(ServedPath("ONE"), Jpeg(64, 48));
    b.Serve(ServedPath("TWO"), Jpeg(64, 48));
    Hosts({refused, b.Host(), c.Host()});
    auto one = Site("ONE");
    ASSERT_TRUE(Load(*one));
    EXPECT_TRUE(one->thumbnailLoaded);
    // The index is shared by all items. It now points at the second host, so TWO goes straight
    // there and the third host is never needed.
    EXPECT_EQ(MenuItem::preferredServerIndex, 1);
    auto two = Site("TWO");
    ASSERT_TRUE(Load(*two));
    EXPECT_EQ(b.CountFor(ServedPath("TWO")), 1);
    EXPECT_EQ(c.RequestCount(), 0);

    // A cut-off first answer: the second host's bytes alone are decoded.
    const std::string good = Jpeg(64, 48, 0x20C020);
    // The two hosts serve different colours, red here and green on the second, so the sampled
    // pixel shows whose picture was decoded.
    a.CutOff(ServedPath("CUT"), Jpeg(64, 48, 0xC02020), 200);
    b.Serve(ServedPath("CUT"), good);
    Hosts({a.Host(), b.Host(), c.Host()});
    // The first half left the index at 1. Without this reset the load would start at the second
    // host and never meet the cut-off answer.
    MenuItem::preferredServerIndex = 0;
    auto cut = Site("CUT");
    ASSERT_TRUE(Load(*cut));
    ASSERT_TRUE(cut->thumbnailLoaded) << cut->loadError.value_or("");
    EXPECT_TRUE(Near(cut->thumbnail->GetPixel(10, 10), 0x20C020));
    // The pixel alone could miss leftovers, so the whole buffer is compared: bytes kept from the
    // first answer would make it differ.
    EXPECT_EQ(*cut->thumbBytes, std::vector<uint8_t>(good.begin(), good.end()));
}

TEST_F(MenuThumbnailTest, FailuresEndTheLoadAndStoreNothing) {
    struct Case {
        const char* name;
        // The test is passed in as an argument because the table's lambdas capture nothing, yet
        // must script its servers.
        std::function<void(MenuThumbnailTest&, const std::string& path)> serve;
        int stallAdvanceMs = 0;
    };
    const std::vector<Case> cases = {
        {"404 everywhere", [](MenuThumbnailTest& t, const std::string& p) {
             for (ScriptedServer* s : {&t.a, &t.b, &t.c}) s->Status(p, 404);
         }},
        {"an HTML page with 200", [](MenuThumbnailTest& t, const std::string& p) {
             for (ScriptedServer* s : {&t.a, &t.b, &t.c}) s->Serve(p, "<html><body>Not here</body></html>");
         }},
        {"a body over 4 MiB", [](MenuThumbnailTest& t, const std::string& p) {
             // 4 << 20 is 4194304 bytes, so this body is ten bytes over the limit.
             for (ScriptedServer* s : {&t.a, &t.b, &t.c}) s->Serve(p, std::string((4 << 20) + 10, 'x'));
         }},
        {"an empty reply", [](MenuThumbnailTest& t, const std::string& p) {
             for (ScriptedServer* s : {&t.a, &t.b, &t.c}) s->Serve(p, "");
         }},
        {"a redirect to a file", [](MenuThumbnailTest& t, const std::string& p) {
             t.a.Redirect(p, "file:///etc/passwd");
             // A good picture waits on the second host, so an unwanted fail-over would show up
             // both as a loaded thumbnail and as a request counted there.
             t.b.Serve(p, Jpeg(64, 48));
         }},
        {"a picture over 2048 x 2048", [](MenuThumbnailTest& t, const std::string& p) {
             // Only one column too wide: 2049 x 2048 is 4196352 pixels against 4194304.
             t.a.Serve(p, Jpeg(2049, 2048));
         }},
    };
    int n = 0;
    for (const Case& k : cases) {
        // The id comes from the case's place in the table, so FAIL4 in the last check is the
        // redirect case. A case inserted before it shifts that number.
        const std::string id = "FAIL" + std::to_string(n++);
        k.serve(*this, ServedPath(id));
        Hosts({a.Host(), b.Host(), c.Host()});
        // Each case must start at the first host, whatever index the previous one left; the
        // redirect is scripted only there.
        MenuItem::preferredServerIndex = 0;
        auto item = Site(id);
        ASSERT_TRUE(Load(*item)) << k.name;
        EXPECT_FALSE(item->thumbnailLoaded) << k.name;
        EXPECT_TRUE(item->loadError.has_value()) << k.name;
        EXPECT_FALSE(item->thumbBytes.has_value()) << k.name;
        EXPECT_FALSE(item->thumbnailDecoding) << k.name;
        EXPECT_FALSE(std::filesystem::exists(Stored(id))) << k.name;
    }
    EXPECT_EQ(b.CountFor(ServedPath("FAIL4")), 0);  // no fail-over after a security error
}

TEST_F(MenuThumbnailTest, AStallFailsOverAfterTheTimeOut) {
    a.Stall(ServedPath("SLOW"));
    b.Serve(ServedPath("SLOW"), Jpeg(64, 48));
    Hosts({a.Host(), b.Host(), c.Host()});
    auto item = Site("SLOW");
    item->tileView = std::make_shared<GpuSprite>();
    // The load is started by hand instead of through Load, because the clock has to be moved
    // between the start and the wait for the result.
    item->LoadThumbnail(nullptr, std::nullopt, Base(), nullptr);
    // The clock may jump only once the request has reached the stalled host; the short pump after
    // that shows that the second host is not asked early.
    ASSERT_TRUE(PumpUntil([this] { return a.RequestCount() >= 1; }));
    PumpFor(100);
    EXPECT_EQ(b.RequestCount(), 0);
    // The time-out is in seconds and the frame clock in milliseconds. Moving the clock one
    // millisecond past the limit makes it expire without a real wait.
    FrameClock::state.now += static_cast<int>(ContentDownload::SERVER_TIMEOUT * 1000) + 1;
    ASSERT_TRUE(Settle(*item));
    EXPECT_TRUE(item->thumbnailLoaded);
}

TEST_F(MenuThumbnailTest, NoHostsAndTheRetrySpacing) {
    Hosts({});
    auto item = Site("NOHOST");
    ASSERT_TRUE(Load(*item));
    EXPECT_EQ(*item->loadError, "Unable to load requested URL http://<SERVER>/plume-mobile/tn/360_NOHOST.jpgno "
                                "content host configured");

    a.Status(ServedPath("RETRY"), 404);
    // One server fills all three places, so a full round of fail-over shows as three requests on a
    // single counter.
    Hosts({a.Host(), a.Host(), a.Host()});
    auto retry = Site("RETRY");
    ASSERT_TRUE(Load(*retry));
    EXPECT_EQ(a.CountFor(ServedPath("RETRY")), 3);
    retry->LoadThumbnail(nullptr, std::nullopt, Base(), nullptr);
    // A fixed pump is used because the old error is still set and Settle would return before a
    // wrongly sent request could be counted.
    PumpFor(50);
    EXPECT_EQ(a.CountFor(ServedPath("RETRY")), 3);  // spaced
    FrameClock::state.now += MenuItem::RETRY_SPACING_MS;
    // With the old error left in place, Load would report the item settled before the new request
    // is made.
    retry->loadError.reset();
    ASSERT_TRUE(Load(*retry));
    EXPECT_EQ(a.CountFor(ServedPath("RETRY")), 4);  // after a full round, one request per load
}

TEST_F(MenuThumbnailTest, ReleasesAndDecodeErrors) {
    // A release during a download: the picture decodes when the tile is shown again, without a request.
    a.Serve(ServedPath("LATE"), Jpeg(64, 48), 500, 50);
    Hosts({a.Host()});
    auto late = Site("LATE");
    // No tile view is set here, so the finished bytes stay undecoded with a step pending until
    // Load supplies a view.
    late->LoadThumbnail(nullptr, std::nullopt, Base(), nullptr);
    late->ReleaseThumbnail();
    ASSERT_TRUE(PumpUntil([&] { return late->bytesComplete; }));
    EXPECT_TRUE(late->loadStepPending);
    ASSERT_TRUE(Load(*late));
    EXPECT_TRUE(late->thumbnailLoaded);
    EXPECT_EQ(a.RequestCount(), 1);
    // Released, the bytes stay and decode again from memory.
    late->ReleaseThumbnail();
    ASSERT_TRUE(Load(*late));
    EXPECT_EQ(a.RequestCount(), 1);

    // A release during a read: the next load reads again.
    std::filesystem::create_directories(PlacePath(APP_STORAGE) / "tn");
    ASSERT_TRUE(platform::fs::WriteFile(Stored("READ"), Jpeg(64, 48)).Ok());
    auto read = Site("READ");
    read->LoadThumbnail(nullptr, std::nullopt, Base(), nullptr);
    // Makes sure the read is still open; otherwise the release below would test a finished load
    // instead.
    ASSERT_TRUE(read->fileStream);
    read->ReleaseThumbnail();
    // Unlike the download above, whose bytes are kept through a release, an interrupted read
    // leaves nothing behind.
    EXPECT_FALSE(read->thumbBytes.has_value());
    ASSERT_TRUE(Load(*read));
    EXPECT_TRUE(read->thumbnailLoaded);

    // Bytes that do not decode block the item until its release; empty ones too.
    ASSERT_TRUE(platform::fs::WriteFile(Stored("BAD"), "not a picture").Ok());
    ASSERT_TRUE(platform::fs::WriteFile(Stored("EMPTY"), "").Ok());
    for (const char* id : {"BAD", "EMPTY"}) {
        auto bad = Site(id);
        ASSERT_TRUE(Load(*bad)) << id;
        EXPECT_FALSE(bad->thumbnailDecoding) << id;
        EXPECT_NE(bad->thumbnailLoader, nullptr) << id;
        // With the error gone, the loader left by the failed decode is what still holds the item
        // back, and the new request stays a pending step. Releasing clears the loader.
        bad->loadError.reset();
        bad->LoadThumbnail(nullptr, std::nullopt, Base(), nullptr);
        EXPECT_TRUE(bad->loadStepPending) << id;
        bad->ReleaseThumbnail();
        EXPECT_EQ(bad->thumbnailLoader, nullptr) << id;
    }
}

TEST_F(MenuThumbnailTest, ItemsDestroyedWithWorkInFlightGetNoCallback) {
    a.Serve(ServedPath("GONE_HTTP"), Jpeg(64, 48), 100, 20);
    Hosts({a.Host()});
    std::filesystem::create_directories(PlacePath(APP_STORAGE) / "tn");
    ASSERT_TRUE(platform::fs::WriteFile(Stored("GONE_READ"), Jpeg(64, 48)).Ok());
    auto download = Site("GONE_HTTP");
    auto read = Site("GONE_READ");
    auto decode = Site("GONE_DECODE");
    for (auto* item : {download.get(), read.get()}) item->LoadThumbnail(nullptr, std::nullopt, Base(), nullptr);
    // Putting complete bytes in place by hand takes the item straight to decoding, with no read or
    // download first.
    decode->thumbBytes.emplace();
    const std::string bytes = Jpeg(64, 48);
    decode->thumbBytes->assign(bytes.begin(), bytes.end());
    decode->bytesComplete = true;
    decode->LoadThumbnailFrom(std::nullopt, std::nullopt, std::nullopt, nullptr);
    ASSERT_TRUE(decode->thumbnailDecoding);
    // Nothing is pumped between the starts and these resets, so no result has been delivered
    // through the pump when the items go.
    download.reset();
    read.reset();
    decode.reset();
    PumpFor(200);  // under the address sanitizer, a late callback into a freed item would show here
}

TEST_F(MenuThumbnailTest, AFailedStoredCopyWriteStillShowsThePicture) {
    a.Serve(ServedPath("NOWRITE"), Jpeg(64, 48));
    Hosts({a.Host()});
    // The fault is set before the load so that it meets the write of the fetched picture; the
    // thumbnail comes from the bytes in memory and must not depend on that write.
    platform::fs::InjectFault(platform::fs::Fault::Write);
    auto item = Site("NOWRITE");
    ASSERT_TRUE(Load(*item));
    EXPECT_TRUE(item->thumbnailLoaded);
    const auto logged = [] {
        int lines = 0;
        for (const std::string& line : platform::LogEntries()) {
            // Each matching line adds one. The two prefixes are the messages of the failed save
            // and of the second save, so the wait ends when the count reaches 2.
            lines += line.starts_with("error saving file://") || line.starts_with("saving (2) file://");
        }
        return lines;
    };
    // The writes' answers come back on the frame thread.
    EXPECT_TRUE(PumpUntil([&logged] { return logged() == 2; }));
}

TEST_F(MenuThumbnailTest, TheCropOfALargePicture) {
    std::filesystem::create_directories(PlacePath(APP_STORAGE) / "tn");
    ASSERT_TRUE(platform::fs::WriteFile(Stored("BIG"), BandedJpeg(800, 600)).Ok());
    auto item = Site("BIG");
    ASSERT_TRUE(Load(*item));
    // A crop source exists only when the picture is shown through a crop window, and panning and
    // zooming draw from it again.
    ASSERT_TRUE(item->cropSource.has_value());
    ASSERT_EQ(item->thumbnail->Width(), 200);
    EXPECT_TRUE(Near(item->thumbnail->GetPixel(100, 100), 0x00FF00));  // the centre mark at pan 1

    // Panned to the left edge, then to the right edge.
    while (item->cropPanX > 0) item->PanCropLeft();
    // The pan runs from 0 at the left through 1 in the middle to 2 at the right. The loop stops at
    // or below 0, so this equality also proves that the last step is clamped and does not
    // overshoot.
    EXPECT_EQ(item->cropPanX, 0);
    EXPECT_TRUE(Near(item->thumbnail->GetPixel(5, 100), 0xFF0000));
    while (item->cropPanX < 2) item->PanCropRight();
    EXPECT_EQ(item->cropPanX, 2);
    // The sample points mirror each other in the 200-pixel width: 5 and 194 add up to 199, as do 3
    // and 196 below.
    EXPECT_TRUE(Near(item->thumbnail->GetPixel(194, 100), 0x0000FF));
    // At the smallest zoom the whole width shows: both bands.
    item->cropPanX = 1;
    // Forty steps are more than the zoom needs to reach its minimum, so the steps left over check
    // that it stays there.
    for (int i = 0; i < 40; ++i) item->ZoomCropOut();
    EXPECT_DOUBLE_EQ(item->cropZoom, MenuItem::MIN_CROP_ZOOM);
    EXPECT_TRUE(Near(item->thumbnail->GetPixel(3, 100), 0xFF0000));
    EXPECT_TRUE(Near(item->thumbnail->GetPixel(196, 100), 0x0000FF));
    item->ZoomCropIn();
    item->ResetCropZoom();
    EXPECT_EQ(item->cropZoom, 1);
    item->cropZoom = 2;
    item->PanCropLeft();
    // At zoom 2 one step moves the pan by 0.005, from 1 to 0.995. The starting 1 was set before
    // the zoom calls, so this also shows that they leave the pan alone.
    EXPECT_DOUBLE_EQ(item->cropPanX, 0.995);

    // The source goes with the release; the settings stay.
    item->ReleaseThumbnail();
    EXPECT_FALSE(item->cropSource.has_value());
    EXPECT_EQ(item->cropZoom, 2);
}

TEST_F(MenuThumbnailTest, APicture511HighIsShownWholeAndTheRectVersionOnWindows) {
    // Two parent steps up from tn/360_SMALL.jpg give the storage place itself, below which the
    // tn-rect copy is written.
    const std::filesystem::path small = Stored("SMALL");
    ASSERT_TRUE(platform::fs::WriteFile(small, Jpeg(600, 511, 0x3070C0)).Ok());
    // The larger version lies in the same storage place's "tn-rect" folder.
    ASSERT_TRUE(platform::fs::WriteFile(small.parent_path().parent_path() / "tn-rect" / "360_SMALL.jpg",
                                        BandedJpeg(800, 600))
                    .Ok());
    auto item = Site("SMALL");
    ASSERT_TRUE(Load(*item));
    EXPECT_EQ(item->thumbnail->Height(), 511);
    // Without a crop source, panning and zooming leave the whole picture as it is, and the larger
    // copy on disk is not picked up yet.
    item->PanCropLeft();
    item->ZoomCropIn();
    EXPECT_EQ(item->thumbnail->Height(), 511);
    EXPECT_FALSE(item->cropSource.has_value());

    platform::SystemInfo::Override(std::nullopt, std::string("Windows 10"), std::nullopt);
    // The same call that did nothing before the system name changed now starts loading the larger
    // version itself, so only Settle is needed.
    item->PanCropLeft();
    ASSERT_TRUE(Settle(*item));
    ASSERT_TRUE(item->thumbnailLoaded) << item->loadError.value_or("");
    EXPECT_NE(item->loadingUrl->find("/tn-rect/"), std::string::npos);
    EXPECT_TRUE(item->cropSource.has_value());
    // The 800 x 600 version is large enough to be cropped, so the tile turns from the whole 600 x
    // 511 picture into a 200-pixel-wide crop.
    EXPECT_EQ(item->thumbnail->Width(), 200);
}

}  // namespace
