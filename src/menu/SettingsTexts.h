#pragma once
// The deployment's texts of the settings page: the product name, the copyright line and the usage notice of
// the about and notice blocks, and the host shown on the web-site button (from --website; none by default).

#include <string>
#include <string_view>

#include "platform/options.h"

namespace SettingsTexts {

inline constexpr std::string_view PRODUCT_NAME = "Tessaric";
inline constexpr std::string_view COPYRIGHT = "© The Tessaric authors. All rights reserved.";
inline constexpr std::string_view USAGE_NOTICE =
    "Bu uygulamadaki görüntüler yalnızca kişisel kullanım içindir.;The pictures of this app are for personal use "
    "only.;الصور في هذا التطبيق للاستخدام الشخصي فقط.";

// The host part of the configured web site; empty when none is configured.
inline std::string WebsiteHost() {
    const std::string& site = platform::Options::current.website;
    const size_t start = site.find("//");
    if (start == std::string::npos) return {};
    const size_t end = site.find_first_of("/?#", start + 2);
    return site.substr(start + 2, end == std::string::npos ? std::string::npos : end - start - 2);
}

}  // namespace SettingsTexts
