// asset-art OUTDIR: draws the art that ships with the app, deterministically (the same bytes on every run
// with the tree's fontconfig file), and writes:
//   OUTDIR/assets.manifest            the asset package's 50 items in package order, for asset-pack
//   OUTDIR/logos/NAME.color.jpg, NAME.alpha.jpg   the 45 site logos and the stereo badge
//   OUTDIR/masks/NAME.png             the two view masks
//   OUTDIR/hints/NAME.jpg             the two hint pictures
//   OUTDIR/builtin/NAME.gif|jpg       the five pictures built into the program
//   OUTDIR/EmbeddedPictures.cpp       those five as byte arrays, compiled into the program
// It uses the platform layer only: the system library embeds what this tool writes.

#include "platform/filesystem.h"
#include "platform/graphics2d.h"
#include "platform/image_encoder.h"
#include "platform/text.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace stdfs = std::filesystem;
using platform::Bitmap;
using platform::Canvas;

// The package order of the logos; STEREO_LOGO_DAT stands between SANA_ and ULA_ as the package has it.
const char* const LOGO_SITES[] = {
    "BEDIR_BedirSehitligi",
    "HAYBER_HayberKaleleri",
    "HAYBER_TarihiBaraj",
    "ISTANBUL_BeylerbeyiSarayi",
    "ISTANBUL_DolmabahceSarayi",
    "ISTANBUL_IhlamurKasri",
    "ISTANBUL_KucuksuKasri",
    "ISTANBUL_YildizSaleKasri",
    "ISTANBUL_YildizSarayi",
    "KUVEYT_ArapOrgBinasi",
    "KUVEYT_BuyukCami",
    "KUVEYT_ElVezzanCamii",
    "KUVEYT_FatimaCamii",
    "KUVEYT_IslamiTipCamii",
    "KUVEYT_KurtulusKulesi",
    "KUVEYT_KuveytKuleleri",
    "KUVEYT_SafatMeydani",
    "KUVEYT_SehirMerkezi",
    "KUVEYT_YatLimani",
    "MEDINE_AnberiyeMescidi",
    "MEDINE_BelediyeBinasi",
    "MEDINE_CennetulBaki",
    "MEDINE_CumaMescidi",
    "MEDINE_KralFahdParki",
    "MEDINE_KubaMescidi",
    "MEDINE_MescidiKibleteyn",
    "MEDINE_MescidiNebevi",
    "MEDINE_MikatMescidi",
    "MEDINE_TarihiKapi",
    "MEDINE_TarihiTrenIstasyonu",
    "MEDINE_UhudSehidligi",
    "MEDINE_YediMescidler",
    "MEKKE_Arafat",
    "MEKKE_CennetulMualla",
    "MEKKE_CinMescidi",
    "MEKKE_HiraDagi",
    "MEKKE_HzMuhammedinDogduguYer",
    "MEKKE_MescidiAise",
    "MEKKE_MescidiAkabe",
    "MEKKE_MescidiNemire",
    "MEKKE_Mina",
    "MEKKE_Muzdelife",
    "MEKKE_SevrDagi",
    "SANA_ElSalihCamii",
    "STEREO",
    "ULA_Fil_Kayasi",
};
// The position matters: main passes it to MakeMask as the variant, so the first entry gets the
// pitch limit of -40 and the closed sector, and the second gets -55 without a sector.
const char* const MASK_SITES[] = {"MEKKE_MescidiHaramII", "MEKKE_MescidiHaram"};

// The fixed text positions in MakeLogo are laid out for this size, so a new size means moving them
// as well.
constexpr int LOGO_WIDTH = 320;
constexpr int LOGO_HEIGHT = 112;
constexpr int LOGO_QUALITY = 90;
constexpr int PICTURE_QUALITY = 88;

// Collects the results of a run. A failed write or encoding is reported and remembered, and the
// drawing goes on, so one run can name several failures.
struct Output {
    stdfs::path dir;
    // Each Make function that draws a package item appends its own line, so the order of the calls
    // in main is the order of the package.
    std::string manifest;
    // Goes from true to false and never back; main turns it into the exit code.
    bool ok = true;

    void Write(const std::string& relative, const std::vector<uint8_t>& bytes) {
        const auto written = platform::fs::WriteFile(
            dir / relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (!written.Ok()) {
            std::fprintf(stderr, "asset-art: cannot write %s: %s\n", relative.c_str(),
                         written.message.c_str());
            ok = false;
        }
    }
    // Takes the result of an encoder directly. An empty optional is reported as a failed encoding
    // and no file is written for it.
    void Write(const std::string& relative, const std::optional<std::vector<uint8_t>>& bytes) {
        if (!bytes) {
            std::fprintf(stderr, "asset-art: cannot encode %s\n", relative.c_str());
            ok = false;
            return;
        }
        Write(relative, *bytes);
    }
};

// FNV-1a: a colour per site that stays the same from build to build.
uint32_t NameHash(std::string_view name) {
    // Unsigned arithmetic wraps at 32 bits by definition, which the hash relies on.
    uint32_t hash = 2166136261u;
    // The cast makes bytes above 127 count the same whether char is signed or not.
    for (const char c : name) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    return hash;
}

// Turns hue in degrees, saturation and value (both 0 to 1) into 0xRRGGBB. Hue 200 with 0.55 and
// 0.85 gives h = 3.33, c = 0.4675, x = 0.3117 and m = 0.3825, hence red 98, green 177, blue 217,
// or 0x62B1D9. The hue must not be negative, because fmod keeps the sign.
uint32_t HueColor(double hue, double saturation, double value) {
    const double h = std::fmod(hue, 360.0) / 60.0;
    const double c = value * saturation;
    const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    // Each sixth of the colour circle has one full channel, one partial channel and one at zero.
    if (h < 1)
        r = c, g = x;
    else if (h < 2)
        r = x, g = c;
    else if (h < 3)
        g = c, b = x;
    else if (h < 4)
        g = x, b = c;
    else if (h < 5)
        r = x, b = c;
    else
        r = c, b = x;
    // Raises all three channels equally, so that the largest one reaches the value asked for.
    const double m = value - c;
    const auto channel = [m](double v) { return static_cast<uint32_t>(std::lround((v + m) * 255)); };
    return (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

// "MescidiNebevi" -> "Mescidi Nebevi"; "Fil_Kayasi" -> "Fil Kayasi".
std::string SpacedWords(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '_') {
            out += ' ';
            continue;
        }
        // A blank goes in only between a small and a capital letter, both plain ASCII. After an
        // underscore the previous character is not a small letter, so "Fil_Kayasi" does not get
        // two blanks.
        if (i > 0 && c >= 'A' && c <= 'Z' && name[i - 1] >= 'a' && name[i - 1] <= 'z') out += ' ';
        out += c;
    }
    return out;
}

// Draws text into a box that starts at x and is boxWidth wide, reducing the size as far as needed.
void DrawText(Bitmap& bitmap, const std::string& text, double size, uint32_t color, bool bold, double x,
              double y, double boxWidth, platform::TextAlign align = platform::TextAlign::CENTER) {
    platform::TextField field;
    platform::TextFormat format;
    format.size = size;
    format.color = color;
    format.bold = bold;
    format.align = align;
    field.SetFormat(format);
    field.SetBox(boxWidth, 0);
    field.SetAdvancedAntiAliasing(true);
    field.SetText(text);
    // Long names get smaller, so that they fit the box.
    while (field.TextWidth() > boxWidth - 2 * platform::TEXT_FIELD_GUTTER && format.size > 8) {
        // The field does not see a change to this local format until it is set again, and only
        // then does TextWidth measure the new size. The steps end at size 8, so a very long text
        // can still be wider than the box.
        format.size -= 1;
        field.SetFormat(format);
        field.SetText(text);
    }
    Canvas canvas(bitmap);
    field.Draw(canvas, x, y);
}

// A dome on a drum between two minarets: the mark every logo carries.
void DomeMark(Canvas& canvas, double cx, double baseY, double s, uint32_t color, double alpha) {
    // All parts are measured in s from the middle of the base line. With s = 22 and cx = 52, as on
    // the logos, the caps of the minarets reach from about x = 22 to x = 82, which leaves room for
    // the text at 100.
    canvas.NewPath();
    canvas.Rect(cx - 0.9 * s, baseY - 0.35 * s, 1.8 * s, 0.35 * s);
    canvas.MoveTo(cx - 0.75 * s, baseY - 0.35 * s);
    // The control points lie at 1.2 s, but a curve stays below its control points: the dome peaks
    // at 0.25 x 0.35 + 0.75 x 1.2, about 0.99 s.
    canvas.CurveTo(cx - 0.75 * s, baseY - 1.2 * s, cx + 0.75 * s, baseY - 1.2 * s, cx + 0.75 * s,
                   baseY - 0.35 * s);
    canvas.ClosePath();
    // Each side gets a shaft and a pointed cap that is slightly wider than the shaft. They join
    // the path of the dome, so the single Fill below paints the whole mark.
    for (const double side : {-1.25, 1.25}) {
        canvas.Rect(cx + side * s - 0.09 * s, baseY - 1.3 * s, 0.18 * s, 1.3 * s);
        canvas.MoveTo(cx + side * s - 0.12 * s, baseY - 1.3 * s);
        canvas.LineTo(cx + side * s, baseY - 1.65 * s);
        canvas.LineTo(cx + side * s + 0.12 * s, baseY - 1.3 * s);
        canvas.ClosePath();
    }
    canvas.Fill(color, alpha);
}

// Draws a logo as two pictures of the same size, one for the colour and one for the opacity in
// grey, because JPEG carries no alpha. Every shape has to be at the same place in both, so a
// change to one half needs the same change in the other.
void MakeLogo(Output& out, const std::string& site) {
    const bool stereo = site == "STEREO";
    const uint32_t hash = NameHash(site);
    // The badge has a fixed hue, and a site takes its own from the hash of its name. Renaming a
    // site therefore changes its colour.
    const double hue = stereo ? 200 : static_cast<double>(hash % 360);
    Bitmap color(LOGO_WIDTH, LOGO_HEIGHT);
    Bitmap alpha(LOGO_WIDTH, LOGO_HEIGHT);
    const double r = LOGO_HEIGHT * 0.45;
    {
        Canvas canvas(color);
        canvas.Paint(0x000000);
        canvas.NewPath();
        canvas.RoundRect(2, 2, LOGO_WIDTH - 4, LOGO_HEIGHT - 4, r);
        canvas.Fill(platform::Gradient::Linear(
            0, 0, 0, LOGO_HEIGHT, {{0, HueColor(hue, 0.55, 0.85), 1}, {1, HueColor(hue, 0.8, 0.35), 1}}));
        canvas.NewPath();
        canvas.RoundRect(6, 6, LOGO_WIDTH - 12, LOGO_HEIGHT - 12, r * 0.8);
        canvas.Stroke(2.5, 0xFFFFFF, 0.8);
        if (!stereo) DomeMark(canvas, 52, LOGO_HEIGHT * 0.72, 22, 0xFFFFFF, 0.95);
    }
    {
        Canvas canvas(alpha);
        canvas.Paint(0x000000);
        canvas.NewPath();
        canvas.RoundRect(2, 2, LOGO_WIDTH - 4, LOGO_HEIGHT - 4, r);
        // The plate is slightly see-through at 0.85, while the border, the mark and the lettering
        // are drawn in full white and stay opaque.
        canvas.Fill(0xFFFFFF, 0.85);
        canvas.NewPath();
        canvas.RoundRect(6, 6, LOGO_WIDTH - 12, LOGO_HEIGHT - 12, r * 0.8);
        canvas.Stroke(2.5, 0xFFFFFF);
        if (!stereo) DomeMark(canvas, 52, LOGO_HEIGHT * 0.72, 22, 0xFFFFFF, 1);
    }
    // The canvases above end with their blocks before DrawText opens its own on the same bitmaps.
    if (stereo) {
        DrawText(color, "3D", 54, 0xFFFFFF, true, 0, 18, LOGO_WIDTH);
        DrawText(alpha, "3D", 54, 0xFFFFFF, true, 0, 18, LOGO_WIDTH);
    } else {
        // Splits at the first underscore only: "ULA_Fil_Kayasi" gives the city "ULA" and the place
        // "Fil Kayasi". Every name that comes here needs an underscore; STEREO has none and takes
        // the other branch.
        const size_t split = site.find('_');
        const std::string city = site.substr(0, split);
        const std::string place = SpacedWords(site.substr(split + 1));
        const double size = 21;
        // The lettering goes into both pictures. Left out of the opacity, it would be as
        // see-through as the plate. The box is 208 wide from x = 100, which leaves 12 pixels at
        // the right edge.
        for (Bitmap* target : {&color, &alpha}) {
            DrawText(*target, place, size, 0xFFFFFF, true, 100, 30, LOGO_WIDTH - 112,
                     platform::TextAlign::LEFT);
            DrawText(*target, city, 14, 0xFFFFFF, false, 100, 62, LOGO_WIDTH - 112,
                     platform::TextAlign::LEFT);
        }
    }
    const std::string name = site + "_LOGO_DAT";
    out.Write("logos/" + name + ".color.jpg", platform::EncodeJpeg(color, LOGO_QUALITY));
    out.Write("logos/" + name + ".alpha.jpg",
              platform::EncodeJpeg(alpha, LOGO_QUALITY, platform::JpegSubsampling::GRAY));
    // The colour file comes first and the opacity file second.
    out.manifest += "pair " + name + " logos/" + name + ".color.jpg logos/" + name + ".alpha.jpg\n";
}

// An equirectangular mask: column x = (180 + yaw) x width / 360, row y = (90 - pitch) x height / 180. White
// where the view may turn, black where it may not: below a pitch limit, and for the second mask a closed
// sector.
void MakeMask(Output& out, const std::string& site, int variant) {
    constexpr int W = 1024, H = 512;
    Bitmap mask(W, H);
    Canvas canvas(mask);
    // Without smoothing the edges stay hard, so the mask holds only black and white and no grey in
    // between.
    canvas.SetSmoothing(false);
    canvas.Paint(0xFFFFFF);
    const double limitPitch = variant == 0 ? -40 : -55;
    canvas.NewPath();
    // A limit of -40 gives row 130 x 512 / 180, about 370, and -55 gives about 412. The rectangle
    // is a full H high and runs past the lower edge, so everything below the limit is covered.
    canvas.Rect(0, (90 - limitPitch) * H / 180.0, W, H);
    canvas.Fill(0x000000);
    if (variant == 0) {
        // A closed sector behind the start view: yaw 150..180 and -180..-150.
        canvas.NewPath();
        // The sector crosses the seam of the panorama and needs two rectangles: columns 0 to about
        // 85 and about 939 to 1024, which together make 60 degrees.
        canvas.Rect(0, 0, 30 * W / 360.0, H);
        canvas.Rect((180 + 150) * W / 360.0, 0, 30 * W / 360.0, H);
        canvas.Fill(0x000000);
    }
    const std::string name = site + "_MASK";
    // PNG is lossless. JPEG would blur the black and white at the edges.
    out.Write("masks/" + name + ".png", platform::EncodePng(mask));
    out.manifest += "bytes " + name + " masks/" + name + ".png\n";
}

// Draws an arc from fromDeg to toDeg with a head at its end. Zero degrees points right and y grows
// downward, so rising angles run clockwise and 270 or -90 is the top.
void Arrow(Canvas& canvas, double cx, double cy, double radius, double fromDeg, double toDeg,
           uint32_t color) {
    const double rad = std::numbers::pi / 180;
    canvas.NewPath();
    const int steps = 24;
    // Includes the last step, so 25 points make 24 chords and the arc ends exactly at toDeg.
    for (int i = 0; i <= steps; ++i) {
        const double a = (fromDeg + (toDeg - fromDeg) * i / steps) * rad;
        const double x = cx + radius * std::cos(a), y = cy + radius * std::sin(a);
        if (i == 0)
            canvas.MoveTo(x, y);
        else
            canvas.LineTo(x, y);
    }
    canvas.Stroke(6, color);
    // The tangent at the end of the arc points toward rising angles, so an arc drawn backwards
    // needs the sign turned round to have its head point forward.
    const double a = toDeg * rad, dir = toDeg > fromDeg ? 1 : -1;
    const double tx = cx + radius * std::cos(a), ty = cy + radius * std::sin(a);
    const double px = -std::sin(a) * dir, py = std::cos(a) * dir;  // along the arc
    const double nx = std::cos(a), ny = std::sin(a);
    canvas.NewPath();
    // The tip lies 18 pixels beyond the end of the arc and the base is 24 wide, so the arrow takes
    // more room than its angles suggest.
    canvas.MoveTo(tx + px * 18, ty + py * 18);
    canvas.LineTo(tx - nx * 12, ty - ny * 12);
    canvas.LineTo(tx + nx * 12, ty + ny * 12);
    canvas.ClosePath();
    canvas.Fill(color);
}

// A head seen from the front with a viewer strapped on, bent to one side, and the arrow of the turn it makes.
void MakeHeadBend(Output& out) {
    constexpr int W = 480, H = 360;
    Bitmap picture(W, H);
    Canvas canvas(picture);
    canvas.Paint(0x20242C);
    canvas.Save();
    // Moves the origin to the neck, about which the head is then tilted. Until Restore,
    // coordinates count from there and negative y is upward.
    canvas.Translate(W / 2.0, H * 0.62);
    canvas.Rotate(-22);
    canvas.NewPath();
    canvas.Ellipse(-70, -190, 140, 180);
    canvas.Fill(0xE0B890);
    canvas.NewPath();
    canvas.RoundRect(-82, -140, 164, 58, 24);
    canvas.Fill(0x3A3F4A);
    canvas.NewPath();
    canvas.Rect(-70, -118, 140, 8);
    canvas.Fill(0x8A93A6);
    canvas.NewPath();
    canvas.MoveTo(-40, -10);
    canvas.LineTo(-55, 60);
    canvas.LineTo(55, 60);
    canvas.LineTo(40, -10);
    canvas.ClosePath();
    canvas.Fill(0xE0B890);
    // The shoulders and the arrows are placed in picture coordinates again and stay upright.
    canvas.Restore();
    canvas.NewPath();
    // Painted after the neck, and wide enough to cover the area around its tilted lower end.
    canvas.Rect(W / 2.0 - 150, H * 0.62 + 60, 300, 80);
    canvas.Fill(0x4A6FA5);
    // Centred on the same neck point; a radius of 200 clears the head, which reaches 190. It runs
    // from right to left over the top, and the smaller arrow below runs the other way.
    Arrow(canvas, W / 2.0, H * 0.62, 200, -60, -120, 0xFFD040);
    Arrow(canvas, W / 2.0, H * 0.2, 60, 200, 340, 0x80E080);
    out.Write("hints/HEAD_BEND_JPG.jpg", platform::EncodeJpeg(picture, PICTURE_QUALITY));
    out.manifest += "picture HEAD_BEND_JPG hints/HEAD_BEND_JPG.jpg\n";
}

// The viewer from above, open, with the phone going in under the connector and the connector crossed out.
void MakeGearVrPlug(Output& out) {
    constexpr int W = 480, H = 360;
    Bitmap picture(W, H);
    Canvas canvas(picture);
    canvas.Paint(0x20242C);
    // Later shapes cover earlier ones, so the order is body, lenses, connector, phone, and the
    // cross on top.
    canvas.NewPath();
    canvas.RoundRect(60, 190, 360, 130, 60);
    canvas.Fill(0xEDEDED);
    canvas.NewPath();
    canvas.Circle(170, 255, 38);
    canvas.Circle(310, 255, 38);
    canvas.Fill(0x303030);
    canvas.NewPath();
    canvas.RoundRect(225, 160, 30, 40, 8);
    canvas.Fill(0x707070);  // the connector
    canvas.NewPath();
    canvas.RoundRect(80, 40, 320, 110, 30);
    canvas.Fill(0x101418);
    canvas.NewPath();
    canvas.RoundRect(92, 50, 296, 90, 18);
    canvas.Fill(platform::Gradient::Linear(92, 50, 388, 140, {{0, 0x3050A0, 1}, {1, 0x50A0D0, 1}}));
    canvas.NewPath();
    canvas.MoveTo(200, 170);
    canvas.LineTo(280, 210);
    // A second MoveTo starts a new line without joining it to the first, so one Stroke draws both
    // bars. They cross at (240, 190), over the connector.
    canvas.MoveTo(280, 170);
    canvas.LineTo(200, 210);
    canvas.Stroke(8, 0xFF4040);
    Arrow(canvas, 240, 330, 150, 245, 295, 0x80E080);
    out.Write("hints/GEAR_VR_PLUG_JPG.jpg", platform::EncodeJpeg(picture, PICTURE_QUALITY));
    out.manifest += "picture GEAR_VR_PLUG_JPG hints/GEAR_VR_PLUG_JPG.jpg\n";
}

// White lettering on black: the menu takes the green channel as the opacity of its own lettering.
std::vector<uint8_t> MakeTitle(const std::string& subtitle) {
    constexpr int W = 768, H = 200;
    Bitmap title(W, H);
    {
        Canvas canvas(title);
        canvas.Paint(0x000000);
        // The minaret tips end at about y = 13 and the base at 56, just above the name that starts
        // at 64.
        DomeMark(canvas, W / 2.0, 56, 26, 0xFFFFFF, 1);
    }
    DrawText(title, "Tessaric", 64, 0xFFFFFF, true, 0, 64, W);
    DrawText(title, subtitle, 28, 0xFFFFFF, false, 0, 146, W);
    // A failed encoding becomes an empty vector, which main checks for.
    return platform::EncodeGif(title).value_or(std::vector<uint8_t>{});
}

// A pattern of eight-pointed stars that repeats side by side (and top to bottom) without a seam.
std::vector<uint8_t> MakeBackground(int side) {
    Bitmap pattern(side, side);
    Canvas canvas(pattern);
    canvas.Paint(0x14202E);
    const int cells = 4;
    const double cell = static_cast<double>(side) / cells;
    // The loops run to cells inclusive, so stars also sit on all four edges. Half of a star on the
    // left edge is completed by the half on the right edge of the next tile; without the last row
    // and column the seam would show.
    for (int row = 0; row <= cells; ++row) {
        for (int column = 0; column <= cells; ++column) {
            const double cx = column * cell, cy = row * cell;
            // Two squares, one turned by 45 degrees, make the eight points. They reach 0.28 x
            // 1.414, about 0.4 of a cell, so neighbouring stars do not touch.
            for (const double turn : {0.0, 45.0}) {
                canvas.Save();
                canvas.Translate(cx, cy);
                canvas.Rotate(turn);
                canvas.NewPath();
                canvas.Rect(-cell * 0.28, -cell * 0.28, cell * 0.56, cell * 0.56);
                canvas.Stroke(cell * 0.02, 0x3C5A78, 1);
                canvas.Restore();
            }
            canvas.NewPath();
            canvas.Circle(cx, cy, cell * 0.08);
            canvas.Fill(0x2A4560);
        }
    }
    canvas.NewPath();
    canvas.Rect(0, 0, side, side);
    // The darkening depends only on the distance from the middle, so opposite edges are equally
    // dark and still meet. The radius of 0.75 side lies beyond the corners at 0.71.
    canvas.Fill(platform::Gradient::Radial(side / 2.0, side / 2.0, side * 0.75,
                                           {{0, 0x000000, 0}, {1, 0x000000, 0.25}}));
    return platform::EncodeJpeg(pattern, PICTURE_QUALITY).value_or(std::vector<uint8_t>{});
}

// Writes the C++ source that holds the pictures as arrays and a table of name, data and size. The
// index of a picture ties its array to its table entry. Each picture must have bytes, since an
// array with an empty list does not compile; main makes sure of that beforehand.
std::string EmbeddedSource(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& pictures) {
    std::string source =
        "// Generated by asset-art from the pictures it draws; not edited by hand.\n"
        "#include \"ui/EmbeddedPictures.h\"\n\nnamespace {\n";
    for (size_t i = 0; i < pictures.size(); ++i) {
        source += "const unsigned char PICTURE_" + std::to_string(i) + "[] = {";
        const auto& bytes = pictures[i].second;
        for (size_t j = 0; j < bytes.size(); ++j) {
            // Breaks the line before every 24th value, the first one included.
            if (j % 24 == 0) source += "\n   ";
            source += " " + std::to_string(bytes[j]) + ",";
        }
        source += "\n};\n";
    }
    source += "}  // namespace\n\nconst EmbeddedPicture EMBEDDED_PICTURES[] = {\n";
    // A second pass, because the arrays must be declared before the table can refer to them. The
    // names go into string literals without escaping, so they must not contain quotes or
    // backslashes.
    for (size_t i = 0; i < pictures.size(); ++i) {
        source += "    {\"" + pictures[i].first + "\", PICTURE_" + std::to_string(i) + ", sizeof(PICTURE_" +
                  std::to_string(i) + ")},\n";
    }
    source += "};\nconst size_t EMBEDDED_PICTURE_COUNT = " + std::to_string(pictures.size()) + ";\n";
    return source;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: asset-art OUTDIR\n");
        // Exit code 2 stands for a wrong call, and 1 for a picture or file that failed.
        return 2;
    }
    Output out;
    out.dir = argv[1];
    // These four steps fill the manifest in package order: 46 logos, 2 masks and 2 hint pictures,
    // 50 items in all.
    for (const char* site : LOGO_SITES) MakeLogo(out, site);
    for (int i = 0; i < 2; ++i) MakeMask(out, MASK_SITES[i], i);
    MakeHeadBend(out);
    MakeGearVrPlug(out);

    // These pictures go into the program and get no line in the manifest. Their order here is
    // their order in the generated table.
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> builtin = {
        {"TITLE_TR_GIF", MakeTitle("Tarihi ve Kutsal Mekânlar")},
        {"TITLE_AR_GIF", MakeTitle("أماكن تاريخية ومقدسة")},
        {"TITLE_EN_GIF", MakeTitle("Historic and Holy Places")},
        {"BGR_JPG", MakeBackground(512)},
        {"BGR_BIG_JPG", MakeBackground(1024)},
    };
    for (const auto& [name, bytes] : builtin) {
        if (bytes.empty()) {
            std::fprintf(stderr, "asset-art: cannot encode %s\n", name.c_str());
            // Ends the run before the source and the manifest are written, though the logos, masks
            // and hints are already in place.
            return 1;
        }
        const bool gif = name.ends_with("_GIF");
        out.Write("builtin/" + name + (gif ? ".gif" : ".jpg"), bytes);
    }
    const std::string source = EmbeddedSource(builtin);
    out.Write("EmbeddedPictures.cpp", std::vector<uint8_t>(source.begin(), source.end()));
    // Written last, when every Make function has added its lines.
    out.Write("assets.manifest", std::vector<uint8_t>(out.manifest.begin(), out.manifest.end()));
    return out.ok ? 0 : 1;
}
