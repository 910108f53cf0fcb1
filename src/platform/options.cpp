/*
 * Turns the program's arguments into a LaunchOptions record, or into the first reason the command
 * line is bad. ParseCommandLine walks the arguments once from left to right and looks each "--"
 * name up in two tables, one for flags and one for options that carry a value. The entry found
 * checks its value, writes the record and answers with an error text, where an empty text means
 * success. Rules that join several options wait until the loop has ended, so the order of the
 * arguments does not matter to them.
 */
#include "platform/options.h"

#include <algorithm>
#include <functional>
#include <map>

#include "platform/strings.h"

namespace platform {
namespace {

// The --size message and the usage text spell this limit out as 16384, so all three must change
// together.
constexpr int MAX_STAGE_SIDE = 16384;

std::optional<int> Side(std::string_view text) {
    const auto value = ParseWholeNumber(text);
    if (!value || *value < 1 || *value > MAX_STAGE_SIDE) return std::nullopt;
    return static_cast<int>(*value);
}

// Gives the reason when the value is bad; empty when it was taken.
using Taker = std::function<std::string(LaunchOptions&, const std::string&)>;

std::string NotEmpty(const std::string& option, const std::string& value) {
    return value.empty() ? option + " needs a value" : std::string();
}

// An option whose value is a non-empty text (a file or folder, a viewer id).
Taker TextOption(const char* option, std::string LaunchOptions::*member) {
    // The pointer is captured, not the characters, so the option name must live as long as the
    // table, as a string literal does. The value is stored before it is checked; the error for an
    // empty one then ends the parse.
    return [option, member](LaunchOptions& o, const std::string& v) {
        o.*member = v;
        return NotEmpty(option, v);
    };
}

// A desktop fact given for tests: trimmed, and not empty.
Taker FactOption(const char* option, std::optional<std::string> LaunchOptions::*member) {
    return [option, member](LaunchOptions& o, const std::string& v) {
        // The trimmed copy is stored first and then tested, so a value of blanks alone counts as
        // empty. A set optional tells a given fact from one that was left out.
        o.*member = std::string(Trim(v));
        return NotEmpty(option, *(o.*member));
    };
}

// A host is a name or address with an optional port: nothing that changes the URL's path.
bool IsHostName(std::string_view host) {
    return !host.empty() && host.find_first_of("/?#@ \t\\") == std::string::npos;
}

bool HasNoBlankOrControl(std::string_view text) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
    // count as a control character. With it, bytes from 0x80 up pass.
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7F; });
}

bool IsWebAddress(std::string_view address) {
    const std::string lower = ToLowerAscii(address);
    const bool scheme = lower.starts_with("http://") || lower.starts_with("https://");
    return scheme && HasNoBlankOrControl(address);
}

// Joined to "mailto:" as it stands: one "@" between two non-empty parts, nothing that starts a query or an
// escape.
bool IsMailAddress(std::string_view address) {
    // For "a@b" the sign is at 1, and 1 + 1 is less than the size of 3, so both parts have a
    // character. "@b" fails on at > 0 and "a@" on the size test.
    const size_t at = address.find('@');
    return at != std::string_view::npos && at > 0 && at + 1 < address.size() &&
           address.find('@', at + 1) == std::string_view::npos &&
           address.find_first_of("?&%#/\\:;,<>\"") == std::string_view::npos && HasNoBlankOrControl(address);
}

// The port of HOST[:PORT] ("[ADDRESS]:PORT" for IPv6), when one is given.
std::optional<std::string_view> PortOf(std::string_view host) {
    // The last bracket and the last colon decide. In "[::1]:8080" they are at 4 and 5, so the port
    // is "8080"; in "[::1]" the last colon, at 3, lies inside the brackets and there is no port.
    const size_t bracket = host.rfind(']');
    const size_t colon = host.rfind(':');
    if (colon == std::string_view::npos || (bracket != std::string_view::npos && colon < bracket)) {
        return std::nullopt;
    }
    // A bare IPv6 address has colons of its own and no port.
    if (bracket == std::string_view::npos && host.find(':') != colon) return std::nullopt;
    // The view points into the caller's text. For "host:" it is empty but present, so PortError
    // still judges it instead of taking the host as one without a port.
    return host.substr(colon + 1);
}

// Empty when the host's port, if any, is a whole number from 1 to 65535; else the option's message.
std::string PortError(std::string_view option, std::string_view host) {
    const std::optional<std::string_view> port = PortOf(host);
    if (!port) return {};
    const auto number = ParseWholeNumber(*port);
    if (number && *number >= 1 && *number <= 65535) return {};
    return std::string(option) + " needs a port from 1 to 65535, not \"" + std::string(*port) + "\" in \"" +
           std::string(host) + "\"";
}

// One to three HOST[:PORT] names joined by ",".
std::string TakeContentHosts(LaunchOptions& o, const std::string& v) {
    std::vector<std::string> hosts;
    size_t start = 0;
    // The bound is <= so that an empty last piece is seen: for "a," start becomes 2, equal to the
    // size, and the extra turn finds an empty host and refuses the list. An empty value is refused
    // the same way. After the last piece start is size + 1, which ends the loop.
    while (start <= v.size()) {
        size_t comma = v.find(',', start);
        if (comma == std::string::npos) comma = v.size();
        const std::string host = v.substr(start, comma - start);
        if (!IsHostName(host)) {
            return "--content-hosts takes one to three HOST[:PORT] names joined by \",\", not \"" + v + "\"";
        }
        if (std::string bad = PortError("--content-hosts", host); !bad.empty()) return bad;
        hosts.push_back(host);
        start = comma + 1;
    }
    if (hosts.size() > 3) return "--content-hosts takes at most three hosts";
    // Assigned only once the whole list has passed. Giving the option again replaces the earlier
    // hosts rather than adding to them.
    o.contentHosts = hosts;
    return {};
}

// Sent as a header: an http(s) address with nothing that could end the header line.
std::string TakeReferer(LaunchOptions& o, const std::string& v) {
    if (!IsWebAddress(v)) {
        return "--referer takes an http:// or https:// address, not \"" + v + "\"";
    }
    o.referer = v;
    return {};
}

// The host of an http(s) address free of blanks, controls, a query, a fragment and backslashes; empty when
// the address is not one.
std::string CleanHttpHost(const std::string& v) {
    const std::string lower = ToLowerAscii(v);
    // The offset just past the scheme doubles as the scheme test: 0 means that neither prefix
    // matched. Lower-casing ASCII letters keeps the length, so the offset holds for v as well.
    const size_t schemeEnd = lower.starts_with("http://") ? 7 : lower.starts_with("https://") ? 8 : 0;
    const bool clean = std::none_of(v.begin(), v.end(), [](char c) {
        return static_cast<unsigned char>(c) <= ' ' || c == 0x7F || c == '?' || c == '#' || c == '\\';
    });
    if (schemeEnd == 0 || !clean) return {};
    const size_t slash = v.find('/', schemeEnd);
    return v.substr(schemeEnd, slash == std::string::npos ? std::string::npos : slash - schemeEnd);
}

// The folder of the statistics script: an http(s) address of a host and a path, nothing more.
std::string TakeStatsUrl(LaunchOptions& o, const std::string& v) {
    const std::string host = CleanHttpHost(v);
    if (host.empty() || host.find('@') != std::string::npos) {
        return "--stats-url takes an http:// or https:// address of a folder, without a user name, "
               "password, query or fragment, not \"" +
               v + "\"";
    }
    o.statsUrl = v.ends_with('/') ? v : v + "/";
    return {};
}

// The reachability probe's address: http(s) with a host, nothing that could end a request line.
std::string TakeProbeUrl(LaunchOptions& o, const std::string& v) {
    const std::string lower = ToLowerAscii(v);
    const size_t schemeEnd = lower.starts_with("http://") ? 7 : lower.starts_with("https://") ? 8 : 0;
    const bool clean = std::none_of(v.begin(), v.end(),
                                    [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7F; });
    // The size test must stand before the index, so that v[schemeEnd] is read only when a
    // character is there. Unlike CleanHttpHost, these checks let a query or a fragment through.
    if (schemeEnd == 0 || !clean || v.size() <= schemeEnd || v[schemeEnd] == '/') {
        return "--probe-url takes an http:// or https:// address, not \"" + v + "\"";
    }
    o.probeUrl = v;
    return {};
}

// The viewer help site: an http(s) address of a host, without a query, fragment or control character.
std::string TakeHelpSite(LaunchOptions& o, const std::string& v) {
    if (CleanHttpHost(v).empty()) {
        return "--help-site takes an http:// or https:// address with a host, without a query, fragment or "
               "control character, not \"" +
               v + "\"";
    }
    o.helpSite = v.ends_with('/') ? v : v + "/";
    return {};
}

// The table is built on the first call and then shared by reference. Keys carry their dashes. A
// new option needs an entry here and a line in Usage, and its Taker must return an empty text for
// a value it has taken, because ParseCommandLine stops on anything else.
const std::map<std::string, Taker, std::less<>>& ValueOptions() {
    static const std::map<std::string, Taker, std::less<>> options = {
        {"--size",
         [](LaunchOptions& o, const std::string& v) -> std::string {
             // "640x480" splits at 3 into 640 and 480. Without an "x" both sides stay unset, which
             // also keeps x + 1 from wrapping to 0. Neither member is written unless both sides
             // are good.
             const size_t x = v.find('x');
             const auto w = x == std::string::npos ? std::nullopt : Side(std::string_view(v).substr(0, x));
             const auto h = x == std::string::npos ? std::nullopt : Side(std::string_view(v).substr(x + 1));
             if (!w || !h)
                 return "--size must be WIDTHxHEIGHT, two whole numbers from 1 to 16384, not \"" + v + "\"";
             o.width = *w;
             o.height = *h;
             return {};
         }},
        {"--frames",
         [](LaunchOptions& o, const std::string& v) -> std::string {
             // The upper bound is the largest 32-bit int, so the cast keeps the value. The lower
             // bound leaves 0 free for "no limit", which ParseCommandLine also reads as "--frames
             // was not given".
             const auto n = ParseWholeNumber(v);
             if (!n || *n < 1 || *n > 2147483647LL)
                 return "--frames must be a whole number of 1 or more, not \"" + v + "\"";
             o.frames = static_cast<int>(*n);
             return {};
         }},
        {"--script", TextOption("--script", &LaunchOptions::scriptFile)},
        {"--dump", TextOption("--dump", &LaunchOptions::dumpDir)},
        {"--param",
         [](LaunchOptions& o, const std::string& v) -> std::string {
             // Only an empty name is refused: "A", "A=" and "A=1" all pass. Repeats are kept in
             // order, so choosing among them is left to the reader of the list.
             if (v.empty() || v.front() == '=') return "--param needs a non-empty NAME (NAME=VALUE or NAME)";
             o.params.push_back(v);
             return {};
         }},
        {"--data", TextOption("--data", &LaunchOptions::dataDir)},
        {"--storage", TextOption("--storage", &LaunchOptions::storageDir)},
        {"--card", TextOption("--card", &LaunchOptions::cardDir)},
        {"--system-lang", FactOption("--system-lang", &LaunchOptions::systemLang)},
        {"--os-name", FactOption("--os-name", &LaunchOptions::osName)},
        {"--dpi",
         [](LaunchOptions& o, const std::string& v) -> std::string {
             const auto dpi = ParseFiniteNumber(Trim(v));
             if (!dpi || *dpi <= 0) return "--dpi must be a positive number, not \"" + v + "\"";
             o.dpi = *dpi;
             return {};
         }},
        {"--content-hosts", TakeContentHosts},
        {"--profile-host",
         [](LaunchOptions& o, const std::string& v) -> std::string {
             if (!IsHostName(v)) return "--profile-host takes one HOST[:PORT] name, not \"" + v + "\"";
             if (std::string bad = PortError("--profile-host", v); !bad.empty()) return bad;
             o.profileHost = v;
             return {};
         }},
        {"--referer", TakeReferer},
        {"--stats-url", TakeStatsUrl},
        {"--probe-url", TakeProbeUrl},
        {"--help-site", TakeHelpSite},
        {"--viewer", TextOption("--viewer", &LaunchOptions::viewer)},
        {"--camera", TextOption("--camera", &LaunchOptions::camera)},
        {"--camera-image",
         [](LaunchOptions& o, const std::string& v) -> std::string {
             if (v.empty()) return "--camera-image needs a FILE";
             o.cameraImages.push_back(v);
             return {};
         }},
        {"--website",
         [](LaunchOptions& o, const std::string& v) -> std::string {
             const bool host = v.size() > v.find("//") + 2 && v[v.find("//") + 2] != '/';
             if (!IsWebAddress(v) || !host) {
                 return "--website takes an http:// or https:// address, not \"" + v + "\"";
             }
             o.website = v;
             return {};
         }},
        {"--contact",
         [](LaunchOptions& o, const std::string& v) -> std::string {
             if (!IsMailAddress(v)) {
                 return "--contact takes a plain mail address NAME@DOMAIN, not \"" + v + "\"";
             }
             o.contact = v;
             return {};
         }},
        {"--page-bridge",
         [](LaunchOptions& o, const std::string& v) -> std::string {
             constexpr std::string_view scheme = "unix:";
             // The socket address holds at most 107 bytes of path.
             const bool fits = v.size() > scheme.size() && v.size() - scheme.size() <= 107;
             if (!v.starts_with(scheme) || !fits) {
                 return "--page-bridge takes unix:PATH with a socket path of 1 to 107 bytes, not \"" + v + "\"";
             }
             o.pageBridgeSocket = v.substr(scheme.size());
             return {};
         }},
    };
    return options;
}

// These setters cannot fail, so they return nothing. ParseCommandLine looks here first, so a name
// listed in both tables would never reach its entry in ValueOptions.
const std::map<std::string, std::function<void(LaunchOptions&)>, std::less<>>& FlagOptions() {
    static const std::map<std::string, std::function<void(LaunchOptions&)>, std::less<>> flags = {
        {"--headless", [](LaunchOptions& o) { o.headless = true; }},
        {"--log", [](LaunchOptions& o) { o.log = true; }},
        {"--no-gpu", [](LaunchOptions& o) { o.noGpu = true; }},
        {"--vr", [](LaunchOptions& o) { o.vr = true; }},
    };
    return flags;
}

}  // namespace

CommandLineParse ParseCommandLine(const std::vector<std::string>& args) {
    CommandLineParse parse;
    LaunchOptions& o = parse.options;
    bool positionalSeen = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help ends the parse at once and later arguments go unchecked, but a bad argument before
        // it still wins. After an option that waits for its value, "--help" is taken as that
        // value.
        if (arg == "--help" || arg == "-h") {
            parse.help = true;
            return parse;
        }
        if (arg.rfind("--", 0) == 0) {
            // Only the first "=" splits: "--param=A=1" gives the name "--param" and the value
            // "A=1".
            const size_t equals = arg.find('=');
            const std::string name = arg.substr(0, equals);
            if (auto flag = FlagOptions().find(name); flag != FlagOptions().end()) {
                if (equals != std::string::npos) {
                    parse.error = name + " takes no value";
                    return parse;
                }
                flag->second(o);
                continue;
            }
            const auto option = ValueOptions().find(name);
            if (option == ValueOptions().end()) {
                parse.error = "unknown option " + name;
                return parse;
            }
            std::string value;
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                // The next argument is consumed whatever it looks like, even when it begins with
                // "--".
                value = args[++i];
            } else {
                parse.error = name + " needs a value";
                return parse;
            }
            parse.error = option->second(o, value);
            if (!parse.error.empty()) return parse;
            continue;
        }
        // A lone "-" falls through and counts as the positional argument.
        if (arg.size() > 1 && arg[0] == '-') {
            parse.error = "unknown option " + arg;
            return parse;
        }
        if (positionalSeen) {
            parse.error = "only one invocation URL may be given, not also \"" + arg + "\"";
            return parse;
        }
        // A flag of its own is needed because the trimmed URL can be empty: after an argument of
        // blanks, a second positional one is still refused.
        positionalSeen = true;
        o.invocationUrl = std::string(Trim(arg));
    }
    // frames is 0 only when --frames was not given, since its handler refuses 0. The checks below
    // test parse.error first, so the first reason found is the one kept.
    if (o.headless && o.frames == 0) parse.error = "--headless needs --frames N";
    if (parse.error.empty() && !o.camera.empty() && !o.cameraImages.empty()) {
        parse.error = "--camera and --camera-image cannot be used together";
    }
    if (parse.error.empty() && !o.headless && (!o.scriptFile.empty() || !o.dumpDir.empty())) {
        parse.error = "--script and --dump work only with --headless";
    }
    return parse;
}

std::string Usage() {
    // The raw literal ends at the first closing parenthesis followed by a double quote, so the
    // text must not contain that pair. Defaults and limits are written out by hand and have to
    // follow LaunchOptions and the handlers.
    return R"(Usage: tessaric [OPTIONS] [tessaric://SITE_ID]

Runs in a window unless --headless is given.
  --headless              run without a window or display (needs --frames)
  --size WxH              stage size in pixels, each side 1 to 16384 (default 1280x720)
  --frames N              stop after N frames (N >= 1)
  --script FILE           headless: feed the events of FILE ("FRAME COMMAND ARGS..." per line)
  --dump DIR              headless: write the drawn frames into DIR as PNG files
  --log                   write every log line to stderr
  --param NAME[=VALUE]    a page parameter (repeatable; the last of a name wins)
  --data DIR              the application folder (default: the executable's folder)
  --storage DIR           the application storage (default: $XDG_DATA_HOME/tessaric)
  --card DIR              a memory card folder
  --system-lang CODE      the system language code (default: from LC_ALL, LC_MESSAGES, LANG)
  --os-name NAME          the operating system's name (default: from uname)
  --dpi N                 the screen density in pixels per inch (default: the display's; 96 headless)
  --content-hosts H1[,H2[,H3]]  content servers (default: none)
  --referer URL           the page address sent as "Referer" to content servers (default: none)
  --probe-url URL         the address whose answer tells that the network is reached (default: none, the
                          link state)
  --stats-url URL         the folder of the usage statistics script "_fm.pl" (default: none, nothing is sent)
  --profile-host HOST[:PORT]  the viewer-configuration service of profile URLs (default: google.com)
  --help-site URL         the viewer help site holding "viewer/" and "qrcode/" (default: none)
  --page-bridge unix:PATH the embedding page's bridge: a Unix socket its host listens on
  --camera DEV            the video device the QR scanner captures from (default: the first /dev/videoN
                          that captures video)
  --camera-image FILE     a still picture the QR scanner reads as one camera frame instead of a camera
                          (repeatable: the frames in order)
  --no-gpu                draw without the GPU
  --vr                    start in VR
  --viewer ID             the viewer to start VR with
  --website URL           the product web site that the settings page links to (default: none)
  --contact ADDRESS       the contact mail address of the settings page (default: none)
  --help                  show this text
)";
}

}  // namespace platform
