#include "server/sessions.h"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <stdexcept>

#include "server/peer_address.h"
#include "server/sha1_hex.h"

namespace corvane {

namespace {

std::vector<std::string_view> splitAtDots(std::string_view host) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = host.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(host.substr(start));
            return parts;
        }
        parts.push_back(host.substr(start, dot - start));
        start = dot + 1;
    }
}

// The last count parts of both lists are equal; both must have that many.
bool lastPartsEqual(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b,
                    std::size_t count) {
    if (a.size() < count || b.size() < count) return false;
    for (std::size_t i = 1; i <= count; ++i) {
        if (a[a.size() - i] != b[b.size() - i]) return false;
    }
    return true;
}


// The value of the last form field of that exact name, or none.
const std::string* lastField(const FormFields& fields, std::string_view name) {
    const std::string* value = nullptr;
    for (const FormField& field : fields) {
        if (field.Name == name) value = &field.Value;
    }
    return value;
}

// The identity digests of one request. They do not depend on the identity
// compared with, so each is made once per request however many identities
// are remembered.
struct RequestDigests {
    explicit RequestDigests(const ParsedRequest& request) {
        // An identity proves nothing when the key it was made from is empty:
        // anyone sending the same user agent would match it.
        if (request.KeySource != KeySource::None && !request.SessionKey.empty()) {
            Key = identityHexDigest(request.SessionKey, request.UserAgent);
        }
        if (request.SessionValue.empty()) return;
        SessionValue = request.SessionValue == request.SessionKey && Key
                           ? Key
                           : identityHexDigest(request.SessionValue, request.UserAgent);
    }

    std::optional<HexDigest> Key;           // of the session key; none when there is none
    std::optional<HexDigest> SessionValue;  // of the Session value; none when there is none
};

bool matchesAutoLogin(const UidRecord& identity, const ParsedRequest& request, const RequestDigests& digests) {
    return digests.Key && identity.Type == request.KeySource && identity.Digest == digests.Key->text() &&
           hostsMatch(identity.Host, request.PeerHost);
}

bool matchesSessionField(const UidRecord& identity, const ParsedRequest& request, const RequestDigests& digests) {
    return digests.SessionValue && identity.Type == KeySource::SessionField &&
           identity.Digest == digests.SessionValue->text() && hostsMatch(identity.Host, request.PeerHost);
}

// True when the user was recognised; updates the request as recognition says.
bool recogniseAs(UserRecord& user, ParsedRequest& request, const RequestDigests& digests) {
    for (const UidRecord& identity : user.Identities) {
        if (user.AutoLogin) {
            if (matchesAutoLogin(identity, request, digests)) {
                request.User = &user;
                return true;
            }
        } else if (matchesSessionField(identity, request, digests)) {
            request.User = &user;
            request.KeySource = KeySource::SessionField;
            // The phone is known by its Session value now, also when it sent
            // a cookie or subscriber number too, so that logging out forgets
            // the identity it was recognised by.
            request.SessionKey = request.SessionValue;
            return true;
        }
    }
    return false;
}

// count characters with codes 1 to 250, evenly distributed: bytes above 249
// are drawn again rather than folded, which would favour low codes.
std::string randomCharacters(std::size_t count) {
    std::string text;
    text.reserve(count);
    unsigned char pool[64];
    while (text.size() < count) {
        fillRandomBytes(pool, sizeof pool);
        for (unsigned char byte : pool) {
            if (byte < 250 && text.size() < count) text += static_cast<char>(byte + 1);
        }
    }
    return text;
}

// The phone that logged in becomes the newest identity; an earlier identity
// of the same phone is replaced, not kept beside it.
void remember(std::vector<UidRecord>& identities, UidRecord identity) {
    std::erase_if(identities, [&identity](const UidRecord& known) {
        return known.Type == identity.Type && known.Host == identity.Host && known.Digest == identity.Digest;
    });
    identities.push_back(std::move(identity));
    if (identities.size() > kMaxIdentitiesPerUser) {
        identities.erase(identities.begin(),
                         identities.end() - static_cast<std::ptrdiff_t>(kMaxIdentitiesPerUser));
    }
}

void logInAs(UserRecord& user, ParsedRequest& request) {
    request.User = &user;
    // A user without auto-login is known only by a session id of ours in the
    // URL; an empty key identifies nobody, so it gets a fresh id too.
    if ((!user.AutoLogin && request.KeySource != KeySource::SessionField) || request.SessionKey.empty()) {
        request.SessionKey = newSessionId();
        request.KeySource = KeySource::SessionField;
        // The redirect after the login and every later link carry the
        // request's Session value: this is how the fresh id reaches the phone.
        request.SessionValue = request.SessionKey;
    }
    UidRecord identity;
    identity.Host = request.PeerHost;
    identity.UserAgent = request.UserAgent;
    identity.SessionKey = request.SessionKey;
    identity.Type = request.KeySource;
    identity.Digest = identityDigest(request.SessionKey, request.UserAgent);
    remember(user.Identities, std::move(identity));
}

}  // namespace

bool hostsMatch(std::string_view storedHost, std::string_view peerHost) {
    // A phone mostly comes back from the host it logged in from, and the same
    // text is the same address or host name; only a colon may mark an IPv6
    // form we cannot read, which matches nothing. Reading the address is
    // left for the other cases.
    if (storedHost == peerHost && peerHost.find(':') == std::string_view::npos) return true;
    // The trailing parts of a host name name its network, but those of an
    // address name the host within a network: addresses are compared by
    // their leading bits instead.
    if (const std::optional<PeerAddress> peer = readPeerAddress(peerHost)) {
        if (storedHost == peerHost) return true;  // the same IPv6 text
        const std::optional<PeerAddress> stored = readPeerAddress(storedHost);
        return stored && sameNetwork(*stored, *peer);
    }
    // No host name holds a colon: this is an IPv6 form we cannot read (a zone,
    // brackets), whose one dotted part must not match every stored host.
    if (peerHost.find(':') != std::string_view::npos) return false;
    const std::vector<std::string_view> stored = splitAtDots(storedHost);
    const std::vector<std::string_view> peer = splitAtDots(peerHost);
    if (peer.size() == 1) return true;
    if (peer.size() == 2) return lastPartsEqual(stored, peer, 2);
    if (stored.size() < 2) return false;
    // A second-level part of two characters or less (co, ac, or a
    // country-code domain's sub-level) is not a network of its own.
    if (peer[peer.size() - 2].size() > 2) return lastPartsEqual(stored, peer, 2);
    return lastPartsEqual(stored, peer, 3);
}

void recognise(ParsedRequest& request, const UserDirectory& users) {
    request.User = nullptr;
    const RequestDigests digests(request);
    if (users.SingleUserMode) {
        if (users.SingleUser == nullptr) return;
        users.SingleUser->Security = kSingleUserSecurity;
        recogniseAs(*users.SingleUser, request, digests);
        return;
    }
    if (users.Users == nullptr) return;
    for (UserRecord& user : *users.Users) {
        if (recogniseAs(user, request, digests)) return;
    }
}

void loginAttempt(ParsedRequest& request, const UserDirectory& users, const BadPasswordHook& badPassword) {
    const std::string* nameField = lastField(request.Fields, "Username");
    const std::string* passwordField = lastField(request.Fields, "Password");
    const auto reportBadPassword = [&badPassword] {
        if (badPassword) badPassword();
    };

    if (users.SingleUserMode) {
        // Without a Password field there was no attempt at a password, so
        // nothing is logged; the phone simply gets the login deck again.
        if (users.SingleUser == nullptr || passwordField == nullptr) return;
        if (passwordDigest(*passwordField) != users.SingleUser->PasswordDigest) {
            reportBadPassword();
            return;
        }
        users.SingleUser->Security = kSingleUserSecurity;
        logInAs(*users.SingleUser, request);
        return;
    }

    if (nameField == nullptr || passwordField == nullptr || users.Users == nullptr) return;
    const std::string name = lowerCaseAscii(*nameField);
    const std::string digest = passwordDigest(*passwordField);
    // Every user of that name is tried, so that each wrong password is
    // logged; when several match, the last one wins.
    UserRecord* match = nullptr;
    for (UserRecord& user : *users.Users) {
        if (lowerCaseAscii(user.Name) != name) continue;
        if (digest == user.PasswordDigest) {
            match = &user;
        } else {
            reportBadPassword();
        }
    }
    if (match != nullptr) logInAs(*match, request);
}

std::optional<std::string> loginAccount(const ParsedRequest& request, const UserDirectory& users) {
    const std::string* passwordField = lastField(request.Fields, "Password");
    if (passwordField == nullptr) return std::nullopt;
    if (users.SingleUserMode) {
        if (users.SingleUser == nullptr) return std::nullopt;
        return std::string(kSingleUserAccount);
    }
    const std::string* nameField = lastField(request.Fields, "Username");
    if (nameField == nullptr || users.Users == nullptr) return std::nullopt;
    const std::string name = lowerCaseAscii(*nameField);
    for (const UserRecord& user : *users.Users) {
        if (lowerCaseAscii(user.Name) == name) return name;
    }
    return std::nullopt;
}

void fillRandomBytes(unsigned char* bytes, std::size_t count) {
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t got = getrandom(bytes + filled, count - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            // Without the system's random source no session id can be made;
            // a predictable one would let anybody take over a session.
            throw std::runtime_error("no random source for session ids");
        }
        filled += static_cast<std::size_t>(got);
    }
}

std::string newSessionId() {
    constexpr int kRounds = 8;
    constexpr std::size_t kCharactersPerRound = 50;
    std::string accumulator;
    accumulator.reserve(kRounds * 40);
    for (int round = 0; round < kRounds; ++round) accumulator += sha1Hex(randomCharacters(kCharactersPerRound));
    return sha1Hex(accumulator);
}

void forgetIdentity(ParsedRequest& request) {
    if (request.User == nullptr) return;
    const std::string digest = identityDigest(request.SessionKey, request.UserAgent);
    std::vector<UidRecord>& identities = request.User->Identities;
    for (auto it = identities.begin(); it != identities.end(); ++it) {
        if (it->Digest == digest) {
            identities.erase(it);
            return;
        }
    }
}

std::string passwordDigest(std::string_view password) { return sha1Hex(lowerCaseAscii(password)); }

}  // namespace corvane
