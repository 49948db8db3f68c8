// The throttle of wrong passwords, with the clock in the test's hands, and
// which account a login attempt is counted for.

#include "server/login_throttle.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "server/sessions.h"
#include "server/sha1_hex.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Clock = LoginThrottle::Clock;

// The key pairs an address with a user name, so a wait applies only where both match.
const LoginThrottle::Key kAlice{"10.0.0.7", "alice"};

class Throttle : public ::testing::Test {
protected:
    // n wrong passwords for key, now.
    void fail(const LoginThrottle::Key& key, int n) {
        for (int i = 0; i < n; ++i) throttle.failed(key, now);
    }
    // Not a pure query: refuse remembers that a wait has been reported, so calling this first uses
    // up the FirstOfWait mark of that wait.
    bool refused(const LoginThrottle::Key& key) { return throttle.refuse(key, now).has_value(); }

    LoginThrottle throttle;
    // Tests move this value by hand and never sleep. It starts an hour after the clock's zero,
    // which keeps it distinct from a default time point.
    Clock::time_point now = Clock::time_point() + 1h;
};

TEST_F(Throttle, FiveWrongPasswordsAreFreeAndTheFifthStartsAOneSecondWait) {
    fail(kAlice, 4);
    EXPECT_FALSE(refused(kAlice));
    fail(kAlice, 1);
    // The wait includes its start and excludes its end: 999 ms is still refused, and exactly one
    // second is allowed again.
    const auto refusal = throttle.refuse(kAlice, now + 999ms);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->Until, now + 1s);
    EXPECT_FALSE(throttle.refuse(kAlice, now + 1s).has_value());
}

TEST_F(Throttle, EachFurtherWrongPasswordDoublesTheWaitUpToThirtySeconds) {
    fail(kAlice, 4);
    // Entry i belongs to wrong password number 5 + i: the fifth brings 1 s, the ninth 16 s, and
    // the tenth would bring 32 s but is held at 30 s.
    const std::vector<std::chrono::seconds> waits{1s, 2s, 4s, 8s, 16s, 30s, 30s, 30s};
    for (std::size_t i = 0; i < waits.size(); ++i) {
        SCOPED_TRACE(i);
        throttle.failed(kAlice, now);
        const auto refusal = throttle.refuse(kAlice, now);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->Until - now, waits[i]);
        now = refusal->Until;  // the next attempt is checked, and fails again
        EXPECT_FALSE(refused(kAlice));
    }
}

TEST_F(Throttle, OnlyTheFirstRefusalOfEachWaitIsToBeLogged) {
    fail(kAlice, 5);
    std::vector<bool> first;
    for (int i = 0; i < 3; ++i) first.push_back(throttle.refuse(kAlice, now + 100ms)->FirstOfWait);
    now += 1s;
    // The sixth wrong password starts a new wait, so its first refusal is marked again although
    // the count has gone on.
    throttle.failed(kAlice, now);
    for (int i = 0; i < 2; ++i) first.push_back(throttle.refuse(kAlice, now)->FirstOfWait);
    EXPECT_EQ(first, (std::vector<bool>{true, false, false, true, false}));
}

TEST_F(Throttle, OtherAddressesAndOtherUsersAreNotSlowed) {
    fail(kAlice, 10);
    EXPECT_TRUE(refused(kAlice));
    EXPECT_FALSE(refused({"10.0.0.8", "alice"}));
    EXPECT_FALSE(refused({"10.0.0.7", "bob"}));
}

TEST_F(Throttle, ARightPasswordEndsTheCount) {
    fail(kAlice, 7);
    throttle.succeeded(kAlice);
    // Seven wrong passwords had started a wait of 4 s, and the right one lifts it at once.
    EXPECT_FALSE(refused(kAlice));
    fail(kAlice, 4);
    EXPECT_FALSE(refused(kAlice));
    fail(kAlice, 1);
    // One second shows that counting began again from zero. Had the old count survived, this would
    // be the twelfth wrong password, with a wait of 30 s.
    EXPECT_EQ(throttle.refuse(kAlice, now)->Until, now + 1s);
}

TEST_F(Throttle, ACountQuietForAWhileIsForgotten) {
    fail(kAlice, 9);
    // Exactly the expiry time is already enough. If the nine were still counted, the next four
    // would bring a wait of 30 s.
    now += LoginThrottle::kQuietExpiry;
    fail(kAlice, 4);
    EXPECT_FALSE(refused(kAlice));
}

TEST_F(Throttle, TheTableIsBoundedAndForgetsTheQuietestFirst) {
    fail({"10.1.0.0", "alice"}, 10);  // a wait of 30 s, longer than the flood below takes
    // Starts at 1 because the entry above is the first, so the loop fills the table exactly.
    // Quotient and remainder give each i its own address: 300 becomes 10.1.1.44.
    for (std::size_t i = 1; i < LoginThrottle::kMaxEntries; ++i) {
        now += 1ms;
        throttle.failed({"10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256), "alice"}, now);
    }
    EXPECT_EQ(throttle.size(), LoginThrottle::kMaxEntries);
    EXPECT_TRUE(throttle.refuse({"10.1.0.0", "alice"}, now).has_value());
    // One more key pushes out the entry with the oldest failure, even though its wait is still
    // running. The refusal just checked did not renew it.
    throttle.failed({"10.2.0.0", "alice"}, now);
    EXPECT_EQ(throttle.size(), LoginThrottle::kMaxEntries);
    EXPECT_FALSE(throttle.refuse({"10.1.0.0", "alice"}, now).has_value());
}

// Which account a login attempt is counted for.
struct AccountCase {
    const char* what;
    bool singleUserMode;
    std::vector<FormField> fields;
    // Without a value, the attempt is counted for no account.
    std::optional<std::string> account;
};

// GoogleTest finds this by argument-dependent lookup and prints the description in place of the
// raw bytes of the struct.
void PrintTo(const AccountCase& given, std::ostream* out) { *out << given.what; }

class LoginAccount : public ::testing::TestWithParam<AccountCase> {};

TEST_P(LoginAccount, IsTheUserWhosePasswordWouldBeChecked) {
    std::vector<UserRecord> users(2);
    users[0].Name = "Alice";
    users[1].Name = "bob";
    UserRecord single;
    single.Name = "SINGLE_USER";
    ParsedRequest request;
    request.Fields = GetParam().fields;
    // The directory is given the addresses of local variables, so they have to live until the call
    // returns. Names match in any case, and the account comes back in lower case.
    EXPECT_EQ(loginAccount(request, UserDirectory{&users, &single, GetParam().singleUserMode}), GetParam().account);
}

INSTANTIATE_TEST_SUITE_P(
    Attempts, LoginAccount,
    ::testing::Values(
        AccountCase{"a user's name in any case", false, {{"Username", "ALICE"}, {"Password", "x"}}, "alice"},
        AccountCase{"the last name counts", false, {{"Username", "alice"}, {"Username", "Bob"}, {"Password", "x"}},
                    "bob"},
        AccountCase{"a name that names no user", false, {{"Username", "mallory"}, {"Password", "x"}}, std::nullopt},
        AccountCase{"no password", false, {{"Username", "alice"}}, std::nullopt},
        AccountCase{"no name", false, {{"Password", "x"}}, std::nullopt},
        AccountCase{"single-user mode: the single user", true, {{"Password", "x"}}, kSingleUserAccount},
        AccountCase{"single-user mode ignores the name", true, {{"Username", "mallory"}, {"Password", "x"}},
                    kSingleUserAccount},
        AccountCase{"single-user mode without a password", true, {{"Username", "alice"}}, std::nullopt}),
    [](const auto& info) {
        std::string name;
        for (const char* c = info.param.what; *c != '\0'; ++c) {
            // Test names may not hold blanks or punctuation, so "no password" becomes
            // "nopassword". The descriptions must still differ once those are gone. The cast is
            // needed because isalnum is undefined for negative values.
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        }
        return name;
    });

}  // namespace
}  // namespace corvane
