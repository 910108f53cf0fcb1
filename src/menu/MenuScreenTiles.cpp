// Tile views and the scroll bar. Every tile is one bitmap composed here (the card or the button outline, the
// thumbnail, the detail band, the title in the colour of the entry's stored state) and shown as one view;
// the cards, outlines, band and the three-card stack are drawn once per level and reused. The shared press
// highlights and focus frames, the fading scroll bar and the release of every menu view are here too.
#include "menu/MenuScreen.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/PanoramaViewer.h"
#include "content/ContentDownload.h"
#include "content/FrameClock.h"
#include "render/GpuRenderer.h"
#include "render/GpuSprite.h"
#include "render/GpuTexture.h"
#include "ui/Localizer.h"
#include "ui/NumberText.h"
#include "ui/TextRenderer.h"

namespace {

// Plain RGB values without alpha. Where a bitmap is filled directly with one, the opaque alpha
// byte is or-ed in first.
constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t LIGHT_GREY = 0xA0A0A0;
constexpr uint32_t DARK_GREY = 0x606060;
constexpr uint32_t TITLE_GREY = 0x909090;
constexpr uint32_t RED = 0xFF0000;
constexpr uint32_t FOCUS_GREY = 0xE8E8E8;
constexpr uint32_t BLACK = 0x000000;

int Cut(double value) {
    return NumberText::ToInt(value);
}

// A bitmap of at least one pixel each way.
platform::Bitmap NewBitmap(double width, double height) {
    return platform::Bitmap(std::max(1, Cut(width)), std::max(1, Cut(height)));
}

bool Arabic() {
    return Localizer::state.language == Localizer::LANGUAGE_ARABIC;
}

// The view starts hidden, so building a highlight or a focus frame ahead of its use shows nothing
// yet.
std::shared_ptr<GpuSprite> NewUiView(const platform::Bitmap& bitmap, const char* label) {
    auto view = GpuRenderer::AddUiView(&bitmap);
    if (view->texture) view->texture->debugName = label;
    view->visible = false;
    return view;
}

}  // namespace

// Takes the owner's pointer by reference and clears it too: the builders take a null slot as the
// sign to create the view anew. An empty slot is accepted.
void MenuScreen::RemoveViewOf(std::shared_ptr<GpuSprite>& view) {
    if (!view) return;
    GpuRenderer::RemoveView(view, true);
    view = nullptr;
}

void MenuScreen::NameView(const std::shared_ptr<GpuSprite>& view, const char* name) {
    if (view && view->texture) view->texture->debugName = name;
}

// A NaN list offset counts as 0, so tile places and scroll bar sums never become NaN through it.
double MenuScreen::GetListY() const {
    return std::isnan(listY) ? 0 : listY;
}

void MenuScreen::DrawRoundedCard(platform::Canvas& shape, double x, double y, double w, double h,
                                 double corner) {
    shape.RoundRect(x, y, w, h, corner);
}

// The mask starts at 0,0, so the canvas must already be moved to the picture's corner. The clip
// stays on the canvas; a caller that draws more outside the picture needs Save and Restore around
// it.
void MenuScreen::MakePictureMask(platform::Canvas& canvas) const {
    canvas.NewPath();
    DrawRoundedCard(canvas, 0, 0, pictureWidth, pictureHeight, pictureCornerSize);
    canvas.Clip();
}

// Returns true just when a new tile view was made. A bad index, a running transition, a picture
// still awaited or a tile that is up to date gives false and leaves the existing view alone.
bool MenuScreen::BuildTileView(int index, bool pauseLoading) {
    if (items == nullptr || index < 0 || static_cast<size_t>(index) >= items->size()) return false;
    const auto& snapshot = GpuRenderer::transitionSnapshot;
    // While the transition snapshot is scaled, no tile is built; the tile gets its turn on a later
    // call.
    if (snapshot && snapshot->scaleX != 1) return false;
    MenuItem& item = *(*items)[static_cast<size_t>(index)];
    if (!item.textInside && !item.thumbnailLoaded) {
        if (!item.thumbnailLoader) {
            // While loading is paused the wish is only noted in the item; no loader is created.
            if (pauseLoading) {
                item.thumbnailWanted = true;
            } else {
                item.LoadThumbnail(assetsClip.get(), localBaseUrl, ContentDownload::state.baseUrl, this);
            }
        }
        // Flat main-menu tiles are drawn once before their picture; elsewhere a tile waits for it, unless its
        // load failed: then it is drawn once as the card without a picture.
        if (item.tileView) return false;
        if ((shownLevel > 0 || GpuRenderer::vrMode) && !item.loadError) return false;
    } else if (item.tileView && !item.needsTileRedraw) {
        return false;
    }

    platform::Bitmap tile = NewBitmap(itemWidth, item.textInside ? insideCellHeight : itemHeight);
    const size_t children = item.items->size();
    // Twelve children give "× 12". DrawTileTitle uses the subtitle for entries without children
    // only, so this count does not replace the tile's title.
    if (children > 1) item.subTitle = "\u00D7 " + std::to_string(children);
    EnsureHighlight(item.textInside);
    if (item.textInside) {
        // The label offsets are the centre of the button or of the picture, measured from the
        // tile's own top left corner.
        item.labelOffsetX = itemWidth / 2.0;
        item.labelOffsetY = cellPaddingY + outlineWidth / 2.0 + insideButtonHeight / 2.0;
    } else {
        item.labelOffsetX = cellPaddingX + pictureWidth / 2.0;
        item.labelOffsetY = cellPaddingY + pictureHeight / 2.0;
    }
    const bool stacked = shownLevel > 0 && children > 1;
    const std::string detail = item.detailText.value_or("");
    // The band is left out where it would repeat the title already shown for the level, or where
    // that title has a detail of its own.
    const bool showDetailBand = shownLevel > 0 && !item.textInside && !detail.empty() &&
                                detail != subTitle.value_or("") && subTitleDetail.value_or("").empty();
    // With a label font of 20 the band is 23.8 high.
    const double bandHeight = item.textInside ? 0 : 1.7 * 0.7 * labelFontSize;
    // The front card of a stack sits two steps higher than a single card, so picture, band and
    // detail text must all rise by the same amount.
    const double lift = stacked ? 2.0 * stackStep : 0;
    {
        // The scope ends this canvas before the text functions draw into the same bitmap.
        platform::Canvas canvas(tile);
        DrawTileBackground(canvas, item, stacked);
        DrawTilePicture(canvas, item, stacked);
        if (showDetailBand) DrawDetailBand(canvas, item, lift, bandHeight);
        if (item.iconName == "stereo" || item.iconName == "about") DrawTileIcon(canvas, item, lift);
    }
    if (item.iconName != "stereo" && item.iconName != "about") {
        DrawTileTitle(tile, item, index, showDetailBand);
        if (showDetailBand) DrawDetailText(tile, item, lift, bandHeight);
    }
    // The old view goes only now that the new bitmap is complete; the early returns above thus
    // leave the old tile on screen.
    if (item.tileView) GpuRenderer::RemoveView(item.tileView, true);
    item.tileView = GpuRenderer::AddSceneView(&tile, true);
    if (item.tileView->texture) item.tileView->texture->debugName = "button";
    PlaceTileView(item);
    item.needsTileRedraw = false;
    return true;
}

// Needs an existing tile view. The view takes the window's origin plus the cell's place in the
// list.
void MenuScreen::PlaceTileView(MenuItem& item) {
    item.tileView->x = windowX + item.cellX;
    // In VR the tiles keep their window place: the VR window pans sideways instead.
    item.tileView->y = GpuRenderer::vrMode ? windowY + item.cellY : windowY + Cut(GetListY() + item.cellY);
}

void MenuScreen::DrawTileBackground(platform::Canvas& canvas, const MenuItem& item, bool stacked) {
    if (item.textInside) {
        // On the root level each entry that is not disabled gets the light outline, even without
        // stored content. Light and dim outlines have separate caches, as both can occur in one
        // list.
        const bool light = !item.disabled && (item.HasAvailableContent() || shownLevel == 0);
        std::optional<platform::Bitmap>& cache = light ? insideOutlineShape : insideOutlineDimShape;
        if (!cache) {
            cache = NewBitmap(itemWidth, insideCellHeight);
            platform::Canvas shape(*cache);
            // A stroke straddles its path, so the path is inset by half the line: with a line of 4
            // it runs 2 inside the edge and the outer rim lands on the edge itself.
            const double half = outlineWidth / 2.0;
            DrawRoundedCard(shape, cellPaddingX + half, cellPaddingY + half, pictureWidth - outlineWidth,
                            insideButtonHeight - outlineWidth, insideCornerSize);
            shape.Stroke(outlineWidth, light ? LIGHT_GREY : DARK_GREY);
        }
        canvas.DrawBitmap(*cache);
        return;
    }
    if (stacked) {
        if (!stackedCardsPicture) stackedCardsPicture = MakeStackedCards();
        canvas.SetSmoothing(true);
        canvas.DrawBitmap(*stackedCardsPicture);
        return;
    }
    // The cached card has no size check. It is reused as it is until reset, which DisposeViews
    // does, so new cell sizes need that call first.
    if (!cardShape) {
        cardShape = NewBitmap(itemWidth, itemHeight);
        platform::Canvas shape(*cardShape);
        DrawRoundedCard(shape, cellPaddingX, cellPaddingY, pictureWidth, pictureHeight, pictureCornerSize);
        shape.Fill(DARK_GREY, 1, true);
        shape.StrokeHairline(BLACK);
    }
    canvas.DrawBitmap(*cardShape);
}

// Three light cards, back to front, the two behind narrower and peeking out below the front one, each with a
// soft shadow.
platform::Bitmap MenuScreen::MakeStackedCards() const {
    platform::Bitmap stack = NewBitmap(itemWidth, itemHeight);
    // At least 1, because both sizes are divisors below.
    const double width = std::max(pictureWidth, 1);
    const double height = std::max(pictureHeight, 1);
    for (int k = 0; k < 3; ++k) {
        // The number of cards in front of this one: 2 for the back card drawn first, 0 for the
        // front card, which keeps its full size.
        const int d = 2 - k;
        const double sx = 1 - d * stackStep / width;
        const double sy = 1 - d * stackStep / height;
        platform::Bitmap card = NewBitmap(itemWidth, itemHeight);
        {
            platform::Canvas shape(card);
            shape.Scale(sx, sy);
            // The shift is in scaled units, hence the sx / sy factor. For a 200 x 100 picture and
            // a step of 6, leaving out the padding, the lower edges come to about 99, 94 and 87
            // from back to front, so each card behind shows a strip.
            shape.Translate(0.5 * d * stackStep, (2 - 2 * k) * stackStep * sx / sy - (k == 2 ? 1 : 0));
            DrawRoundedCard(shape, cellPaddingX, cellPaddingY, pictureWidth, pictureHeight,
                            pictureCornerSize);
            shape.Fill(LIGHT_GREY, 1, true);
            shape.StrokeHairline(BLACK);
        }
        platform::DropShadow shadow;
        shadow.distance = stackStep / 2.0;
        shadow.strength = 0.7;
        shadow.angle = 90;
        // Each card gets its shadow before it joins the stack, so it shades the card behind it and
        // not the whole outline at once.
        platform::ApplyDropShadow(card, shadow);
        platform::Canvas canvas(stack);
        canvas.DrawBitmap(card);
    }
    return stack;
}

void MenuScreen::DrawTilePicture(platform::Canvas& canvas, const MenuItem& item, bool stacked) {
    // Without a usable picture the card drawn before stays bare. The check for an empty bitmap
    // also keeps the divisions by its width and height valid.
    if (item.textInside || !item.thumbnailLoaded || !item.thumbnail || item.thumbnail->Empty()) return;
    platform::Bitmap picture = NewBitmap(pictureWidth, pictureHeight);
    picture.Fill(0xFF000000 | DARK_GREY);
    {
        const platform::Bitmap& thumbnail = *item.thumbnail;
        const int side = std::max(pictureHeight, 1);
        // Both axes are fitted to a square separately: a 256 x 128 thumbnail with a picture height
        // of 160 is scaled by 0.625 across and 1.25 down.
        const platform::Bitmap scaled =
            platform::ScaleBitmap(thumbnail, side, side, static_cast<double>(side) / thumbnail.Width(),
                                  static_cast<double>(side) / thumbnail.Height(), true);
        platform::Canvas inner(picture);
        inner.DrawBitmap(scaled);
        // A disabled entry keeps its picture, darkened by half.
        if (item.disabled) inner.Paint(BLACK, 0.5);
    }
    canvas.Save();
    canvas.Translate(cellPaddingX, cellPaddingY - (stacked ? 2.0 * stackStep : 0));
    MakePictureMask(canvas);
    canvas.DrawBitmap(picture);
    canvas.Restore();
}

// The band under a picture with its detail, or the outline of the current viewer. The cache takes the form of
// the first tile that needs it.
void MenuScreen::DrawDetailBand(platform::Canvas& canvas, const MenuItem& item, double lift,
                                double bandHeight) {
    if (!detailBandShape) {
        detailBandShape = NewBitmap(pictureWidth, pictureHeight);
        platform::Canvas band(*detailBandShape);
        // The clip makes the lower corners of the band follow the picture's rounding.
        MakePictureMask(band);
        // A detail of exactly one space asks for the outline instead of the band; at a picture
        // width of 200 its line is 5 wide.
        if (item.detailText && *item.detailText == " ") {
            DrawRoundedCard(band, 0, 0, pictureWidth, pictureHeight, insideCornerSize);
            band.Stroke(pictureWidth / 40.0, WHITE);
        } else {
            band.Rect(0, pictureHeight - bandHeight, pictureWidth, bandHeight);
            band.Fill(WHITE, 0.35);
        }
    }
    // The cached shape holds no lift; applying it here lets single and stacked tiles share one
    // shape.
    canvas.DrawBitmap(*detailBandShape, cellPaddingX, cellPaddingY - lift);
}

// The root "Viewers" and "Settings" entries show the goggle and settings icons, which come with the icon
// painter; until then they show their outline only.
void MenuScreen::DrawTileIcon(platform::Canvas&, const MenuItem&, double) {}

// A disabled entry is never white. An enabled one is white with stored content, as a text button
// on the root level, or while the catalogue has no panoramas at all. Of the rest, those marked
// offline are red and the others grey.
uint32_t MenuScreen::TitleColour(const MenuItem& item) const {
    const bool white =
        !item.disabled && ((item.textInside && shownLevel == 0) || Catalogue::state.panoramaItems.empty() ||
                           item.HasAvailableContent());
    if (white) return WHITE;
    return item.unavailableOffline ? RED : TITLE_GREY;
}

void MenuScreen::DrawTileTitle(platform::Bitmap& tile, MenuItem& item, int index, bool showDetailBand) {
    (void)showDetailBand;
    const uint32_t colour = TitleColour(item);
    // A fresh storage shows the focus on a tile with content.
    if (Catalogue::state.firstStart && item.HasAvailableContent()) focusIndex = index;
    std::string label;
    if (item.items->empty() && !item.subTitle.empty()) {
        label = Localizer::Translate(item.subTitle);
    } else {
        label = Localizer::Translate(item.title, items != &Catalogue::state.viewerItems);
    }
    if (item.hideTitleInEnglish && Localizer::state.language == Localizer::LANGUAGE_ENGLISH) label.clear();
    // A title that repeats its detail in brackets loses that part: "Harbour (north)" with the
    // detail "north" becomes "Harbour". Both texts are compared after translation.
    const std::string ending = " (" + Localizer::Translate(item.detailText) + ")";
    if (const size_t at = label.find(ending); at != std::string::npos) label.erase(at, ending.size());
    if (label.empty()) return;

    const bool inside = item.textInside;
    const double fontSize = inside ? insideFontSize : labelFontSize;
    // Small text is drawn larger and scaled down afterwards: size 10 is drawn at 30, size 18 at
    // 27, and from 22 up at its own size.
    const double oversample = fontSize < 11 ? 3 : fontSize < 22 ? 1.5 : 1;
    const double boxWidth = (inside ? 0.9 * pictureWidth : itemWidth - cellPaddingX) * oversample;
    const double boxHeight = itemHeight * oversample;
    // A picture tile leaves its title the strip below the picture. With an item height of 200, a
    // picture height of 150, a padding of 5 and an oversample of 1.5 that is 45 * 1.5 - 2 = 65.5.
    const double maxTextHeight =
        (inside ? pictureHeight / 2.0 : itemHeight - pictureHeight - cellPaddingY) * oversample - 2;
    platform::Bitmap box = NewBitmap(boxWidth, boxHeight);
    DrawTextArgs args;
    args.target = &box;
    args.text = label;
    args.size = fontSize * oversample;
    args.color = colour;
    args.width = box.Width();
    args.height = box.Height();
    args.bold = inside;
    args.multiline = true;
    args.align = "center";
    args.valign = "top";
    const DrawTextResult text = TextRenderer::DrawText(args);
    // Written as a negated comparison so that NaN ends the drawing as well as zero.
    if (!(text.width > 0) || !(text.height > 0)) return;
    const double fill = inside ? 0.7 : 0.9;
    // Text is shrunk to fit but not enlarged, and the oversample is undone in the same step. A box
    // of 300 with text 360 wide gives 270 / 360 = 0.75, and at an oversample of 1.5 a scale of
    // 0.5. The height is fitted separately, so a long line gets narrower without getting lower.
    const double scaleX = std::min(1.0, boxWidth * fill / text.width) / oversample;
    const double scaleY = std::min(1.0, maxTextHeight * fill / text.height) / oversample;
    if (!(scaleX > 0) || !(scaleY > 0)) return;
    const double x = (itemWidth - boxWidth * scaleX) / 2;
    const double y = inside ? cellPaddingY + (insideButtonHeight - text.height / oversample) / 2
                            : cellPaddingY + 1.05 * pictureHeight;
    platform::Canvas canvas(tile);
    canvas.SetSmoothing(true);
    // Moved before scaling, so x and y count in tile pixels.
    canvas.Translate(x, y);
    canvas.Scale(scaleX, scaleY);
    canvas.DrawBitmap(box);
}

void MenuScreen::DrawDetailText(platform::Bitmap& tile, const MenuItem& item, double lift,
                                double bandHeight) {
    std::string detail = Localizer::Translate(item.detailText);
    if (detail.empty()) return;
    // The cast keeps bytes of multi-byte characters from reaching isdigit as negative values,
    // which is undefined.
    const unsigned char first = static_cast<unsigned char>(detail[0]);
    // Details that start with a digit, a space or a minus keep their case, so a number's unit is
    // not capitalised.
    if (!std::isdigit(first) && first != ' ' && first != '-') detail = Localizer::ToUpperCase(detail);
    const double fontSize = labelFontSize;
    const double oversample = fontSize < 11 ? 3 : fontSize < 22 ? 1.5 : 1;
    const double boxWidth = (itemWidth - cellPaddingX) * oversample;
    DrawTextArgs args;
    args.target = &tile;
    args.text = detail;
    args.size = 0.6 * bandHeight;
    args.color = BLACK;
    args.bold = true;
    args.multiline = false;
    args.align = "center";
    // The oversample is divided out again: the detail is drawn straight into the tile at its final
    // size, over the band already there.
    args.width = std::max(1, Cut(boxWidth / oversample));
    args.height = std::max(1, Cut(bandHeight));
    args.offsetX = cellPaddingX / 2.0;
    // The text box begins 0.15 of the band height below the band's upper edge.
    args.offsetY = std::floor(cellPaddingY + pictureHeight - 0.85 * bandHeight) - lift;
    (void)TextRenderer::DrawText(args);
}

// A highlight of the right size is kept; after a change of the cell size it is replaced. It has
// the size of a whole cell, so it can be laid over a tile without an offset of its own.
void MenuScreen::EnsureHighlight(bool inside) {
    std::shared_ptr<GpuSprite>& highlight = inside ? insideHighlight : pictureHighlight;
    if (highlight && highlight->width == itemWidth && highlight->height == itemHeight) return;
    RemoveViewOf(highlight);
    platform::Bitmap bitmap = NewBitmap(itemWidth, itemHeight);
    {
        platform::Canvas canvas(bitmap);
        if (inside) {
            const double half = outlineWidth / 2.0;
            DrawRoundedCard(canvas, cellPaddingX + half, cellPaddingY + half, pictureWidth - outlineWidth,
                            insideButtonHeight - outlineWidth, insideCornerSize);
            canvas.Fill(WHITE, 1, true);
            canvas.Stroke(outlineWidth, WHITE);
        } else {
            DrawRoundedCard(canvas, cellPaddingX, cellPaddingY, pictureWidth, pictureHeight,
                            pictureCornerSize);
            canvas.Fill(WHITE);
        }
    }
    highlight = NewUiView(bitmap, inside ? "buttonOnTextureBitmapH" : "buttonOnTextureBitmap");
    (void)GpuRenderer::MoveView(highlight, 1);
    if (menuButton) (void)GpuRenderer::MoveView(menuButton, 1);
}

void MenuScreen::BuildPictureFocusFrame() {
    if (pictureFocusFrame) return;
    // At a picture height of 160 the line is 8 wide and its middle runs 6.4 outside the picture,
    // so the frame covers 2.4 to 10.4 outside the edge. The corner grows with it, by 185.6 / 160 =
    // 1.16.
    const int line = Cut(0.05 * pictureHeight);
    const double height = std::max(pictureHeight, 1);
    platform::Bitmap bitmap = NewBitmap(itemWidth, itemHeight);
    {
        platform::Canvas canvas(bitmap);
        DrawRoundedCard(canvas, cellPaddingX - 0.8 * line, cellPaddingY - 0.8 * line,
                        pictureWidth + 1.6 * line, pictureHeight + 1.6 * line,
                        pictureCornerSize * (pictureHeight + 3.2 * line) / height);
        canvas.Stroke(line, FOCUS_GREY);
    }
    pictureFocusFrame = NewUiView(bitmap, "focusImage");
    (void)GpuRenderer::MoveView(pictureFocusFrame, 1);
    (void)GpuRenderer::BringViewToFront(pictureFocusFrame);
}

void MenuScreen::BuildInsideFocusFrame() {
    if (insideFocusFrame) return;
    const double height = std::max(insideButtonHeight, 1);
    platform::Bitmap bitmap = NewBitmap(itemWidth, itemHeight);
    {
        platform::Canvas canvas(bitmap);
        DrawRoundedCard(
            canvas, cellPaddingX, cellPaddingY, pictureWidth, insideButtonHeight,
            insideCornerSize * (insideButtonHeight + 2 * Cut(0.08 * insideButtonHeight)) / height);
        // The path follows the button's edge, so half of the doubled line lies outside and half
        // inside.
        canvas.Stroke(2.0 * outlineWidth, FOCUS_GREY);
    }
    insideFocusFrame = NewUiView(bitmap, "focusImageH");
    (void)GpuRenderer::MoveView(insideFocusFrame, 1);
}

// Places and fades the bar for this frame and returns true if anything about it changed on screen.
bool MenuScreen::UpdateScrollBar() {
    if (GpuRenderer::vrMode) {
        const bool wasShown = scrollBar && scrollBar->visible;
        if (wasShown) scrollBar->visible = false;
        return wasShown;
    }
    double bottom = 0;
    double span = 0;
    if (items != nullptr && !items->empty()) {
        // The extent comes from the first and last entries alone, so the last one must also be the
        // lowest.
        const MenuItem& last = *items->back();
        bottom = last.cellY + last.itemHeight;
        span = bottom - items->front()->cellY;
    } else if (SettingsScreen::IsSettingsPageShown()) {
        bottom = SettingsScreen::state.pageHeight;
        span = bottom - (titleBar ? titleBar->y + titleBar->height : 0);
    } else {
        return false;
    }
    bool changed = false;
    const auto hide = [&] {
        if (scrollBar && scrollBar->visible) {
            scrollBar->visible = false;
            changed = true;
        }
    };
    // Everything fits into the window. Clearing the activity time keeps old scrolling from waking
    // the bar once the content grows.
    if (bottom <= windowHeight) {
        scrollActivityTime = 0;
        hide();
        return changed;
    }
    if (!(span > 0)) {
        hide();
        return changed;
    }
    if (!scrollBar) {
        // One pixel high and stretched by scaleY to its length, so a new length needs no new
        // bitmap. A side margin of 24 makes it 12 wide, or 8 on screens above 7 inches.
        platform::Bitmap bar = NewBitmap(sideMargin / (screenInches > 7 ? 3 : 2), 1);
        bar.Fill(0xFF000000 | LIGHT_GREY);
        scrollBar = GpuRenderer::AddSceneView(&bar);
        if (scrollBar->texture) scrollBar->texture->debugName = "scrollBar";
        scrollBar->visible = false;
        scrollBar->alpha = 0;
    }
    const int m = scrollBar->width;
    const double track = windowHeight - 2.0 * m - barHeight;
    // The list offset is negative when scrolled down. With a window height of 800, a bar width of
    // 10, a barHeight of 60 and a span of 1600 the track is 720; at an offset of -400 the bar runs
    // from 250 to 610.
    int top = Cut(m + track * -GetListY() / span + barHeight);
    int end = Cut(top + track * windowHeight / span);
    // Dragging the list past its ends shortens the bar at the margin instead of pushing it out of
    // the window.
    top = std::max(top, m);
    end = std::min(end, windowHeight - m);
    // In Arabic the bar stands at the left edge; on either side it keeps a gap of its own width.
    const double x = windowX + (Arabic() ? m : windowWidth - 2 * m);
    const double y = windowY + top;
    const double scaleY = (windowY + end) - y;
    if (scrollBar->x != x || scrollBar->y != y || scrollBar->scaleY != scaleY) {
        scrollBar->x = x;
        scrollBar->y = y;
        scrollBar->scaleY = scaleY;
        changed = true;
    }
    const int now = FrameClock::state.now;
    // A shown time of 0 means the bar is at rest; new activity then starts all three clocks
    // together.
    if (scrollActivityTime > 0 && scrollBarShownAt == 0)
        scrollActivityTime = scrollBarShownAt = scrollBarHoldTime = now;
    double alpha = scrollBar->alpha;
    // Fades in over 200 ms: 50 ms after the start the alpha is 0.25.
    const double fadeIn = (now - scrollBarShownAt) / 200.0;
    if (fadeIn < 1) {
        alpha = fadeIn;
        scrollActivityTime = scrollBarHoldTime = now;
    } else if (PanoramaViewer::shell.pointerDown) {
        alpha = 1;
        scrollActivityTime = scrollBarHoldTime = now;
    } else if ((now - scrollActivityTime) / 500.0 < 1) {
        alpha = 1;
        scrollBarHoldTime = now;
    } else {
        // Full strength lasts 500 ms after the last activity, then the bar fades for another 500
        // ms. The hold time stopped at the last full frame, so 250 ms after that frame the alpha
        // is 0.5.
        alpha = 1 - (now - scrollBarHoldTime) / 500.0;
        if (alpha <= 0) {
            alpha = 0;
            // Back at rest: the next activity begins with a fade-in again.
            scrollActivityTime = scrollBarShownAt = scrollBarHoldTime = 0;
        }
    }
    if (alpha != scrollBar->alpha) {
        scrollBar->alpha = alpha;
        scrollBar->visible = alpha > 0;
        changed = true;
    }
    return changed;
}

void MenuScreen::RemoveSharedViews() {
    for (std::shared_ptr<GpuSprite>* view :
         {&backgroundView, &titleLogoView, &titleBar, &backButton, &pauseButton, &cameraButton, &trashButton,
          &downloadButton, &menuButton, &vrButton, &vrWindowFrame, &insideHighlight, &pictureHighlight,
          &insideFocusFrame, &pictureFocusFrame, &scrollBar}) {
        RemoveViewOf(*view);
    }
}

// The drawn shapes go along with the views, so the next tiles are composed with the sizes then in
// force. A null list still releases all shared views.
void MenuScreen::DisposeViews(const MenuList* list, bool keepPictures) {
    RemoveSharedViews();
    ReleaseItemViews(list, keepPictures);
    SettingsScreen::CloseSettingsPage();
    cardShape.reset();
    stackedCardsPicture.reset();
    detailBandShape.reset();
    insideOutlineShape.reset();
    insideOutlineDimShape.reset();
    backgroundReady = false;
}

void MenuScreen::ReleaseItemViews(const MenuList* list, bool keepPictures) {
    if (list == nullptr) return;
    for (MenuItem* item : *list) {
        // Entries without a view are passed over entirely, so their thumbnails stay even when
        // pictures are not to be kept.
        if (!item->tileView) continue;
        GpuRenderer::RemoveView(item->tileView, true);
        item->tileView = nullptr;
        if (!keepPictures) item->ReleaseThumbnail();
    }
}

void MenuScreen::Hide() {
    DisposeViews(items, false);
    // This drops the network listener only if the shell's inMenu is already false; while it is
    // still true, the call keeps the listener or may even start one.
    UpdateNetworkListener();
}

void MenuScreen::AttachTo() {
    // A list that is still set is kept as it stands; only a menu without one asks for a new
    // layout.
    if (items == nullptr) layoutDirty = true;
}
