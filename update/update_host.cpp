#include "update/update_host.h"

#include <algorithm>

namespace corvane {

HostAndPort splitHostAndPort(const std::string& text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return HostAndPort{text, 80};
    const std::string digits = text.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return HostAndPort{text, 80};
    }
    const unsigned long port = std::stoul(digits);
    if (port == 0 || port > 65535) return HostAndPort{text, 80};
    return HostAndPort{text.substr(0, colon), static_cast<uint16_t>(port)};
}

HostAndPort updateHost(const PreferenceGroup& programGroup) {
    const Preference* setting = programGroup.find(kUpdateHostPreference);
    if (setting == nullptr || setting->Type != PreferenceType::Text || setting->Text.empty()) {
        return HostAndPort{kDefaultUpdateHost, 80};
    }
    return splitHostAndPort(setting->Text);
}

}  // namespace corvane
