// Headless script commands of the menu, test support for driving and watching it by script:
//   FRAME menu-path K1|K2|...   the remembered menu path becomes these keys, replayed from the first one by
//                               the menu's frame steps (one key a frame at most, through the usual checks);
//   FRAME menu-state            the menu step of that frame prints one line on stdout at its end:
//     menu-state level=L items=N selected=S focus=F scrollY=Y listY=Y visible=A..B leafOpen=0|1 columns=C
//     subTitle=TEXT
//   (numbers as the settings file writes them; TEXT is the title's stored text, empty when there is none);
//   FRAME viewer-state          after that frame's menu step, one line:
//     viewer-state currentViewer=ID viewerModel="M" viewerVendor="V" adjustedParameter=KEY dialog="D"
//     qrScanning=0|1 cameraPermission=N scanned=N saved=N screenDpi=X userDpi=X editor=none|screen-size|save
//   (D: the menu slot's dialog purpose, else its first 40 characters, or none);
//   FRAME viewer-list           after that frame's menu step, one line per entry of the list or page shown:
//     viewer-list I itemId=ID title="T" subTitle="S" detail="D" disabled=0|1
//   (untranslated texts; detail none without a detail text).
#include "menu/MenuScreen.h"

#include <cstdio>

#include "app/PanoramaViewer.h"
#include "menu/QrScanner.h"
#include "platform/script.h"
#include "render/GpuRenderer.h"
#include "ui/MessageDialog.h"
#include "ui/NumberText.h"
#include "ui/Utf8Text.h"
#include "viewer/ViewerConfig.h"

namespace {

using platform::ScriptCommands;

std::vector<std::string> SplitKeys(const std::string& text) {
    std::vector<std::string> keys;
    size_t start = 0;
    for (;;) {
        const size_t bar = text.find('|', start);
        keys.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) return keys;
        start = bar + 1;
    }
}

// The first characters of a text on one line.
std::string OneLinePrefix(std::string_view text, size_t count) {
    std::string out;
    const std::vector<char32_t> points = DecodeUtf8(text);
    for (size_t i = 0; i < points.size() && i < count; ++i) {
        AppendUtf8(out, points[i] < 0x20 ? U' ' : points[i]);
    }
    return out;
}

}  // namespace

void MenuScreen::RegisterScriptCommands() {
    ScriptCommands::Register("menu-path", 1, 1, [](const std::vector<std::string>& args) {
        return ScriptCommands::Parsed{[keys = SplitKeys(args[0])] { scriptMenuPath = keys; }, {}};
    });
    ScriptCommands::Register("menu-state", 0, 0, [](const std::vector<std::string>&) {
        return ScriptCommands::Parsed{[] { stateRequests += 1; }, {}};
    });
    ScriptCommands::Register("viewer-state", 0, 0, [](const std::vector<std::string>&) {
        return ScriptCommands::Parsed{[] { viewerStateRequests += 1; }, {}};
    });
    ScriptCommands::Register("viewer-list", 0, 0, [](const std::vector<std::string>&) {
        return ScriptCommands::Parsed{[] { viewerListRequests += 1; }, {}};
    });
}

void MenuScreen::PrintViewerState() {
    std::string dialog = "none";
    if (const auto& slot = SettingsScreen::state.activeDialog) {
        dialog = slot->purpose ? *slot->purpose : OneLinePrefix(slot->message, 40);
    }
    const char* editor = screenSizeEditor ? "screen-size" : saveViewerDialog ? "save" : "none";
    const std::string line =
        "viewer-state currentViewer=" + ViewerConfig::currentViewer + " viewerModel=\"" +
        ViewerConfig::viewerModel + "\" viewerVendor=\"" + ViewerConfig::viewerVendor +
        "\" adjustedParameter=" + (ViewerConfig::adjustedParameter.empty() ? "none" : ViewerConfig::adjustedParameter) +
        " dialog=\"" + dialog + "\" qrScanning=" + (QrScanner::state.qrScanning ? "1" : "0") +
        " cameraPermission=" + std::to_string(PanoramaViewer::shell.cameraPermission) +
        " scanned=" + std::to_string(CardboardParams::scannedViewers.size()) +
        " saved=" + std::to_string(CardboardParams::savedViewers.size()) +
        " screenDpi=" + NumberText::Format(GpuRenderer::screenDpi) +
        " userDpi=" + NumberText::Format(GpuRenderer::userDpi) + " editor=" + editor;
    std::printf("%s\n", line.c_str());
}

void MenuScreen::PrintViewerList() {
    if (items == nullptr) {
        std::printf("viewer-list none\n");
        return;
    }
    for (size_t i = 0; i < items->size(); ++i) {
        const MenuItem& item = *(*items)[i];
        const std::string detail = item.detailText ? "\"" + *item.detailText + "\"" : "none";
        std::printf("viewer-list %zu itemId=%s title=\"%s\" subTitle=\"%s\" detail=%s disabled=%d\n", i,
                    item.itemId.c_str(), item.title.c_str(), item.subTitle.c_str(), detail.c_str(),
                    item.disabled ? 1 : 0);
    }
}

void MenuScreen::AnswerStateRequests() {
    SettingsScreen::AnswerStateRequests();
    for (; stateRequests > 0; --stateRequests) {
        const int count = items != nullptr ? static_cast<int>(items->size()) : 0;
        const std::string line =
            "menu-state level=" + std::to_string(shownLevel) + " items=" + std::to_string(count) +
            " selected=" + std::to_string(selectedIndex) + " focus=" + std::to_string(focusIndex) +
            " scrollY=" + NumberText::Format(scrollY) + " listY=" + NumberText::Format(listY) +
            " visible=" + std::to_string(firstVisible) + ".." + std::to_string(lastVisible) +
            " leafOpen=" + (leafOpen ? "1" : "0") + " columns=" + std::to_string(columns) +
            " subTitle=" + subTitle.value_or("");
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    for (; viewerStateRequests > 0; --viewerStateRequests) PrintViewerState();
    for (; viewerListRequests > 0; --viewerListRequests) PrintViewerList();
    std::fflush(stdout);
}
