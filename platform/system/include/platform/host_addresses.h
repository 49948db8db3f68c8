#pragma once
// The PC's own addresses (stands in for gethostname and the resolution of
// that name through Windows Sockets).

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The PC's host name; empty when it cannot be had.
std::string hostName();

// The IPv4 addresses the PC's host name resolves to, in the resolver's
// order, each in network byte order; empty when the name cannot be had or
// does not resolve.
std::vector<uint32_t> hostAddresses();

}  // namespace platform
