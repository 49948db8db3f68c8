/*
 * Reads textual IP addresses into bytes and compares them, either by network or exactly. Both
 * comparisons rest on one normal form: an IPv4 address written in IPv6 form is stored as plain
 * IPv4, so the two spellings match. The gateway test reads the peer once and then each list item
 * until one matches.
 */
#include "server/peer_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace corvane {

namespace {

constexpr std::size_t kIpv4NetworkBytes = 3;  // /24
constexpr std::size_t kIpv6NetworkBytes = 8;  // /64
constexpr std::size_t kMappedPrefixBytes = 12;
constexpr std::array<unsigned char, kMappedPrefixBytes> kMappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

constexpr std::string_view kListSeparators = " \t\r\n,";

}  // namespace

std::optional<PeerAddress> readPeerAddress(std::string_view text) {
    // inet_pton wants a terminated text, and no address is longer than this.
    if (text.size() >= INET6_ADDRSTRLEN) return std::nullopt;
    char terminated[INET6_ADDRSTRLEN];
    std::memcpy(terminated, text.data(), text.size());
    // The length test above leaves room for this terminator.
    terminated[text.size()] = '\0';
    PeerAddress address;
    if (inet_pton(AF_INET, terminated, address.Bytes.data()) == 1) return address;
    if (inet_pton(AF_INET6, terminated, address.Bytes.data()) != 1) return std::nullopt;
    // The mapped form is ten zero bytes, two of 0xff and then the four IPv4 bytes, which are moved
    // to the front.
    if (std::equal(kMappedPrefix.begin(), kMappedPrefix.end(), address.Bytes.begin())) {
        PeerAddress mapped;
        std::copy_n(address.Bytes.begin() + kMappedPrefixBytes, 4, mapped.Bytes.begin());
        return mapped;
    }
    address.IsV6 = true;
    return address;
}

bool sameNetwork(const PeerAddress& a, const PeerAddress& b) {
    if (a.IsV6 != b.IsV6) return false;
    // IPv4 addresses match when their first 3 bytes agree, IPv6 ones when their first 8 do.
    const std::size_t count = a.IsV6 ? kIpv6NetworkBytes : kIpv4NetworkBytes;
    return std::equal(a.Bytes.begin(), a.Bytes.begin() + count, b.Bytes.begin());
}

bool trustedGateway(std::string_view gateways, std::string_view peerHost) {
    // A list that is empty or holds only separators accepts every peer, even one whose address
    // cannot be read.
    if (gateways.find_first_not_of(kListSeparators) == std::string_view::npos) return true;
    const std::optional<PeerAddress> peer = readPeerAddress(peerHost);
    if (!peer) return false;
    std::size_t start = 0;
    while ((start = gateways.find_first_not_of(kListSeparators, start)) != std::string_view::npos) {
        std::size_t end = gateways.find_first_of(kListSeparators, start);
        if (end == std::string_view::npos) end = gateways.size();
        const std::optional<PeerAddress> listed = readPeerAddress(gateways.substr(start, end - start));
        // The whole address must agree here, not just its network. A list item that is not an
        // address is passed over, and the remaining ones still count.
        if (listed && listed->IsV6 == peer->IsV6 && listed->Bytes == peer->Bytes) return true;
        start = end;
    }
    return false;
}

}  // namespace corvane
