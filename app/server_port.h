#pragma once
// The port the server listens on: the stored "Port" of the program's own
// group, or, when none is stored or it is no port, the default. The
// default is port 80, where a WAP gateway looks first, unless this process
// may not listen there, as no ordinary user's program may on Linux: then
// it is 8080, so that a first start serves phones at once. Nothing is
// stored for it; a port reaches the settings only when the user saves one.

#include <cstdint>
#include <string>

#include "platform/port_privileges.h"
#include "settings/preferences.h"

namespace corvane {

inline constexpr int32_t kDefaultPort = 80;
inline constexpr int32_t kUnprivilegedDefaultPort = 8080;

// 80, or 8080 for a process that may not listen on port 80.
int32_t defaultPortFor(const platform::PortPrivilegeFacts& privileges);

struct PortChoice {
    int32_t Port = kDefaultPort;
    // What to tell the user about the choice (without the program's name); empty when the stored port is used.
    std::string Note;
};

PortChoice listeningPortOf(const PreferenceGroup& program, const platform::PortPrivilegeFacts& privileges);

}  // namespace corvane
