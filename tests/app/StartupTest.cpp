/*
 * Starts the app many times with different system and page parameters and compares the state left
 * behind with a table. Each row of Rows pairs start parameters with an Outcome; small helpers
 * write both as changes to a default, so a row shows just what differs. The StartUp test walks the
 * table, resetting the shared static state before each start and dropping the launcher after it.
 * Three further tests cover the folder URL that a "dir" text gives, the log lines for refused
 * texts and the folder of the memory card.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "AppTestFixture.h"

namespace {

using platform::SystemInfoResult;

// Pending appends the id and a final slash, so the id ABC is expected as a URL ending in 360_ABC/.
constexpr const char* SITE = "http://<SERVER>/plume-mobile/360_";

// The VR fields keep their defaults, so a row built from this varies the invocation text alone.
SystemInfoResult Invocation(std::string text) {
    SystemInfoResult info;
    info.intentData = std::move(text);
    return info;
}

// The two values are set separately because the rows need each condition to fail while the other
// holds.
SystemInfoResult VrService(bool running, int api) {
    SystemInfoResult info;
    info.vrServiceRunning = running;
    info.androidOsVersion = api;
    return info;
}

// What start-up leaves behind.
struct Outcome {
    // An index, not a code: the rows below expect 0 for Turkish, 1 English, 2 Arabic, 3 French and
    // 4 Spanish.
    int language = 1;
    bool menuMade = true;  // also inMenu and startedInMenu: the three go together
    bool mapMode = false;
    bool showMapPage = false;
    bool fovBreathingOn = false;
    bool showDebugOverlay = false;
    bool pageBridgeAllowed = true;
    bool preloadHandled = false;
    bool embeddedInPage = false;
    // Empty means that no site waits to be opened; a refused invocation must leave it so, not as
    // an empty string.
    std::optional<std::string> pendingSiteUrl;
    bool daydreamAvailable = false;
    // Compared twice: as it is with the viewer's rate, and cut to an int with the frame clock's
    // target.
    double nominalFrameRate = 60;
};

// The name goes to SCOPED_TRACE, so a failed check in the shared loop tells which row it belongs
// to.
struct Row {
    const char* name;
    AppTest::StartParams params;
    Outcome expected;
};

// The outcome of a start with "lang" or a valid "dir": no menu, and the field of view breathes. It
// leaves embeddedInPage false, since among these rows just "bwin" sets that flag.
Outcome Embedded(int language) {
    Outcome o;
    o.language = language;
    o.menuMade = false;
    o.fovBreathingOn = true;
    return o;
}

// Start parameters and outcomes as changes to the defaults.
AppTest::StartParams Params(std::string language, std::vector<std::string> page = {}) {
    AppTest::StartParams params;
    params.systemLanguage = std::move(language);
    params.pageParams = std::move(page);
    return params;
}

// An English system, so that a language other than 1 in the outcome must come from the page
// parameters.
AppTest::StartParams Page(std::vector<std::string> page) { return Params("en", std::move(page)); }

// Takes an optional so that a row can also pass std::nullopt, the case where the extension gives
// no answer at all.
AppTest::StartParams Info(std::optional<SystemInfoResult> info) {
    AppTest::StartParams params;
    params.systemInfo = std::move(info);
    return params;
}

// Applies the change to a fresh default Outcome. A default added to Outcome later thus reaches the
// rows without an edit to each.
template <typename Change>
Outcome App(Change change) {
    Outcome o;
    change(o);
    return o;
}

Outcome Pending(const std::string& id) {
    return App([&](Outcome& o) { o.pendingSiteUrl = std::string(SITE) + id + "/"; });
}

// Built anew on each call; params and outcomes are held by value, so a test may use a row without
// touching another.
std::vector<Row> Rows() {
    std::vector<Row> rows;
    const auto add = [&rows](const char* name, AppTest::StartParams params, Outcome expected) {
        rows.push_back({name, std::move(params), std::move(expected)});
    };
    // The plain start in the menu. Rows whose input must have no effect share it, which is how a
    // refused text is told from an accepted one.
    const Outcome app;
    add("the app in English", {}, app);
    add("a Turkish system", Params("tr"), App([](Outcome& o) { o.language = 0; }));
    add("an Arabic system", Params("ar"), App([](Outcome& o) { o.language = 2; }));
    add("a French system", Params("fr"), App([](Outcome& o) { o.language = 3; }));
    add("a Spanish system", Params("es"), App([](Outcome& o) { o.language = 4; }));
    add("a German system gives English", Params("de"), app);
    // An unknown code still counts as "lang" being present: the menu is left out, but the language
    // falls back to the system's, here Turkish, 0.
    add("lang=xx on a Turkish system", Params("tr", {"lang=xx"}), Embedded(0));
    add("lang=ar on an English system", Page({"lang=ar"}), Embedded(2));
    add("lang=es on a Turkish system", Params("tr", {"lang=es"}), Embedded(4));
    // The bare word works like an unknown code: no menu, and the system's French stays.
    add("lang without a value", Params("fr", {"lang"}), Embedded(3));
    // "map" takes effect together with "lang" or "dir". The same word alone, two rows down, leaves
    // the app in its menu.
    Outcome map = Embedded(1);
    map.mapMode = map.showMapPage = true;
    add("map in the web embedding", Page({"lang=en", "map"}), map);
    add("map in the app has no effect", Page({"map"}), app);
    Outcome mapTr = Embedded(0);
    mapTr.mapMode = mapTr.showMapPage = true;
    add("dir and lang and map", Page({"dir=http://h/plume-mobile/360_T1/", "lang=tr", "map"}), mapTr);
    // pendingSiteUrl stays empty here: a site given by "dir" does not go through the field that an
    // invocation fills.
    add("dir opens the site, no menu", Page({"dir=http://h/plume-mobile/360_T1/"}), Embedded(1));
    add("deb", Page({"deb"}), App([](Outcome& o) { o.showDebugOverlay = true; }));
    // One word changes two states: the page bridge is refused and the preload counts as already
    // handled.
    add("nojava", Page({"nojava"}), App([](Outcome& o) {
            o.pageBridgeAllowed = false;
            o.preloadHandled = true;
        }));
    add("bwin only marks the page", Page({"bwin"}), App([](Outcome& o) { o.embeddedInPage = true; }));
    add("server is accepted and ignored", Page({"server=content.example"}), app);
    add("an unknown parameter is ignored", Page({"colour=red"}), app);
    AppTest::StartParams slow;
    slow.stageFrameRate = 30;
    add("a stage at 30 frames per second", slow, App([](Outcome& o) { o.nominalFrameRate = 30; }));

    // The invocation URL.
    add("invocation with the scheme", Info(Invocation("tessaric://ABC")), Pending("ABC"));
    // One final slash is dropped before the id is checked, and Pending adds its own. With two, as
    // in "a//" below, a slash remains and the text is refused.
    add("invocation of a stereo pair with a final slash", Info(Invocation("tessaric://A-1_STEREO/")),
        Pending("A-1_STEREO"));
    // Case is ignored in the scheme but kept in the id: "abc" must not become "ABC".
    add("the scheme in any case", Info(Invocation("TESSARIC://abc")), Pending("abc"));
    add("invocation without the scheme is the id", Info(Invocation("SULTANAHMET")), Pending("SULTANAHMET"));
    add("an empty invocation gives none", Info(Invocation("")), app);
    // From here to the bare scheme, each text fails as an id, so the app starts in the menu with
    // no site pending.
    add("invocation with a path", Info(Invocation("tessaric://a/b")), app);
    add("invocation with two final slashes", Info(Invocation("tessaric://a//")), app);
    add("invocation climbing out", Info(Invocation("tessaric://../x")), app);
    add("invocation with a space", Info(Invocation("tessaric://a b")), app);
    add("invocation with a query", Info(Invocation("tessaric://a?x=1")), app);
    add("invocation of another scheme", Info(Invocation("http://evil.example/x")), app);
    add("the scheme alone", Info(Invocation("tessaric://")), app);

    // The phone's own VR view.
    add("VR service on API 24", Info(VrService(true, 24)), App([](Outcome& o) { o.daydreamAvailable = true; }));
    // 24 is the lowest level accepted, so 23 with the service running and 30 without it must both
    // give false.
    add("VR service on API 23", Info(VrService(true, 23)), app);
    add("API 30 without the VR service", Info(VrService(false, 30)), app);
    add("no extension answer", Info(std::nullopt), app);

    // The decided forms of "dir": a valid one opens the site; any other starts as without it.
    add("dir as an https URL without the final slash", Page({"dir=https://h/a/360_T1"}), Embedded(1));
    add("dir as a file URL", Page({"dir=file:///srv/tours/360_T1/"}), Embedded(1));
    add("dir as a local path", Page({"dir=demo/360_T1/"}), Embedded(1));
    add("dir as a local path without the final slash", Page({"dir=/srv/demo/360_T1"}), Embedded(1));
    // From here on the "dir" is refused and counts as absent. Without "lang" that brings back the
    // menu.
    add("dir with ..", Page({"dir=demo/../360_T1/"}), app);
    add("dir with a query", Page({"dir=http://h/360_T1/?x=1"}), app);
    add("dir with a fragment", Page({"dir=http://h/360_T1/#top"}), app);
    add("dir with spaces", Page({"dir=demo/360_T 1/"}), app);
    add("dir of another scheme", Page({"dir=ftp://h/360_T1/"}), app);
    add("dir that is not a site folder", Page({"dir=http://h/plume-mobile/"}), app);
    // The bad "dir" is dropped but "lang=ar" still holds, so the result is the embedding in Arabic
    // and not the menu.
    add("an invalid dir in the web embedding", Page({"dir=x/../360_A", "lang=ar"}), Embedded(2));
    return rows;
}

TEST_F(AppTest, StartUp) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        // Language, download state and frame clock are static, so without the reset a row would
        // see what the one before it left.
        ResetAll();
        Start(row.params);
        const Outcome& e = row.expected;
        const auto& s = Shell();
        const PanoramaViewer& v = Viewer();
        EXPECT_EQ(Localizer::state.language, e.language);
        EXPECT_EQ(s.menu != nullptr, e.menuMade);
        EXPECT_EQ(s.inMenu, e.menuMade);
        EXPECT_EQ(v.startedInMenu, e.menuMade);
        EXPECT_EQ(v.mapMode, e.mapMode);
        EXPECT_EQ(v.showMapPage, e.showMapPage);
        EXPECT_EQ(v.fovBreathingOn, e.fovBreathingOn);
        EXPECT_EQ(s.showDebugOverlay, e.showDebugOverlay);
        EXPECT_EQ(v.pageBridgeAllowed, e.pageBridgeAllowed);
        EXPECT_EQ(ContentDownload::state.preloadHandled, e.preloadHandled);
        EXPECT_EQ(v.embeddedInPage, e.embeddedInPage);
        EXPECT_EQ(s.pendingSiteUrl, e.pendingSiteUrl);
        EXPECT_EQ(ViewerConfig::daydreamAvailable, e.daydreamAvailable);
        // These four start at the same 72 in each row, also where breathing is on, so breathing
        // begins from the target itself.
        EXPECT_EQ(v.fovTarget, 72);
        EXPECT_EQ(v.fovSmoothed, 72);
        EXPECT_EQ(s.viewFov, 72);
        EXPECT_EQ(v.breathBaseFov, 72);
        EXPECT_EQ(v.nominalFrameRate, e.nominalFrameRate);
        EXPECT_EQ(FrameClock::state.targetFrameRate, static_cast<int>(e.nominalFrameRate));
        // Everything start-up always makes.
        EXPECT_NE(s.headTracker, nullptr);
        EXPECT_TRUE(s.headTracker->updatesEachFrame);
        EXPECT_TRUE(v.frameClock.has_value());
        // An ASSERT, because the next lines read through the pointer. It ends the whole test, so
        // later rows do not run after this failure.
        ASSERT_NE(v.desktopContextMenu, nullptr);
        EXPECT_EQ(v.desktopContextMenu->app, &v);
        EXPECT_EQ(launcher->contextMenu, v.desktopContextMenu.get());
        EXPECT_EQ(s.rootSprite, launcher.get());
        EXPECT_TRUE(v.showIndicatorOnRequest);
        EXPECT_TRUE(v.oneDecodePerFrame);
        // Ends this row's app before the next ResetAll and Start.
        launcher.reset();
    }
}

TEST_F(AppTest, SiteUrlFromDir) {
    platform::fs::RootOptions roots;
    roots.dataDir = "/opt/tessaric";
    roots.storageDir = "/tmp/tessaric-startup-test";
    // The result holds a value on failure, so an empty one means that the roots were taken.
    ASSERT_FALSE(platform::fs::ConfigureRoots(roots).has_value());
    struct Case {
        const char* dir;
        std::optional<std::string> url;
    };
    // Accepted texts come out in one form: scheme in lower case, "." segments removed, one final
    // slash. The last segment must be 360_ with at least one character after it. Dot-dot, query,
    // fragment, percent sign, space, backslash, line break, a missing host, or a host in a file
    // URL gives no URL.
    const Case cases[] = {
        {"http://h/plume-mobile/360_T1/", "http://h/plume-mobile/360_T1/"},
        {"https://h:8080/a/360_T1", "https://h:8080/a/360_T1/"},
        {"HTTP://h/360_A_STEREO", "http://h/360_A_STEREO/"},
        {"file:///srv/tours/360_T1/", "file:///srv/tours/360_T1/"},
        {"demo/360_T1/", "file:///opt/tessaric/data/demo/360_T1/"},
        {"./demo/./360_T1", "file:///opt/tessaric/data/demo/360_T1/"},
        {"/srv/360_T1", "file:///srv/360_T1/"},
        {"360_T1", "file:///opt/tessaric/data/360_T1/"},
        {"", std::nullopt},
        {"demo/../360_T1/", std::nullopt},
        {"../360_T1/", std::nullopt},
        {"http://h/360_T1/../360_T2/", std::nullopt},
        {"http://h/360_T1/?q=1", std::nullopt},
        {"http://h/360_T1#f", std::nullopt},
        {"http:///360_T1/", std::nullopt},
        {"http://h", std::nullopt},
        {"file://host/360_T1/", std::nullopt},
        {"javascript://x/360_A/", std::nullopt},
        {"demo/360_/", std::nullopt},
        {"demo/tour/", std::nullopt},
        {"demo/360_T 1/", std::nullopt},
        {" demo/360_T1/", std::nullopt},
        {"demo\\360_T1", std::nullopt},
        {"demo/360_T1%2F..", std::nullopt},
        {"demo/360_T1\n", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(PanoramaViewer::SiteUrlFromDir(c.dir), c.url) << c.dir;
}

// Refusing a text must leave a trace with the text itself, since the start otherwise looks like
// one without it.
TEST_F(AppTest, RefusedTextsAreLogged) {
    StartParams params;
    params.pageParams = {"dir=ftp://h/360_T1/", "bgr=javascript:alert(1)"};
    params.systemInfo = Invocation("tessaric://a b");
    platform::SetLogToStderr(true);
    // Start has to run between the two capture calls, and logging to stderr must be on before it,
    // or the string stays empty.
    testing::internal::CaptureStderr();
    Start(params);
    const std::string err = testing::internal::GetCapturedStderr();
    // The line break in the searched text proves that the refused text is logged to its end. The
    // order of the three lines is left open.
    EXPECT_NE(err.find("Invalid invocation URL; tessaric://a b\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Invalid page parameter dir; ftp://h/360_T1/\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Invalid page parameter bgr; javascript:alert(1)\n"), std::string::npos) << err;
    EXPECT_TRUE(Shell().inMenu);  // the refused "dir" counts as absent
}

TEST_F(AppTest, MemoryCardFolder) {
    // Checked before a card folder is configured, so this is the built-in default.
    EXPECT_EQ(PanoramaViewer::MemoryCardFolder(), "file:///mnt/extSdCard/Tessaric/");
    platform::fs::RootOptions roots;
    roots.storageDir = "/tmp/tessaric-startup-test";
    roots.cardDir = "/media/card";
    ASSERT_FALSE(platform::fs::ConfigureRoots(roots).has_value());
    EXPECT_EQ(PanoramaViewer::MemoryCardFolder(), "file:///media/card/");
}

}  // namespace
