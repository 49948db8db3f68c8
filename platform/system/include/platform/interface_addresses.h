#pragma once
// The addresses of the PC's network interfaces, as the system lists them
// (getifaddrs): what a phone on the same network could reach the PC by.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct InterfaceAddress {
    std::string Interface;  // "eth0", "wlp2s0", "lo"
    bool Up = false;        // the interface is up and running
    bool Loopback = false;  // the interface only reaches this PC
    enum class Family { IPv4, IPv6 } Kind = Family::IPv4;
    // The address in network order: 4 bytes for IPv4, 16 for IPv6.
    std::array<uint8_t, 16> Bytes{};
};

// Every IPv4 and IPv6 address of every interface, in the system's order;
// empty when the list cannot be had.
std::vector<InterfaceAddress> interfaceAddresses();

}  // namespace platform
