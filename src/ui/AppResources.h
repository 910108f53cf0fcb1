#pragma once
// What is installed with the app and built into it: the text files under the application folder's "data/"
// (the catalogue "all.dat", the map files "map/<name>.dat") and the five pictures compiled into the program
// (the menu's three title pictures and its two background patterns). No state: every call reads or decodes
// anew.

#include "platform/graphics2d.h"

#include <optional>
#include <string>
#include <string_view>

class AppResources {
public:
    static constexpr const char* TITLE_TR_GIF = "TITLE_TR_GIF";
    static constexpr const char* TITLE_AR_GIF = "TITLE_AR_GIF";
    static constexpr const char* TITLE_EN_GIF = "TITLE_EN_GIF";
    static constexpr const char* BGR_JPG = "BGR_JPG";
    static constexpr const char* BGR_BIG_JPG = "BGR_BIG_JPG";

    // The whole file "data/" + name of the application folder as UTF-8 (invalid sequences replaced and
    // logged); none when it does not exist. The name must be a relative path with no ".." part and no NUL:
    // any other name gives none and a log line, so a name from outside cannot reach a file elsewhere.
    [[nodiscard]] static std::optional<std::string> ReadDataText(std::string_view name);

    // A new bitmap of the built-in picture with that name; none for any other name.
    [[nodiscard]] static std::optional<platform::Bitmap> GetPicture(std::string_view name);
};
