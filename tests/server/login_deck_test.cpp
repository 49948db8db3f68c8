/*
 * Compares the login deck with its full expected text, once for named users and once for
 * single-user mode. With named users the first card takes the name and leads to the second, which
 * takes the password and sends the values as post fields; single-user mode has only the second
 * card. The last two tests look at the session field alone, when it is left out and how its value
 * is escaped.
 */
#include "server/login_deck.h"

#include <gtest/gtest.h>

#include "server/wml.h"

namespace corvane {
namespace {

// $(Username) and $(Password) are filled from the inputs of the same names, so an input and its
// postfield have to be renamed together.
TEST(LoginDeck, AsksForNameAndPasswordAndCarriesTheSessionId) {
    const std::string expected =
        wmlPrologue() +
        "<card id=\"InputUsername\">\n"
        "<do type=\"accept\" label=\"Ok\">\n<go href=\"#InputPassword\"/></do>"
        "<p>Enter Username:<input name=\"Username\" format=\"x*M\"/></p></card>"
        "<card id=\"InputPassword\"><do type=\"accept\"><go href=\"/Login/\">"
        "<postfield name=\"Username\" value=\"$(Username)\"/>"
        "<postfield name=\"Password\" value=\"$(Password)\"/>"
        "<postfield name=\"Session\" value=\"0123456789abcdef0123456789abcdef01234567\"/>"
        "</go></do><p>Enter Password:<input name=\"Password\" type=\"password\" emptyok=\"true\"/></p></card></wml>";
    EXPECT_EQ(loginDeck("0123456789abcdef0123456789abcdef01234567", false), expected);
}

TEST(LoginDeck, SingleUserModeAsksOnlyForThePassword) {
    const std::string expected =
        wmlPrologue() +
        "<card id=\"InputPassword\"><do type=\"accept\"><go href=\"/Login/\">"
        "<postfield name=\"Password\" value=\"$(Password)\"/>"
        "</go></do><p>Enter Password:<input name=\"Password\" type=\"password\" emptyok=\"true\"/></p></card></wml>";
    EXPECT_EQ(loginDeck("", true), expected);
}

TEST(LoginDeck, AnEmptySessionIdSendsNoSessionField) {
    const std::string deck = loginDeck("", false);
    EXPECT_EQ(deck.find("name=\"Session\""), std::string::npos);
    EXPECT_NE(deck.find("<postfield name=\"Username\" value=\"$(Username)\"/>"), std::string::npos);
}

TEST(LoginDeck, ASessionIdCannotBreakOutOfItsAttribute) {
    // Unescaped, this value would close its attribute and element and open a link of its own. With
    // quotes and brackets turned into entities it stays one value.
    const std::string deck = loginDeck("a\"/><go href=\"x", false);
    EXPECT_NE(deck.find("value=\"a&quot;/&gt;&lt;go href=&quot;x\"/>"), std::string::npos);
}

}  // namespace
}  // namespace corvane
