#pragma once
// Whether this process may listen on a given port. Windows lets any program
// listen on port 80; Linux keeps the ports below
// net.ipv4.ip_unprivileged_port_start (1024 unless the system lowers it) for
// processes that hold CAP_NET_BIND_SERVICE, which root normally does.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// What the system says about this process, each fact absent when it cannot be read.
struct PortPrivilegeFacts {
    unsigned effectiveUid = 0;
    // The effective capability set ("CapEff" of /proc/self/status).
    std::optional<uint64_t> effectiveCapabilities;
    // net.ipv4.ip_unprivileged_port_start of this network namespace.
    std::optional<int> unprivilegedPortStart;
};

// The first port anyone may listen on: the system's setting, 1024 when it
// cannot be read (kernels without it have that limit fixed).
int firstUnprivilegedPort(const PortPrivilegeFacts& facts);

// Whether a process with these facts may listen on port. The kernel checks
// the capability, not the user: root without CAP_NET_BIND_SERVICE may not,
// a program given the capability may. Only when the capabilities cannot be
// read does an effective uid of 0 stand for them.
bool mayListenOn(int32_t port, const PortPrivilegeFacts& facts);

// The effective capability set named in the text of /proc/self/status.
std::optional<uint64_t> effectiveCapabilitiesIn(const std::string& processStatus);

// The facts of this process, read now.
PortPrivilegeFacts portPrivilegeFacts();

}  // namespace platform
