#pragma once
// Which user a phone's request belongs to: recognising remembered device
// identities, logging in, making session ids and forgetting an identity on
// logout.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/parsed_request.h"
#include "settings/ascii_case.h"
#include "settings/user_record.h"

namespace corvane {

// The users as the main window holds them, lent to one request. In
// single-user mode only SingleUser counts.
struct UserDirectory {
    std::vector<UserRecord>* Users = nullptr;
    UserRecord* SingleUser = nullptr;
    bool SingleUserMode = false;
};

// The single user may use every option: its level is raised to this whenever
// it is checked or logs in.
inline constexpr int32_t kSingleUserSecurity = 268435455;

// A user is remembered on at most this many phones; a login from one more
// forgets the phone that logged in longest ago. Every request is compared
// with every remembered identity, and cookie and subscriber identities are
// saved, so a flood of logins must grow neither without end.
inline constexpr std::size_t kMaxIdentitiesPerUser = 32;

// The longest User-Agent value the request cycle accepts. Recognition digests
// it with the key on every request; phones and gateways send a few hundred
// bytes at most, and a request with a longer one is refused before
// recognition, so that a visitor cannot make requests cost more.
inline constexpr std::size_t kMaxUserAgentBytes = 1024;

// Whether a remembered host and the peer host of a request lie in the same
// network. A peer that is a numeric address matches a stored address of the
// same network: the same /24 for IPv4, the same /64 for IPv6, an IPv4-mapped
// IPv6 address counting as the IPv4 address it maps; an IPv6 text that cannot
// be read matches nothing. Host names are split at every "." (empty parts
// count); a one-part peer always matches; otherwise the last two parts must be
// equal, or the last three when the peer's second-to-last part has at most two
// characters. Case matters.
bool hostsMatch(std::string_view storedHost, std::string_view peerHost);

// Sets request.User to the first user with an identity matching the request,
// or to none. A user without auto-login is recognised only by the Session
// value; the request's key source then becomes 1 and its session key that value.
void recognise(ParsedRequest& request, const UserDirectory& users);

// Called once for each wrong password (the access log's "Bad password").
using BadPasswordHook = std::function<void()>;

// A login with the form fields "Username" and "Password". On success sets
// request.User and remembers the phone's identity with that user as the
// newest: it replaces an identity of the same type, host and digest, and the
// oldest go when there are more than kMaxIdentitiesPerUser. Calls
// badPassword for every existing user whose password does not match (and for
// a wrong password in single-user mode).
void loginAttempt(ParsedRequest& request, const UserDirectory& users, const BadPasswordHook& badPassword);

// The account a login attempt puts to the test, as wrong passwords are
// counted for it: the single user in single-user mode (kSingleUserAccount)
// when the request carries a password; otherwise the lower-cased name
// entered, when both fields are there and some user has that name. None
// when no password would be checked (a name that names no user).
inline constexpr const char* kSingleUserAccount = "SINGLE_USER";  // entered names are lower-cased: no clash
std::optional<std::string> loginAccount(const ParsedRequest& request, const UserDirectory& users);

// Names and passwords are compared without regard to case (lowerCaseAscii).

// The digest a password is stored as and checked against: sha1Hex of the
// password in lower case.
std::string passwordDigest(std::string_view password);

// Fills count bytes from the operating system's random source; throws when
// there is none.
void fillRandomBytes(unsigned char* bytes, std::size_t count);

// A fresh session id: 40 lower-case hex digits drawn from the operating
// system's random source. Session ids are credentials.
std::string newSessionId();

// Removes the first identity of request.User whose digest matches the
// request's session key and user agent; nothing when none matches or there is no user.
void forgetIdentity(ParsedRequest& request);

}  // namespace corvane
