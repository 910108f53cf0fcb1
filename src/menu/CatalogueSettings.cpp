// The settings file "localUrls": its reader, its writer and the remembered menu path.
//
// A line is a setting when the text before its first " = " is a known key; every other line is a stored-site
// folder line. A value ends at its first blank or control character, except the list lines and the menu path,
// which take the rest of the line. The writer keeps the file's layout and makes sure that every line it
// writes reads back as itself: names from outside cannot add a line or pose as another setting.
#include "menu/Catalogue.h"

#include "app/PanoramaViewer.h"
#include "content/ContentStorage.h"
#include "menu/MenuScreen.h"
#include "platform/filesystem.h"
#include "platform/log.h"
#include "render/GpuRenderer.h"
#include "ui/Localizer.h"
#include "ui/NumberText.h"
#include "ui/Utf8Text.h"
#include "viewer/CardboardParams.h"
#include "viewer/HeadTracker.h"
#include "viewer/ViewerConfig.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr std::string_view SEPARATOR = " = ";
constexpr std::string_view SCANNED_KEY = "VIEWER_URI";
constexpr std::string_view SAVED_KEY = "CUSTOM_URI";
constexpr std::string_view MENU_PATH_KEY = "LAST_MENU_ITEM_TREE";

// What a reading collects for the steps after the last line.
struct Reading {
    bool firstReading = false;
    std::optional<int> screenWidth;
    std::optional<int> screenHeight;
    std::optional<double> userScreenPpi;
};

// The general settings in writing order: a Boolean setting names its field; any other gives its writer (none
// for a line that is not written) and its reader.
struct GeneralKey {
    std::string_view key;
    bool* flag = nullptr;
    std::optional<std::string> (*write)() = nullptr;
    void (*read)(std::string_view key, std::string_view value, Reading& reading) = nullptr;
};

std::string BooleanText(bool value) {
    return value ? "true" : "false";
}

bool IsTrue(std::string_view value) {
    return value == "true";
}

// A number value that is not finite is not taken, as if its line were absent.
std::optional<double> FiniteNumber(std::string_view key, std::string_view value) {
    const double number = NumberText::Parse(value);
    if (std::isfinite(number)) return number;
    Log("Catalogue: settings value is no finite number, not taken; ",
        std::string(key) + " = " + std::string(value));
    return std::nullopt;
}

std::optional<int> WholeNumber(std::string_view key, std::string_view value) {
    const std::optional<double> number = FiniteNumber(key, value);
    if (!number) return std::nullopt;
    return NumberText::ToInt(*number);
}

std::optional<std::string> NumberLine(double value) {
    return NumberText::Format(value);
}

void ReadGyroBias(double& bias, std::string_view key, std::string_view value) {
    if (const std::optional<double> number = FiniteNumber(key, value)) {
        bias = *number;
        SensorHeadTracker::sensorState.gyroBiasLoaded = true;
    }
}

using Sensors = SensorHeadTracker;

const GeneralKey GENERAL_KEYS[] = {
    {"LANGUAGE", nullptr, [] { return NumberLine(Localizer::state.language); },
     [](std::string_view key, std::string_view value, Reading&) {
         const std::optional<int> language = WholeNumber(key, value);
         if (language && *language >= Localizer::LANGUAGE_TURKISH &&
             *language <= Localizer::LANGUAGE_ARABIC) {
             Localizer::state.language = *language;
         }
     }},
    {"SHOW_MENU", &MenuScreen::showMenu},
    {"SHOW_TWIN", &MenuScreen::showTwin},
    {"SHOW_TRASH", nullptr, [] { return std::optional<std::string>(BooleanText(MenuScreen::showTrash)); },
     [](std::string_view, std::string_view value, Reading&) {
         MenuScreen::showTrash = MenuScreen::trashShown = IsTrue(value);
     }},
    {"SHOW_CAMERA", &MenuScreen::showCamera},
    {"SHOW_HOTSPOTS", &PanoramaViewer::shell.showHotspots},
    {"SHOW_SUNFLARE", &PanoramaViewer::shell.showSunflare},
    {"LIMIT_TO_LEVEL1", &PanoramaViewer::shell.limitToLevel1},
    {"LOCK_SCREEN_ROTATE", &PanoramaViewer::shell.lockScreenRotate},
    {"VR_BRIGHTNESS", nullptr, [] { return NumberLine(ViewerConfig::vrBrightness); },
     [](std::string_view key, std::string_view value, Reading&) {
         if (const std::optional<int> brightness = WholeNumber(key, value))
             ViewerConfig::vrBrightness = *brightness;
     }},
    {"MONOSCOPIC_VR", &ViewerConfig::monoscopicVr},
    {"STORAGE", nullptr,
     [] { return std::optional<std::string>(ContentStorage::state.useCard ? "card" : "device"); },
     [](std::string_view, std::string_view value, Reading&) {
         ContentStorage::state.useCard = value != "device";
     }},
    {"CACHE", &ContentStorage::state.useCache},
    {"SCREEN_PPI", nullptr, [] { return NumberLine(GpuRenderer::screenDpi); },
     [](std::string_view, std::string_view, Reading&) {}},
    {"SCREEN_WIDTH", nullptr, [] { return NumberLine(GpuRenderer::screenWidth); },
     [](std::string_view key, std::string_view value, Reading& reading) {
         if (const std::optional<int> width = WholeNumber(key, value)) reading.screenWidth = *width;
     }},
    {"SCREEN_HEIGHT", nullptr, [] { return NumberLine(GpuRenderer::screenHeight); },
     [](std::string_view key, std::string_view value, Reading& reading) {
         if (const std::optional<int> height = WholeNumber(key, value)) reading.screenHeight = *height;
     }},
    {"USER_SCREEN_PPI", nullptr,
     [] {
         return GpuRenderer::userDpi > 0 ? NumberLine(GpuRenderer::userDpi) : std::optional<std::string>();
     },
     [](std::string_view key, std::string_view value, Reading& reading) {
         // The lens layout divides by the density, so only a positive one is taken.
         const std::optional<double> density = FiniteNumber(key, value);
         if (density && *density > 0) {
             reading.userScreenPpi = *density;
         } else if (density) {
             Log("Catalogue: settings density is not positive, not taken; ", value);
         }
     }},
    {"GYRO_BIAS_X", nullptr, [] { return NumberLine(Sensors::sensorState.gyroBiasX); },
     [](std::string_view key, std::string_view value, Reading&) {
         ReadGyroBias(Sensors::sensorState.gyroBiasX, key, value);
     }},
    {"GYRO_BIAS_Y", nullptr, [] { return NumberLine(Sensors::sensorState.gyroBiasY); },
     [](std::string_view key, std::string_view value, Reading&) {
         ReadGyroBias(Sensors::sensorState.gyroBiasY, key, value);
     }},
    {"GYRO_BIAS_Z", nullptr, [] { return NumberLine(Sensors::sensorState.gyroBiasZ); },
     [](std::string_view key, std::string_view value, Reading&) {
         ReadGyroBias(Sensors::sensorState.gyroBiasZ, key, value);
     }},
    {"USE_COMPASS", nullptr,
     [] { return std::optional<std::string>(BooleanText(HeadTracker::state.useCompass)); },
     [](std::string_view, std::string_view value, Reading&) {
         // A device with a gyroscope always tracks with it.
         if (!HeadTracker::state.hasGyroscope) HeadTracker::state.useCompass = IsTrue(value);
     }},
};

std::optional<std::string> WriteGeneral(const GeneralKey& row) {
    return row.flag != nullptr ? std::optional<std::string>(BooleanText(*row.flag)) : row.write();
}

void ReadGeneral(const GeneralKey& row, std::string_view value, Reading& reading) {
    if (row.flag != nullptr) {
        *row.flag = IsTrue(value);
    } else {
        row.read(row.key, value, reading);
    }
}

const GeneralKey* FindGeneralKey(std::string_view key) {
    for (const GeneralKey& row : GENERAL_KEYS) {
        if (row.key == key) return &row;
    }
    return nullptr;
}

bool IsBlockKey(std::string_view key) {
    const auto& keys = ViewerConfig::SETTINGS_BLOCK_READ_KEYS;
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The key of a setting line, or none for a folder line.
std::optional<std::string_view> SettingKey(std::string_view line) {
    const size_t separator = line.find(SEPARATOR);
    if (separator == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, separator);
    if (FindGeneralKey(key) != nullptr || IsBlockKey(key) || key == SCANNED_KEY || key == SAVED_KEY ||
        key == MENU_PATH_KEY) {
        return key;
    }
    return std::nullopt;
}

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// A profile name as one line holds it: ";" would split the entry, a line break would end the line and " = "
// would make it another key.
std::string ProfileName(std::string_view name) {
    std::string text;
    text.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == ';') {
            text += '_';
        } else if (IsControl(c)) {
            text += ' ';
        } else if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
            text += ' ';  // a C1 control character
            ++i;
        } else {
            text += static_cast<char>(c);
        }
    }
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == '=' && text[i - 1] == ' ' && text[i + 1] == ' ') text[i] = '-';
    }
    return text;
}

// The menu path as one line: its keys come from catalogue texts.
std::string LineText(std::string_view text) {
    std::string line(text);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return IsControl(static_cast<unsigned char>(c)); }, ' ');
    return line;
}

bool IsBase64Url(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

// A list line's value: model ";" vendor ";" parameter text. None, logged, when it has no vendor or its
// parameter text is no base64url text.
std::optional<ViewerProfileEntry> ReadProfileEntry(std::string_view key, std::string_view value) {
    const size_t first = value.find(';');
    if (first == std::string_view::npos) {
        Log("Catalogue: viewer entry without a vendor, not taken; ",
            std::string(key) + " = " + std::string(value));
        return std::nullopt;
    }
    const size_t second = value.find(';', first + 1);
    const std::string_view params =
        second == std::string_view::npos ? std::string_view() : value.substr(second + 1);
    if (!IsBase64Url(params)) {
        Log("Catalogue: viewer entry without base64url parameters, not taken; ",
            std::string(key) + " = " + std::string(value));
        return std::nullopt;
    }
    return ViewerProfileEntry{ProfileName(value.substr(0, first)),
                              ProfileName(value.substr(first + 1, second - first - 1)), std::string(params)};
}

void AddProfileEntry(std::vector<ViewerProfileEntry>& list, ViewerProfileEntry entry) {
    const bool listed = std::any_of(list.begin(), list.end(), [&](const ViewerProfileEntry& known) {
        return known.model == entry.model && known.vendor == entry.vendor;
    });
    if (!listed) list.push_back(std::move(entry));
}

void ReadSettingLine(std::string_view line, Reading& reading) {
    const std::optional<std::string_view> key = SettingKey(line);
    if (!key) {
        Catalogue::state.downloadedSites->emplace_back(line);
        return;
    }
    const std::string_view rest = line.substr(key->size() + SEPARATOR.size());
    if (*key == SCANNED_KEY || *key == SAVED_KEY) {
        if (std::optional<ViewerProfileEntry> entry = ReadProfileEntry(*key, rest)) {
            AddProfileEntry(
                *key == SCANNED_KEY ? CardboardParams::scannedViewers : CardboardParams::savedViewers,
                std::move(*entry));
        }
        return;
    }
    if (*key == MENU_PATH_KEY) {
        // Only a later reading in the run replays the path (after the return from the phone's VR view).
        if (!reading.firstReading) {
            std::vector<std::string> path;
            size_t start = 0;
            for (size_t bar = rest.find('|'); bar != std::string_view::npos; bar = rest.find('|', start)) {
                path.emplace_back(rest.substr(start, bar - start));
                start = bar + 1;
            }
            path.emplace_back(rest.substr(start));
            Catalogue::state.lastMenuPath = std::move(path);
            Catalogue::state.lastMenuPathIndex = 0;
        }
        return;
    }
    const size_t end =
        std::find_if(rest.begin(), rest.end(),
                     [](char c) { return c == ' ' || IsControl(static_cast<unsigned char>(c)); }) -
        rest.begin();
    const std::string_view value = rest.substr(0, end);
    if (const GeneralKey* row = FindGeneralKey(*key)) {
        ReadGeneral(*row, value, reading);
    } else {
        (void)ViewerConfig::ApplySettingsBlockLine(*key, value);
    }
}

// The saved density, rescaled when the screen's shorter side changed since it was saved.
void ApplyUserScreenPpi(const Reading& reading) {
    if (!reading.userScreenPpi) return;
    double density = *reading.userScreenPpi;
    const int previous = reading.screenWidth && reading.screenHeight
                             ? std::min(*reading.screenWidth, *reading.screenHeight)
                             : 0;
    const int current = std::min(GpuRenderer::screenWidth, GpuRenderer::screenHeight);
    // Without a screen size yet, a rescale would give 0; the saved value is the better guess.
    if (previous > 0 && current > 0 && previous != current) density = density * current / previous;
    GpuRenderer::userDpi = density;
    GpuRenderer::SetScreenDpi(density);
}

// A folder entry that would not read back as itself is not written.
bool IsWritableFolderLine(std::string_view entry) {
    return entry.find('\n') == std::string_view::npos && !entry.ends_with('\r') &&
           !entry.starts_with(BYTE_ORDER_MARK) && !SettingKey(entry);
}

void AppendProfileLines(std::string& text, std::string_view key,
                        const std::vector<ViewerProfileEntry>& list) {
    for (const ViewerProfileEntry& entry : list) {
        if (!IsBase64Url(entry.params)) {
            Log("Catalogue: viewer entry without base64url parameters, not written; ",
                ProfileName(entry.model) + ";" + ProfileName(entry.vendor));
            continue;
        }
        text += '\n';
        text += key;
        text += SEPARATOR;
        text += ProfileName(entry.model) + ";" + ProfileName(entry.vendor) + ";" + entry.params;
    }
}

}  // namespace

std::optional<std::filesystem::path> Catalogue::SettingsFilePath() {
    if (std::optional<std::filesystem::path> file = ContentStorage::GetSettingsFile()) return file;
    // Until the storage places name it, the file lies in the application storage.
    using platform::fs::Root;
    if (!platform::fs::HasRoot(Root::Storage)) return std::nullopt;
    return platform::fs::RootPath(Root::Storage) / ContentStorage::state.settingsFileName;
}

void Catalogue::ReadSettingsFile() {
    const bool firstReading = !state.downloadedSites;
    const std::optional<std::filesystem::path> file = SettingsFilePath();
    if (!file) {
        Log("Catalogue: no application storage for the settings file");
        state.settingsFileRead = false;
        return;
    }
    platform::fs::ReadResult read = platform::fs::ReadFile(*file);
    if (!read.Ok() && read.error != platform::fs::IoError::NotFound) {
        // Kept as it is: nothing is written until a reading succeeds.
        Log("Catalogue: cannot read the settings file; ", file->string() + ": " + read.message);
        state.settingsFileRead = false;
        return;
    }
    state.downloadedSites.emplace();
    state.lastMenuPath.reset();
    state.settingsFileRead = true;
    if (!read.Ok()) return;  // no file yet: every value keeps what it had

    const Utf8Repair repaired = RepairUtf8(read.bytes);
    if (repaired.replaced > 0) {
        Log("Catalogue: invalid UTF-8 replaced in the settings file; ",
            NumberText::Format(repaired.replaced) + " sequences");
    }
    std::string_view text = repaired.text;
    if (text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(BYTE_ORDER_MARK.size());
    Reading reading;
    reading.firstReading = firstReading;
    ViewerConfig::BeginSettingsBlock();
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        ReadSettingLine(line, reading);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    ViewerConfig::FinishSettingsBlock();
    ApplyUserScreenPpi(reading);
    state.settingsDirty = false;
    state.firstStart = false;
}

std::string Catalogue::SettingsFileText() {
    std::string text;
    bool firstLine = true;
    if (state.downloadedSites) {
        for (const std::string& entry : *state.downloadedSites) {
            if (!IsWritableFolderLine(entry)) {
                Log("Catalogue: stored-site entry that would not read back, not written; ", entry);
                continue;
            }
            if (!firstLine) text += '\n';
            text += entry;
            firstLine = false;
        }
    }
    for (const GeneralKey& row : GENERAL_KEYS) {
        if (const std::optional<std::string> value = WriteGeneral(row)) {
            text += '\n';
            text += row.key;
            text += SEPARATOR;
            text += *value;
        }
    }
    text += '\n';
    text += ViewerConfig::CustomViewerSettingsText();
    AppendProfileLines(text, SCANNED_KEY, CardboardParams::scannedViewers);
    AppendProfileLines(text, SAVED_KEY, CardboardParams::savedViewers);
    if (MenuScreen::shownLevel > 0) {
        text += '\n';
        text += MENU_PATH_KEY;
        text += SEPARATOR;
        text += LineText(GetMenuPath());
    }
    return text;
}

void Catalogue::WriteSettingsFile(bool force) {
    if (!state.downloadedSites || !(force || state.settingsDirty)) return;
    if (!state.settingsFileRead) {
        Log("Catalogue: the settings file is not written before a reading succeeded");
        return;
    }
    state.firstStart = false;
    const std::optional<std::filesystem::path> file = SettingsFilePath();
    const platform::fs::WriteResult written =
        file ? platform::fs::WriteFile(*file, SettingsFileText())
             : platform::fs::WriteResult{platform::fs::IoError::Refused, "no application storage"};
    if (!written.Ok()) {
        // The old file stays whole; the next write tries again.
        Log("Catalogue: cannot write the settings file; ", written.message);
        state.settingsDirty = true;
        return;
    }
    state.settingsDirty = false;
}

std::string Catalogue::GetMenuPath() {
    std::string path;
    if (!MenuScreen::levels) return path;
    for (int i = 0; i < MenuScreen::shownLevel && static_cast<size_t>(i) < MenuScreen::levels->size(); ++i) {
        const MenuLevel* level = (*MenuScreen::levels)[static_cast<size_t>(i)].get();
        if (level == nullptr) break;
        // A selection outside the level's list (rebuilt since) ends the path like none.
        if (level->selectedIndex < 0 || level->items == nullptr ||
            static_cast<size_t>(level->selectedIndex) >= level->items->size()) {
            return path;
        }
        if (!path.empty()) path += '|';
        path += (*level->items)[static_cast<size_t>(level->selectedIndex)]->key;
    }
    return path;
}
