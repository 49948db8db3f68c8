/*
 * Plays phones that log in, come back and log out against users held in memory, and checks whom
 * each request is matched to. A request is built as the parser would leave it, withLogin adds the
 * posted name and password, and loginAttempt or recognise sets its User; forgetIdentity then
 * removes an identity of that user. The fixture's user list, single user and mode flag reach these
 * calls through a UserDirectory, so what one login stores is what later requests of the same test
 * are compared with. Host comparison, password digests and session ids are also tested on their
 * own.
 */
#include "server/sessions.h"

#include <gtest/gtest.h>

#include <set>

#include "server/sha1_hex.h"

namespace corvane {
namespace {

// The agent goes into the identity digest together with the key. Requests that keep this default
// can match each other's identities; to stand for another phone, a test passes a different agent.
constexpr const char* kAgent = "Nokia6310i/1.0 (04.20)";

// The password is digested as given, while a login folds what was typed to lower case first. Pass
// it in lower case, or no login can match it.
UserRecord makeUser(const std::string& name, const std::string& password, bool autoLogin, int32_t security = 10) {
    UserRecord user;
    user.Name = name;
    user.PasswordDigest = sha1Hex(password);
    user.AutoLogin = autoLogin;
    user.Security = security;
    return user;
}

// A request as the parser leaves it: the session key from the strongest
// source, the Session value from the query.
ParsedRequest phoneRequest(const std::string& peerHost, const std::string& sessionKey, int32_t keySource,
                           const std::string& sessionValue = "", const std::string& agent = kAgent) {
    ParsedRequest request;
    request.PeerHost = peerHost;
    request.UserAgent = agent;
    // Key, source and Session value are set independently, because a phone may send a cookie as
    // its key and a Session value beside it. Nothing here checks that they agree.
    request.SessionKey = sessionKey;
    request.KeySource = keySource;
    request.SessionValue = sessionValue;
    return request;
}

// Works on its own copy and appends, so it can wrap a phoneRequest call directly. Fields already
// in the request stay in front of the new ones, and the last occurrence counts at login.
ParsedRequest withLogin(ParsedRequest request, const std::string& name, const std::string& password) {
    request.Fields.push_back({"Username", name});
    request.Fields.push_back({"Password", password});
    return request;
}

class Sessions : public ::testing::Test {
protected:
    void SetUp() override {
        // Reserved up front: requests point at users, so the list must not move.
        users.reserve(8);
    }

    // Built afresh for each call, so a test may switch singleUserMode halfway and the next login
    // or recognition follows it.
    UserDirectory directory() { return {&users, &single, singleUserMode}; }

    // Runs a login and counts the "Bad password" lines it asks for.
    int login(ParsedRequest& request) {
        int badPasswords = 0;
        // The callback runs once for each wrong password, while the scan over the users is still
        // going on.
        loginAttempt(request, directory(), [&badPasswords] { ++badPasswords; });
        return badPasswords;
    }

    // Works on a copy, so the caller does not see what recognise changes in the request. Tests
    // that check KeySource afterwards or log out call recognise themselves.
    UserRecord* recognised(ParsedRequest request) {
        recognise(request, directory());
        return request.User;
    }

    std::vector<UserRecord> users;
    // Starts at level 0, so that a raise to kSingleUserSecurity can be seen.
    UserRecord single = makeUser(kSingleUserName, "pin", false, 0);
    bool singleUserMode = false;
};

TEST(HostsMatch, ComparesTheNetworkPartOfTheHostNames) {
    // The peer's second-to-last part decides how much is compared. In "y.bbb.c" it has three
    // characters, so "bbb.c" is enough; in "r.y.co.uk" it is "co", so "y.co.uk" is held against
    // "x.co.uk" and fails.
    const struct {
        const char* stored;
        const char* peer;
        bool match;
    } cases[] = {
        {"x.bbb.c", "y.bbb.c", true},        // a long second-to-last part: the last two parts
        {"x.b.cd.e", "y.b.cd.e", true},      // two characters or less: the last three parts
        {"x.b.cd.e", "y.z.cd.e", false},
        {"x.b.c", "y.b.c", false},           // "b" is short too, so x and y must agree
        {"x.b.c", "x.b.c", true},
        {"q.x.co.uk", "r.y.co.uk", false},
        {"a.b.c", "a.b.d", false},
        {"gw.operator.net", "localhost", true},  // a one-part peer matches anything
        {"", "localhost", true},
        {"b.c", "b.c", true},                 // two-part peer: the stored host's last two parts
        {"a.b.c", "b.c", true},
        {"c", "b.c", false},
        {"c", "a.b.c", false},                // three-part peer needs two stored parts
        {"b.cd", "x.b.cd", false},            // a short second-to-last part needs three stored parts
        {"x.b.cd", "x.b.cd", true},
        {"x.B.c", "y.b.c", false},            // case matters
        {"x.a..c", "y.a..c", true},           // empty parts count
        {"a..c", "b..c", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " / " + c.peer);
        // The order of the arguments counts. A peer of one part matches the stored
        // "gw.operator.net", but a stored "c" does not match the peer "b.c".
        EXPECT_EQ(hostsMatch(c.stored, c.peer), c.match);
    }
}

TEST(HostsMatch, ComparesAddressesByTheirNetwork) {
    const struct {
        const char* stored;
        const char* peer;
        bool match;
    } cases[] = {
        {"127.50.100.3", "127.50.100.3", true},
        {"127.50.100.3", "127.50.100.77", true},  // another gateway of the same /24
        {"127.50.100.3", "127.99.100.3", false},  // the same host number in another network
        {"10.1.2.3", "11.1.2.3", false},
        {"10.0.0.5", "10.0.1.5", false},
        {"gw.100.3", "127.99.100.3", false},      // an address peer matches addresses only
        {"::ffff:127.50.100.3", "127.50.100.9", true},  // mapped addresses are their IPv4 address
        {"127.50.100.3", "::ffff:127.50.100.9", true},
        {"127.50.100.3", "::ffff:127.99.100.3", false},
        {"2001:db8:1:2::10", "2001:db8:1:2:abcd::1", true},  // the same /64
        {"2001:db8:1:2::10", "2001:0DB8:0001:0002:0:0:0:10", true},
        {"2001:db8:1:2::10", "2001:db8:1:3::10", false},
        {"::1", "::1", true},
        {"127.0.0.1", "::1", false},              // an IPv6 peer is no wildcard
        {"gw.operator.net", "::1", false},
        {"", "::1", false},
        {"::ffff:127.0.0.1", "::1", false},
        {"fe80::1", "fe80::1%eth0", false},       // an IPv6 form that cannot be read matches nothing
        {"fe80::1%eth0", "fe80::1%eth0", false},  // not even the same text
        {"2001:db8::1", "[2001:db8::1]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " / " + c.peer);
        EXPECT_EQ(hostsMatch(c.stored, c.peer), c.match);
    }
}

TEST_F(Sessions, ANameInCapitalsLogsInAndThePasswordIsLowerCased) {
    users.push_back(makeUser("alice", "secret", true));
    ParsedRequest request = withLogin(phoneRequest("gw.op.net", "k2", KeySource::Cookie), "ALICE", "SeCrEt");
    EXPECT_EQ(login(request), 0);
    // Compares addresses, not names: the request has to point at the entry in the list, because
    // identities are added and removed through that pointer.
    ASSERT_EQ(request.User, &users[0]);
    ASSERT_EQ(users[0].Identities.size(), 1u);
    const UidRecord& identity = users[0].Identities[0];
    EXPECT_EQ(identity.Host, "gw.op.net");
    // Agent and key are stored in readable form too, but recognition does not need them: a later
    // test is recognised by an identity that leaves both empty.
    EXPECT_EQ(identity.UserAgent, kAgent);
    EXPECT_EQ(identity.SessionKey, "k2");
    EXPECT_EQ(identity.Type, KeySource::Cookie);
    EXPECT_EQ(identity.Digest, identityDigest("k2", kAgent));
}

TEST_F(Sessions, TheLastOccurrenceOfAFieldCounts) {
    users.push_back(makeUser("alice", "secret", true));
    ParsedRequest request = phoneRequest("gw.op.net", "k2", KeySource::Cookie);
    // Taking the first of either field would fail, since "nobody" is no user and "wrong" is not
    // alice's password. The count of 0 shows that the earlier password was not even tried.
    request.Fields = {{"Username", "nobody"}, {"Password", "wrong"}, {"Username", "alice"}, {"Password", "secret"}};
    EXPECT_EQ(login(request), 0);
    EXPECT_EQ(request.User, &users[0]);
}

TEST_F(Sessions, EveryUserOfTheNameIsTriedAndEachWrongPasswordIsLogged) {
    users.push_back(makeUser("bob", "one", true));
    users.push_back(makeUser("Bob", "two", true));
    users.push_back(makeUser("carol", "two", true));
    // Names are compared without regard to case, so both bobs are tried each time. The count is
    // the number of bobs whose password differs, which is 1 even when the login succeeds and 2 for
    // "three".
    const struct {
        const char* name;
        const char* password;
        int badPasswords;
        int user;  // index into users, -1 none
    } cases[] = {
        {"bob", "two", 1, 1},    // the first bob's password is wrong: logged, and the scan goes on
        {"bob", "one", 1, 0},    // the second bob is still tried after the first matched
        {"bob", "three", 2, -1},
        {"dave", "one", 0, -1},  // an unknown name writes nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.password);
        ParsedRequest request = withLogin(phoneRequest("gw.op.net", "k", KeySource::Cookie), c.name, c.password);
        EXPECT_EQ(login(request), c.badPasswords);
        EXPECT_EQ(request.User, c.user < 0 ? nullptr : &users[static_cast<std::size_t>(c.user)]);
    }
    // carol's password is "two" as well. A login that went by the password alone would have given
    // her an identity.
    EXPECT_TRUE(users[2].Identities.empty());
}

TEST_F(Sessions, ALoginWithoutBothFieldsFailsSilently) {
    users.push_back(makeUser("alice", "secret", true));
    ParsedRequest noPassword = phoneRequest("gw.op.net", "k", KeySource::Cookie);
    noPassword.Fields = {{"Username", "alice"}};
    ParsedRequest noName = phoneRequest("gw.op.net", "k", KeySource::Cookie);
    noName.Fields = {{"Password", "secret"}};
    // Walks over pointers, so that the login sets User in the request that is checked, not in a
    // copy.
    for (ParsedRequest* request : {&noPassword, &noName}) {
        EXPECT_EQ(login(*request), 0);
        EXPECT_EQ(request->User, nullptr);
    }
    // A login that fails must leave no identity behind, or the phone would be recognised on its
    // next request.
    EXPECT_TRUE(users[0].Identities.empty());
}

TEST_F(Sessions, WithoutAutoLoginOnlyTheSessionValueRecognisesThePhone) {
    users.push_back(makeUser("dan", "pw", false));
    // gw1 and gw2 share "operator.net", and "operator" is longer than two characters, so the later
    // request counts as coming from the same network.
    ParsedRequest loginRequest = withLogin(phoneRequest("gw1.operator.net", "s1", KeySource::SessionField, "s1"), "dan", "pw");
    login(loginRequest);
    ASSERT_EQ(loginRequest.User, &users[0]);
    EXPECT_EQ(loginRequest.SessionKey, "s1");  // a Session-field key is kept as it is
    ASSERT_EQ(users[0].Identities.size(), 1u);
    EXPECT_EQ(users[0].Identities[0].Type, KeySource::SessionField);

    ParsedRequest later = phoneRequest("gw2.operator.net", "s1", KeySource::SessionField, "s1");
    recognise(later, directory());
    EXPECT_EQ(later.User, &users[0]);
    EXPECT_EQ(later.KeySource, KeySource::SessionField);

    // Four near misses: no key at all, the key sent as a cookie without a Session value, another
    // agent and so another digest, and another network.
    EXPECT_EQ(recognised(phoneRequest("gw2.operator.net", "", KeySource::SessionField)), nullptr);
    EXPECT_EQ(recognised(phoneRequest("gw2.operator.net", "s1", KeySource::Cookie)), nullptr);
    EXPECT_EQ(recognised(phoneRequest("gw2.operator.net", "s1", KeySource::SessionField, "s1", "OtherAgent/1.0")), nullptr);
    EXPECT_EQ(recognised(phoneRequest("gw2.other.org", "s1", KeySource::SessionField, "s1")), nullptr);
}

TEST_F(Sessions, AutoLoginRecognisesTheCookieFromTheSameNetwork) {
    const struct {
        const char* loginHost;
        const char* laterHost;
        bool recognised;
    } cases[] = {
        {"x.bbb.c", "y.bbb.c", true},
        {"x.b.cd.e", "y.b.cd.e", true},
        {"x.b.cd.e", "y.z.cd.e", false},
        {"x.b.c", "y.b.c", false},
        {"x.bbb.c", "x.bbb.d", false},
        {"x.bbb.c", "x.qqq.c", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.loginHost) + " -> " + c.laterHost);
        // Emptying the list keeps its reserved room, and the requests of the previous round are
        // gone, so no User pointer is left to a removed entry.
        users.clear();
        users.push_back(makeUser("erin", "pw", true));
        // The key comes from the cookie and erin has automatic login, so the identity is made from
        // "cookie1". The Session value "sid" plays no part in recognising her later.
        ParsedRequest loginRequest = withLogin(phoneRequest(c.loginHost, "cookie1", KeySource::Cookie, "sid"), "erin", "pw");
        login(loginRequest);
        ASSERT_EQ(loginRequest.User, &users[0]);
        // The cookie alone, with no Session value, and the same browser.
        EXPECT_EQ(recognised(phoneRequest(c.laterHost, "cookie1", KeySource::Cookie)) != nullptr, c.recognised);
    }
}

// The digest covers key and agent but not the kind of key, so it is the same for a number sent as
// a cookie. The stored Type is what keeps the two apart.
TEST_F(Sessions, AnIdentityIsRecognisedOnlyByTheKindOfKeyItWasMadeFrom) {
    users.push_back(makeUser("erin", "pw", true));
    ParsedRequest loginRequest = withLogin(phoneRequest("gw.op.net", "4915550001", KeySource::SubscriberNumber), "erin", "pw");
    login(loginRequest);
    EXPECT_EQ(recognised(phoneRequest("gw.op.net", "4915550001", KeySource::SubscriberNumber)), &users[0]);
    EXPECT_EQ(recognised(phoneRequest("gw.op.net", "4915550001", KeySource::Cookie)), nullptr);
    EXPECT_EQ(recognised(phoneRequest("gw.op.net", "4915550002", KeySource::SubscriberNumber)), nullptr);
}

TEST_F(Sessions, ALoginAgainReplacesThePhonesIdentityAndOneLogoutRemovesOne) {
    users.push_back(makeUser("erin", "pw", true));
    users.push_back(makeUser("fay", "pw2", true));
    // The fatal check leaves this lambda only, not the whole test, so a failed login shows up
    // again in the identity counts below.
    const auto logIn = [this](const std::string& host, const std::string& key, int32_t source) {
        ParsedRequest request = withLogin(phoneRequest(host, key, source), "erin", "pw");
        login(request);
        ASSERT_EQ(request.User, &users[0]);
    };
    logIn("gw1.operator.net", "cookie1", KeySource::Cookie);
    logIn("gw1.operator.net", "cookie1", KeySource::Cookie);
    ASSERT_EQ(users[0].Identities.size(), 1u);
    // Another host, another key or another kind of key is another identity.
    logIn("gw2.operator.net", "cookie1", KeySource::Cookie);
    logIn("gw2.operator.net", "cookie9", KeySource::Cookie);
    logIn("gw2.operator.net", "cookie9", KeySource::SubscriberNumber);
    // The first two logins share one identity; gw2 with cookie1, cookie9 as a cookie and cookie9
    // as a subscriber number add three more.
    ASSERT_EQ(users[0].Identities.size(), 4u);
    ParsedRequest other = withLogin(phoneRequest("gw1.operator.net", "cookie2", KeySource::Cookie), "fay", "pw2");
    login(other);

    // Both identities of cookie1 recognise it; a logout forgets one at a time.
    ParsedRequest logout = phoneRequest("gw.operator.net", "cookie1", KeySource::Cookie);
    // This host is neither gw1 nor gw2, but it shares "operator.net" with both, so either identity
    // of cookie1 matches. Recognition has to come before the logout, because forgetIdentity works
    // on the request's User.
    recognise(logout, directory());
    ASSERT_EQ(logout.User, &users[0]);
    forgetIdentity(logout);
    EXPECT_EQ(users[0].Identities.size(), 3u);
    EXPECT_EQ(recognised(phoneRequest("gw.operator.net", "cookie1", KeySource::Cookie)), &users[0]);

    // The request still points at erin, so the same one can be used again and removes the other
    // identity of cookie1.
    forgetIdentity(logout);
    EXPECT_EQ(users[0].Identities.size(), 2u);
    EXPECT_EQ(recognised(phoneRequest("gw.operator.net", "cookie1", KeySource::Cookie)), nullptr);
    forgetIdentity(logout);  // nothing left to forget
    // What remains are the two identities of cookie9, which a logout with cookie1 must not touch.
    EXPECT_EQ(users[0].Identities.size(), 2u);
    EXPECT_EQ(users[1].Identities.size(), 1u);
    EXPECT_EQ(recognised(phoneRequest("gw.operator.net", "cookie2", KeySource::Cookie)), &users[1]);
}

TEST_F(Sessions, AUserKeepsTheIdentitiesOfTheNewestLogins) {
    users.push_back(makeUser("erin", "pw", true));
    // An earlier run left duplicates; logging in again replaces them all.
    users[0].Identities.push_back({"gw.op.net", "", "", KeySource::Cookie, identityDigest("key-0", kAgent)});
    users[0].Identities.push_back({"gw.op.net", "", "", KeySource::Cookie, identityDigest("key-0", kAgent)});
    const auto logIn = [this](int key) {
        ParsedRequest request = withLogin(phoneRequest("gw.op.net", "key-" + std::to_string(key), KeySource::Cookie),
                                          "erin", "pw");
        login(request);
    };
    // Turns the stored digests back into key numbers by trying each number from 0 to 49, which
    // covers the highest key used, 40. The result keeps the order of the list, so comparing it
    // checks the age order as well as the contents.
    const auto keysKept = [this] {
        std::vector<std::string> kept;
        for (const UidRecord& identity : users[0].Identities) {
            for (int key = 0; key < 50; ++key) {
                if (identity.Digest == identityDigest("key-" + std::to_string(key), kAgent)) kept.push_back(std::to_string(key));
            }
        }
        return kept;
    };
    for (int key = 0; key < 40; ++key) logIn(key);
    ASSERT_EQ(users[0].Identities.size(), kMaxIdentitiesPerUser);
    std::vector<std::string> expected;
    // Forty logins with different keys meet a bound of 32, so keys 0 to 7 have been pushed out and
    // 8 to 39 remain, oldest first. The duplicates of key-0 take no extra place.
    for (int key = 8; key < 40; ++key) expected.push_back(std::to_string(key));
    EXPECT_EQ(keysKept(), expected);

    // The oldest logs in again and becomes the newest; the next oldest goes.
    logIn(8);
    logIn(40);
    // The expected list begins with 8 and 9. Key 8 moves to the end by logging in again, which
    // makes 9 the oldest, and 9 then gives way to 40. Both leave the front, and 8 and 40 follow at
    // the back.
    expected.erase(expected.begin(), expected.begin() + 2);
    expected.push_back("8");
    expected.push_back("40");
    EXPECT_EQ(keysKept(), expected);
    EXPECT_EQ(recognised(phoneRequest("gw.op.net", "key-9", KeySource::Cookie)), nullptr);
    EXPECT_EQ(recognised(phoneRequest("gw.op.net", "key-8", KeySource::Cookie)), &users[0]);

    // The single user is held to the same bound.
    singleUserMode = true;
    for (int i = 0; i < 40; ++i) {
        ParsedRequest request = phoneRequest("gw.op.net", "s" + std::to_string(i), KeySource::SessionField, "s" + std::to_string(i));
        // In single-user mode the password is enough, so no name is posted.
        request.Fields = {{"Password", "pin"}};
        login(request);
        ASSERT_EQ(request.User, &single);
    }
    EXPECT_EQ(single.Identities.size(), kMaxIdentitiesPerUser);
}

TEST_F(Sessions, AUserWithoutAutoLoginFromACookieGetsAFreshSessionIdAndCanLogOut) {
    users.push_back(makeUser("frank", "pw", false));
    // The login deck sent the id both as cookie and as Session field.
    ParsedRequest loginRequest = withLogin(phoneRequest("gw.op.net", "c1", KeySource::Cookie, "c1"), "frank", "pw");
    // A cookie identity would not recognise a user without automatic login, so the login swaps the
    // key "c1" for a new session id and makes the identity from that.
    login(loginRequest);
    ASSERT_EQ(loginRequest.User, &users[0]);
    EXPECT_EQ(loginRequest.KeySource, KeySource::SessionField);
    EXPECT_NE(loginRequest.SessionKey, "c1");
    EXPECT_EQ(loginRequest.SessionKey.size(), 40u);
    // The redirect after the login carries the Session value: it is the fresh id.
    EXPECT_EQ(loginRequest.SessionValue, loginRequest.SessionKey);
    ASSERT_EQ(users[0].Identities.size(), 1u);
    EXPECT_EQ(users[0].Identities[0].Type, KeySource::SessionField);
    EXPECT_EQ(users[0].Identities[0].Digest, identityDigest(loginRequest.SessionKey, kAgent));

    // The phone comes back with its cookie and the fresh id in the URL.
    ParsedRequest later = phoneRequest("gw.op.net", "c1", KeySource::Cookie, loginRequest.SessionKey);
    // The request arrives with its cookie as the key but is recognised by its Session value.
    // recognise changes KeySource to match, and the logout then removes the identity made from the
    // session id.
    recognise(later, directory());
    ASSERT_EQ(later.User, &users[0]);
    EXPECT_EQ(later.KeySource, KeySource::SessionField);
    forgetIdentity(later);
    EXPECT_TRUE(users[0].Identities.empty());
}

TEST_F(Sessions, AnEmptyKeyNeverIdentifiesAPhone) {
    users.push_back(makeUser("erin", "pw", true));
    ParsedRequest loginRequest = withLogin(phoneRequest("gw.op.net", "", KeySource::SessionField), "erin", "pw");
    // An identity made from an empty key would match another phone of the same network and agent
    // that sends no key either. The login therefore replaces the empty key with a new id, for a
    // user with automatic login too.
    login(loginRequest);
    ASSERT_EQ(loginRequest.User, &users[0]);
    EXPECT_EQ(loginRequest.SessionKey.size(), 40u);
    EXPECT_EQ(loginRequest.SessionValue, loginRequest.SessionKey);
    EXPECT_EQ(recognised(phoneRequest("gw.op.net", "", KeySource::SessionField)), nullptr);
    EXPECT_EQ(recognised(phoneRequest("gw.op.net", loginRequest.SessionKey, KeySource::SessionField,
                                      loginRequest.SessionKey)),
              &users[0]);
}

TEST_F(Sessions, SingleUserModeLogsInByPasswordAlone) {
    singleUserMode = true;
    // alice has the single user's password, so a login that still searched the list would store an
    // identity with her.
    users.push_back(makeUser("alice", "pin", true));
    ParsedRequest request = phoneRequest("gw.op.net", "s9", KeySource::SessionField, "s9");
    // The single user's password is folded to lower case in the same way, so "PIN" matches "pin".
    request.Fields = {{"Password", "PIN"}};
    EXPECT_EQ(login(request), 0);
    ASSERT_EQ(request.User, &single);
    EXPECT_EQ(single.Security, kSingleUserSecurity);
    EXPECT_EQ(single.Identities.size(), 1u);
    EXPECT_TRUE(users[0].Identities.empty());

    // A user name, if sent, does not matter.
    ParsedRequest named = withLogin(phoneRequest("gw.op.net", "s9", KeySource::SessionField, "s9"), "whoever", "pin");
    EXPECT_EQ(login(named), 0);
    EXPECT_EQ(named.User, &single);

    ParsedRequest wrong = withLogin(phoneRequest("gw.op.net", "s9", KeySource::SessionField, "s9"), "alice", "nope");
    // A wrong password is reported once here as well, even though the name sent belongs to a user
    // in the list.
    EXPECT_EQ(login(wrong), 1);
    EXPECT_EQ(wrong.User, nullptr);

    ParsedRequest noPassword = phoneRequest("gw.op.net", "s9", KeySource::SessionField, "s9");
    noPassword.Fields = {{"Username", "alice"}};
    // Without a Password field nothing is tried, so nothing is reported.
    EXPECT_EQ(login(noPassword), 0);
    EXPECT_EQ(noPassword.User, nullptr);
}

TEST_F(Sessions, SingleUserModeRecognisesOnlyTheSingleUserAndRaisesItsLevel) {
    users.push_back(makeUser("alice", "secret", true));
    // Leaves alice an identity that would match the later requests. Once the mode is switched, it
    // must be passed over.
    ParsedRequest aliceLogin = withLogin(phoneRequest("gw.op.net", "k", KeySource::Cookie), "alice", "secret");
    login(aliceLogin);
    ASSERT_EQ(aliceLogin.User, &users[0]);

    singleUserMode = true;
    // The identity below is made from a cookie, and a cookie is accepted only for a user with
    // automatic login.
    single.AutoLogin = true;
    single.Identities.push_back({"gw.op.net", "", "", KeySource::Cookie, identityDigest("k", kAgent)});
    // Set to something other than kSingleUserSecurity, so the next check can tell that recognition
    // alone raised the level, with no login.
    single.Security = 5;
    EXPECT_EQ(recognised(phoneRequest("gw.op.net", "k", KeySource::Cookie)), &single);
    EXPECT_EQ(single.Security, kSingleUserSecurity);

    single.Identities.clear();
    // alice's identity still fits this request, so a null result shows that her list is not
    // consulted in this mode.
    EXPECT_EQ(recognised(phoneRequest("gw.op.net", "k", KeySource::Cookie)), nullptr);
}

TEST(PasswordDigest, IsTheDigestOfTheAsciiLowerCasedPassword) {
    EXPECT_EQ(passwordDigest("SeCrEt"), sha1Hex("secret"));
    // A fixed text, not another call of sha1Hex: if sha1Hex began to write digests differently,
    // the comparison above would still hold, but this one would fail.
    EXPECT_EQ(passwordDigest("abc"), "363b13dc0d78337c589beaa96828640791d82148");
    // Only ASCII letters are folded: bytes of other encodings stay as they are, whatever the locale.
    EXPECT_EQ(lowerCaseAscii("\xC3\x84Z-9\xC9"), "\xC3\x84z-9\xC9");
}

TEST(SessionId, IsFortyLowerCaseHexDigitsAndNeverRepeats) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string id = newSessionId();
        // Checked fatally, so one id of the wrong length ends the test instead of failing again on
        // each round.
        ASSERT_EQ(id.size(), 40u);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
        // insert reports false in second when the id is already in the set, so each new id is
        // compared with all those before it.
        EXPECT_TRUE(seen.insert(id).second) << id;
    }
}

}  // namespace
}  // namespace corvane
