/*
 * Decodes the vendor's public key from hexadecimal text and checks detached Ed25519 signatures
 * with OpenSSL, where failing to set up the check gives the same false as a signature that does
 * not match.
 */
#include "update/update_signature.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>

#ifndef CORVANE_UPDATE_PUBLIC_KEY
#error "CORVANE_UPDATE_PUBLIC_KEY names the vendor's update key"
#endif

namespace corvane {

std::optional<UpdateKey> parseUpdateKey(std::string_view hex) {
    UpdateKey key{};
    // The exact length is settled first, so both digit reads in the loop stay inside the text.
    if (hex.size() != key.size() * 2) return std::nullopt;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const int high = OPENSSL_hexchar2int(static_cast<unsigned char>(hex[2 * i]));
        const int low = OPENSSL_hexchar2int(static_cast<unsigned char>(hex[2 * i + 1]));
        if (high < 0 || low < 0) return std::nullopt;
        // The first digit of a pair is the high half: "1f" gives 1 * 16 + 15 = 31.
        key[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return key;
}

// Parsed on the first call and kept until the program ends, so callers may hold on to the
// reference.
const UpdateKey& vendorUpdateKey() {
    // The build checks the text's form, so it always parses.
    static const UpdateKey key = parseUpdateKey(CORVANE_UPDATE_PUBLIC_KEY).value_or(UpdateKey{});
    return key;
}

bool updateSignatureVerifies(std::string_view bytes, std::string_view signature, const UpdateKey& key) {
    if (signature.size() != kUpdateSignatureBytes) return false;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> publicKey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()), EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!publicKey || !context) return false;
    // Ed25519 hashes the message itself: no digest is named.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1) return false;
    // OpenSSL returns 1 for a match, 0 for a mismatch and possibly a negative value for other
    // errors, so the result must be compared with 1 and not merely tested for non-zero.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 1;
}

}  // namespace corvane
