// Tile and item pictures through the decoding service: a tile is shown or failed only when the frame loop
// polls the results, a picture of the wrong size fails like a broken one, results of an ended visit are
// dropped, the logo and the stereo badge are joined once both of their pictures are in, and the join itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SiteVisitFixture.h"
#include "streaming/SiteFormat.h"

namespace {

class TileDecodingTest : public SiteVisitTest {
protected:
    // 24 segments of 32 pixels; three levels, all fetched whole.
    void SetUp() override {
        SiteVisitTest::SetUp();
        MakePyramid(24, 32, 3, 2, 3);
    }
};

TEST_F(TileDecodingTest, DecodedTileIsShownAndABadOneFailsWithItsPlaceholder) {
    const std::string good = Jpeg(32, 32);
    struct Case {
        const char* name;
        std::string picture;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"a good tile", good, true},
        {"a truncated JPEG", good.substr(0, good.size() * 2 / 3), false},
        {"not a picture", "these bytes are no picture at all", false},
        {"a picture of another size", Jpeg(64, 32), false},
        {"an empty picture", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        platform::ClearLog();
        viewer().tilesWanted = 5;
        viewer().DecodeTile(0, 3, Shared(c.picture));
        PanoramaTile& tile = Tile(0, 3);
        EXPECT_TRUE(tile.busy);
        EXPECT_TRUE(tile.decodePending);
        EXPECT_TRUE(tile.bytesReceived);
        EXPECT_FALSE(tile.wanted);
        EXPECT_EQ(*tile.imageBytes, c.picture);

        // Decoded, but nothing arrives before the frame loop polls.
        while (platform::ImageDecoder::CompleteNext()) {
        }
        EXPECT_FALSE(tile.shown);
        EXPECT_FALSE(tile.requestFailed);
        platform::ResultQueue::Poll();

        EXPECT_EQ(tile.shown, c.shown);
        EXPECT_EQ(tile.requestFailed, !c.shown);
        EXPECT_EQ(tile.busy, !c.shown);
        EXPECT_EQ(viewer().tilesWanted, 4);
        EXPECT_EQ(platform::LogEntries().empty(), c.shown);
        // The next pass draws the failed tile's "error" placeholder.
        (void)viewer().ScheduleTiles(viewer().currentLevelTiles);
        EXPECT_EQ(tile.placeholderState, c.shown ? 0 : -1);
        EXPECT_TRUE(viewer().tileDecoders.empty());
    }
}

TEST_F(TileDecodingTest, StereoTilesAreTwiceAsWideAsHigh) {
    PanoramaViewer::visit.stereoPanorama = true;
    viewer().DecodeTile(0, 1, Shared(Jpeg(64, 32)));
    viewer().DecodeTile(0, 2, Shared(Jpeg(32, 32)));
    CompleteDecodes();
    EXPECT_TRUE(Tile(0, 1).shown);
    EXPECT_TRUE(Tile(0, 2).requestFailed);
}

TEST_F(TileDecodingTest, ResultsOfAnEndedVisitAreDropped) {
    viewer().DecodeTile(0, 1, Shared(Jpeg(32, 32)));
    viewer().DecodeTile(0, 2, Shared("broken"));
    // A new visit: the decodes are skipped before they run, and what comes back changes nothing.
    ++viewer().sessionId;
    platform::ImageDecoder::SetGeneration(viewer().sessionId);
    CompleteDecodes();
    EXPECT_FALSE(Tile(0, 1).shown);
    EXPECT_FALSE(Tile(0, 2).requestFailed);
    EXPECT_TRUE(viewer().tileDecoders.empty());

    // A decode that ran before the visit ended is dropped when it reports.
    viewer().DecodeTile(0, 4, Shared(Jpeg(32, 32)));
    while (platform::ImageDecoder::CompleteNext()) {
    }
    ++viewer().sessionId;
    platform::ResultQueue::Poll();
    EXPECT_FALSE(Tile(0, 4).shown);
}

TEST_F(TileDecodingTest, DecodesAreDroppedWhileTheMenuIsShown) {
    viewer().DecodeTile(0, 1, Shared(Jpeg(32, 32)));
    PanoramaViewer::shell.inMenu = true;
    CompleteDecodes();
    EXPECT_FALSE(Tile(0, 1).shown);
}

TEST_F(TileDecodingTest, LogoAndBadgeAreJoinedOnceBothPicturesAreIn) {
    FrameClock::state.now = 4000;
    viewer().DecodeTile(0, SiteFormat::LOGO_COLOR_PICTURE, Shared(Jpeg(40, 20)));
    CompleteDecodes();
    EXPECT_TRUE(viewer().logoColor);
    EXPECT_EQ(viewer().logoShowTime, 0);
    viewer().DecodeTile(0, SiteFormat::LOGO_ALPHA_PICTURE, Shared(Jpeg(40, 20, 0xFF00FF00)));
    CompleteDecodes();
    EXPECT_EQ(viewer().logoShowTime, 4500);

    viewer().DecodeTile(0, SiteFormat::BADGE_ALPHA_PICTURE, Shared(Jpeg(16, 16)));
    CompleteDecodes();
    EXPECT_TRUE(viewer().stereoBadgeAlpha);
    EXPECT_FALSE(viewer().stereoBadgeColor);
    // Item pictures are no tiles: nothing of the pyramid moved.
    for (const auto& tile : *viewer().levels[0]) EXPECT_FALSE(tile->busy);

    // A broken item picture is simply not there.
    viewer().DecodeTile(0, SiteFormat::BADGE_COLOR_PICTURE, Shared("broken"));
    CompleteDecodes();
    EXPECT_FALSE(viewer().stereoBadgeColor);
    EXPECT_EQ(viewer().tilesWanted, 0);
}

TEST_F(TileDecodingTest, JoinedPictureIsASquareOfAPowerOfTwoWithTheAlphaPicturesGreen) {
    struct Case {
        int width;
        int height;
        int side;
    };
    for (const Case& c : std::vector<Case>{{1, 1, 16},
                                           {15, 3, 16},
                                           {16, 16, 16},
                                           {17, 2, 32},
                                           {3, 33, 64},
                                           {64, 64, 64},
                                           {100, 20, 128},
                                           {129, 128, 256}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        platform::Bitmap colour(c.width, c.height);
        colour.Fill(0xFF204080);
        // The alpha picture covers the colour picture's left part; its green is the alpha.
        const int maskWidth = (c.width + 1) / 2;
        platform::Bitmap mask(maskWidth, c.height);
        mask.Fill(0xFF108010);
        const platform::Bitmap joined = PanoramaViewer::CombineAlpha(colour, mask);
        ASSERT_EQ(joined.Width(), c.side);
        ASSERT_EQ(joined.Height(), c.side);
        const uint32_t masked = platform::Unpremultiply(joined.GetPixel(0, 0));
        EXPECT_EQ(masked >> 24, 0x80u);
        for (const int shift : {0, 8, 16}) {
            const int channel = static_cast<int>((masked >> shift) & 0xFF);
            EXPECT_NEAR(channel, static_cast<int>((0x204080u >> shift) & 0xFF), 2) << shift;
        }
        if (c.width > 1) {
            EXPECT_EQ(joined.GetPixel(c.width - 1, c.height - 1), 0xFF204080u);  // its own alpha
        }
        EXPECT_EQ(joined.GetPixel(c.side - 1, c.side - 1),
                  c.side == c.width && c.side == c.height ? 0xFF204080u : 0u);
    }
}

}  // namespace
