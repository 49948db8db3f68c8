#include "app/server_port.h"

namespace corvane {

int32_t defaultPortFor(const platform::PortPrivilegeFacts& privileges) {
    return platform::mayListenOn(kDefaultPort, privileges) ? kDefaultPort : kUnprivilegedDefaultPort;
}

PortChoice listeningPortOf(const PreferenceGroup& program, const platform::PortPrivilegeFacts& privileges) {
    const int32_t fallback = defaultPortFor(privileges);
    const std::string why =
        fallback == kDefaultPort
            ? std::string()
            : " (port " + std::to_string(kDefaultPort) + " is below " +
                  std::to_string(platform::firstUnprivilegedPort(privileges)) +
                  ", and only root or a program given CAP_NET_BIND_SERVICE may listen there)";
    const Preference* port = program.find("Port");
    if (port == nullptr) {
        if (fallback == kDefaultPort) return PortChoice{fallback, {}};
        return PortChoice{fallback, "no port is set; using port " + std::to_string(fallback) + why +
                                        " until a port is saved in Options"};
    }
    if (port->Type == PreferenceType::Integer && port->Integer >= 1 && port->Integer <= 65535) {
        return PortChoice{port->Integer, {}};
    }
    // Port 0 would let the system pick any port, and the plug-in refuses
    // what is no port at all; neither is what the user meant. The stored
    // value stays as it is.
    const std::string stored = port->Type == PreferenceType::Integer ? "reads as " + std::to_string(port->Integer)
                               : port->Type == PreferenceType::Text  ? "is \"" + port->Text + "\""
                                                                     : "is of type " + std::to_string(port->Type);
    return PortChoice{fallback, "the stored Port " + stored + ", which is not a port number (1 to 65535); using port " +
                                    std::to_string(fallback) + why};
}

}  // namespace corvane
