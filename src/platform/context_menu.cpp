// The context menu: the menu objects, the popup drawn on the stage's 2D list, and the scriptable menu.
#include "platform/context_menu.h"

#include <algorithm>
#include <cmath>

#include "platform/display_list.h"
#include "platform/graphics2d.h"
#include "platform/stage.h"
#include "platform/text.h"

namespace platform {

// Items are appended and not removed or reordered, so an index handed out here stays good for the
// menu's life, hidden or not.
int ContextMenu::AppendItem(std::string caption, bool visible, std::function<void()> chosen) {
    if (!takesItems) return -1;
    items.push_back(Item{std::move(caption), visible, std::move(chosen)});
    return static_cast<int>(items.size()) - 1;
}

void ContextMenu::SetItemVisible(int index, bool visible) {
    // An index out of range is ignored, including the -1 that AppendItem gives when it adds
    // nothing. A popup already on screen keeps its rows until it is opened again.
    if (index >= 0 && index < static_cast<int>(items.size())) items[static_cast<size_t>(index)].visible = visible;
}

bool ContextMenu::PrepareOpen() {
    if (aboutToOpen) {
        const auto handler = aboutToOpen;  // it may replace itself
        handler();
    }
    // Looked at after the handler, which may have added, shown or hidden items; an empty menu
    // gives false.
    return std::any_of(items.begin(), items.end(), [](const Item& item) { return item.visible; });
}

void ContextMenu::Choose(int index) {
    if (index < 0 || index >= static_cast<int>(items.size())) return;
    const Item& item = items[static_cast<size_t>(index)];
    if (!item.visible || !item.chosen) return;
    // The copy also survives a handler that appends items, which may move the vector that the
    // reference points into.
    const auto chosen = item.chosen;  // the handler may drop the menu
    chosen();
}

namespace {

constexpr double FONT_SIZE = 14;
constexpr double ROW_HEIGHT = 24;
constexpr double PADDING_X = 12;
constexpr double PADDING_Y = 4;
constexpr double MIN_WIDTH = 120;
constexpr uint32_t PANEL_COLOR = 0xF4F4F4;
constexpr uint32_t BORDER_COLOR = 0x808080;
constexpr uint32_t HOVER_COLOR = 0xCCDDF5;
constexpr uint32_t TEXT_COLOR = 0x000000;

// One state serves the whole facade. A popup exists only together with an open menu, while the
// scriptable menu is open without one; rows index into the open menu's items.
struct MenusState {
    bool scriptable = false;
    bool scriptableTakesItems = true;
    std::shared_ptr<ContextMenu> attached;
    // The open menu, its visible rows (item indices) and the popup's node and box.
    std::shared_ptr<ContextMenu> open;
    std::vector<int> rows;
    std::shared_ptr<DisplayObject> popup;
    double width = 0;
    int hovered = -1;
    // The release of a press the menu took, and the key-up of an Escape it took.
    bool takeLeftRelease = false;
    // Both flags outlive CloseMenu, because the release or key-up arrives when the menu is already
    // gone.
    bool takeEscapeUp = false;
};

// Reset assigns over this one object, so references taken from here stay valid across it.
MenusState& State() {
    static MenusState state;
    return state;
}

// Shared by measuring and drawing, so the width ShowPopup computes fits the text DrawPopup paints.
TextField CaptionField(const std::string& caption) {
    TextField field;
    TextFormat format;
    format.size = FONT_SIZE;
    format.color = TEXT_COLOR;
    field.SetFormat(format);
    field.SetText(caption);
    return field;
}

// The popup's picture for the open menu's rows, with the hovered one marked.
std::shared_ptr<const Bitmap> DrawPopup() {
    auto& state = State();
    const auto& items = state.open->Items();
    // Three rows give 2 * 4 + 24 * 3 = 80.
    const int height = static_cast<int>(std::ceil(2 * PADDING_Y + ROW_HEIGHT * static_cast<double>(state.rows.size())));
    auto picture = std::make_shared<Bitmap>(static_cast<int>(std::ceil(state.width)), height);
    Canvas canvas(*picture);
    canvas.Rect(0, 0, state.width, height);
    canvas.Fill(PANEL_COLOR);
    for (size_t row = 0; row < state.rows.size(); ++row) {
        const double top = PADDING_Y + ROW_HEIGHT * static_cast<double>(row);
        if (static_cast<int>(row) == state.hovered) {
            canvas.Rect(1, top, state.width - 2, ROW_HEIGHT);
            canvas.Fill(HOVER_COLOR);
        }
        const TextField field = CaptionField(items[static_cast<size_t>(state.rows[row])].caption);
        // The gutter is taken off so that the text itself, rather than the field's edge, is
        // centred in the row and starts at the padding.
        const double textTop = top + (ROW_HEIGHT - field.TextHeight()) / 2 - TEXT_FIELD_GUTTER;
        field.Draw(canvas, PADDING_X - TEXT_FIELD_GUTTER, textTop);
    }
    // Drawn last to lie over the panel, and set in by half a unit so that a stroke of width 1
    // falls wholly inside the picture.
    canvas.Rect(0.5, 0.5, state.width - 1, height - 1);
    canvas.Stroke(1, BORDER_COLOR);
    return picture;
}

// The visible row under a stage point, or -1.
int RowAt(double x, double y) {
    const auto& state = State();
    if (!state.popup) return -1;
    const double localX = x - state.popup->x;
    const double localY = y - state.popup->y - PADDING_Y;
    // A negative localY has to go before the cast, which truncates toward zero and would turn the
    // top padding into row 0. With y 30 below the popup's top, localY is 26 and the row is 1; the
    // bottom padding gives a row past the last and so -1.
    if (localX < 0 || localX >= state.width || localY < 0) return -1;
    const int row = static_cast<int>(localY / ROW_HEIGHT);
    return row < static_cast<int>(state.rows.size()) ? row : -1;
}

// Needs state.open set. Rows, width and the hovered row are settled before DrawPopup, which reads
// them.
void ShowPopup(double x, double y) {
    auto& state = State();
    const auto& items = state.open->Items();
    state.rows.clear();
    double widest = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].visible) continue;
        state.rows.push_back(static_cast<int>(i));
        widest = std::max(widest, CaptionField(items[i].caption).TextWidth());
    }
    // A widest caption of 130.4 gives 155; one of 80 gives 104 and is raised to 120.
    state.width = std::max(MIN_WIDTH, std::ceil(widest + 2 * PADDING_X));
    state.hovered = -1;
    state.popup = std::make_shared<DisplayObject>();
    state.popup->bitmap = DrawPopup();
    // At the pointer, moved back inside the stage where it would leave it.
    const double right = Stage::Width() - state.width;
    const double bottom = Stage::Height() - state.popup->bitmap->Height();
    // The lower bound is applied last, so a popup larger than the stage keeps its top left corner
    // in view. On a stage 800 wide, a popup of 155 opened at x 700 moves to 645.
    state.popup->x = std::max(0.0, std::min(x, right));
    state.popup->y = std::max(0.0, std::min(y, bottom));
    DisplayList::Root()->AddChild(state.popup);
}

void Hover(int row) {
    auto& state = State();
    // Moves within one row cost no redraw.
    if (row == state.hovered || !state.popup) return;
    state.hovered = row;
    state.popup->bitmap = DrawPopup();
}

}  // namespace

std::shared_ptr<ContextMenu> ContextMenus::Make() {
    const auto& state = State();
    // The popup takes items whatever scriptableTakesItems says. The menu keeps the value it is
    // made with, so a later UseScriptable does not change it.
    return std::make_shared<ContextMenu>(!state.scriptable || state.scriptableTakesItems);
}

void ContextMenus::Attach(std::shared_ptr<ContextMenu> menu) {
    auto& state = State();
    // Attaching the open menu again leaves it open; attaching null closes it.
    if (state.open && state.open != menu) CloseMenu();
    state.attached = std::move(menu);
}

std::shared_ptr<ContextMenu> ContextMenus::Attached() {
    return State().attached;
}

void ContextMenus::UseScriptable(bool takesItems) {
    CloseMenu();
    State().scriptable = true;
    State().scriptableTakesItems = takesItems;
}

void ContextMenus::Reset() {
    // Closing comes first, since dropping the state alone would leave the popup's node on the
    // stage's root.
    CloseMenu();
    State() = MenusState{};
}

bool ContextMenus::Open(double x, double y) {
    auto& state = State();
    CloseMenu();
    // This copy keeps the menu alive while its about-to-open handler runs, even if the handler
    // attaches another.
    const std::shared_ptr<ContextMenu> menu = state.attached;
    if (!menu || !menu->PrepareOpen()) return false;
    state.open = menu;
    if (!state.scriptable) ShowPopup(x, y);
    return true;
}

bool ContextMenus::IsOpen() {
    return State().open != nullptr;
}

bool ContextMenus::Select(const std::string& caption) {
    auto& state = State();
    if (!state.open) return false;
    const std::shared_ptr<ContextMenu> menu = state.open;
    const auto& items = menu->Items();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].visible && items[i].caption == caption) {
            // Closed before the handler runs, so the handler may open a menu that then stays open.
            // Of equal captions the first visible one is chosen, and an item without a handler
            // still counts as chosen.
            CloseMenu();
            menu->Choose(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

// May be called with nothing open. The attached menu and the two take flags are left as they are.
void ContextMenus::CloseMenu() {
    auto& state = State();
    if (state.popup && state.popup->Parent() != nullptr) state.popup->Parent()->RemoveChild(state.popup.get());
    state.popup.reset();
    state.open.reset();
    state.rows.clear();
    state.hovered = -1;
}

std::shared_ptr<DisplayObject> ContextMenus::PopupView() {
    return State().popup;
}

bool ContextMenus::TakePointer(const PointerEvent& event) {
    auto& state = State();
    if (event.button == PointerButton::Right && !event.touch) {
        if (event.phase == PointerPhase::Down) (void)Open(event.x, event.y);
        return true;
    }
    // Tested before the open check, because the press that set the flag has already closed the
    // menu.
    if (event.phase == PointerPhase::Up && state.takeLeftRelease) {
        state.takeLeftRelease = false;
        return true;
    }
    if (!state.open || state.scriptable) return false;
    switch (event.phase) {
        case PointerPhase::Move:
            Hover(RowAt(event.x, event.y));
            return true;
        case PointerPhase::Down: {
            const int row = RowAt(event.x, event.y);
            const std::shared_ptr<ContextMenu> menu = state.open;
            // Read before CloseMenu clears the rows. With item 0 hidden and items 1 and 2 visible,
            // rows is {1, 2} and a press on row 0 chooses item 1; a press outside gives -1 and
            // just closes.
            const int item = row >= 0 ? state.rows[static_cast<size_t>(row)] : -1;
            state.takeLeftRelease = true;
            CloseMenu();
            if (item >= 0) menu->Choose(item);
            return true;
        }
        case PointerPhase::Up:
            return true;
        case PointerPhase::Leave:
            // The highlight goes, but the event is passed on so that others learn of the leave
            // too.
            Hover(-1);
            return false;
    }
    return false;
}

bool ContextMenus::TakeKey(bool down, const KeyEvent& event) {
    auto& state = State();
    if (event.keyCode != KEY_ESCAPE) return false;
    if (!down && state.takeEscapeUp) {
        state.takeEscapeUp = false;
        return true;
    }
    // Escape closes the scriptable menu as well. An Escape press with no menu open passes through,
    // and so does its key-up.
    if (!down || !state.open) return false;
    CloseMenu();
    state.takeEscapeUp = true;
    return true;
}

}  // namespace platform
