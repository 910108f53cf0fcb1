// The map file of a site group: its title, layout, entries and hotspots as the reader takes them, the lines
// it skips, the viewer's lists, the folder operations, and the view mask's direction lookup.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SiteVisitFixture.h"
#include "fixture/ContentFiles.h"
#include "fixture/DemoContent.h"
#include "platform/log.h"
#include "streaming/MapFileReader.h"

namespace {

const std::string GROUP = "file:///c/x/";

TEST(MapFileReaderTest, TitleAndLayoutLinesAtTheEnd) {
    struct Case {
        std::string text;
        std::string title;
        int width;
        int size;
        bool hasTitle;
    };
    const std::vector<Case> cases = {
        {"A;Salon\nSaray;Palace\n90;30\n\n", "Saray;Palace", 90, 30, true},
        // Without a layout line the last non-empty line is the title, whatever its length.
        {"A;Salon\nT\n", "T", 0, 0, true},
        // A higher layout line overwrites a lower one; a layout line with one field sets only the width.
        {"Saray\n120;40\n80\n", "Saray", 120, 40, true},
        {"Saray\n80\n120;40\n", "Saray", 80, 40, true},
        // CRLF: the numbers read the same, the title keeps its bytes; a blank CRLF line is empty.
        {"A;Salon\r\nSaray;Palace\r\n90;30\r\n\r\n", "Saray;Palace\r", 90, 30, true},
        // A first field that is not a number makes a title line.
        {"x;1\nabc;5\n", "abc;5", 0, 0, true},
        {"\n\n", "", 0, 0, false},
        {"90;30\n", "", 0, 0, false},
        {"", "", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const MapFileContent map = MapFileReader::Read(c.text, GROUP);
        EXPECT_EQ(map.hasTitle, c.hasTitle);
        EXPECT_EQ(map.title, c.title);
        EXPECT_EQ(map.thumbWidth, c.width);
        EXPECT_EQ(map.titleSize, c.size);
        if (!c.hasTitle) {
            EXPECT_TRUE(map.entries.empty());
            EXPECT_TRUE(map.hotspots.empty());
        }
    }
}

TEST(MapFileReaderTest, EntryLines) {
    struct Case {
        std::string line;
        std::string id;
        std::string titles;
        double sunYaw;  // NaN: no sun
        double sunPitch;
        bool stereo;
    };
    const double none = std::nan("");
    const std::vector<Case> cases = {
        {"A;Salon;Hall;[120 -5];<S>", "A", "Salon;Hall", 120, -5, true},
        {"A;[120 -5];Salon;Hall", "A", ";Salon;Hall", 120, -5, false},
        {"B_2;Salon", "B_2", "Salon", none, none, false},
        {"C;<M x>;Salon", "C", ";Salon", none, none, false},
        // A sun whose pitch is not a number is no sun.
        {"D;[120 x];Salon", "D", ";Salon", none, none, false},
        {"EE;", "EE", "", none, none, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const MapFileContent map = MapFileReader::Read(c.line + "\nTitle\n", GROUP);
        ASSERT_EQ(map.entries.size(), 1u);
        const PanoramaEntry& e = map.entries[0];
        EXPECT_EQ(e.panoramaId, c.id);
        EXPECT_EQ(e.panoramaFolder, GROUP + "360_" + c.id + "/");
        EXPECT_EQ(e.titles, c.titles);
        EXPECT_EQ(std::isnan(e.sunYaw), std::isnan(c.sunYaw));
        if (!std::isnan(c.sunYaw)) {
            EXPECT_EQ(e.sunYaw, c.sunYaw);
            EXPECT_EQ(e.sunPitch, c.sunPitch);
        } else {
            EXPECT_TRUE(std::isnan(e.sunPitch));
        }
        EXPECT_EQ(e.isStereo, c.stereo);
    }
}

TEST(MapFileReaderTest, HotspotLines) {
    const MapFileContent map = MapFileReader::Read(
        "A,B,10,-5,40,30,0,72,0\n"
        "A,B,\t1.5 , 2,3,4,5,6, 1 ,extra\r\n"
        "A,B,,,,,,,x\n"
        "Title\n",
        GROUP);
    ASSERT_EQ(map.hotspots.size(), 3u);
    const Hotspot& h = map.hotspots[0];
    EXPECT_EQ(h.sourcePanoramaId, "A");
    EXPECT_EQ(h.targetPanoramaId, "B");
    EXPECT_EQ(h.hotspotYaw, 10);
    EXPECT_EQ(h.hotspotPitch, -5);
    EXPECT_EQ(h.approachZoom, 40);
    EXPECT_EQ(h.arrivalYaw, -30);  // stored negated
    EXPECT_EQ(h.arrivalPitch, 0);
    EXPECT_EQ(h.arrivalZoom, 72);
    EXPECT_EQ(h.keepZoom, 0);
    // Blanks, tabs and CR around numbers are ignored; fields past the ninth are ignored.
    EXPECT_EQ(map.hotspots[1].hotspotYaw, 1.5);
    EXPECT_EQ(map.hotspots[1].arrivalYaw, -4);
    EXPECT_EQ(map.hotspots[1].keepZoom, 1);
    // Empty number fields read 0; a keep-zoom field that is no number never counts as "keep".
    EXPECT_EQ(map.hotspots[2].approachZoom, 0);
    EXPECT_EQ(map.hotspots[2].keepZoom, 0);
    EXPECT_TRUE(map.skipped.empty());
}

TEST(MapFileReaderTest, SkippedLinesWithTheirReasons) {
    struct Case {
        std::string line;
        std::string reason;  // empty: ignored without a reason
    };
    const std::vector<Case> cases = {
        {"A,B,10,-5,40,30,0,72", "a hotspot needs 9 fields, the line has 8"},
        {"A,../B,10,-5,40,30,0,72,0", "a panorama id is not a site id"},
        {"A B,B,10,-5,40,30,0,72,0", "a panorama id is not a site id"},
        {"A,B,ten,-5,40,30,0,72,0", "field 3 is not a finite number"},
        {"A,B,10,-5,40,30,0,Infinity,0", "field 8 is not a finite number"},
        {"A,B,10,-5,1e999,30,0,72,0", "field 5 is not a finite number"},
        {"x/y;Salon", "the panorama id is not a site id"},
        {";Salon", "the panorama id is not a site id"},
        {"free text", "a hotspot needs 9 fields, the line has 1"},
        {"ab", ""},
        {"\xC3\xA7\xC3\xA7", ""},  // two characters in four bytes
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const MapFileContent map = MapFileReader::Read("A;Salon\n" + c.line + "\nTitle\n", GROUP);
        EXPECT_EQ(map.entries.size(), 1u);
        EXPECT_TRUE(map.hotspots.empty());
        if (c.reason.empty()) {
            EXPECT_TRUE(map.skipped.empty());
        } else {
            ASSERT_EQ(map.skipped.size(), 1u);
            EXPECT_EQ(map.skipped[0].line, 2);
            EXPECT_EQ(map.skipped[0].reason, c.reason);
        }
    }
}

TEST(MapFileReaderTest, InvalidUtf8IsRepairedAndTheDemoMapReadsWhole) {
    const MapFileContent bad = MapFileReader::Read("A;Sa\xFFlon\nTi\xC3tle\n", GROUP);
    ASSERT_EQ(bad.entries.size(), 1u);
    EXPECT_EQ(bad.entries[0].titles, "Sa\uFFFDlon");
    EXPECT_EQ(bad.title, "Ti\uFFFDtle");

    const MapFileContent demo =
        MapFileReader::Read(ContentFiles::FormatMapFile(DemoContent::GroupMap()), GROUP);
    EXPECT_TRUE(demo.skipped.empty());
    EXPECT_EQ(demo.entries.size(), DemoContent::GroupMap().entries.size());
    EXPECT_EQ(demo.hotspots.size(), DemoContent::GroupMap().hotspots.size());
    EXPECT_EQ(demo.thumbWidth, 90);
    EXPECT_EQ(demo.titleSize, 30);
}

class MapFileViewerTest : public SiteVisitTest {};

TEST_F(MapFileViewerTest, ParseLogsSkipsAndKeepsEmptyListsForAMapWithoutTitle) {
    PanoramaViewer& v = viewer();
    v.siteUrl = "file:///c/x/360_A/";
    v.mapName = "GROUP";
    PanoramaViewer::visit.panoId = "A";
    v.ParseMapFile("A;Salon\nB;Hall\nA,B,10,-5,40,30,0,72,0\nA,B,1\nB,A,1,2,3,4,5,6,7\nSaray\n85;35\n");
    EXPECT_EQ(v.mapTitle, "Saray");
    EXPECT_EQ(v.mapThumbWidth, 85);
    EXPECT_EQ(PanoramaViewer::visit.mapSiteCount, 2);
    EXPECT_EQ(PanoramaViewer::visit.mapSites[1].panoramaFolder, "file:///c/x/360_B/");
    ASSERT_TRUE(PanoramaViewer::visit.mapHotspots);
    EXPECT_EQ(PanoramaViewer::visit.mapHotspots->size(), 2u);
    // The shown panorama's hotspots are picked (without a GPU no views are made).
    EXPECT_EQ(PanoramaViewer::visit.hotspotCount, 1);
    const auto lines = platform::LogEntries();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Error reading map; GROUP line 4: a hotspot needs 9 fields, the line has 3"),
              lines.end());

    v.ParseMapFile("90;30\n");
    ASSERT_TRUE(PanoramaViewer::visit.mapHotspots);
    EXPECT_TRUE(PanoramaViewer::visit.mapHotspots->empty());
    EXPECT_TRUE(PanoramaViewer::visit.mapSites.empty());
    EXPECT_EQ(v.mapTitle, "");
}

TEST_F(MapFileViewerTest, FolderOperations) {
    struct Case {
        std::string url;
        std::string parent;
    };
    for (const Case& c : std::vector<Case>{{"http://h/plume-mobile/x/360_A/", "http://h/plume-mobile/x/"},
                                           {"file:///c/360_A/", "file:///c/"},
                                           {"360_A/", ""},
                                           {"/360_A/", ""},
                                           {"a/b", ""},
                                           {"", ""}}) {
        EXPECT_EQ(PanoramaViewer::ParentDir(c.url), c.parent) << c.url;
    }
    platform::fs::RootOptions roots;
    roots.dataDir = "/opt/tessaric";
    roots.storageDir = "/tmp/tessaric-map-test-storage";
    ASSERT_FALSE(platform::fs::ConfigureRoots(roots));
    EXPECT_EQ(PanoramaViewer::MovieBaseUrl(), "file:///opt/tessaric/");
}

TEST_F(MapFileViewerTest, MaskLookupMapsEveryDirectionIntoThePicture) {
    PanoramaViewer& v = viewer();
    EXPECT_TRUE(v.ViewMaskAllows(0, -90));  // no mask: everything is allowed
    platform::Bitmap mask(360, 180);
    mask.Fill(0xFFFFFFFF);
    mask.SetPixel(180, 90, 0xFF000000);   // yaw 0, pitch 0
    mask.SetPixel(0, 0, 0xFF000000);      // yaw -180, pitch 90
    mask.SetPixel(359, 179, 0xFF000000);  // the last column and row: yaw just below 180, pitch -90
    v.viewMask = mask;
    struct Case {
        double yaw, pitch;
        bool allowed;
    };
    for (const Case& c : std::vector<Case>{{0, 0, false},
                                           {0.5, 0, false},
                                           {1, 0, true},
                                           {-180, 90, false},
                                           {180, 90, false},  // wraps to -180
                                           {540, 90, false},
                                           {179.9, -90, false},
                                           {179.9, -120, false},  // pitch clamped
                                           {-180, 200, false},
                                           {90, 45, true}}) {
        EXPECT_EQ(v.ViewMaskAllows(c.yaw, c.pitch), c.allowed) << c.yaw << " " << c.pitch;
    }
    platform::Bitmap tiny(1, 1);
    tiny.Fill(0xFF000000);
    v.viewMask = tiny;
    EXPECT_FALSE(v.ViewMaskAllows(180, -90));
}

TEST_F(MapFileViewerTest, MaskDecodeOfAnOlderVisitIsDroppedAndABadOneKeepsTheMask) {
    PanoramaViewer& v = viewer();
    const auto png = ContentFiles::NadirMaskPng(-75);
    ASSERT_TRUE(png);
    v.LoadViewMask(*png);
    ++v.sessionId;  // the visit ended before the decode finished
    CompleteDecodes();
    EXPECT_FALSE(v.viewMask);

    v.LoadViewMask(*png);
    CompleteDecodes();
    ASSERT_TRUE(v.viewMask);
    EXPECT_FALSE(v.ViewMaskAllows(0, -80));
    EXPECT_TRUE(v.ViewMaskAllows(0, -70));

    v.LoadViewMask("not a picture");
    CompleteDecodes();
    ASSERT_TRUE(v.viewMask);
    EXPECT_EQ(v.viewMask->Width(), 360);
}

}  // namespace
