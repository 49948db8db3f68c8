/*
 * Makes an Ed25519 key pair with OpenSSL at construction, copies the raw public bytes out for the
 * verifying side, and signs with the owned handle until the destructor frees it.
 */
#include "tests/support/update_signer.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace corvane::test {

UpdateSigner::UpdateSigner() {
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    // EVP_PKEY_keygen allocates the key only because key_ starts out null.
    const bool made = context != nullptr && EVP_PKEY_keygen_init(context) == 1 && EVP_PKEY_keygen(context, &key_) == 1;
    EVP_PKEY_CTX_free(context);
    std::size_t length = publicKey_.size();
    if (!made || EVP_PKEY_get_raw_public_key(key_, publicKey_.data(), &length) != 1) {
        throw std::runtime_error("cannot make an Ed25519 key");
    }
}

UpdateSigner::~UpdateSigner() { EVP_PKEY_free(key_); }

std::string UpdateSigner::sign(const std::string& bytes) const {
    std::string signature(kUpdateSignatureBytes, '\0');
    std::size_t length = signature.size();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // Ed25519 does its own hashing, so the digest argument must be null and the message goes in as
    // a single call.
    const bool signedBytes =
        context != nullptr && EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_) == 1 &&
        EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 1;
    EVP_MD_CTX_free(context);
    if (!signedBytes) throw std::runtime_error("cannot sign");
    return signature;
}

}  // namespace corvane::test
