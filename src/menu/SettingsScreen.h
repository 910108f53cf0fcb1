#pragma once
// The settings page of the menu with its about block and links, the viewer-settings pages, the one switch into
// and out of stereo VR, the sensor hints, and the dialog slot of the menu side (separate from the viewer's).
// The menu screen owns one. It comes with the settings-screen work; until then it shows nothing, VR stays off
// and the slot stays empty.

#include <memory>

class MenuScreen;
class MessageDialog;

class SettingsScreen {
public:
    struct State {
        // The dialog slot of the menu, the settings screen, the profile codec and the QR scanner.
        std::unique_ptr<MessageDialog> activeDialog;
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
    // Acts on the answer of the dialog in the slot; true when a scanned viewer was kept.
    static bool OnDialogClosed();
    static void StartViewerParamAdjust();
    static void ActivateItem();
    static void BuildSettingsPage();
    [[nodiscard]] static bool IsSettingsPageShown();
};
