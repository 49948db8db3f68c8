#pragma once
// Users and their remembered device identities, as the settings file keeps
// them and the request cycle recognises them.

#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

// Where a request's session key came from.
namespace KeySource {
enum : int32_t { None = 0, SessionField = 1, Cookie = 2, SubscriberNumber = 4 };
}

// One device identity of a user.
struct UidRecord {
    std::string Host;        // peer host of the connection that logged in
    std::string UserAgent;   // of the login request; empty after loading
    std::string SessionKey;  // of the login request; empty after loading
    int32_t Type = KeySource::None;
    std::string Digest;      // identity digest of session key and user agent
};

struct UserRecord {
    std::string Name;
    int32_t Security = 0;       // may use options whose required level is at most this
    bool AutoLogin = true;
    std::string PasswordDigest; // digest of the lower-cased password
    std::vector<UidRecord> Identities;  // in the order added
};

// The name the single user is stored under.
inline constexpr const char* kSingleUserName = "SINGLE_USER";

}  // namespace corvane
