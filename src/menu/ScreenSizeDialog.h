#pragma once
// The screen-size calibration page: rulers (centimetres or inches) along both long edges, or a bank card's
// outline, drawn at the size the current density gives, a picture of the screen with its diagonal, arrows
// that step the diagonal by 0.01 inch, and Cancel, Save, unit and Reset buttons; a drag across the page
// stretches the rulers. Every change applies live to the renderer's screenDpi and userDpi; Cancel puts back
// the values of the opening. The menu keeps one in screenSizeEditor and closes it once `result` is set.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics2d.h"
#include "platform/stage.h"

class GpuSprite;

class ScreenSizeDialog {
public:
    static constexpr std::string_view OK = "OK";
    static constexpr std::string_view CANCEL = "CANCEL";
    static constexpr std::string_view UNIT = "UNIT";
    static constexpr std::string_view RESET = "RESET";
    static constexpr std::string_view ARROW_UP = "ARROW_UP";
    static constexpr std::string_view ARROW_DOWN = "ARROW_DOWN";
    static constexpr std::string_view CM = "CM";
    static constexpr std::string_view INCH = "INCH";
    static constexpr std::string_view CARD = "CARD";

    // From the settings page, whose page is built again when the dialog is answered. The owner disposes it.
    explicit ScreenSizeDialog(bool fromSettings = false);
    ScreenSizeDialog(const ScreenSizeDialog&) = delete;
    ScreenSizeDialog& operator=(const ScreenSizeDialog&) = delete;

    std::string rulerUnit{CM};
    std::optional<std::string> focusedButton;
    std::optional<std::string> result;  // OK or CANCEL once answered
    double ppiAtOpen = 0;
    double userPpiAtOpen = 0;
    bool fromSettingsScreen = false;
    double dragStartX = std::numeric_limits<double>::quiet_NaN();
    double dragStartY = std::numeric_limits<double>::quiet_NaN();
    double dragStartPpi = 0;
    int rulerBand = 0;
    uint32_t panelColor = 0xFFFFFF;
    uint32_t okColor = 0x00A000;
    uint32_t cancelColor = 0xA00000;

    std::shared_ptr<GpuSprite> panelSprite;
    std::shared_ptr<GpuSprite> rulerView;
    std::shared_ptr<GpuSprite> rulerMirrorView;  // shares rulerView's texture
    std::shared_ptr<GpuSprite> rulerLabelsView;
    std::shared_ptr<GpuSprite> rulerLabelsMirrorView;  // shares rulerLabelsView's texture
    std::shared_ptr<GpuSprite> diagonalPicture;
    std::shared_ptr<GpuSprite> diagonalText;
    std::shared_ptr<GpuSprite> arrowUpButton;
    std::shared_ptr<GpuSprite> arrowDownButton;
    std::shared_ptr<GpuSprite> cancelButton;
    std::shared_ptr<GpuSprite> okButton;
    std::shared_ptr<GpuSprite> unitButton;
    std::shared_ptr<GpuSprite> resetButton;

    // With keepViews false every view is built anew; with true only the rulers or card are rescaled and the
    // diagonal rewritten. Nothing while the view width is 0.
    void Layout(bool keepViews = false);
    void DrawButtons();
    std::shared_ptr<GpuSprite> MakeButton(std::string_view label, std::string_view icon, uint32_t colour,
                                          int width, int height, bool focused, bool pressed);
    // A line of width w from (x1, y1) to 90 % of the way to (x2, y2) with a notched head at (x2, y2).
    [[nodiscard]] static platform::VectorShape DrawArrow(double x1, double y1, double x2, double y2, double width,
                                                         uint32_t colour);
    // The diagonal changed by delta inches, rounded to 0.01, the density clamped to the allowed range.
    void StepDiagonal(double delta);
    bool UpdateHover(double x, double y);
    // The dialog protocol: true when the owner must look at result (up and key) or the pointer is over a
    // button (down, hover).
    bool OnPointerDown(double x, double y);
    bool OnPointerDrag(double x, double y);
    bool OnPointerHover(double x, double y);
    bool OnPointerUp(double x, double y, bool dragged);
    bool OnKeyUp(const platform::KeyEvent& event);
    // Removes every view; textures only of the views that own them.
    void Dispose();

    // The quantities of one layout.
    struct Quantities {
        double pixelsPerUnit = 0;  // screen pixels per centimetre or inch
        int units = 0;
        int tickSpacing = 0;  // ruler pixels
        int ticksPerUnit = 0;
        int rulerPerUnit = 0;  // ruler pixels per unit
        int rulerLength = 0;
        double thickness = 0;
        int zeroOffset = 0;
        int band = 0;
        double cardWidth = 0;  // on screen
    };
    [[nodiscard]] Quantities Measure() const;
    // The diagonal as the text view shows it (the inch mark first in Arabic).
    [[nodiscard]] static std::string DiagonalText();

private:
    [[nodiscard]] bool Landscape() const;
    void BuildRuler(const Quantities& q);
    void PlaceRuler(const Quantities& q);
    void BuildScreenPicture();
    void UpdateDiagonal();
    // The density answer's three updates: buttons, the page's value texts, the settings page.
    void Answer(std::string_view answer);
    void SetDensity(double density);
    [[nodiscard]] std::optional<std::string> ButtonAt(double x, double y) const;
};
