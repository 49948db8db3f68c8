/*
 * Splits a host setting at its last colon into name and port, and falls back to the built-in host
 * when the preference cannot supply a value.
 */
#include "update/update_host.h"

#include <algorithm>

namespace corvane {

UpdateHost parseUpdateHost(const std::string& value) {
    const std::size_t colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0) return {value, 80};
    const std::string digits = value.substr(colon + 1);
    // At most five digits keeps stoul within range, so it cannot throw. "mirror:8080" gives
    // "mirror" and 8080, while "mirror:70000" passes here, fails the range test below and stays
    // whole as the name, on port 80.
    if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), [](char c) {
            return c >= '0' && c <= '9';
        })) {
        return {value, 80};
    }
    const unsigned long port = std::stoul(digits);
    if (port == 0 || port > 65535) return {value, 80};
    return {value.substr(0, colon), static_cast<uint16_t>(port)};
}

UpdateHost updateHost(const PreferenceGroup& programGroup) {
    const Preference* setting = programGroup.find(kUpdateHostPreference);
    if (setting == nullptr || setting->Type != PreferenceType::Text || setting->Text.empty()) {
        return parseUpdateHost(kDefaultUpdateHost);
    }
    return parseUpdateHost(setting->Text);
}

}  // namespace corvane
