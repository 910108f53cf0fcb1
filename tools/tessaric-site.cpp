// tessaric-site: packs panoramas into site folders of the app's data-file format, writes the demo content,
// makes broken variants of a site for tests, and checks a site folder through the app's own parser.
//
//   tessaric-site pack  --id ID --out DIR [site options]
//   tessaric-site break VARIANT --id ID --out DIR [--file NAME --at N] [site options]
//   tessaric-site demo  --out DATA_DIR
//   tessaric-site check SITE_FOLDER...
//   tessaric-site check --map MAP_FILE   (the viewer's reading of a site group's map file)
//
// Site options:
//   --stereo --segments 24|48 --tile-pixels N --levels N --start-level N --quality Q
//   --titles "tr;en;ar" --start-view YAW,PITCH,FOV --map-name NAME --flag N (16, 32, 512, 1024, 2048, 4096)
//   (YAW: the direction the site opens facing, degrees right of the source's centre column)
//   --stereo-shift N --logo --sound --mask-below PITCH
//   --input FILE [--input-right FILE] (equirectangular JPEG or PNG, up to 16384x8192)  |  --flat (numbered
//   flat-colour tiles)
//   --catalogue FILE [--category C --country C --city C --parent SITE_ID]  (appends catalogue lines)
//   --map-file FILE [--map-title T --hotspot
//   TARGET,YAW,PITCH,ZOOM,ARRIVAL_YAW,ARRIVAL_PITCH,ARRIVAL_ZOOM,KEEP]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fixture/ContentFiles.h"
#include "fixture/DemoContent.h"
#include "fixture/SiteCheck.h"
#include "fixture/SitePacker.h"
#include "platform/image_decoder.h"
#include "streaming/MapFileReader.h"

namespace {

// Cursor over the words after the mode, shared by reference so that each reader goes on where the
// last one stopped. A missing value is reported through error and not through the returned text,
// because an empty string can also be a real value; callers must test error before they use what
// they read.
struct Arguments {
    std::vector<std::string> items;
    size_t at = 0;
    std::string error;

    [[nodiscard]] bool More() const { return at < items.size(); }
    // Takes the following word as the value whatever it begins with, so a negative number such as
    // -30 needs no special form. At the end of the list it sets error, returns an empty string and
    // leaves the cursor where it is.
    std::string Next(const std::string& option) {
        if (at >= items.size()) {
            error = option + " needs a value";
            return {};
        }
        return items[at++];
    }
};

// The whole text must be one decimal number: "24" gives 24, while "24px" stops at the p and gives
// none. Empty text needs its own test, since strtol then leaves end on the terminating zero, just
// as after a good number.
std::optional<int> ToInt(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < -2147483647L || value > 2147483647L) return std::nullopt;
    return static_cast<int>(value);
}

// Same whole-text rule as ToInt, but with fractions and exponents: "-12.5" and "1e3" pass, "12deg"
// gives none.
std::optional<double> ToNumber(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0') return std::nullopt;
    return value;
}

// Empty parts between separators are kept, but nothing follows a trailing separator: "a;;b" gives
// three parts, "a;b;" gives two and empty text gives none. Callers that need a fixed number of
// parts must check the count.
std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator)) parts.push_back(part);
    return parts;
}

// Source panoramas up to the size of today's panorama cameras; the levels scale them down.
constexpr platform::ImageLimits SOURCE_LIMITS{16384, 8192, 16384LL * 8192};

// Reads the whole file into memory and decodes it within SOURCE_LIMITS. The error text is written
// only on failure, so it means something only when the result is empty.
std::optional<platform::Bitmap> LoadPicture(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function instead of a vector.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::DecodedImage image = platform::DecodeImageWithin(bytes, SOURCE_LIMITS);
    if (!image.Ok()) {
        error = path + ": " + image.error + "; sources are JPEG, PNG or GIF pictures of at most 16384x8192";
        return std::nullopt;
    }
    // The bitmap is a member of a local, so it would be copied without the explicit move; at the
    // largest allowed size that is a copy of about 134 million pixels.
    return std::move(image.bitmap);
}

// Everything a pack or break command line can set. The break fields are used only when PackOrBreak
// gets a variant, and an empty catalogue or mapFile means that WriteExtras leaves that output out.
struct Command {
    SiteOptions site;
    std::string out;
    std::string breakFile = "1000.dat";
    size_t breakAt = 0;
    std::string catalogue;
    CatalogueLine line;
    std::string mapFile;
    MapFile map;
};

// On a bad value the target keeps what it held, so a default is not overwritten. A missing value
// ends with the same message as a bad one: Next returns empty text, ToInt refuses it, and the
// message set here replaces the one from Next.
void ReadInteger(Arguments& args, const std::string& option, int& target) {
    const std::optional<int> value = ToInt(args.Next(option));
    if (!value)
        args.error = option + " needs a whole number";
    else
        target = *value;
}

// Reads one option of the site's picture and header; false when the option is not one of them. A bad value
// leaves its message in args.error.
bool ReadSiteOption(const std::string& option, Arguments& args, SiteOptions& site, std::string& inputLeft,
                    std::string& inputRight) {
    if (option == "--id")
        site.id = args.Next(option);
    else if (option == "--stereo")
        site.stereo = true;
    else if (option == "--segments")
        ReadInteger(args, option, site.segments);
    else if (option == "--tile-pixels")
        ReadInteger(args, option, site.tilePixels);
    else if (option == "--levels")
        ReadInteger(args, option, site.levelCount);
    else if (option == "--start-level")
        ReadInteger(args, option, site.startLevel);
    else if (option == "--quality")
        ReadInteger(args, option, site.quality);
    else if (option == "--titles")
        site.titles = args.Next(option);
    else if (option == "--start-view") {
        // Parts that are not numbers are left out of values, so "10,x,90" gives two values and is
        // refused by the count below. The three fields are set together or not at all.
        const std::vector<std::string> parts = SplitAt(args.Next(option), ',');
        std::vector<double> values;
        for (const std::string& part : parts) {
            if (std::optional<double> v = ToNumber(part)) values.push_back(*v);
        }
        if (values.size() != 3) {
            args.error = "--start-view needs YAW,PITCH,FOV";
        } else {
            site.startYaw = values[0];
            site.startPitch = values[1];
            site.startFov = values[2];
        }
    } else if (option == "--map-name")
        site.mapName = args.Next(option);
    else if (option == "--flag") {
        // Flags add up over repeated options: --flag 16 --flag 32 leaves 48 in extraFlags. The
        // local starts at 0, so a value that cannot be read adds no bits.
        int flag = 0;
        ReadInteger(args, option, flag);
        site.extraFlags |= flag;
    } else if (option == "--stereo-shift")
        ReadInteger(args, option, site.stereoShift);
    else if (option == "--logo")
        site.logo = true;
    else if (option == "--sound")
        site.sound = true;
    else if (option == "--mask-below") {
        const std::optional<double> pitch = ToNumber(args.Next(option));
        if (!pitch)
            args.error = "--mask-below needs a pitch";
        else
            site.maskBelowPitch = *pitch;
    } else if (option == "--input")
        inputLeft = args.Next(option);
    else if (option == "--input-right")
        inputRight = args.Next(option);
    else if (option == "--flat")
        site.source = TileSource::Flat;
    else
        return false;
    // True says that the option was recognised, not that its value was good. ReadOptions looks at
    // args.error for that, and ranges are not checked here.
    return true;
}

// Reads one option of the output, the break, the catalogue line or the map file; false when the option is not
// one of them. A bad value leaves its message in args.error.
bool ReadCommandOption(const std::string& option, Arguments& args, Command& command) {
    if (option == "--out")
        command.out = args.Next(option);
    else if (option == "--file")
        command.breakFile = args.Next(option);
    else if (option == "--at") {
        // Read as a signed int first, so that a negative count can be refused before the cast; as
        // a size_t, -1 would become a huge offset.
        int at = 0;
        ReadInteger(args, option, at);
        if (at < 0)
            args.error = "--at needs a byte count";
        else
            command.breakAt = static_cast<size_t>(at);
    } else if (option == "--catalogue")
        command.catalogue = args.Next(option);
    else if (option == "--category")
        command.line.category = args.Next(option);
    else if (option == "--country")
        command.line.country = args.Next(option);
    else if (option == "--city")
        command.line.city = args.Next(option);
    else if (option == "--parent")
        command.line.parent = args.Next(option);
    else if (option == "--map-file")
        command.mapFile = args.Next(option);
    else if (option == "--map-title")
        command.map.title = args.Next(option);
    else if (option == "--hotspot") {
        // "B,90,-10,2,270,0,1,1" gives 8 parts, of which B is the target and the other 7 are
        // numbers. Both counts are checked, because a part that is not a number is missing from
        // values but still counted in parts. Each further --hotspot adds one more.
        const std::vector<std::string> parts = SplitAt(args.Next(option), ',');
        std::vector<double> values;
        for (size_t i = 1; i < parts.size(); ++i) {
            if (std::optional<double> v = ToNumber(parts[i])) values.push_back(*v);
        }
        if (parts.size() != 8 || values.size() != 7) {
            args.error = "--hotspot needs TARGET and 7 numbers";
        } else {
            // The first field stays empty because --id may come later on the command line;
            // WriteExtras sets the source of every hotspot. The last number loses its fraction in
            // the cast, so 1.9 is stored as 1.
            command.map.hotspots.push_back({"", parts[0], values[0], values[1], values[2], values[3],
                                            values[4], values[5], static_cast<int>(values[6])});
        }
    } else
        return false;
    return true;
}

// The source pictures named by --input and --input-right; gives an error text or none.
std::optional<std::string> LoadInputs(SiteOptions& site, const std::string& inputLeft,
                                      const std::string& inputRight) {
    // Runs after all options are read, so a left picture sets the source to Pictures even when
    // --flat was given, in whichever order the two came.
    std::string error;
    if (!inputLeft.empty()) {
        std::optional<platform::Bitmap> left = LoadPicture(inputLeft, error);
        if (!left) return error;
        site.leftPicture = std::move(*left);
        site.source = TileSource::Pictures;
    }
    if (!inputRight.empty()) {
        std::optional<platform::Bitmap> right = LoadPicture(inputRight, error);
        if (!right) return error;
        site.rightPicture = std::move(*right);
    }
    return std::nullopt;
}

// Reads the options shared by pack and break; gives an error text or none.
std::optional<std::string> ReadOptions(Arguments& args, Command& command) {
    // The paths are only collected in the loop and the pictures are loaded at the very end, so a
    // mistyped option or a missing --out is reported before any large picture is decoded.
    std::string inputLeft;
    std::string inputRight;
    while (args.More()) {
        const std::string option = args.Next("");
        // The first reader that knows the option also consumes its value. The second one runs only
        // when the first returned false, in which case the cursor has not moved.
        if (!ReadSiteOption(option, args, command.site, inputLeft, inputRight) &&
            !ReadCommandOption(option, args, command)) {
            return "unknown option " + option;
        }
        // Checked after each option, so reading stops at the first bad value and a later option
        // cannot replace its message.
        if (!args.error.empty()) return args.error;
    }
    if (command.out.empty()) return "--out is missing";
    return LoadInputs(command.site, inputLeft, inputRight);
}

// Creates the file when there is none and otherwise keeps what it holds, so packing the same site
// twice adds its lines twice.
std::optional<std::string> AppendFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << text;
    // Closed before the test, because buffered text may fail to reach the disk only at this point.
    // A file that could not be opened is caught by the same test.
    out.close();
    if (!out) return "cannot write " + path;
    return std::nullopt;
}

// The catalogue lines and the map file that pack writes beside the site folder.
std::optional<std::string> WriteExtras(const Command& command) {
    const SiteOptions& site = command.site;
    // Without --parent two lines are added: site "A" gets a line "A_SITE" and then its own line
    // "A" with "A_SITE" as parent. With --parent only the second line is written, under the given
    // parent.
    if (!command.catalogue.empty()) {
        CatalogueLine line = command.line;
        line.id = site.id;
        line.title = site.titles;
        line.flags = site.stereo ? "S" : "";
        std::string text;
        if (line.parent.empty()) {
            // Copied before line.parent is set, so the site line itself keeps an empty parent.
            CatalogueLine siteLine = line;
            siteLine.id = site.id + "_SITE";
            line.parent = siteLine.id;
            std::optional<std::string> formatted = ContentFiles::FormatCatalogueLine(siteLine);
            if (!formatted) return std::string("a catalogue field holds \":\" or a line break");
            text += *formatted + "\n";
        }
        // Set after the copy above, so only the panorama's own line carries this subtitle.
        line.subtitle = ";;";
        std::optional<std::string> formatted = ContentFiles::FormatCatalogueLine(line);
        if (!formatted) return std::string("a catalogue field holds \":\" or a line break");
        text += *formatted + "\n";
        // Both lines are formatted before anything is appended; a field that cannot be written
        // therefore leaves the catalogue as it was, without a parent line standing alone.
        if (std::optional<std::string> error = AppendFile(command.catalogue, text)) return error;
    }
    if (!command.mapFile.empty()) {
        MapFile map = command.map;
        MapEntry entry;
        entry.id = site.id;
        entry.titles = SplitAt(site.titles, ';');
        entry.stereo = site.stereo;
        map.entries.push_back(entry);
        for (MapHotspot& hotspot : map.hotspots) hotspot.source = site.id;
        // The title falls back from --map-title to the site's titles and then to its id, so it is
        // empty only when all three are.
        if (map.title.empty()) map.title = site.titles.empty() ? site.id : site.titles;
        if (std::optional<std::string> error =
                SitePacker::WriteFile(command.mapFile, ContentFiles::FormatMapFile(map))) {
            return error;
        }
    }
    return std::nullopt;
}

// Gives the exit status back so that callers can report and return in one statement.
int Fail(const std::string& message) {
    std::fprintf(stderr, "tessaric-site: %s\n", message.c_str());
    return 1;
}

// A bad command line, its pictures included.
int Refuse(const std::string& message) {
    // Only the printing of Fail is wanted here; its status 1 is dropped for 2, which lets a script
    // tell a bad command line from a failed pack or write.
    Fail(message);
    return 2;
}

// The site is packed in memory, broken there when a variant is given, and only then written, so
// the intact form of a broken site never reaches the output folder. The extras come last: if the
// folder cannot be written, no catalogue line points to it.
int PackOrBreak(Arguments& args, std::optional<BrokenVariant> variant) {
    Command command;
    if (std::optional<std::string> error = ReadOptions(args, command)) return Refuse(*error);
    PackResult packed = SitePacker::Pack(command.site);
    if (!packed.site) return Fail(packed.error);
    if (variant) {
        if (std::optional<std::string> error =
                SitePacker::Break(*packed.site, *variant, command.breakFile, command.breakAt)) {
            return Fail(*error);
        }
    }
    if (std::optional<std::string> error = SitePacker::Write(*packed.site, command.out)) return Fail(*error);
    if (std::optional<std::string> error = WriteExtras(command)) return Fail(*error);
    std::printf("%s: %zu files\n", packed.site->folder.c_str(), packed.site->files.size());
    return 0;
}

int Demo(Arguments& args) {
    std::string out;
    while (args.More()) {
        const std::string option = args.Next("");
        if (option == "--out")
            out = args.Next(option);
        else
            return Fail("unknown option " + option);
    }
    // A value can be missing only after the last word, which also ends the loop, so testing the
    // error once here is enough.
    if (out.empty() || !args.error.empty()) return Fail("--out is missing");
    // The steady clock is not moved by changes to the system time, so the printed duration cannot
    // jump or turn negative.
    const auto start = std::chrono::steady_clock::now();
    if (std::optional<std::string> error = DemoContent::Write(out)) return Fail(*error);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("demo content written to %s in %.2f s\n", out.c_str(), seconds);
    return 0;
}

// The pointer belongs to the string inside the optional, so it may be used only while that entry
// lives and is unchanged. An absent text prints as nothing.
const char* Shown(const std::optional<std::string>& text) {
    return text ? text->c_str() : "";
}

// The map as the viewer takes it; exit status 1 when a line is skipped, 2 when the file cannot be read.
int CheckMap(Arguments& args) {
    const std::string path = args.Next("--map");
    if (!args.error.empty()) return Fail(args.error);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        (void)Fail("cannot read " + path);
        return 2;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const MapFileContent map = MapFileReader::Read(text, "");
    std::printf("map %s\n", path.c_str());
    if (map.hasTitle) {
        std::printf("title: %s\n", map.title.c_str());
        std::printf("thumbnail width %d, title size %d\n", map.thumbWidth, map.titleSize);
    } else {
        std::printf("no title line: no entries and no hotspots\n");
    }
    std::printf("entries: %zu\n", map.entries.size());
    for (const PanoramaEntry& entry : map.entries) {
        std::printf("  %s: titles \"%s\"%s", Shown(entry.panoramaId), Shown(entry.titles),
                    entry.isStereo ? ", stereo" : "");
        // A sun yaw that is not finite counts as no sun, and the pitch is then not printed either.
        if (std::isfinite(entry.sunYaw))
            std::printf(", sun at yaw %g pitch %g", entry.sunYaw, entry.sunPitch);
        std::printf("\n");
    }
    std::printf("hotspots: %zu\n", map.hotspots.size());
    for (const Hotspot& h : map.hotspots) {
        // The arrival yaw is printed with its sign turned, so a held value of -90 shows as 90; the
        // other numbers are printed as they are held.
        std::printf("  %s -> %s at yaw %g pitch %g, approach zoom %g; arrival yaw %g pitch %g zoom %g%s\n",
                    Shown(h.sourcePanoramaId), Shown(h.targetPanoramaId), h.hotspotYaw, h.hotspotPitch,
                    h.approachZoom, -h.arrivalYaw, h.arrivalPitch, h.arrivalZoom,
                    h.keepZoom != 0 ? ", keeps the zoom" : "");
    }
    std::printf("skipped lines: %zu\n", map.skipped.size());
    for (const MapFileContent::SkippedLine& skipped : map.skipped)
        std::printf("  line %d: %s\n", skipped.line, skipped.reason.c_str());
    return map.skipped.empty() ? 0 : 1;
}

// Exit status 1 when any folder has an error.
int Check(Arguments& args) {
    if (!args.More()) return Fail("check needs a site folder");
    // --map is recognised only as the first word; after a folder name it would be taken as another
    // folder. The cursor is moved past it so that CheckMap reads the file name next.
    if (args.items[args.at] == "--map") {
        ++args.at;
        return CheckMap(args);
    }
    int status = 0;
    while (args.More()) {
        const SiteCheckReport report = SiteCheck::Check(args.Next("check"));
        std::fputs(report.text.c_str(), stdout);
        // One folder with errors sets the status for the whole run, but the loop goes on, so every
        // folder gets its report.
        if (report.errors > 0) status = 1;
    }
    return status;
}

void Usage() {
    std::fprintf(stderr,
                 "usage: tessaric-site pack --id ID --out DIR [options]\n"
                 "       tessaric-site break VARIANT --id ID --out DIR [--file NAME --at N] [options]\n"
                 "       tessaric-site demo --out DATA_DIR\n"
                 "       tessaric-site check SITE_FOLDER...\n"
                 "       tessaric-site check --map MAP_FILE\n"
                 "variants:");
    for (std::string_view name : SitePacker::VariantNames()) {
        // A string_view need not end in a zero byte, so the length is passed as the precision,
        // which printf expects as an int.
        std::fprintf(stderr, " %.*s", static_cast<int>(name.size()), name.data());
    }
    std::fprintf(stderr, "\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        Usage();
        return 2;
    }
    Arguments args;
    // With a mode and nothing else both ends are equal and the list is empty; the argc test above
    // is what keeps argv + 2 from lying past the end.
    args.items.assign(argv + 2, argv + argc);
    const std::string mode = argv[1];
    if (mode == "pack") return PackOrBreak(args, std::nullopt);
    if (mode == "demo") return Demo(args);
    if (mode == "check") return Check(args);
    if (mode == "break") {
        // The variant is a positional word and is taken before any option, so PackOrBreak
        // continues with the same cursor just behind it.
        const std::string name = args.Next("break");
        const std::optional<BrokenVariant> variant = SitePacker::VariantByName(name);
        if (!variant) {
            Usage();
            return 2;
        }
        return PackOrBreak(args, variant);
    }
    Usage();
    return 2;
}
