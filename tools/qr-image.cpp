// qr-image --out FILE.png [--text TEXT | --hex BYTES] [--module PX] [--level L|M|Q|H] [--quiet MODULES]
//          [--size WxH] [--rotate DEGREES] [--flip N] [--seed S] [--erase-finder] [--second TEXT]
//          [--ean13 DIGITS] [--none]
//
// Writes a camera frame for the barcode scanner: a QR code of a text (or of the bytes given in hex, in 8-bit
// mode) at a module size, correction level and quiet zone, centred in a white frame of the given size (by
// default just large enough) and turned clockwise by the given angle. --flip flips that many data and
// correction modules chosen from the seed; --erase-finder erases the top-left finder pattern; --second puts a
// second code of that text beside the first; --ean13 draws an EAN-13 bar code of 12 or 13 digits instead of
// (or, with --text, beside) a QR code; --none a frame without any code. Exit status 2 for a bad command line,
// 1 when the data does not fit a QR code or the file cannot be written.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fixture/CodePicture.h"
#include "platform/filesystem.h"
#include "platform/image_encoder.h"
#include "platform/strings.h"

namespace {

int Usage() {
    std::fputs(
        "usage: qr-image --out FILE.png [--text TEXT | --hex BYTES] [--module PX] [--level L|M|Q|H]\n"
        "                [--quiet MODULES] [--size WxH] [--rotate DEGREES] [--flip N] [--seed S]\n"
        "                [--erase-finder] [--second TEXT] [--ean13 DIGITS] [--none]\n",
        stderr);
    return 2;
}

std::optional<std::string> FromHex(const std::string& hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const auto digit = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        const int high = digit(hex[i]), low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

std::optional<long long> Whole(const std::string& text, long long low, long long high) {
    const auto value = platform::ParseWholeNumber(text);
    if (!value || *value < low || *value > high) return std::nullopt;
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    QrRequest qr;
    bool haveQr = false;
    std::optional<std::string> second;
    std::optional<std::string> ean13;
    bool none = false;
    std::string out;
    int width = 0, height = 0;
    double rotation = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--erase-finder") {
            qr.eraseFinder = true;
            continue;
        }
        if (arg == "--none") {
            none = true;
            continue;
        }
        if (i + 1 >= argc) return Usage();
        const std::string value = argv[++i];
        if (arg == "--out") {
            out = value;
        } else if (arg == "--text") {
            qr.data = value;
            haveQr = true;
        } else if (arg == "--hex") {
            const auto bytes = FromHex(value);
            if (!bytes) return Usage();
            qr.data = *bytes;
            qr.eightBit = true;
            haveQr = true;
        } else if (arg == "--module") {
            const auto px = Whole(value, 1, 64);
            if (!px) return Usage();
            qr.moduleSize = static_cast<int>(*px);
        } else if (arg == "--level") {
            if (value.size() != 1 || std::string("LMQH").find(value[0]) == std::string::npos) return Usage();
            qr.level = value[0];
        } else if (arg == "--quiet") {
            const auto modules = Whole(value, 0, 64);
            if (!modules) return Usage();
            qr.quietZone = static_cast<int>(*modules);
        } else if (arg == "--size") {
            const size_t x = value.find('x');
            const auto w = x == std::string::npos ? std::nullopt : Whole(value.substr(0, x), 1, 8192);
            const auto h = x == std::string::npos ? std::nullopt : Whole(value.substr(x + 1), 1, 8192);
            if (!w || !h) return Usage();
            width = static_cast<int>(*w);
            height = static_cast<int>(*h);
        } else if (arg == "--rotate") {
            const auto degrees = platform::ParseFiniteNumber(value);
            if (!degrees) return Usage();
            rotation = *degrees;
        } else if (arg == "--flip") {
            const auto n = Whole(value, 0, 100000);
            if (!n) return Usage();
            qr.flippedModules = static_cast<int>(*n);
        } else if (arg == "--seed") {
            const auto s = Whole(value, 0, 4294967295LL);
            if (!s) return Usage();
            qr.seed = static_cast<uint32_t>(*s);
        } else if (arg == "--second") {
            second = value;
        } else if (arg == "--ean13") {
            ean13 = value;
        } else {
            return Usage();
        }
    }
    if (out.empty() || (!haveQr && !ean13 && !none) || (none && (haveQr || ean13))) return Usage();

    std::vector<ModulePattern> patterns;
    const auto addQr = [&patterns](const QrRequest& request, const char* what) {
        const auto code = EncodeQr(request);
        if (!code) {
            std::fprintf(stderr, "qr-image: %s does not fit a QR code at that level\n", what);
            return false;
        }
        patterns.push_back(*code);
        return true;
    };
    if (haveQr && !addQr(qr, "the data")) return 1;
    if (second) {
        // The second code is plain text and undamaged.
        QrRequest other = qr;
        other.data = *second;
        other.eightBit = false;
        other.flippedModules = 0;
        other.eraseFinder = false;
        if (!addQr(other, "the second text")) return 1;
    }
    if (ean13) {
        const auto bars = EncodeEan13(*ean13, qr.moduleSize / 2 > 0 ? qr.moduleSize / 2 : 1);
        if (!bars) {
            std::fputs("qr-image: --ean13 takes 12 or 13 digits\n", stderr);
            return 2;
        }
        patterns.push_back(*bars);
    }
    const platform::Bitmap picture = none ? DrawNoCode(width > 0 ? width : 640, height > 0 ? height : 480)
                                          : DrawCodes(patterns, width, height, rotation);
    const auto png = platform::EncodePng(picture);
    if (!png) return 1;
    const auto written = platform::fs::WriteFile(
        out, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
    if (!written.Ok()) {
        std::fprintf(stderr, "qr-image: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
