#pragma once
// The update host: where the version file, the installer and the feedback
// page are. It is a text preference of the program's group; a value may end
// in ":PORT" (a private mirror, or a test's own server), port 80 otherwise.
// A missing or empty one means a reserved name that never resolves, so that
// nothing is sent to a host nobody chose.

#include <cstdint>
#include <string>

#include "settings/preferences.h"

namespace corvane {

inline constexpr const char* kUpdateHostPreference = "Update host";
inline constexpr const char* kDefaultUpdateHost = "update.corvane.example";

struct HostAndPort {
    std::string host;
    uint16_t port = 80;
};

// "name:PORT" with PORT 1 to 65535 splits there; any other text is a host
// name on port 80 (the HTTP call refuses one that is no plain name).
HostAndPort splitHostAndPort(const std::string& text);

HostAndPort updateHost(const PreferenceGroup& programGroup);

}  // namespace corvane
