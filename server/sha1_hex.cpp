#include "server/sha1_hex.h"

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace corvane {

namespace {

constexpr std::size_t kDigestBytes = 20;
constexpr std::size_t kWordBytes = 4;

}  // namespace

std::string sha1Hex(std::string_view text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha1(), nullptr) != 1 ||
        length != kDigestBytes) {
        // Only a broken crypto library gets here; an empty or made-up digest
        // would silently match or lock out users, so refuse loudly.
        throw std::runtime_error("SHA-1 digest unavailable");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * kDigestBytes);
    // The digest comes as big-endian words; each word is written with its
    // least significant byte first.
    for (std::size_t word = 0; word < kDigestBytes; word += kWordBytes) {
        for (std::size_t byte = kWordBytes; byte-- > 0;) {
            const unsigned char value = digest[word + byte];
            hex += kHex[value >> 4];
            hex += kHex[value & 0x0F];
        }
    }
    return hex;
}

std::string identityDigest(std::string_view key, std::string_view userAgent) {
    std::string text;
    text.reserve(key.size() + userAgent.size());
    text.append(key);
    text.append(userAgent);
    return sha1Hex(text);
}

}  // namespace corvane
