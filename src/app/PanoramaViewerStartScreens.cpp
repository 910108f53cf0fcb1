// The start screens of the web embedding (map page, start overlay) and the site overlays (title bar, start
// logo, stereo badge).
#include <algorithm>
#include <array>
#include <cmath>

#include "app/PanoramaViewer.h"
#include "content/FrameClock.h"
#include "platform/display_list.h"
#include "platform/graphics2d.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/stage.h"
#include "platform/text.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"
#include "ui/Localizer.h"

namespace {

using platform::Bitmap;
using platform::Canvas;
using platform::DisplayObject;

constexpr double TITLE_BAR_ALPHA = 0.5;
// Caps the title bar's texture width. On a wider stage BuildTitleBar makes a smaller texture and
// enlarges the view to match.
constexpr int MAX_TEXTURE_SIDE = 2048;
constexpr double TITLE_SHRINK = 0.9;

constexpr int DEFAULT_THUMB_SIDE = 85;
constexpr int DEFAULT_MAP_TITLE_SIZE = 35;
constexpr int MAP_CELL_GAP = 30;
constexpr int MAP_MARGIN = 10;
constexpr int MAP_SHADOW = 3;
constexpr int MAP_ENTRY_TITLE_SIZE = 12;
// Adds up to 46, so a thumbnail side of 85 gives a row pitch of 131. ComposeMapCell puts a title
// 32 pixels high at side + 7, which ends at side + 39 and fits.
constexpr int MAP_ROW_EXTRA = 4 + (2 * MAP_ENTRY_TITLE_SIZE + 5 + 10) + 3;
constexpr double THUMB_X = 17;
constexpr double THUMB_Y = 2;
constexpr uint32_t PAGE_BACKGROUND = 0xF5F6F0;
constexpr uint32_t PAGE_TITLE_COLOR = 0xF8F8F8;
constexpr uint32_t VISITED_COLOR = 0xA8A8F8;
constexpr double PAGE_BACKGROUND_ALPHA = 0.5;
constexpr double TOUR_BUTTON_ALPHA = 0.5;
constexpr const char* TOUR_CAPTION = "GEZ;TOUR;تجول;VISITE;Visitar";
constexpr int HIGH_QUALITY = 3;

constexpr double MAXIMIZE_ALPHA = 0.5;
constexpr uint32_t NARROW_DISC_COLOR = 0x000060;
constexpr const char* START_OVERLAY_NAME = "maximizeImage";

constexpr double LOGO_X = 10;
constexpr double LOGO_Y = 10;
constexpr double LOGO_BELOW_BACK = 10;
constexpr double SCALE_FULL_SIDE = 800;
constexpr double BADGE_ALPHA = 0.75;
constexpr double BADGE_DPI = 300;

// The grid's cell of the maximize sign, and its five outlines in cell units.
constexpr int SIGN_COLUMNS = 13;
constexpr int SIGN_ROWS = 12;
// One arrow per corner, seven points each. The fifth outline is the rectangle that
// DrawMaximizeSign adds between them, columns 4 to 9 and rows 4 to 8.
constexpr std::array<std::array<platform::Point, 7>, 4> SIGN_ARROWS = {{
    {{{0, 0}, {3, 0}, {2, 1}, {4, 3}, {3, 4}, {1, 2}, {0, 3}}},
    {{{10, 0}, {13, 0}, {13, 3}, {12, 2}, {10, 4}, {9, 3}, {11, 1}}},
    {{{13, 12}, {10, 12}, {11, 11}, {9, 9}, {10, 8}, {12, 10}, {13, 9}}},
    {{{0, 12}, {0, 9}, {1, 10}, {3, 8}, {4, 9}, {2, 11}, {3, 12}}},
}};

// Leaves the blur at the struct's default; a caller that wants another sets blurX and blurY
// itself. With distance 0 the angle has no effect and the shadow becomes an even glow.
platform::DropShadow Shadow(double distance, double strength, double alpha, int quality) {
    platform::DropShadow shadow;
    shadow.distance = distance;
    shadow.angle = 33;
    shadow.strength = strength;
    shadow.alpha = alpha;
    shadow.quality = quality;
    return shadow;
}

// A text field's box with one format; word wrap on when asked.
platform::TextField Field(std::string_view text, const char* font, double size, uint32_t color, bool bold,
                          double width, double height, bool wrap) {
    platform::TextField field;
    platform::TextFormat format;
    format.font = font;
    format.size = size;
    format.color = color;
    format.bold = bold;
    format.align = platform::TextAlign::CENTER;
    field.SetFormat(format);
    field.SetBox(width, height);
    field.SetWordWrap(wrap);
    field.SetText(text);
    return field;
}

// The tour caption centred on a box of width x height, raised by lift pixels.
void DrawCaption(Canvas& canvas, double width, double height, double size, double lift = 0) {
    const platform::TextField caption =
        Field(Localizer::Translate(TOUR_CAPTION), "Arial", size, 0x000000, true, width, 0, false);
    // Alignment centres the text only across the width, so the height is centred by hand. A box 85
    // high with text 25 high starts at 30, less the lift and the gutter.
    caption.Draw(canvas, 0, (height - caption.TextHeight()) / 2 - lift - platform::TEXT_FIELD_GUTTER);
}

// Takes the picture by value: a caller that is done with it moves it in, one that still needs it
// gets a copy made.
std::shared_ptr<DisplayObject> Placed(Bitmap picture, double x, double y) {
    auto object = std::make_shared<DisplayObject>();
    object->bitmap = std::make_shared<const Bitmap>(std::move(picture));
    object->x = x;
    object->y = y;
    return object;
}

// Accepts an empty pointer and an object that was never added to a parent. The caller's pointer is
// always empty afterwards.
void TakeOut(std::shared_ptr<DisplayObject>& object) {
    if (object && object->Parent() != nullptr) object->Parent()->RemoveChild(object.get());
    object.reset();
}

// The logo's and the badge's scale: full above an 800-pixel smaller stage side.
double SmallerSideRatio() {
    // A stage of 1152 x 600 gives 600 / 800 = 0.75. A negative side counts as 0, so the scale
    // never drops below zero.
    const double side = std::min(platform::Stage::Width(), platform::Stage::Height());
    return side > SCALE_FULL_SIDE ? 1 : std::max(0.0, side) / SCALE_FULL_SIDE;
}

}  // namespace

// Can be called repeatedly: without rebuild it only adds the cells whose thumbnails have arrived
// since the last call. An entry with thumbnailData set counts as drawn and is skipped.
void PanoramaViewer::DrawMapPage(bool rebuild) {
    const int count = std::min(visit.mapSiteCount, static_cast<int>(visit.mapSites.size()));
    // Also guards the clamp below, whose upper bound count must not be less than 1.
    if (count < 1) return;
    const int stageWidth = platform::Stage::Width();
    const int stageHeight = platform::Stage::Height();
    const int side = mapThumbWidth > 0 ? mapThumbWidth : DEFAULT_THUMB_SIDE;
    const int titleSize = mapTitleSize > 0 ? mapTitleSize : DEFAULT_MAP_TITLE_SIZE;
    const int pitchX = side + MAP_CELL_GAP;
    const int pitchY = side + MAP_ROW_EXTRA;
    // With a stage 1000 wide and side 85, (1000 - 23) / 115 gives 8 columns, or fewer if there are
    // fewer sites. A very narrow stage still gets one.
    const int columns = std::clamp((stageWidth - 23) / pitchX, 1, count);
    // Centres the grid: 8 columns of 115 on a stage of 1000 leave 77, so x0 is 38. It goes
    // negative when a single column is wider than the stage.
    const int x0 = static_cast<int>(std::floor((stageWidth - columns * pitchX - MAP_SHADOW) / 2.0));

    if (rebuild || !mapPage) {
        TakeOut(mapPage);
        mapPage = std::make_shared<DisplayObject>();
        viewerSprite->AddChild(mapPage);
        // A single pixel stretched to the stage size by the object's scale, so no stage-sized
        // bitmap is needed. The pixel is opaque; the transparency comes from the object's alpha.
        Bitmap backdrop(1, 1);
        backdrop.Fill(0xFF000000 | PAGE_BACKGROUND);
        auto background = Placed(std::move(backdrop), 0, 0);
        background->scaleX = std::max(0, stageWidth);
        background->scaleY = std::max(0, stageHeight);
        background->alpha = PAGE_BACKGROUND_ALPHA;
        mapPage->AddChild(background);
        // The title is drawn at twice its size and shown at half scale, for smooth edges.
        const double size = 2.0 * titleSize;
        // For a title size of 35 this is 2 * (70 + 12) = 164 pixels high, shown as 82. The lower
        // bound keeps the width positive on an empty stage.
        Bitmap title(std::max(1, 2 * stageWidth), static_cast<int>(2 * (size + MAP_ENTRY_TITLE_SIZE)));
        {
            Canvas canvas(title);
            Field(Localizer::Translate(mapTitle), "Times", size, PAGE_TITLE_COLOR, false, title.Width(), 0, true)
                .Draw(canvas, 0, 0);
        }
        // Distance 0 puts this one all around the letters; the second shadow then falls to one
        // side of the glowing text.
        platform::DropShadow glow = Shadow(0, 100, 1, HIGH_QUALITY);
        glow.blurX = glow.blurY = 3.5;
        platform::ApplyDropShadow(title, glow);
        platform::ApplyDropShadow(title, Shadow(6, 1, 0.5, HIGH_QUALITY));
        auto titleObject = Placed(std::move(title), 0, MAP_MARGIN);
        titleObject->scaleX = titleObject->scaleY = 0.5;
        mapPage->AddChild(titleObject);
        // Goes over all sites, not just the first count. Only the composed cells are dropped:
        // downloaded pictures and running loaders stay, so a rebuild does not fetch them again.
        for (PanoramaEntry& entry : visit.mapSites) {
            TakeOut(entry.thumbnailBitmap);
            TakeOut(entry.tourButton);
            entry.thumbnailData.reset();
        }
    }

    // Made when the first new cell needs it and then shared by the cells added in this call.
    std::shared_ptr<const Bitmap> tourPicture;
    for (int i = 0; i < count; ++i) {
        PanoramaEntry& entry = visit.mapSites[static_cast<size_t>(i)];
        const double x = x0 + (i % columns) * pitchX;
        // With a title size of 35 and side 85 the first row starts at 70 and the second at 201.
        const double y = MAP_MARGIN + titleSize + 25 + (i / columns) * pitchY;
        // A failed thumbnail has an empty picture, not a missing one, so it is not requested again
        // on every call.
        if (!entry.thumbnailLoader && !entry.thumbnailPicture) LoadMapThumbnail(entry);
        // Skips cells already drawn, pictures still on their way and the empty pictures that stand
        // for a failure.
        if (entry.thumbnailData || !entry.thumbnailPicture || entry.thumbnailPicture->Width() == 0) continue;
        if (!tourPicture) tourPicture = std::make_shared<const Bitmap>(TourButtonPicture(side));
        ComposeMapCell(entry, side, pitchY);
        // The cell is copied, because thumbnailData must stay set as the mark that this entry is
        // drawn.
        entry.thumbnailBitmap = Placed(*entry.thumbnailData, x, y);
        mapPage->AddChild(entry.thumbnailBitmap);
        entry.tourButton = std::make_shared<DisplayObject>();
        entry.tourButton->bitmap = tourPicture;
        // The same offsets as the circle in ComposeMapCell, so the button covers the round
        // thumbnail exactly.
        entry.tourButton->x = x + THUMB_X;
        entry.tourButton->y = y + THUMB_Y;
        entry.tourButton->alpha = TOUR_BUTTON_ALPHA;
        entry.tourButton->visible = false;
        entry.tourButton->handCursor = true;
        mapPage->AddChild(entry.tourButton);
    }
}

// Ends in one of three states: a running loader, an empty picture for a failure that is not
// retried, or neither when siteUrl is not set yet, so that the next DrawMapPage tries again.
void PanoramaViewer::LoadMapThumbnail(PanoramaEntry& entry) {
    // The id comes from the downloaded map file and becomes part of a URL.
    if (!entry.panoramaId || !IsSiteId(*entry.panoramaId)) {
        Log("Invalid map entry id; " + entry.panoramaId.value_or(std::string()));
        entry.thumbnailPicture = Bitmap();
        return;
    }
    if (!siteUrl) return;
    const std::string url = ParentDir(*siteUrl) + "360_" + *entry.panoramaId + "/tn.jpg";
    // The entry is found again by its loader: the map may have been read anew meanwhile.
    auto loader = std::make_shared<std::weak_ptr<platform::UrlStream>>();
    // The stream does not exist until LoadPicture returns, so the callback gets a shared slot that
    // is filled afterwards. The slot is weak, so the callback does not own the stream. It only
    // stores the picture; a later DrawMapPage draws it.
    const auto arrived = [this, loader, url](std::optional<Bitmap> picture) {
        // This strong reference keeps the stream alive until the callback ends, even though the
        // entry's own reference is dropped below.
        const std::shared_ptr<platform::UrlStream> stream = loader->lock();
        for (PanoramaEntry& e : visit.mapSites) {
            // Without the null test an expired stream would compare equal to the empty loader of
            // an entry that is not loading.
            if (!stream || e.thumbnailLoader != stream) continue;
            if (!picture) Log("Map thumbnail failed; " + url);
            e.thumbnailPicture = picture ? std::move(*picture) : Bitmap();
            e.thumbnailLoader.reset();
            return;
        }
    };
    entry.thumbnailLoader = LoadPicture(url, arrived);
    *loader = entry.thumbnailLoader;
    // No loader means the request did not start, so the failure is recorded here.
    if (!entry.thumbnailLoader) {
        Log("Map thumbnail failed; " + url);
        entry.thumbnailPicture = Bitmap();
    }
}

Bitmap PanoramaViewer::TourButtonPicture(int side) {
    Bitmap picture(side, side);
    Canvas canvas(picture);
    canvas.NewPath();
    canvas.Circle(side / 2.0, side / 2.0, side / 2.0);
    canvas.Fill(0xFFFFFF);
    // The caption grows with the button: 20 for a side of 74, about 23 for a side of 85.
    DrawCaption(canvas, side, side, side * 20.0 / 74);
    return picture;
}

// The entry must already hold a non-empty thumbnailPicture; DrawMapPage checks this before the
// call.
void PanoramaViewer::ComposeMapCell(PanoramaEntry& entry, int side, int cellHeight) {
    const Bitmap& picture = *entry.thumbnailPicture;
    // Half of the surplus width: a picture 125 wide with side 85 loses 20 pixels left and right. A
    // narrower picture gives a negative value and is centred. The height is not centred; the
    // picture is drawn from its top.
    const double crop = (picture.Width() - side) / 2.0;
    Bitmap cell(side + MAP_CELL_GAP, cellHeight);
    {
        Canvas canvas(cell);
        canvas.SetSmoothing(true);
        canvas.NewPath();
        canvas.Circle(THUMB_X + side / 2.0, THUMB_Y + side / 2.0, side / 2.0);
        canvas.Clip();
        canvas.DrawBitmap(picture, THUMB_X - crop, THUMB_Y);
    }
    // Applied before the title is drawn in, so these shadows shape only the thumbnail; the title
    // brings its own glow.
    platform::ApplyDropShadow(cell, Shadow(3, 1, 0.8, HIGH_QUALITY));
    platform::ApplyDropShadow(cell, Shadow(0, 1, 1, 1));
    const uint32_t color = entry.visited ? VISITED_COLOR : PAGE_TITLE_COLOR;
    // Drawn at twice the size and halved below. With side 85 it is 200 x 64, shown as 100 x 32,
    // and the font of 24 appears as 12.
    Bitmap title(2 * (side + 15), 64);
    {
        Canvas canvas(title);
        Field(Localizer::Translate(entry.titles), "Arial", 24, color, true, title.Width(), 0, true).Draw(canvas, 0, 0);
    }
    platform::ApplyDropShadow(title, Shadow(0, 20, 0.7, 1));
    {
        Canvas canvas(cell);
        canvas.Translate(10, side + 7);
        canvas.Scale(0.5, 0.5);
        canvas.DrawBitmap(title);
    }
    entry.thumbnailData = std::move(cell);
}

// Has three looks: a plain disc when embedded and narrower than 10 pixels, the tour caption over
// the page's background when embedded, and the maximize sign otherwise. Each call replaces the
// previous view, but the early returns leave it in place.
void PanoramaViewer::DrawStartOverlay() {
    if (showMapPage || shell.inMenu) return;
    const int width = platform::Stage::Width();
    const int height = platform::Stage::Height();
    if (width < 1 || height < 1) return;
    Bitmap picture(width, height);
    {
        Canvas canvas(picture);
        if (embeddedInPage && width < 10) {
            canvas.Paint(0xFFFFFF);
            canvas.NewPath();
            canvas.Circle(width / 2.0, height / 2.0, width / 2.0);
            canvas.Fill(NARROW_DISC_COLOR);
        } else if (embeddedInPage) {
            if (backgroundPicture) {
                canvas.Save();
                canvas.SetSmoothing(true);
                // Stretches the spot to the whole overlay: a spot 100 wide on a width of 200 is
                // scaled by 2, and background column spotX lands at 0. Without a spot size the
                // scale stays 1, which avoids a division by zero.
                if (spotWidth > 0 && spotHeight > 0) {
                    canvas.Scale(static_cast<double>(width) / spotWidth, static_cast<double>(height) / spotHeight);
                }
                canvas.DrawBitmap(*backgroundPicture, -spotX, -spotY);
                // Drops the spot's scale, so that the circle and caption are measured in overlay
                // pixels.
                canvas.Restore();
                canvas.NewPath();
                canvas.Circle(width / 2.0, height / 2.0, width / 2.0);
                canvas.Fill(PAGE_BACKGROUND, PAGE_BACKGROUND_ALPHA);
            }
            DrawCaption(canvas, width, height, width * 20.0 / 74, 2);
        } else {
            DrawMaximizeSign(canvas, width, height);
        }
    }
    if (startOverlayView) GpuRenderer::RemoveView(startOverlayView, true);
    startOverlayView = GpuRenderer::AddUiView(&picture);
    if (startOverlayView->texture) startOverlayView->texture->debugName = START_OVERLAY_NAME;
    // Comes on top of the sign's own half-transparent ground, which therefore darkens by about a
    // quarter, while the white shapes show at half strength.
    if (!embeddedInPage) startOverlayView->alpha = MAXIMIZE_ALPHA;
    GpuRenderer::needsRedraw = true;
}

void PanoramaViewer::DrawMaximizeSign(Canvas& canvas, int width, int height) {
    canvas.Paint(0x000000, MAXIMIZE_ALPHA);
    // At 240 x 180 a cell is 10 x 10, the sign 130 x 120, and it starts at 55, 30. Width and
    // height scale separately, so the sign stretches with the stage.
    const double cellWidth = 10.0 * width / 240;
    const double cellHeight = 10.0 * height / 180;
    const double left = (width - SIGN_COLUMNS * cellWidth) / 2;
    const double top = (height - SIGN_ROWS * cellHeight) / 2;
    canvas.NewPath();
    canvas.Rect(left + 4 * cellWidth, top + 4 * cellHeight, 5 * cellWidth, 4 * cellHeight);
    for (const auto& arrow : SIGN_ARROWS) {
        std::array<platform::Point, 7> points{};
        for (size_t i = 0; i < arrow.size(); ++i) {
            points[i] = {left + arrow[i].x * cellWidth, top + arrow[i].y * cellHeight};
        }
        canvas.Polygon(points);
    }
    canvas.Fill(0xFFFFFF, 1, true);
    // Uses the same path as the fill and comes after it, so the outlines lie on top of the white.
    canvas.Stroke(2, 0x000000);
}

void PanoramaViewer::BuildTitleBar() {
    // Comes before the checks, so a site without a title also clears the bar of the previous one.
    RemoveTitleBar();
    if (startedInMenu || !siteTitle || siteTitle->empty()) return;
    const int stageWidth = platform::Stage::Width();
    const int stageHeight = platform::Stage::Height();
    double w = stageWidth;
    // Also keeps the doubling loop below finite, as a width of 0 would stay 0 for ever. A stage of
    // 300 is laid out at 600 and scaled back by s = 0.5.
    if (w < 1) return;
    while (w < 500) w *= 2;
    double barHeight = 55 * w / 1152;
    double fontSize = 45 * w / 1152;
    if (barHeight < 1) return;
    platform::TextField field;
    platform::TextFormat format;
    format.font = "Times New Roman";
    format.bold = true;
    format.align = platform::TextAlign::CENTER;
    // Runs again after every size change, since the field holds its own format and box.
    const auto layOut = [&] {
        format.size = fontSize;
        field.SetFormat(format);
        field.SetBox(w, barHeight);
    };
    layOut();
    field.SetText(Localizer::Translate(*siteTitle));
    // A long title shrinks with its bar; the bound keeps a 1-pixel font from looping for ever.
    while (field.TextWidth() > w && fontSize > 1 && barHeight >= 1) {
        fontSize *= TITLE_SHRINK;
        barHeight *= TITLE_SHRINK;
        layOut();
    }
    // Rounds up to an even height of at least 2: 49.5 becomes 50, and 48.2 becomes 49 and then 50.
    int height = std::max(2, static_cast<int>(std::ceil(barHeight)));
    if (height % 2 != 0) ++height;
    platform::Bitmap bar(static_cast<int>(w), height);
    bar.Fill(0xFFFFFFFF);
    {
        platform::Canvas canvas(bar);
        field.Draw(canvas, 0, (height - field.TextHeight()) / 2 - platform::TEXT_FIELD_GUTTER);
    }
    const double s = stageWidth / w;
    if (!(w * s > 1 && height * s > 1)) return;
    if (shell.gpuActive) {
        // w * s is the stage width. At 4096, k is 0.5: the texture is 2048 wide and the view's
        // scale of 1 / k = 2 restores the full width.
        const double k = w * s < MAX_TEXTURE_SIDE ? 1 : MAX_TEXTURE_SIDE / (w * s);
        const int scaledWidth = std::max(1, static_cast<int>(std::lround(w * s * k)));
        const int scaledHeight = std::max(1, static_cast<int>(std::lround(height * s * k)));
        platform::Bitmap scaled(scaledWidth, scaledHeight);
        // The rounded size can be slightly larger than the scaled bar; the white fill keeps that
        // edge from showing through.
        scaled.Fill(0xFFFFFFFF);
        {
            platform::Canvas canvas(scaled);
            canvas.Scale(s * k, s * k);
            canvas.DrawBitmap(bar);
        }
        titleBarView = GpuRenderer::AddUiView(&scaled);
        titleBarView->alpha = TITLE_BAR_ALPHA;
        titleBarView->scaleX = titleBarView->scaleY = 1 / k;
        titleBarView->x = 0;
        // Starts just below the stage; AnimateTitleBar slides it up from there.
        titleBarView->y = stageHeight;
    } else if (!wantGpu) {
        // Reached only when the GPU is neither active nor wanted. While it is wanted but not yet
        // active, no bar is made and HasTitleBar stays false.
        titleBarBitmap = Placed(std::move(bar), 0, stageHeight);
        titleBarBitmap->scaleX = titleBarBitmap->scaleY = s;
        titleBarBitmap->alpha = TITLE_BAR_ALPHA;
        viewerSprite->AddChild(titleBarBitmap);
    }
}

bool PanoramaViewer::HasTitleBar() { return titleBarView != nullptr || titleBarBitmap != nullptr; }

// Slides the bar up during the first TITLE_UP_TIME, holds it, slides it down during the last
// TITLE_UP_TIME and removes it at SHOW_TITLE_TIME_OUT. Returns false only before titleShowTime.
bool PanoramaViewer::AnimateTitleBar() {
    const double t = FrameClock::state.now - titleShowTime;
    if (t < 0) return false;
    const double stageHeight = platform::Stage::Height();
    double h = 0;
    if (titleBarView) h = titleBarView->height * titleBarView->scaleY;
    if (titleBarBitmap && titleBarBitmap->bitmap) h = titleBarBitmap->bitmap->Height() * titleBarBitmap->scaleY;
    double y = stageHeight - h;
    if (t < TITLE_UP_TIME) {
        // After a quarter of TITLE_UP_TIME a quarter of the bar's height is visible. The way down
        // mirrors this with the time left.
        y = stageHeight - h * t / TITLE_UP_TIME;
    } else if (t >= SHOW_TITLE_TIME_OUT - TITLE_UP_TIME && t < SHOW_TITLE_TIME_OUT) {
        y = stageHeight - h * (SHOW_TITLE_TIME_OUT - t) / TITLE_UP_TIME;
    } else if (t >= SHOW_TITLE_TIME_OUT) {
        RemoveTitleBar();
        return true;
    }
    if (titleBarView) titleBarView->y = y;
    if (titleBarBitmap) titleBarBitmap->y = y;
    return true;
}

void PanoramaViewer::RemoveTitleBar() {
    if (titleBarView) GpuRenderer::RemoveView(titleBarView, true);
    titleBarView.reset();
    TakeOut(titleBarBitmap);
}

// Keeps the logo in the form the current mode can use: a scene view with the GPU active, otherwise
// the raw picture, plus a 2D object if no GPU is wanted. It starts hidden until ShowStartLogo. The
// argument must not refer to startLogoPicture, which is reset before the argument is read.
void PanoramaViewer::SetStartLogo(const platform::Bitmap& picture) {
    // A new site's logo takes the place of the old one.
    if (logoView) GpuRenderer::RemoveView(logoView, true);
    logoView.reset();
    TakeOut(logoBitmap);
    startLogoPicture.reset();
    if (shell.gpuActive) {
        logoView = GpuRenderer::AddSceneView(&picture);
        if (logoView->texture) logoView->texture->debugName = "startLogoImage";
        logoView->x = LOGO_X;
        logoView->visible = false;
    } else {
        startLogoPicture = picture;
        if (!wantGpu) {
            logoBitmap = Placed(picture, LOGO_X, LOGO_Y);
            logoBitmap->visible = false;
            viewerSprite->AddChild(logoBitmap);
        }
    }
    ScaleStartLogo();
}

void PanoramaViewer::ScaleStartLogo() {
    const double scale = SmallerSideRatio();
    if (logoView) logoView->scaleX = logoView->scaleY = scale;
    if (logoBitmap) logoBitmap->scaleX = logoBitmap->scaleY = scale;
}

// Sets the scale and height of the GPU logo anew on each call, so it follows the stage size and
// the back button.
void PanoramaViewer::ShowStartLogo() {
    if (logoBitmap) logoBitmap->visible = true;
    // A logo set before the GPU was active becomes a view here. This happens once, as SetStartLogo
    // then leaves startLogoPicture empty.
    if (!logoView && startLogoPicture && shell.gpuActive) {
        // The copy is needed because SetStartLogo clears startLogoPicture before it uses its
        // argument.
        const Bitmap picture = *startLogoPicture;
        SetStartLogo(picture);
    }
    if (!logoView) return;
    if (!logoView->visible) {
        logoView->visible = true;
        GpuRenderer::needsRedraw = true;
    }
    ScaleStartLogo();
    double y = LOGO_Y;
    const SpritePtr& back = MenuScreen::state.backButton;
    // A back button at y 0, 60 high at scale 1, puts the logo at 70. Once the button has faded to
    // alpha 0 the logo returns to LOGO_Y.
    if (back && back->alpha > 0) y = back->y + back->height * back->scaleY + LOGO_BELOW_BACK;
    if (y != logoView->y) GpuRenderer::needsRedraw = true;
    logoView->y = y;
}

void PanoramaViewer::HideStartLogo() {
    if (logoBitmap) logoBitmap->visible = false;
    if (logoView && logoView->visible) {
        logoView->visible = false;
        GpuRenderer::needsRedraw = true;
    }
}

void PanoramaViewer::RemoveStartLogo() {
    // Hiding first requests a redraw if the GPU logo was visible.
    HideStartLogo();
    if (logoView) GpuRenderer::RemoveView(logoView, true);
    logoView.reset();
    TakeOut(logoBitmap);
    startLogoPicture.reset();
    logoColor.reset();
    logoAlpha.reset();
}

void PanoramaViewer::RemoveLogo() {}

// Also true for a picture that is still waiting for the GPU and not displayed yet.
bool PanoramaViewer::HasStartLogo() { return logoView || logoBitmap || startLogoPicture; }

void PanoramaViewer::SetStereoBadge(const platform::Bitmap& source) {
    const Bitmap picture = source;  // the source may be the badge's own 2D picture
    // The root softens the shrinking: a smaller side of 200 gives a ratio of 0.25 but a badge
    // scale of 0.5. A screen of 450 dpi then enlarges it by 1.5.
    double scale = std::sqrt(SmallerSideRatio());
    const double dpi = GpuRenderer::GetScreenDpi();
    if (dpi > BADGE_DPI) scale *= dpi / BADGE_DPI;
    if (shell.gpuActive) {
        if (visit.stereoBadge) GpuRenderer::RemoveView(visit.stereoBadge, true);
        visit.stereoBadge = GpuRenderer::AddSceneView(&picture);
        SpritePtr& badge = visit.stereoBadge;
        if (badge->texture) badge->texture->debugName = "stereoLogoImage";
        badge->scaleX = badge->scaleY = scale;
        badge->alpha = BADGE_ALPHA;
        // The margin scales with the badge, so a scale of 0.5 puts it at 15, 15; the 2D badge
        // below keeps a fixed 10.
        badge->x = badge->y = 30 * scale;
        badge->visible = false;
        return;
    }
    TakeOut(stereoBadgeBitmap);
    stereoBadgeBitmap = Placed(picture, 10, 10);
    stereoBadgeBitmap->scaleX = stereoBadgeBitmap->scaleY = scale;
    stereoBadgeBitmap->alpha = BADGE_ALPHA;
    // While the GPU is wanted but not active, the badge is kept without being put on the display
    // list.
    if (!wantGpu) viewerSprite->AddChild(stereoBadgeBitmap);
}
