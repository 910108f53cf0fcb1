/*
 * Feeds argument lists to ParseCommandLine and checks the CommandLineParse that comes back: filled
 * options for good input, an error text for bad input. The lists hold arguments alone, with no
 * program name in front. An empty list gives the defaults even after a full one was parsed. Error
 * texts are compared word for word except for --help-site, so rewording a message in the parser
 * means changing it here too.
 */
#include "PlatformFixture.h"

#include <string>
#include <vector>

namespace {

using namespace platform;
using Args = std::vector<std::string>;

class CommandLineTest : public PlatformTest {};

// Many options go into one line, which also shows that they can stand together. Some depend on
// each other: --script and --dump are accepted only with --headless, and --headless needs
// --frames, so taking --headless or --frames out of the list turns the whole parse into an error.
TEST_F(CommandLineTest, GoodCommandLines) {
    const CommandLineParse all = ParseCommandLine({"--headless",
                                                   "--size",
                                                   "320x200",
                                                   "--frames",
                                                   "5",
                                                   "--script",
                                                   "s.txt",
                                                   "--dump",
                                                   "/tmp/d",
                                                   "--log",
                                                   "--param",
                                                   "dir=demo/360_T1/",
                                                   "--param",
                                                   "deb",
                                                   "--param=lang=tr",
                                                   "--data",
                                                   "/opt/app",
                                                   "--storage",
                                                   "/s",
                                                   "--card",
                                                   "/card",
                                                   "--system-lang",
                                                   " tr ",
                                                   "--os-name",
                                                   "Windows 10",
                                                   "--dpi",
                                                   "320",
                                                   "--content-hosts",
                                                   "127.0.0.1:8080,localhost,[::1]:65535",
                                                   "--referer",
                                                   "http://127.0.0.1/page.html",
                                                   "--website",
                                                   "https://sites.example/",
                                                   "--contact",
                                                   "info@sites.example",
                                                   "--no-gpu",
                                                   "--vr",
                                                   "--viewer",
                                                   "VIEWER_CARDBOARD",
                                                   "tessaric://T1"});
    ASSERT_TRUE(all.Ok()) << all.error;
    const LaunchOptions& o = all.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.width, 320);
    EXPECT_EQ(o.height, 200);
    EXPECT_EQ(o.frames, 5);
    EXPECT_EQ(o.scriptFile, "s.txt");
    EXPECT_EQ(o.dumpDir, "/tmp/d");
    EXPECT_TRUE(o.log);
    // Each --param adds to one list in the order given, whether its text follows as an argument of
    // its own or after an equals sign. In --param=lang=tr only the first equals sign splits option
    // from value, which leaves lang=tr. A bare name such as deb stays as it is.
    EXPECT_EQ(o.params, (Args{"dir=demo/360_T1/", "deb", "lang=tr"}));
    EXPECT_EQ(o.dataDir, "/opt/app");
    EXPECT_EQ(o.storageDir, "/s");
    EXPECT_EQ(o.cardDir, "/card");
    // The blanks around the value are trimmed, so " tr " becomes "tr"; a value of nothing but
    // blanks is refused in the table of bad lines.
    EXPECT_EQ(o.systemLang, "tr");
    EXPECT_EQ(o.osName, "Windows 10");
    EXPECT_EQ(o.dpi, 320);
    // The value is split at the commas and each entry keeps its port as text. The colons inside
    // the brackets of [::1] belong to the address, so only the one after the closing bracket
    // starts a port. Three entries and port 65535 are both the largest allowed.
    EXPECT_EQ(o.contentHosts, (Args{"127.0.0.1:8080", "localhost", "[::1]:65535"}));
    EXPECT_EQ(o.referer, "http://127.0.0.1/page.html");
    EXPECT_EQ(o.website, "https://sites.example/");
    EXPECT_EQ(o.contact, "info@sites.example");
    EXPECT_TRUE(o.noGpu);
    EXPECT_TRUE(o.vr);
    EXPECT_EQ(o.viewer, "VIEWER_CARDBOARD");
    EXPECT_EQ(o.invocationUrl, "tessaric://T1");

    // An empty line is valid: without --headless no frame count is required. Typing --frames 0 is
    // an error, so a 0 in the options comes from the default and not from the user.
    const CommandLineParse window = ParseCommandLine({});
    ASSERT_TRUE(window.Ok());
    EXPECT_FALSE(window.options.headless);
    EXPECT_EQ(window.options.frames, 0);
    EXPECT_EQ(window.options.width, 1280);
    EXPECT_EQ(window.options.height, 720);
    EXPECT_TRUE(ParseCommandLine({"--help"}).help);
}

// The statistics folder is a plain http(s) folder address: nothing in it can add a query, a fragment or a
// login.
TEST_F(CommandLineTest, StatsUrlIsAFolderAddressOnly) {
    // The missing slash at the end is added, while the port and the path stay as typed.
    EXPECT_EQ(ParseCommandLine({"--stats-url", "https://127.0.0.1:8080/cgi-bin"}).options.statsUrl,
              "https://127.0.0.1:8080/cgi-bin/");
    // The scheme is recognised in capitals too and is not rewritten, and a slash already at the
    // end is not doubled.
    EXPECT_EQ(ParseCommandLine({"--stats-url", "HTTP://a/cgi-bin/"}).options.statsUrl, "HTTP://a/cgi-bin/");
    EXPECT_EQ(ParseCommandLine({}).options.statsUrl, "");
    // The cases are another scheme, a login, a query, a fragment, no host, a blank, no scheme and
    // a backslash. The loop variable is a std::string because the expected text is joined with +,
    // which two C strings do not allow.
    for (const std::string bad :
         {"ftp://a/cgi-bin/", "http://u:p@a/cgi-bin/", "http://a/cgi-bin/?x=1", "http://a/#f",
          "http:///cgi-bin/", "http://a/b c/", "a/cgi-bin/", "http://a\\b/"}) {
        EXPECT_EQ(
            ParseCommandLine({"--stats-url", bad}).error,
            "--stats-url takes an http:// or https:// address of a folder, without a user name, password, "
            "query or fragment, not \"" +
                bad + "\"");
    }
}

// The help site's pages are appended to it, so it is a bare http(s) address ending in "/".
TEST_F(CommandLineTest, HelpSiteIsAnHttpAddressEndingInASlash) {
    EXPECT_EQ(ParseCommandLine({"--help-site", "https://help.test/vr"}).options.helpSite, "https://help.test/vr/");
    EXPECT_EQ(ParseCommandLine({"--help-site", "http://127.0.0.1:9/"}).options.helpSite, "http://127.0.0.1:9/");
    EXPECT_EQ(ParseCommandLine({}).options.helpSite, "");
    // The last two hold control characters, 0x01 and 0x7F. The second lies above the printable
    // ASCII range, so a check for codes below the blank alone would let it through.
    for (const std::string bad : {"ftp://a/", "http://a/?q=1", "http://a/#f", "http:///x", "http://a/b c", "a/b",
                                  "http://a/\x01", "http://a/\x7f"}) {
        // Only the opening words of the message are looked for. npos means they were not found,
        // which also catches an address that was accepted with no error.
        EXPECT_NE(ParseCommandLine({"--help-site", bad}).error.find("--help-site takes an http:// or https://"),
                  std::string::npos)
            << bad;
    }
}

TEST_F(CommandLineTest, BadCommandLinesGiveTheirReason) {
    struct Case {
        Args args;
        const char* reason;
    };
    // Some values sit just past a limit: 16385 for a side, 65536 for a port. 99999999999 does not
    // fit in a 32-bit int and must be refused, not wrap round to a valid count. In 0x10 the x is
    // the separator, so the width is 0 and out of range; it is not read as hexadecimal. Port
    // errors quote the single entry at fault, a:0 from b,a:0, while a malformed list such as a,,b
    // is quoted whole.
    const Case cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-x"}, "unknown option -x"},
        {{"--headless"}, "--headless needs --frames N"},
        {{"--headless", "--size", "100x100"}, "--headless needs --frames N"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "0"}, "--frames must be a whole number of 1 or more, not \"0\""},
        {{"--frames", "-3"}, "--frames must be a whole number of 1 or more, not \"-3\""},
        {{"--frames", "2.5"}, "--frames must be a whole number of 1 or more, not \"2.5\""},
        {{"--frames", "99999999999"}, "--frames must be a whole number of 1 or more, not \"99999999999\""},
        {{"--size", "100"}, "--size must be WIDTHxHEIGHT, two whole numbers from 1 to 16384, not \"100\""},
        {{"--size", "0x10"}, "--size must be WIDTHxHEIGHT, two whole numbers from 1 to 16384, not \"0x10\""},
        {{"--size", "16385x10"},
         "--size must be WIDTHxHEIGHT, two whole numbers from 1 to 16384, not \"16385x10\""},
        {{"--size", "10x10x10"},
         "--size must be WIDTHxHEIGHT, two whole numbers from 1 to 16384, not \"10x10x10\""},
        {{"--size", "x10"}, "--size must be WIDTHxHEIGHT, two whole numbers from 1 to 16384, not \"x10\""},
        {{"--param", ""}, "--param needs a non-empty NAME (NAME=VALUE or NAME)"},
        {{"--param", "=value"}, "--param needs a non-empty NAME (NAME=VALUE or NAME)"},
        {{"--dpi", "0"}, "--dpi must be a positive number, not \"0\""},
        {{"--dpi", "-96"}, "--dpi must be a positive number, not \"-96\""},
        {{"--dpi", "inf"}, "--dpi must be a positive number, not \"inf\""},
        {{"--dpi", "abc"}, "--dpi must be a positive number, not \"abc\""},
        {{"tessaric://A", "tessaric://B"}, "only one invocation URL may be given, not also \"tessaric://B\""},
        {{"--log=yes"}, "--log takes no value"},
        {{"--script", "s.txt"}, "--script and --dump work only with --headless"},
        {{"--content-hosts", "a,b,c,d"}, "--content-hosts takes at most three hosts"},
        {{"--content-hosts", "a/b"},
         "--content-hosts takes one to three HOST[:PORT] names joined by \",\", not \"a/b\""},
        {{"--content-hosts", "a,,b"},
         "--content-hosts takes one to three HOST[:PORT] names joined by \",\", not \"a,,b\""},
        {{"--content-hosts", "a:99999"},
         "--content-hosts needs a port from 1 to 65535, not \"99999\" in \"a:99999\""},
        {{"--content-hosts", "b,a:0"}, "--content-hosts needs a port from 1 to 65535, not \"0\" in \"a:0\""},
        {{"--content-hosts", "a:"}, "--content-hosts needs a port from 1 to 65535, not \"\" in \"a:\""},
        {{"--content-hosts", "[::1]:http"},
         "--content-hosts needs a port from 1 to 65535, not \"http\" in \"[::1]:http\""},
        {{"--profile-host", "p:65536"},
         "--profile-host needs a port from 1 to 65535, not \"65536\" in \"p:65536\""},
        {{"--referer", "ftp://127.0.0.1/"},
         "--referer takes an http:// or https:// address, not \"ftp://127.0.0.1/\""},
        {{"--referer", "http://a/\r\nX: y"},
         "--referer takes an http:// or https:// address, not \"http://a/\r\nX: y\""},
        {{"--website", "javascript:alert(1)"},
         "--website takes an http:// or https:// address, not \"javascript:alert(1)\""},
        {{"--website", "https:///x"}, "--website takes an http:// or https:// address, not \"https:///x\""},
        {{"--website", "http://a b/"}, "--website takes an http:// or https:// address, not \"http://a b/\""},
        {{"--contact", "a@b?cc=x@y"}, "--contact takes a plain mail address NAME@DOMAIN, not \"a@b?cc=x@y\""},
        {{"--contact", "a%40b@c"}, "--contact takes a plain mail address NAME@DOMAIN, not \"a%40b@c\""},
        {{"--contact", "@b"}, "--contact takes a plain mail address NAME@DOMAIN, not \"@b\""},
        {{"--contact", "a @b"}, "--contact takes a plain mail address NAME@DOMAIN, not \"a @b\""},
        {{"--storage", ""}, "--storage needs a value"},
        {{"--system-lang", "  "}, "--system-lang needs a value"},
    };
    for (const Case& c : cases) {
        const CommandLineParse parse = ParseCommandLine(c.args);
        // EXPECT and not ASSERT, so one failing case does not hide those after it; the expected
        // reason names the case.
        EXPECT_FALSE(parse.Ok()) << c.reason;
        EXPECT_EQ(parse.error, c.reason);
    }
}

}  // namespace
