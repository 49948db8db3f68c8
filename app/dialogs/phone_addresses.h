#pragma once
// Which of the PC's addresses a phone can be pointed at, and the addresses
// of the two listeners there. A phone on the owner's Wi-Fi shares a private
// network with the PC, so those come first; an address only this PC
// (loopback) or only the cable (link-local) reaches is never offered.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/interface_addresses.h"

namespace corvane {

// The hosts to show, as a link writes them ("192.168.1.20", "[fd00::2]"),
// each once: of the interfaces that are up and not loopback, every IPv4
// address and every global or unique local IPv6 address except link-local
// ones; private IPv4 first, then unique local IPv6, then the public ones,
// IPv4 before IPv6; the system's order within each.
std::vector<std::string> phoneReachableHosts(const std::vector<platform::InterfaceAddress>& addresses);

// "https://192.168.1.20:8443/"; the port is left out when it is the scheme's own.
std::string httpsAddress(const std::string& host, int32_t port);
// "http://192.168.1.20:8080/", the address a WAP phone or gateway is given.
std::string wapAddress(const std::string& host, int32_t port);

}  // namespace corvane
