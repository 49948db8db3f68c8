/*
 * Derives a form token from a session key with a keyed hash, checks a submitted token by deriving
 * it again, and writes the header lines that set or drop the session cookie. No token is stored:
 * the secret is the one piece of shared state, and it must stay the same between making a token
 * and checking it.
 */
#include "server/browser_session.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <stdexcept>

#include "server/http_answer.h"
#include "server/request_parser.h"
#include "server/sessions.h"

namespace corvane {

namespace {

constexpr std::size_t kSecretBytes = 32;
constexpr std::size_t kTokenBytes = 32;  // SHA-256
constexpr std::string_view kCookieAttributes = "; Secure; HttpOnly; SameSite=Strict; Path=/";

// Drawn once per run: tokens need not outlive the program, whose browser
// sessions end with it.
const std::array<unsigned char, kSecretBytes>& tokenSecret() {
    // Filled on the first call; the language runs this initialiser once even if several threads
    // arrive together.
    static const std::array<unsigned char, kSecretBytes> secret = [] {
        std::array<unsigned char, kSecretBytes> bytes{};
        fillRandomBytes(bytes.data(), bytes.size());
        return bytes;
    }();
    return secret;
}

std::array<unsigned char, kTokenBytes> tokenBytes(std::string_view sessionKey) {
    std::array<unsigned char, kTokenBytes> mac{};
    unsigned int length = 0;
    const auto& secret = tokenSecret();
    if (HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
             reinterpret_cast<const unsigned char*>(sessionKey.data()), sessionKey.size(), mac.data(), &length) ==
            nullptr ||
        length != mac.size()) {
        // Throwing keeps an incomplete hash from ever being used as a token.
        throw std::runtime_error("form token could not be made");
    }
    return mac;
}

std::string hexOf(const std::array<unsigned char, kTokenBytes>& bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const unsigned char byte : bytes) {
        // High half first: 0xA7 becomes "a7", so 32 bytes give 64 characters.
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

}  // namespace

std::string formToken(std::string_view sessionKey) { return hexOf(tokenBytes(sessionKey)); }

bool formTokenMatches(std::string_view sessionKey, std::string_view token) {
    // formToken does not refuse an empty key itself, so the check has to stand here.
    if (sessionKey.empty()) return false;
    const std::string expected = formToken(sessionKey);
    // The length is no secret: every token has the same one.
    if (token.size() != expected.size()) return false;
    // Reads the same number of bytes from both sides, which the length check above makes valid.
    return CRYPTO_memcmp(expected.data(), token.data(), expected.size()) == 0;
}

std::string sessionCookieLine(std::string_view sessionKey, CookieLifetime lifetime) {
    std::string line = "Set-Cookie: ";
    line += kBrowserCookieName;
    line += '=';
    line += sessionKey;
    line += kCookieAttributes;
    // A cookie without Max-Age ends with the browser session, so the other lifetime adds nothing.
    if (lifetime == CookieLifetime::Remembered) {
        line += "; Max-Age=";
        line += kCookieLifetime;
    }
    line += "\r\n";
    return line;
}

std::string clearedCookieLine() {
    std::string line = "Set-Cookie: ";
    line += kBrowserCookieName;
    line += '=';
    // The browser replaces a cookie only if its path matches too, so the attributes are repeated
    // here.
    line += kCookieAttributes;
    line += "; Max-Age=0\r\n";
    return line;
}

}  // namespace corvane
