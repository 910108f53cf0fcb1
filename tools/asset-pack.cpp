// asset-pack MANIFEST OUT: packs the items a manifest lists into an asset package.
// asset-pack --list PACKAGE: prints each item of a package with its kind and size, in package order.
//
// A manifest line is "KIND NAME FILE" or, for an image pair, "pair NAME COLOUR_FILE ALPHA_FILE"; files are
// relative to the manifest's folder; "#" starts a comment line. KIND is "bytes" (a byte item as the file
// holds it), "picture" (a picture file, decoded when the package loads) or "pair" (a byte item holding the
// two pictures as an image pair, scrambled as the site data keeps them).

#include "platform/filesystem.h"
#include "streaming/SiteFormat.h"
#include "ui/Assets.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "asset-pack: %s\n", message.c_str());
    return 1;
}

bool ReadInput(const std::filesystem::path& path, std::string& bytes, std::string& error) {
    auto read = platform::fs::ReadFile(path);
    if (!read.Ok()) {
        error = "cannot read " + path.string() + ": " + read.message;
        return false;
    }
    bytes = std::move(read.bytes);
    return true;
}

int List(const std::string& packagePath) {
    auto read = platform::fs::ReadFile(std::filesystem::path(packagePath));
    if (!read.Ok()) return Fail("cannot read " + packagePath + ": " + read.message);
    const Assets::Index index = Assets::ReadIndex(read.bytes);
    if (!index.Ok()) return Fail(packagePath + " refused: " + index.error);
    for (const Assets::Entry& entry : index.entries) {
        std::printf("%-44s %-8s %10u\n", entry.name.c_str(),
                    entry.kind == Assets::Kind::PICTURE ? "picture" : "bytes", entry.length);
    }
    std::printf("%zu items, %zu bytes\n", index.entries.size(), read.bytes.size());
    return 0;
}

int Pack(const std::string& manifestPath, const std::string& outPath) {
    std::string manifest, error;
    if (!ReadInput(manifestPath, manifest, error)) return Fail(error);
    const std::filesystem::path base = std::filesystem::path(manifestPath).parent_path();

    std::vector<Assets::PackageItem> items;
    std::istringstream lines(manifest);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        std::istringstream words(line);
        std::string kind, name;
        std::vector<std::string> files;
        if (!(words >> kind) || kind.front() == '#') continue;
        words >> name;
        for (std::string file; words >> file;) files.push_back(file);
        const std::string where = manifestPath + ":" + std::to_string(lineNumber) + ": ";

        Assets::PackageItem item;
        item.name = name;
        std::vector<std::string> contents(files.size());
        for (size_t i = 0; i < files.size(); ++i) {
            if (!ReadInput(base / files[i], contents[i], error)) return Fail(where + error);
        }
        if ((kind == "bytes" || kind == "picture") && files.size() == 1) {
            item.kind = kind == "picture" ? Assets::Kind::PICTURE : Assets::Kind::BYTES;
            item.bytes = std::move(contents[0]);
        } else if (kind == "pair" && files.size() == 2) {
            item.bytes = SiteFormat::EncodeImagePair(contents[0], contents[1]);
        } else {
            return Fail(where + "expected \"bytes|picture NAME FILE\" or \"pair NAME COLOUR ALPHA\"");
        }
        items.push_back(std::move(item));
    }

    const auto package = Assets::WritePackage(items);
    if (!package) return Fail("the items break the package rules (names [A-Za-z0-9_], unique, at most 4096)");
    const auto written = platform::fs::WriteFile(std::filesystem::path(outPath), *package);
    if (!written.Ok()) return Fail("cannot write " + outPath + ": " + written.message);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--list") return List(args[1]);
    if (args.size() == 2 && args[0].rfind("--", 0) != 0) return Pack(args[0], args[1]);
    std::fprintf(stderr, "usage: asset-pack MANIFEST OUT\n       asset-pack --list PACKAGE\n");
    return 2;
}
