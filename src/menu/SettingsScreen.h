#pragma once
// The settings page of the menu with its about block and links, the viewer-settings pages, the one switch
// into and out of stereo VR, the sensor hints, and the dialog slot of the menu side (separate from the
// viewer's). The menu screen owns one. It comes with the settings-screen work; until then it shows nothing,
// VR stays off and the slot stays empty.

#include <memory>
#include <string_view>

class GpuSprite;
class MenuScreen;
class MessageDialog;

class SettingsScreen {
public:
    struct State {
        // The dialog slot of the menu, the settings screen, the profile codec and the QR scanner.
        std::unique_ptr<MessageDialog> activeDialog;
        int pageHeight = 0;  // the page's content height in list coordinates, its gaps included
        std::shared_ptr<GpuSprite> highlightedItem;  // the button under the pointer or the gaze
        void Reset();
    };
    static State state;
    static void Reset() { state.Reset(); }

    explicit SettingsScreen(MenuScreen* menu);

    MenuScreen* menu = nullptr;

    // Enters or leaves stereo VR; false when a sensor hint is shown instead.
    static bool SetVrMode(bool on);
    // False when a hint was shown (the step to take afterwards is remembered).
    static bool ShowSensorHint();
    // The same before entering VR or adjusting the given parameter (the step taken once the hint is accepted).
    static bool ShowSensorHint(bool enterVr, std::string_view parameterKey);
    // Acts on the answer of the dialog in the slot; true when a scanned viewer was kept.
    static bool OnDialogClosed();
    static void StartViewerParamAdjust();
    static void ActivateItem();
    static void BuildSettingsPage();
    [[nodiscard]] static bool IsSettingsPageShown();
    // Writes a pending change and removes the page's views.
    static void CloseSettingsPage();
    // The page follows the menu's list offset.
    static void ScrollSettingsItems();
    // The progress of moving or checking stored files; true when something shown changed.
    static bool Update();
    // Screen coordinates; true when the page took the event.
    static bool OnPointerDown(double x, double y);
    static bool OnPointerDrag(double x, double y);
    static bool OnPointerHover(double x, double y);
    // A release on the page; true when a leaf is open afterwards.
    static bool OnPointerUp(double x, double y, bool dragged);
};
