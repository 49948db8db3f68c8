#pragma once
// A publisher's key pair of the test's own, made fresh for each signer: what
// an update host's installer is signed with in tests.

#include <memory>
#include <string>

#include "update/update_signature.h"

typedef struct evp_pkey_st EVP_PKEY;

namespace corvane::test {

class UpdateSigner {
public:
    UpdateSigner();
    ~UpdateSigner();
    UpdateSigner(const UpdateSigner&) = delete;
    UpdateSigner& operator=(const UpdateSigner&) = delete;

    const UpdateKey& publicKey() const { return publicKey_; }
    // The 64-byte detached signature of bytes.
    std::string sign(const std::string& bytes) const;

private:
    EVP_PKEY* key_ = nullptr;
    UpdateKey publicKey_{};
};

}  // namespace corvane::test
