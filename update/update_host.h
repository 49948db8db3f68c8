#pragma once
// The vendor's update host, where the version file, the installer and the
// feedback page live: a text preference of the program's group. A value may
// end in ":PORT", so a private mirror (or a test's own server) can listen on
// another port than 80.

#include <cstdint>
#include <string>

#include "settings/preferences.h"

namespace corvane {

inline constexpr const char* kUpdateHostPreference = "Update host";
// A name under a domain that never resolves, so that nothing is fetched from
// a host nobody chose.
inline constexpr const char* kDefaultUpdateHost = "update.corvane.example";

struct UpdateHost {
    std::string name;
    uint16_t port = 80;
};

// "name" or "name:PORT" (PORT 1 to 65535); a value whose end is no such port
// is all name, on port 80.
UpdateHost parseUpdateHost(const std::string& value);

// The program group's update host; the default one when the preference is
// missing, not a text or empty.
UpdateHost updateHost(const PreferenceGroup& programGroup);

}  // namespace corvane
