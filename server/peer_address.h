#pragma once
// Numeric peer addresses as connection plug-ins report them: the network a
// remembered phone came from, and the gateways whose subscriber numbers count.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace corvane {

// An IPv4 or IPv6 address read from its numeric text.
struct PeerAddress {
    bool IsV6 = false;
    std::array<unsigned char, 16> Bytes{};  // an IPv4 address uses the first four
};

// The address a numeric text names; an IPv4-mapped IPv6 address
// (::ffff:a.b.c.d) reads as the IPv4 address it maps, since a dual-stack
// socket shows IPv4 peers that way. None for anything else, host names included.
std::optional<PeerAddress> readPeerAddress(std::string_view text);

// Whether two addresses lie in the same network: the same /24 for IPv4 (a
// gateway pool) and the same /64 for IPv6 (one site's subnet). An IPv4 and an
// IPv6 address never do.
bool sameNetwork(const PeerAddress& a, const PeerAddress& b);

// Whether the peer may set the subscriber number. gateways is the "Trusted
// gateways" text: addresses separated by blanks or commas. An empty list
// trusts every peer; otherwise only a peer whose address equals a listed one
// (texts that are not addresses match nobody).
bool trustedGateway(std::string_view gateways, std::string_view peerHost);

}  // namespace corvane
