#pragma once
// The SHA-1 hex digest in the form stored for passwords and device
// identities, and the identity digest built from it.

#include <array>
#include <string>
#include <string_view>

namespace corvane {

// The 40 hex digits of a digest, held in place: recognition digests every
// request only to compare the digits with stored ones.
struct HexDigest {
    std::array<char, 40> Digits{};
    std::string_view text() const { return {Digits.data(), Digits.size()}; }
};

// The SHA-1 digest of text's bytes as 40 lower-case hex digits, each of its
// five 32-bit words written least significant byte first. Stored digests use
// this order, so it must never change: "abc" gives
// 363e99a96a81064771253eba6cc250789dd8d09c.
std::string sha1Hex(std::string_view text);

// The digest a device identity is remembered by: sha1Hex of the session key
// followed by the user agent.
std::string identityDigest(std::string_view key, std::string_view userAgent);
HexDigest identityHexDigest(std::string_view key, std::string_view userAgent);

}  // namespace corvane
