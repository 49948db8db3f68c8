#include "platform/port_privileges.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

namespace platform {

namespace {

// CAP_NET_BIND_SERVICE's bit in a capability set.
constexpr int kNetBindServiceBit = 10;
constexpr int kFixedUnprivilegedPortStart = 1024;

std::optional<std::string> contentsOf(const char* path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int firstUnprivilegedPort(const PortPrivilegeFacts& facts) {
    return facts.unprivilegedPortStart.value_or(kFixedUnprivilegedPortStart);
}

bool mayListenOn(int32_t port, const PortPrivilegeFacts& facts) {
    if (port >= firstUnprivilegedPort(facts)) return true;
    if (facts.effectiveCapabilities) return ((*facts.effectiveCapabilities >> kNetBindServiceBit) & 1u) != 0;
    return facts.effectiveUid == 0;
}

std::optional<uint64_t> effectiveCapabilitiesIn(const std::string& processStatus) {
    std::istringstream lines(processStatus);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("CapEff:", 0) != 0) continue;
        const char* digits = line.c_str() + 7;
        char* end = nullptr;
        const unsigned long long bits = std::strtoull(digits, &end, 16);
        if (end == digits || std::string_view(end).find_first_not_of(" \t\r") != std::string_view::npos) {
            return std::nullopt;
        }
        return static_cast<uint64_t>(bits);
    }
    return std::nullopt;
}

PortPrivilegeFacts portPrivilegeFacts() {
    PortPrivilegeFacts facts;
    facts.effectiveUid = ::geteuid();
    if (const auto status = contentsOf("/proc/self/status")) facts.effectiveCapabilities = effectiveCapabilitiesIn(*status);
    if (const auto start = contentsOf("/proc/sys/net/ipv4/ip_unprivileged_port_start")) {
        char* end = nullptr;
        const long value = std::strtol(start->c_str(), &end, 10);
        if (end != start->c_str() && value >= 0 && value <= 65536) facts.unprivilegedPortStart = static_cast<int>(value);
    }
    return facts;
}

}  // namespace platform
