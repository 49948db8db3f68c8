#include "server/sha1_hex.h"

#include <openssl/sha.h>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>

namespace corvane {

namespace {

constexpr std::size_t kDigestBytes = SHA_DIGEST_LENGTH;
constexpr std::size_t kWordBytes = 4;

[[noreturn]] void digestUnavailable() {
    // Only a broken crypto library gets here; an empty or made-up digest
    // would silently match or lock out users, so refuse loudly.
    throw std::runtime_error("SHA-1 digest unavailable");
}

// Every request is digested. The digest interface of OpenSSL 3 makes and
// wipes a provider context on the heap for each digest, which costs more than
// digesting a phone's key and user agent; the plain SHA-1 functions work on a
// context on the stack. OpenSSL 3 marks them deprecated, not going away in 3.x.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
std::array<unsigned char, kDigestBytes> sha1Of(std::initializer_list<std::string_view> parts) {
    SHA_CTX context;
    std::array<unsigned char, kDigestBytes> digest{};
    bool done = SHA1_Init(&context) == 1;
    for (const std::string_view part : parts) done = done && SHA1_Update(&context, part.data(), part.size()) == 1;
    done = done && SHA1_Final(digest.data(), &context) == 1;
    if (!done) digestUnavailable();
    return digest;
}
#pragma GCC diagnostic pop

// The digest of the parts one after the other, as if they were one text.
HexDigest digestOf(std::initializer_list<std::string_view> parts) {
    const std::array<unsigned char, kDigestBytes> digest = sha1Of(parts);
    static constexpr char kHex[] = "0123456789abcdef";
    HexDigest hex;
    std::size_t at = 0;
    // The digest comes as big-endian words; each word is written with its
    // least significant byte first.
    for (std::size_t word = 0; word < kDigestBytes; word += kWordBytes) {
        for (std::size_t byte = kWordBytes; byte-- > 0;) {
            const unsigned char value = digest[word + byte];
            hex.Digits[at++] = kHex[value >> 4];
            hex.Digits[at++] = kHex[value & 0x0F];
        }
    }
    return hex;
}

}  // namespace

std::string sha1Hex(std::string_view text) { return std::string(digestOf({text}).text()); }

std::string identityDigest(std::string_view key, std::string_view userAgent) {
    return std::string(identityHexDigest(key, userAgent).text());
}

HexDigest identityHexDigest(std::string_view key, std::string_view userAgent) { return digestOf({key, userAgent}); }

}  // namespace corvane
