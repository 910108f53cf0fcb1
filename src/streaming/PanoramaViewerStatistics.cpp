// Usage statistics: when a visit that downloaded bytes ends, one report of what it fetched goes to the page
// (embedded) or, as a GET whose answer is not read, to the statistics script in the folder that --stats-url
// names. Without that option nothing is sent. The report holds only its keys: the site's folder name (never a
// path), the host code, the bytes and files, the frame rate, the sensors, the device model and the screen;
// the texts are percent-encoded so that none of them can add a key. Nothing waits for the answer.
#include <cmath>
#include <string>

#include "app/PanoramaViewer.h"
#include "content/ContentDownload.h"
#include "content/FrameClock.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/options.h"
#include "render/GpuRenderer.h"
#include "ui/NumberText.h"
#include "viewer/HeadTracker.h"

namespace {

constexpr std::string_view SCRIPT_NAME = "_fm.pl";
constexpr std::string_view GROUP_NAME = "360_GROUP";
constexpr std::string_view LOAD_ERROR_PREFIX = "Unable to load requested URL; ";
constexpr double REPORT_TIME_LIMIT = 30;  // seconds on the frame clock

// RFC 3986: the unreserved characters stay, every other byte becomes %XX.
std::string PercentEncoded(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += HEX[byte >> 4];
            out += HEX[byte & 15];
        }
    }
    return out;
}

// A density with a fixed number of decimals: the value times 10^decimals rounded, its whole part, ".", and
// its last digits.
std::string FixedDecimals(double value, int decimals) {
    double scaled = NumberText::RoundHalfUp(value * std::pow(10, decimals), 0);
    if (!std::isfinite(scaled) || scaled < 0) scaled = 0;
    const auto units = static_cast<long long>(scaled);
    long long power = 1;
    for (int i = 0; i < decimals; ++i) power *= 10;
    std::string fraction = std::to_string(units % power);
    fraction.insert(0, static_cast<size_t>(decimals) - fraction.size(), '0');
    return std::to_string(units / power) + "." + fraction;
}

std::string WholeText(double value) {
    return std::isfinite(value) ? std::to_string(static_cast<long long>(std::trunc(value))) : "0";
}

// The last folder name of a folder URL: after the last "/" once the closing "/" is gone.
std::string FolderName(std::string_view url) {
    if (url.ends_with('/')) url.remove_suffix(1);
    const size_t slash = url.rfind('/');
    return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

}  // namespace

std::optional<std::string> PanoramaViewer::UsageReportUrl() {
    const auto& hosts = ContentDownload::state;
    const bool group = visit.groupBytes > 0;
    const std::vector<std::string>& list = group ? hosts.gserverHosts : hosts.serverHosts;
    const int index = group ? hosts.gserverIndex : hosts.serverIndex;
    std::string host;
    if (!list.empty()) {
        const int size = static_cast<int>(list.size());
        host = list[static_cast<size_t>(((index % size) + size) % size)];
    }
    // The host's first place in the "<SERVER>" list, counted from 1 (hosts repeat to fill three).
    statsServerCode = "0";
    for (size_t i = 0; i < hosts.serverHosts.size(); ++i) {
        if (hosts.serverHosts[i] == host) {
            statsServerCode = std::to_string(i + 1);
            break;
        }
    }
    const std::string& endpoint = platform::Options::current.statsUrl;
    if (endpoint.empty() || !siteUrl) return std::nullopt;
    if (!GpuRenderer::screenInfo) GpuRenderer::ReadScreenInfo();

    const std::string name = group ? std::string(GROUP_NAME) : FolderName(*siteUrl);
    const auto& head = HeadTracker::state;
    std::string url = endpoint + std::string(SCRIPT_NAME);
    url += "?name=" + PercentEncoded(name) + "_dl";
    url += "&server=" + statsServerCode;
    url += "&size=" + (group ? WholeText(visit.groupBytes) : std::to_string(visit.bytesDownloaded));
    url += "&files=" + std::to_string(visit.groupFiles > 0 ? visit.groupFiles : filesDownloaded);
    url += "&rate=" + std::to_string(FrameClock::state.framesPerSecond);
    url += std::string("&sens=") + (head.hasGyroscope ? "1" : "0") + (head.hasCompass ? "1" : "0");
    url += "&dev=" + PercentEncoded(GpuRenderer::deviceName);
    url += "&dpi=" + FixedDecimals(GpuRenderer::userDpi, 5) + "," +
           FixedDecimals(GpuRenderer::detectedDpi, 2) + "," + std::to_string(GpuRenderer::screenWidth) + "x" +
           std::to_string(GpuRenderer::screenHeight);
    return url;
}

void PanoramaViewer::SendUsageStatistics() {
    if (visit.bytesDownloaded <= 0 || !siteUrl) return;
    if (PageBridgeUsable()) {
        CallPageFunction("LogPlumeUsage", {*siteUrl, static_cast<double>(visit.bytesDownloaded),
                                           static_cast<double>(filesDownloaded),
                                           static_cast<double>(FrameClock::state.framesPerSecond)});
    } else {
        const std::optional<std::string> url = UsageReportUrl();
        visit.groupBytes = 0;
        visit.groupFiles = 0;
        if (url) {
            // Started and forgotten: never retried, never waited for; the service holds it until it ends.
            auto self = std::make_shared<std::weak_ptr<platform::UnreadGet>>();
            const double started = FrameClock::state.nowSeconds;
            platform::UnreadGet::Handlers handlers;
            handlers.poll = [self, started] {
                if (FrameClock::state.nowSeconds - started <= REPORT_TIME_LIMIT) return;
                if (const auto get = self->lock()) {
                    Log(std::string(LOAD_ERROR_PREFIX) + "no answer in time", SCRIPT_NAME);
                    get->Close();
                }
            };
            handlers.error = [](const std::string& text) {
                Log(std::string(LOAD_ERROR_PREFIX) + text, SCRIPT_NAME);
            };
            std::string failure;
            statsLoader = platform::UnreadGet::Start({*url, {}}, std::move(handlers), failure);
            if (statsLoader)
                *self = statsLoader;
            else
                Log(std::string(LOAD_ERROR_PREFIX) + failure, SCRIPT_NAME);
        }
    }
    visit.bytesDownloaded = 0;
}
