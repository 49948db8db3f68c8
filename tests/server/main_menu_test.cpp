/*
 * Checks the WML card a phone gets as its main menu, by building menus in memory and looking at
 * the string that mainMenuCard returns. deckWith supplies the fixed frame around the option lines,
 * so tests that compare the whole deck vary just the options, the name after Log out and the go
 * element. The other tests search for single option elements and so don't depend on that frame.
 */
#include "server/main_menu.h"

#include <gtest/gtest.h>

#include "server/wml.h"
#include "menu_fixture.h"

namespace corvane {
namespace {

using testing::addOption;
using testing::makeMenu;
using testing::makeRecord;
using testing::requestFor;

// The options must bring their own line breaks, since the Log out entry follows them directly. All
// three arguments are inserted as they are, so a caller has to pass text that is already escaped.
std::string deckWith(const std::string& options, const std::string& logoutName, const std::string& go) {
    return wmlPrologue() +
           "<card id=\"Main\" title=\"Corvane\" newcontext=\"false\">\n<p align=\"center\">\n<b>Corvane</b>"
           "</p><p align=\"center\"><img src=\"/Images/Logo.img\" alt=\"\"/>"
           "</p><p><select name=\"operation\" title=\"\">\n" +
           options + "<option value=\"Logout\">Log out " + logoutName +
           "</option></select><do type=\"accept\" label=\"Next\">\n" + go + "</do>\n</p></card></wml>";
}

// The phone fills $(operation) from the select of that name, so picking Playdeck requests
// /Playdeck/. There is no postfield, which is the form for the fixture's default key source,
// Cookie.
const std::string kPlainGo = "<go href=\"/$(operation)/\"/>";

TEST(MainMenuCard, WithoutMenusListsOnlyTheLogOutEntry) {
    UserRecord user = testing::makeUser("anna", 10);
    const MenuList menus;
    EXPECT_EQ(mainMenuCard(requestFor(user), menus, false), deckWith("", "anna", kPlainGo));
}

TEST(MainMenuCard, ListsUsableMenusInOrderWithTheSessionOnTheNextKey) {
    UserRecord user = testing::makeUser("anna", 10);
    MenuList menus;
    menus.push_back(makeMenu("Playdeck"));
    addOption(menus.back()->Options, makeRecord("Play", "Play"));
    menus.push_back(makeMenu("Bookmarks"));
    // The option's level of 10 is exactly anna's, so the menu is still listed.
    addOption(menus.back()->Options, makeRecord("Home", "Home", PhoneKind::Plain, 10));
    const std::string deck = mainMenuCard(requestFor(user, KeySource::SessionField, "k1"), menus, false);
    EXPECT_EQ(deck, deckWith("<option value=\"Playdeck\">Playdeck</option>\n"
                             "<option value=\"Bookmarks\">Bookmarks</option>\n",
                             "anna", "<go href=\"/$(operation)/\"><postfield name=\"Session\" value=\"k1\"/></go>"));
}

// A menu has two gates, its own switch and level and those of its options; a row sets both, for
// the menu and for its first option.
struct ListingCase {
    const char* What;
    bool MenuActive;
    int32_t MenuSecurity;
    bool OptionActive;
    int32_t OptionSecurity;
    int32_t UserLevel;
    bool Listed;
};

// A level passes when the user's is at least as high: 50 opens at 50 but not at 10, and a negative
// requirement lets level 0 in.
TEST(MainMenuCard, ListsAMenuOnlyWhenItAndOneOfItsOptionsMayBeUsed) {
    const ListingCase cases[] = {
        {"menu level 50, user 10", true, 50, true, -1, 10, false},
        {"menu level 50, user 50", true, 50, true, -1, 50, true},
        {"menu for all users", true, -100, true, -1, 0, true},
        {"inactive menu", false, -1, true, -1, 100, false},
        {"all options inactive", true, -1, false, -1, 100, false},
        {"option level 100, user 99", true, -1, true, 100, 99, false},
        {"option level 100, user 100", true, -1, true, 100, 100, true},
    };
    for (const ListingCase& c : cases) {
        UserRecord user = testing::makeUser("u", c.UserLevel);
        MenuList menus;
        menus.push_back(makeMenu("Tools"));
        menus.back()->Active = c.MenuActive;
        menus.back()->SecurityRequired = c.MenuSecurity;
        OptionRecord option = makeRecord("a", "A", PhoneKind::Plain, c.OptionSecurity);
        option.Active = c.OptionActive;
        addOption(menus.back()->Options, option);
        // This second option stays off in every row, so one usable option must be enough to list
        // the menu. addOption stores a copy, so Active has to be cleared before the call.
        addOption(menus.back()->Options, [] {
            OptionRecord off = makeRecord("b", "B");
            off.Active = 0;
            return off;
        }());
        const bool listed = mainMenuCard(requestFor(user), menus, false).find("<option value=\"Tools\">Tools</option>\n") !=
                            std::string::npos;
        EXPECT_EQ(listed, c.Listed) << c.What;
    }
}

// The main menu doesn't look into the submenu. The menu's own page does, and leaves such an option
// out.
TEST(MainMenuCard, AMenuWhoseOnlyOptionHasAnEmptySubmenuIsStillListed) {
    UserRecord user = testing::makeUser("u", 10);
    MenuList menus;
    menus.push_back(makeMenu("Tools"));
    OptionRecord& option = addOption(menus.back()->Options, makeRecord("Sub", "Sub"));
    testing::addSubmenu(*menus.back(), option);
    EXPECT_NE(mainMenuCard(requestFor(user), menus, false).find("<option value=\"Tools\">"), std::string::npos);
}

TEST(MainMenuCard, WithoutAUserListsNoMenus) {
    MenuList menus;
    menus.push_back(makeMenu("Tools"));
    addOption(menus.back()->Options, makeRecord("a", "A", PhoneKind::Plain, -1));
    EXPECT_EQ(mainMenuCard(ParsedRequest{}, menus, false), deckWith("", "", kPlainGo));
}

// The third argument drops the name although the user record has one.
TEST(MainMenuCard, SingleUserModeShowsNoName) {
    UserRecord user = testing::makeUser("SINGLE_USER", 100);
    const MenuList menus;
    EXPECT_EQ(mainMenuCard(requestFor(user), menus, true), deckWith("", "", kPlainGo));
}

// A dollar sign is doubled because WML would otherwise read it as the start of a variable.
TEST(MainMenuCard, EscapesMenuNamesAndTheUserName) {
    UserRecord user = testing::makeUser("<Bo & \"Jo\">", 10);
    MenuList menus;
    menus.push_back(makeMenu("Q&A $1"));
    addOption(menus.back()->Options, makeRecord("a", "A"));
    const std::string deck = mainMenuCard(requestFor(user), menus, false);
    EXPECT_NE(deck.find("<option value=\"Q&amp;A $$1\">Q&amp;A $$1</option>"), std::string::npos);
    EXPECT_NE(deck.find("Log out &lt;Bo &amp; &quot;Jo&quot;&gt;</option>"), std::string::npos);
}

}  // namespace
}  // namespace corvane
