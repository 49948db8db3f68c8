/*
 * Picks the first of the machine's IPv4 addresses that is outside the private, link-local,
 * loopback and broadcast ranges tested here, so the order of the list decides between several.
 */
#include "update/usable_address.h"

#include <array>
#include <cstring>

#include "platform/host_addresses.h"

namespace corvane {

namespace {

bool usable(uint32_t networkOrder) {
    std::array<unsigned char, 4> octet{};
    // Copying the bytes as they lie in memory makes octet[0] the first number of the dotted form
    // on any processor, with no byte swapping.
    std::memcpy(octet.data(), &networkOrder, octet.size());
    const bool broadcast = octet[0] == 255 && octet[1] == 255 && octet[2] == 255 && octet[3] == 255;
    // Only 127.0.0.1 itself, as the rest of 127/8 never comes from a resolved name.
    const bool loopback = octet[0] == 127 && octet[1] == 0 && octet[2] == 0 && octet[3] == 1;
    const bool private10 = octet[0] == 10;
    const bool private192 = octet[0] == 192 && octet[1] == 168;
    const bool linkLocal = octet[0] == 169 && octet[1] == 254;
    const bool private172 = octet[0] == 172 && octet[1] >= 16 && octet[1] <= 31;
    return !(broadcast || loopback || private10 || private192 || linkLocal || private172);
}

}  // namespace

uint32_t usableAddress(const std::vector<uint32_t>& addresses) {
    for (const uint32_t address : addresses) {
        if (usable(address)) return address;
    }
    return 0;
}

uint32_t currentUsableAddress() { return usableAddress(platform::hostAddresses()); }

}  // namespace corvane
