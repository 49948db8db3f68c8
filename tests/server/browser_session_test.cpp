// The form token and the session cookie of the secure listener.

#include "server/browser_session.h"

#include <gtest/gtest.h>

#include <regex>

namespace corvane {
namespace {

// The same key gives the same token again, so a token can be computed anew from the key and
// compared. The key is taken as it stands: a single space at its end gives another token.
TEST(FormToken, IsBoundToItsSessionKey) {
    const std::string token = formToken("key-1");
    EXPECT_TRUE(std::regex_match(token, std::regex("[0-9a-f]{64}"))) << token;
    EXPECT_EQ(formToken("key-1"), token);
    EXPECT_NE(formToken("key-2"), token);
    EXPECT_NE(formToken("key-1 "), token);
    // Nothing of the key shows in its token.
    EXPECT_EQ(formToken("0123456789abcdef").find("0123456789abcdef"), std::string::npos);
}

TEST(FormToken, MatchesOnlyTheTokenOfItsOwnKey) {
    const std::string token = formToken("key-1");
    std::string oneDigitChanged = token;
    // Takes 1 if the last digit is 0, and 0 otherwise, so the result differs from the token but is
    // still a hex digit.
    oneDigitChanged.back() = oneDigitChanged.back() == '0' ? '1' : '0';
    std::string upperCase = token;
    for (char& c : upperCase) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The comparison is exact in length and case. In the last case the token does belong to its
    // key, but an empty key means no session and must match nothing.
    const struct {
        const char* What;
        std::string Key;
        std::string Token;
        bool Matches;
    } cases[] = {
        {"its own", "key-1", token, true},
        {"another session's", "key-2", token, false},
        {"one digit changed", "key-1", oneDigitChanged, false},
        {"in capitals", "key-1", upperCase, false},
        {"cut short", "key-1", token.substr(0, 63), false},
        {"one longer", "key-1", token + "0", false},
        {"empty", "key-1", "", false},
        {"for no session", "", formToken(""), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(formTokenMatches(c.Key, c.Token), c.Matches);
    }
}

// The lines are compared whole, with their closing line end, because they go into the answer's
// headers as they are.
TEST(SessionCookie, IsSecureHttpOnlyStrictAndForTheWholeServer) {
    EXPECT_EQ(sessionCookieLine("abc", CookieLifetime::BrowserSession),
              "Set-Cookie: CorvaneSession=abc; Secure; HttpOnly; SameSite=Strict; Path=/\r\n");
    EXPECT_EQ(sessionCookieLine("abc", CookieLifetime::Remembered),
              "Set-Cookie: CorvaneSession=abc; Secure; HttpOnly; SameSite=Strict; Path=/; Max-Age=20000000\r\n");
    EXPECT_EQ(clearedCookieLine(), "Set-Cookie: CorvaneSession=; Secure; HttpOnly; SameSite=Strict; Path=/; Max-Age=0\r\n");
}

}  // namespace
}  // namespace corvane
