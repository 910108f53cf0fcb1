#include "platform/display_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "platform/PlatformFixture.h"

namespace {

using platform::Bitmap;
using platform::DisplayList;
using platform::DisplayObject;
using platform::Homography;
using platform::PerspectiveProjection;
using platform::Point;

constexpr uint32_t RED = 0xFFFF0000;
constexpr uint32_t BLUE = 0xFF0000FF;
constexpr uint32_t BLACK = 0xFF000000;

std::shared_ptr<const Bitmap> Solid(int w, int h, uint32_t color) {
    auto bitmap = std::make_shared<Bitmap>(w, h);
    bitmap->Fill(color);
    return bitmap;
}

// A red square of the given side with its top-left corner at (x, y, z).
std::shared_ptr<DisplayObject> Square(int side, double x, double y, double z) {
    auto square = std::make_shared<DisplayObject>();
    square->bitmap = Solid(side, side, RED);
    square->x = x;
    square->y = y;
    square->z = z;
    return square;
}

// Pixels of a frame equal to color.
int Count(const Bitmap& frame, uint32_t color) {
    int n = 0;
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x) n += frame.GetPixel(x, y) == color ? 1 : 0;
    return n;
}

Bitmap BlackFrame(int w, int h) {
    Bitmap frame(w, h);
    frame.Fill(BLACK);
    return frame;
}

// A projection whose eye stands 100 pixels in front of the plane, over (50, 50).
PerspectiveProjection Eye100() {
    PerspectiveProjection projection;
    projection.focalLength = 100;
    projection.centerX = 50;
    projection.centerY = 50;
    return projection;
}

class DisplayListTest : public PlatformTest {};

TEST_F(DisplayListTest, HomographyInverseUndoesTheMap) {
    Homography map;
    map.m = {2, 0.5, 3, -0.25, 1.5, 7, 0.001, 0.002, 1};
    const auto inverse = map.Inverse();
    ASSERT_TRUE(inverse);
    for (const Point p : {Point{0, 0}, Point{10, 20}, Point{-5, 33}}) {
        const Point back = inverse->Apply(map.Apply(p));
        EXPECT_NEAR(back.x, p.x, 1e-9);
        EXPECT_NEAR(back.y, p.y, 1e-9);
    }
    Homography singular;
    singular.m = {1, 2, 3, 2, 4, 6, 0, 0, 1};
    EXPECT_FALSE(singular.Inverse());
    Homography notFinite;
    notFinite.m[4] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(notFinite.Inverse());
}

TEST_F(DisplayListTest, ProjectedDrawSamplesBilinearlyWithinTheRegion) {
    // Identity: each target pixel is its source pixel.
    Bitmap source(4, 1);
    source.SetPixel(0, 0, RED);
    source.SetPixel(1, 0, BLUE);
    source.SetPixel(2, 0, RED);
    source.SetPixel(3, 0, BLUE);
    Bitmap target = BlackFrame(4, 1);
    platform::DrawProjected(target, source, Homography{});
    for (int x = 0; x < 4; ++x) EXPECT_EQ(target.GetPixel(x, 0), source.GetPixel(x, 0)) << x;

    // Scaled by 2: the pixels between two source centres are their blend, the edges keep the edge colour.
    Bitmap twoColours(2, 1);
    twoColours.SetPixel(0, 0, RED);
    twoColours.SetPixel(1, 0, BLUE);
    Bitmap wide = BlackFrame(4, 1);
    Homography scale;
    scale.m = {2, 0, 0, 0, 2, 0, 0, 0, 1};
    platform::DrawProjected(wide, twoColours, scale);
    EXPECT_EQ(wide.GetPixel(0, 0), RED);
    EXPECT_EQ(wide.GetPixel(3, 0), BLUE);
    const uint32_t mid = wide.GetPixel(1, 0);
    EXPECT_NEAR(static_cast<int>((mid >> 16) & 0xFF), 191, 2);
    EXPECT_NEAR(static_cast<int>(mid & 0xFF), 64, 2);

    // Only the region is drawn; half alpha blends over the target.
    Bitmap half = BlackFrame(4, 4);
    const std::vector<Point> leftHalf = {{0, 0}, {2, 0}, {2, 4}, {0, 4}};
    platform::DrawProjected(half, *Solid(4, 4, 0xFFFFFFFF), Homography{}, 0.5, leftHalf);
    EXPECT_EQ(half.GetPixel(1, 1), 0xFF808080u);
    EXPECT_EQ(half.GetPixel(2, 1), BLACK);
}

TEST_F(DisplayListTest, ProjectedDrawRefusesWhatCannotBeDrawn) {
    const auto source = Solid(8, 8, RED);
    Bitmap target = BlackFrame(8, 8);
    Homography nan;
    nan.m[0] = std::numeric_limits<double>::quiet_NaN();
    platform::DrawProjected(target, *source, nan);
    // A region reaching behind the eye (w <= 0) is the caller's to clip.
    Homography behind;
    behind.m = {1, 0, 0, 0, 1, 0, 0.25, 0, -1};
    platform::DrawProjected(target, *source, behind);
    platform::DrawProjected(target, *source, Homography{}, std::numeric_limits<double>::infinity());
    platform::DrawProjected(target, Bitmap{}, Homography{});
    EXPECT_EQ(Count(target, BLACK), 64);
}

TEST_F(DisplayListTest, ChildrenMoveBetweenParentsAndNeverHoldTheirAncestors) {
    auto a = std::make_shared<DisplayObject>();
    auto b = std::make_shared<DisplayObject>();
    auto child = std::make_shared<DisplayObject>();
    a->AddChild(child);
    b->AddChild(child);
    EXPECT_EQ(a->NumChildren(), 0);
    EXPECT_EQ(child->Parent(), b.get());

    child->AddChild(b);  // b holds child: refused
    EXPECT_EQ(child->NumChildren(), 0);
    b->AddChild(b);
    EXPECT_EQ(b->NumChildren(), 1);

    auto other = std::make_shared<DisplayObject>();
    auto third = std::make_shared<DisplayObject>();
    b->AddChild(other);
    b->AddChildAt(third, 0);
    EXPECT_EQ(b->ChildIndex(third.get()), 0);
    EXPECT_EQ(b->ChildIndex(child.get()), 1);
    // Replacing: the one there leaves; a child of the same parent moves into the place.
    auto replacement = std::make_shared<DisplayObject>();
    b->SetChildAt(1, replacement);
    EXPECT_EQ(child->Parent(), nullptr);
    EXPECT_EQ(b->ChildAt(1), replacement);
    b->SetChildAt(0, other);
    ASSERT_EQ(b->NumChildren(), 2);
    EXPECT_EQ(b->ChildAt(0), other);
    EXPECT_EQ(b->ChildAt(1), replacement);
    EXPECT_EQ(third->Parent(), nullptr);
    b->SetChildAt(5, child);
    EXPECT_EQ(b->NumChildren(), 2);

    b->RemoveChildren();
    EXPECT_EQ(other->Parent(), nullptr);
    {
        auto gone = std::make_shared<DisplayObject>();
        gone->AddChild(child);
    }
    EXPECT_EQ(child->Parent(), nullptr);
}

// A container measures its own picture and its visible children's, each placed and scaled by its own
// placement, in its own plane.
TEST_F(DisplayListTest, BoundsHoldThePictureAndTheVisibleChildren) {
    DisplayObject empty;
    EXPECT_FALSE(empty.Bounds());
    auto parent = std::make_shared<DisplayObject>();
    parent->x = 500;  // its own placement does not move its own box
    parent->scaleX = 3;
    parent->AddChild(Square(40, 10, 20, 0));
    auto scaled = Square(10, -30, 5, 0);
    scaled->scaleX = 2;
    scaled->scaleY = 4;
    parent->AddChild(scaled);
    auto hidden = Square(10, 300, 300, 0);
    hidden->visible = false;
    parent->AddChild(hidden);
    // A child's own children count in its box.
    auto group = std::make_shared<DisplayObject>();
    group->x = 100;
    group->AddChild(Square(5, 0, 70, 0));
    parent->AddChild(group);
    const auto box = parent->Bounds();
    ASSERT_TRUE(box);
    EXPECT_DOUBLE_EQ(box->x, -30);
    EXPECT_DOUBLE_EQ(box->y, 5);
    EXPECT_DOUBLE_EQ(box->width, 135);  // from -30 to the group's square at 100 + 5
    EXPECT_DOUBLE_EQ(box->height, 70);  // from 5 to 75
    parent->bitmap = Solid(200, 1, BLUE);
    EXPECT_DOUBLE_EQ(parent->Bounds()->x, -30);
    EXPECT_DOUBLE_EQ(parent->Bounds()->width, 230);
}

TEST_F(DisplayListTest, FlatObjectsDrawAtTheir2DPlaceAndDepthShrinksTowardTheCentre) {
    DisplayObject root;
    auto square = Square(20, 10, 30, 0);
    root.AddChild(square);
    Bitmap frame = BlackFrame(100, 100);
    DisplayList::Draw(root, frame, Eye100());
    EXPECT_EQ(Count(frame, RED), 400);
    EXPECT_EQ(frame.GetPixel(10, 30), RED);
    EXPECT_EQ(frame.GetPixel(29, 49), RED);
    EXPECT_EQ(frame.GetPixel(30, 30), BLACK);

    // At z = focal length, twice as far from the eye: half the size, halfway to the centre.
    square->z = 100;
    frame = BlackFrame(100, 100);
    DisplayList::Draw(root, frame, Eye100());
    EXPECT_EQ(Count(frame, RED), 100);
    EXPECT_EQ(frame.GetPixel(30, 40), RED);
    EXPECT_EQ(frame.GetPixel(39, 49), RED);

    // Hidden or transparent parents hide what they hold; children draw in order, the last on top.
    auto cover = std::make_shared<DisplayObject>();
    cover->bitmap = Solid(100, 100, BLUE);
    root.AddChild(cover);
    frame = BlackFrame(100, 100);
    DisplayList::Draw(root, frame, Eye100());
    EXPECT_EQ(Count(frame, BLUE), 10000);
    cover->visible = false;
    root.alpha = 0;
    frame = BlackFrame(100, 100);
    DisplayList::Draw(root, frame, Eye100());
    EXPECT_EQ(Count(frame, BLACK), 10000);
}

TEST_F(DisplayListTest, TurnsFollowTheAxesAndTheNearPlaneClips) {
    // A square at the eye's height, 100 beyond the plane, turned 90 degrees about y: seen edge on.
    DisplayObject root;
    auto square = Square(20, 40, 40, 100);
    square->rotationY = 90;
    root.AddChild(square);
    Bitmap frame = BlackFrame(100, 100);
    DisplayList::Draw(root, frame, Eye100());
    EXPECT_LE(Count(frame, RED), 20);

    // Turning about y takes the bitmap's x axis toward -z: its right edge comes nearer and looks taller.
    square->bitmap = Solid(40, 40, RED);
    square->x = 30;
    square->y = 30;
    square->rotationY = 60;
    frame = BlackFrame(100, 100);
    DisplayList::Draw(root, frame, Eye100());
    std::vector<int> heights;
    for (int x = 0; x < 100; ++x) {
        int h = 0;
        for (int y = 0; y < 100; ++y) h += frame.GetPixel(x, y) == RED ? 1 : 0;
        if (h > 0) heights.push_back(h);
    }
    ASSERT_GT(heights.size(), 5u);
    EXPECT_NEAR(heights.front(), 20, 1);  // 40 at twice the focal length
    EXPECT_NEAR(heights.back(), 24, 1);   // 40 x 100 / 165.4

    // A floor plane from behind the eye to far ahead: only what lies in front is drawn, without a wrap.
    DisplayObject floorRoot;
    auto floor = std::make_shared<DisplayObject>();
    floor->bitmap = Solid(200, 400, BLUE);
    floor->x = -50;
    floor->y = 60;
    floor->z = -200;        // from 100 behind the eye to 300 ahead of the plane
    floor->rotationX = 90;  // y toward z: the bitmap's rows run away from the eye
    floorRoot.AddChild(floor);
    frame = BlackFrame(100, 100);
    DisplayList::Draw(floorRoot, frame, Eye100());
    EXPECT_GT(Count(frame, BLUE), 0);
    for (int x = 0; x < 100; ++x) EXPECT_EQ(frame.GetPixel(x, 0), BLACK) << "above the horizon at " << x;
    EXPECT_EQ(frame.GetPixel(50, 99), BLUE);
}

TEST_F(DisplayListTest, AnObjectsOwnProjectionAppliesBelowIt) {
    DisplayObject root;
    auto holder = std::make_shared<DisplayObject>();
    holder->AddChild(Square(20, 40, 40, 100));
    root.AddChild(holder);
    PerspectiveProjection far = Eye100();
    far.focalLength = 300;
    holder->perspective = far;
    Bitmap frame = BlackFrame(100, 100);
    DisplayList::Draw(root, frame, Eye100());
    // 300 / 400 of the size: 15 x 15.
    EXPECT_EQ(Count(frame, RED), 225);
}

TEST_F(DisplayListTest, TheStagePresentsItsListEachTurnAndTheDumpWritesIt) {
    const std::string dir = ::testing::TempDir() + "display-list-dump";
    ASSERT_FALSE(platform::FrameDump::Configure(dir).has_value());
    platform::FrameDump::AttachToStage();
    platform::Stage::Install(std::make_unique<platform::HeadlessStage>(32, 16));
    auto item = std::make_shared<DisplayObject>();
    item->bitmap = Solid(8, 8, RED);
    DisplayList::Root()->AddChild(item);

    std::vector<uint32_t> presented;
    platform::Stage::SetPresentHook([&presented](int frameIndex, const Bitmap& frame) {
        presented.push_back(frame.GetPixel(0, 0));
        platform::FrameDump::Write(frameIndex, frame);
    });
    ASSERT_TRUE(platform::Stage::Step());
    EXPECT_TRUE(presented.empty());  // not the display yet
    platform::Stage::ShowDisplayList(true);
    platform::Stage::Listen(platform::StageEvent::EnterFrame, [] { platform::Stage::RequestDraw(); });
    // The draw event runs before the list is drawn, so what it changes is in the same frame.
    platform::Stage::Listen(platform::StageEvent::Draw, [&item] { item->bitmap = Solid(8, 8, BLUE); });
    ASSERT_TRUE(platform::Stage::Step());
    ASSERT_TRUE(platform::Stage::Step());
    EXPECT_EQ(presented, (std::vector<uint32_t>{BLUE, BLUE}));
    EXPECT_EQ(platform::FrameDump::FramesWritten(), 2);
}

}  // namespace
