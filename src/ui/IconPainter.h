#pragma once
// The program's 22 vector icons, drawn by name at any size into a vector shape of the 2D layer: dialog
// buttons, the menu's toolbar and tiles, the settings page and the VR buttons draw that shape into the
// bitmap of a view. Every icon is a few polygons, rectangles, circles and strokes at fixed fractions of the
// size, so it scales without pictures.
//
// Groups: shapes that share one fill (rings, squares, cells, rays, stripes, arrows, notches) are one group,
// in which overlaps leave holes by the even-odd rule; separate parts of one colour (the bin's handle and lid,
// a camera's lens and body, a viewer's nose) are groups of their own, drawn in order, so that they join
// where they overlap.

#include <cstdint>
#include <string_view>

#include "platform/graphics2d.h"

class IconPainter {
public:
    static constexpr std::string_view PAUSE = "PAUSE";
    static constexpr std::string_view CAMERA = "CAMERA";
    static constexpr std::string_view TRASH = "TRASH";
    static constexpr std::string_view CHECK = "CHECK";
    static constexpr std::string_view CANCEL = "CANCEL";
    static constexpr std::string_view BACK = "BACK";
    static constexpr std::string_view FORWARD = "FORWARD";
    static constexpr std::string_view DLOAD = "DLOAD";
    static constexpr std::string_view HOTSPOT = "HOTSPOT";
    static constexpr std::string_view FLARE = "FLARE";
    static constexpr std::string_view TWIN = "TWIN";
    static constexpr std::string_view TURN = "TURN";
    static constexpr std::string_view BRIGHTNESS = "BRIGHTNESS";
    static constexpr std::string_view DETAIL = "DETAIL";
    static constexpr std::string_view MENU = "MENU";
    static constexpr std::string_view DISC = "DISC";
    static constexpr std::string_view COMPASS = "COMPASS";
    static constexpr std::string_view RECYCLE = "RECYCLE";
    static constexpr std::string_view VR_GOGGLE = "VR_GOGGLE";
    static constexpr std::string_view VR_NO_GOGGLE = "VR_NO_GOGGLE";
    static constexpr std::string_view SETTINGS = "SETTINGS";
    static constexpr std::string_view EXIT = "EXIT";

    // Every name.
    static constexpr std::string_view NAMES[] = {
        PAUSE, CAMERA, TRASH,  DLOAD, HOTSPOT, FLARE,   TWIN,    TURN,      BRIGHTNESS,   DETAIL,   MENU,
        DISC,  CHECK,  CANCEL, BACK,  FORWARD, COMPASS, RECYCLE, VR_GOGGLE, VR_NO_GOGGLE, SETTINGS, EXIT,
    };
    // The icons whose style selects a variant (0, or any other value).
    static constexpr std::string_view STYLED[] = {PAUSE, CAMERA, BACK, FORWARD, VR_GOGGLE, SETTINGS};

    // The named icon with its top-left corner at (x, y). accent is used by TRASH only, lineWidth by BACK,
    // FORWARD and CAMERA only; the white icons ignore colour. An unknown name, or a size that is not a
    // positive finite number, gives an empty shape.
    [[nodiscard]] static platform::VectorShape DrawIcon(std::string_view name, int style, double size,
                                                        uint32_t accent = 0x000000, double x = 0,
                                                        double y = 0, double lineWidth = 0,
                                                        uint32_t colour = 0xFFFFFF);
};
