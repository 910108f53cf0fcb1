#pragma once
// The context menu of the desktop build: a menu object holds the app's own items (a caption, whether it is
// visible, what choosing it does) and an about-to-open handler; the one attached to the stage opens on the
// right mouse button. The system talks to the static `ContextMenus` facade. Two implementations:
// - our own popup (the default), drawn with the 2D layer on the stage's 2D list at the pointer. It opens on a
//   right press when the menu has a visible item after its about-to-open handler ran, and closes on a choice,
//   Escape, or a press outside it. While it is open it takes the mouse and Escape for itself; a right press
//   never reaches the app's pointer listeners either way;
// - the scriptable one of tests: nothing is drawn; tests open the menu and choose items, and it can be told
//   to take no items of the app's own (as a platform whose menu has none).
// The platform's own items do not exist here; hiding them is recorded.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class DisplayObject;
struct KeyEvent;
struct PointerEvent;

class ContextMenu {
public:
    struct Item {
        std::string caption;
        bool visible = true;
        std::function<void()> chosen;
    };

    explicit ContextMenu(bool ownItems) : takesItems(ownItems) {}

    // Whether the platform's menu takes items of the app's own.
    [[nodiscard]] bool TakesItems() const { return takesItems; }
    void HideBuiltInItems() { builtInItemsHidden = true; }
    [[nodiscard]] bool BuiltInItemsHidden() const { return builtInItemsHidden; }
    // The new item's index; -1 (nothing added) when the menu takes no items.
    int AppendItem(std::string caption, bool visible, std::function<void()> chosen);
    void SetItemVisible(int index, bool visible);
    [[nodiscard]] const std::vector<Item>& Items() const { return items; }
    void OnAboutToOpen(std::function<void()> handler) { aboutToOpen = std::move(handler); }

    // Runs the about-to-open handler; true when an item is visible afterwards.
    bool PrepareOpen();
    // Runs the item's chosen handler (nothing out of range or for a hidden item).
    void Choose(int index);

private:
    bool takesItems;
    bool builtInItemsHidden = false;
    std::vector<Item> items;
    std::function<void()> aboutToOpen;
};

class ContextMenus {
public:
    // A new menu of the installed implementation.
    [[nodiscard]] static std::shared_ptr<ContextMenu> Make();
    // The menu the right button opens (none: no menu); an open popup of another menu closes.
    static void Attach(std::shared_ptr<ContextMenu> menu);
    [[nodiscard]] static std::shared_ptr<ContextMenu> Attached();

    // The scriptable implementation (tests) instead of the popup; takesItems as a platform would say.
    static void UseScriptable(bool takesItems = true);
    // The popup again, nothing attached (tests).
    static void Reset();

    // Opens the attached menu at a stage point as the right button would; true when it opened (the
    // scriptable menu only records that it is open).
    static bool Open(double x, double y);
    [[nodiscard]] static bool IsOpen();
    // Chooses the visible item with this caption of the open menu, as a click on it; false when there is none.
    static bool Select(const std::string& caption);
    static void CloseMenu();
    // The popup's node on the stage's 2D list while it is open (none for the scriptable menu).
    [[nodiscard]] static std::shared_ptr<DisplayObject> PopupView();

    // The stage's input first goes here: true when the menu took the event.
    static bool TakePointer(const PointerEvent& event);
    static bool TakeKey(bool down, const KeyEvent& event);
};

}  // namespace platform
