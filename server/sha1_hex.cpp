#include "server/sha1_hex.h"

#include <openssl/evp.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>

namespace corvane {

namespace {

constexpr std::size_t kDigestBytes = 20;
constexpr std::size_t kWordBytes = 4;

[[noreturn]] void digestUnavailable() {
    // Only a broken crypto library gets here; an empty or made-up digest
    // would silently match or lock out users, so refuse loudly.
    throw std::runtime_error("SHA-1 digest unavailable");
}

// Looking the algorithm up costs more than digesting a phone's key and user
// agent, and every request is digested: it is fetched once for the process
// and kept for its life.
const EVP_MD* sha1Algorithm() {
    static const EVP_MD* const algorithm = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    if (algorithm == nullptr) digestUnavailable();
    return algorithm;
}

struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// One digest context per thread, started afresh for every digest, instead of
// one made and freed for each.
EVP_MD_CTX* threadContext() {
    thread_local const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (context == nullptr) digestUnavailable();
    return context.get();
}

// The digest of the parts one after the other, as if they were one text.
HexDigest digestOf(std::initializer_list<std::string_view> parts) {
    EVP_MD_CTX* context = threadContext();
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    bool done = EVP_DigestInit_ex2(context, sha1Algorithm(), nullptr) == 1;
    for (const std::string_view part : parts) {
        done = done && EVP_DigestUpdate(context, part.data(), part.size()) == 1;
    }
    done = done && EVP_DigestFinal_ex(context, digest.data(), &length) == 1;
    if (!done || length != kDigestBytes) digestUnavailable();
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
