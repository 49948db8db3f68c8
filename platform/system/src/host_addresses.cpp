/*
 * Finds the IPv4 addresses that this machine's own host name resolves to. The name is read first
 * and then handed to the resolver; a failure at either step gives an empty list.
 */
#include "platform/host_addresses.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace platform {

std::string hostName() {
    // The same room the name has always been given.
    std::array<char, 2048> name{};
    // One byte less than the buffer is offered, so the zeroed last byte still ends a name that was
    // cut.
    if (gethostname(name.data(), name.size() - 1) != 0) return {};
    return name.data();
}

std::vector<uint32_t> hostAddresses() {
    const std::string name = hostName();
    if (name.empty()) return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;  // one entry per address, not one per socket type
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) return {};
    std::vector<uint32_t> addresses;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) continue;
        const uint32_t address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
        // Kept in network byte order as the resolver gives it, each address once.
        if (std::find(addresses.begin(), addresses.end(), address) == addresses.end()) addresses.push_back(address);
    }
    freeaddrinfo(found);
    return addresses;
}

}  // namespace platform
