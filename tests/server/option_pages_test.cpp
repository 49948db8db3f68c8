/*
 * Checks the WML decks that menuTopPage and submenuPage return for menus built in memory, by
 * comparing whole decks or searching them for pieces. The tests cover the access check, the choice
 * of records, paging, the keys, and the extra cards for input and confirmation. The OptionPages
 * fixture supplies a menu and a user, and SubmenuPages swaps in a menu that has a submenu page.
 * Some tests also look at the records or the MenuPage after the call, because building a deck
 * writes to them.
 */
#include "server/option_pages.h"

#include <gtest/gtest.h>

#include "server/wml.h"
#include "menu_fixture.h"

namespace corvane {
namespace {

using testing::addOption;
using testing::addSubmenu;
using testing::makeMenu;
using testing::makeRecord;
using testing::requestFor;

bool contains(const std::string& deck, const std::string& piece) { return deck.find(piece) != std::string::npos; }

// The search moves on by one character after a match, so overlapping matches count too: aa is
// found twice in aaa.
std::size_t occurrences(const std::string& deck, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = deck.find(piece); at != std::string::npos; at = deck.find(piece, at + 1)) ++count;
    return count;
}

// Comparing a whole deck with the prologue plus this text proves that no option or key of the
// refused page is left in it.
const std::string kAccessDenied = "<card><p>You don't have access to this page.</p></card></wml>";

class OptionPages : public ::testing::Test {
protected:
    // Level 50 passes a requirement of 50 and fails one of 51. Requests keep a pointer to this
    // record, so it has to live as long as the test.
    UserRecord user_ = testing::makeUser("anna", 50);
    std::unique_ptr<MenuPlugin> menu_ = makeMenu("Tools");
};

// The value of a submenu option ends in a slash, so choosing it leads to the page /Tools/Sub/,
// while Alpha leads to /Tools/a. The card's id and title both come from the menu's name.
TEST_F(OptionPages, TopPageIsTheListCardWithOkAndBackKeys) {
    addOption(menu_->Options, makeRecord("a", "Alpha"));
    addOption(menu_->Options, makeRecord("Sub", "More", PhoneKind::Plain));
    // addSubmenu changes the record's PhoneKind to Submenu, so the Plain given above doesn't stay.
    // The page needs an entry, because an option with an empty submenu isn't listed.
    addSubmenu(*menu_, *menu_->Options.back()).Entries.push_back(copyOptionRecord(makeRecord("x", "X")));
    const std::string expected = wmlPrologue() +
        "<card id=\"Tools\" newcontext=\"true\" title=\"Tools\"><p align=\"center\">\n<b>Tools</b></p>"
        "<p><select name=\"operation\" title=\"\">\n"
        "<option value=\"a\">Alpha</option>\n"
        "<option value=\"Sub/\">More</option>\n"
        "</select>\n"
        "<do type=\"accept\" label=\"Ok\">\n<go href=\"/Tools/$(operation)\"/></do>\n"
        "<do type=\"cancel\" label=\"Back\"><go href=\"/\"/></do>"
        "</p>\n</card></wml>";
    EXPECT_EQ(menuTopPage(*menu_, requestFor(user_), 0), expected);
}

// Both the Ok and the Back key must name the session, since either one leads to a new request.
TEST_F(OptionPages, KeysCarryTheSessionForTheSessionFieldSource) {
    addOption(menu_->Options, makeRecord("a", "Alpha"));
    const std::string deck = menuTopPage(*menu_, requestFor(user_, KeySource::SessionField, "k1"), 0);
    EXPECT_TRUE(contains(deck, "<go href=\"/Tools/$(operation)\"><postfield name=\"Session\" value=\"k1\"/></go></do>"));
    EXPECT_TRUE(contains(deck, "<go href=\"/\"><postfield name=\"Session\" value=\"k1\"/></go></do>"));
}

TEST_F(OptionPages, TheTopPageReferencesTheMenusOptionsWithoutCopying) {
    OptionRecord& list = addOption(menu_->Options, makeRecord("Songs", "Songs", PhoneKind::List));
    testing::ListItems items;
    // Items are looked up by the address of their list record, so attachTo must get the stored
    // copy that addOption returned.
    items.attachTo(list, {"One"});
    // The deck itself is dropped, as the test is about what building it leaves behind in the
    // records.
    menuTopPage(*menu_, requestFor(user_), 0);
    // The items the plug-in hands out are rewritten in place; the menu's own record keeps its ID.
    EXPECT_EQ(textOf(items.Records[0]->ID), "[Songs]One");
    EXPECT_EQ(textOf(menu_->Options[0]->ID), "Songs");
    EXPECT_EQ(menu_->Options.size(), 1u);
}

// Page is the text of the request field, so it can be empty or not a number. Shown holds the
// numbers of the records expected on that page.
struct PagingCase {
    int32_t MaxItems;
    std::string Page;
    std::vector<int> Shown;
    std::string PreviousPage;  // empty: no -Page key
    std::string NextPage;      // empty: no +Page key
};

// With three items to a page, page 2 starts at record 6 and holds that one alone. A MaxItems of 0
// or less turns paging off, and the page number is then ignored. Seven items to a page hold all
// seven records, so there is no +Page key.
TEST_F(OptionPages, CutsLongListsIntoPages) {
    for (int i = 0; i < 7; ++i) addOption(menu_->Options, makeRecord("r" + std::to_string(i), "R" + std::to_string(i)));
    // The largest 32-bit page number times 3 doesn't fit in 32 bits, so that row checks that
    // working out the start doesn't wrap round to a page with records. Beyond the end, -Page leads
    // to the number just before, so page 5 gives 4 and not the last page with records.
    const PagingCase cases[] = {
        {3, "0", {0, 1, 2}, "", "1"},
        {3, "", {0, 1, 2}, "", "1"},
        {3, "1", {3, 4, 5}, "0", "2"},
        {3, "2", {6}, "1", ""},
        {3, "5", {}, "4", ""},          // beyond the end: an empty list
        {3, "-2", {0, 1, 2}, "", "1"},  // a negative page counts as 0
        {3, "x", {0, 1, 2}, "", "1"},
        {3, "2147483647", {}, "2147483646", ""},
        {7, "0", {0, 1, 2, 3, 4, 5, 6}, "", ""},
        {0, "1", {0, 1, 2, 3, 4, 5, 6}, "", ""},
        {-1, "0", {0, 1, 2, 3, 4, 5, 6}, "", ""},
    };
    for (const PagingCase& c : cases) {
        SCOPED_TRACE("max items " + std::to_string(c.MaxItems) + ", page " + c.Page);
        ParsedRequest request = requestFor(user_);
        request.Page = c.Page;
        // All cases render the same seven records, so one call must leave them fit for the next.
        const std::string deck = menuTopPage(*menu_, request, c.MaxItems);
        for (int i = 0; i < 7; ++i) {
            const bool shown = std::find(c.Shown.begin(), c.Shown.end(), i) != c.Shown.end();
            // Each record is checked both ways, so one that slips onto a neighbouring page fails
            // the test just like a missing one.
            EXPECT_EQ(contains(deck, "<option value=\"r" + std::to_string(i) + "\">"), shown) << "record " << i;
        }
        EXPECT_EQ(contains(deck, "label=\"-Page\""), !c.PreviousPage.empty());
        EXPECT_EQ(contains(deck, "label=\"+Page\""), !c.NextPage.empty());
        if (!c.PreviousPage.empty()) {
            EXPECT_TRUE(contains(deck, "<do type=\"accept\" label=\"-Page\"><go href=\"/Tools/\"><postfield name=\"Page\" value=\"" +
                                           c.PreviousPage + "\"/></go></do>"));
        }
        if (!c.NextPage.empty()) {
            EXPECT_TRUE(contains(deck, "<do type=\"accept\" label=\"+Page\"><go href=\"/Tools/\"><postfield name=\"Page\" value=\"" +
                                           c.NextPage + "\"/></go></do>"));
        }
    }
}

// Seven records at three to a page make page 1 the middle one, which has both page keys. The
// searched piece runs from the end of the Back key to the end of the card, so it also fixes the
// order of the keys.
TEST_F(OptionPages, PageKeysPostThePageBeforeTheSession) {
    for (int i = 0; i < 7; ++i) addOption(menu_->Options, makeRecord("r" + std::to_string(i), "R"));
    ParsedRequest request = requestFor(user_, KeySource::SessionField, "k1");
    request.Page = "1";
    const std::string deck = menuTopPage(*menu_, request, 3);
    EXPECT_TRUE(contains(deck, "</do><do type=\"accept\" label=\"-Page\"><go href=\"/Tools/\"><postfield name=\"Page\" value=\"0\"/>"
                               "<postfield name=\"Session\" value=\"k1\"/></go></do><do type=\"accept\" label=\"+Page\">"
                               "<go href=\"/Tools/\"><postfield name=\"Page\" value=\"2\"/>"
                               "<postfield name=\"Session\" value=\"k1\"/></go></do></p>\n</card>"));
}

struct SecurityCase {
    int32_t Required;
    int32_t UserLevel;
    bool Listed;
};

// A user needs at least the required level, so 99 fails for 100. A negative requirement admits
// everyone: level -5 is below -1, yet the record is listed.
TEST_F(OptionPages, ListsARecordOnlyForUsersWhoMayUseIt) {
    const SecurityCase cases[] = {{-100, 0, true}, {100, 100, true}, {100, 99, false}, {0, 0, true}, {-1, -5, true}};
    for (const SecurityCase& c : cases) {
        auto menu = makeMenu("Tools");
        addOption(menu->Options, makeRecord("a", "Alpha", PhoneKind::Plain, c.Required));
        UserRecord user = testing::makeUser("u", c.UserLevel);
        EXPECT_EQ(contains(menuTopPage(*menu, requestFor(user), 0), "<option value=\"a\">"), c.Listed)
            << c.Required << " for level " << c.UserLevel;
    }
}

// Three reasons to leave out a record meet in one menu: a submenu without entries, Active at 0,
// and a null text from GetPhoneText. The last record shows that the list carries on after them.
TEST_F(OptionPages, SkipsEmptySubmenusInactiveAndHiddenRecords) {
    addSubmenu(*menu_, addOption(menu_->Options, makeRecord("Empty", "Empty")));
    OptionRecord inactive = makeRecord("Off", "Off");
    inactive.Active = 0;
    addOption(menu_->Options, inactive);
    OptionRecord hidden = makeRecord("Hidden", "Hidden");
    // The fixture's GetPhoneText answers null for this Value. It must be set before addOption,
    // which stores a copy.
    setText(hidden.Value, "hide");
    addOption(menu_->Options, hidden);
    addOption(menu_->Options, makeRecord("Shown", "Shown"));
    const std::string deck = menuTopPage(*menu_, requestFor(user_), 0);
    EXPECT_FALSE(contains(deck, "Empty"));
    EXPECT_FALSE(contains(deck, "Off"));
    EXPECT_FALSE(contains(deck, "Hidden"));
    EXPECT_TRUE(contains(deck, "<option value=\"Shown\">Shown</option>"));
}

TEST_F(OptionPages, ARecordOfAnUnknownPhoneKindIsLeftOut) {
    addOption(menu_->Options, makeRecord("odd", "Odd", 3));
    addOption(menu_->Options, makeRecord("a", "Alpha"));
    const std::string deck = menuTopPage(*menu_, requestFor(user_), 0);
    EXPECT_FALSE(contains(deck, "odd"));
    // The select starts directly with Alpha, so the skipped record leaves no blank line or empty
    // option behind.
    EXPECT_TRUE(contains(deck, "<select name=\"operation\" title=\"\">\n<option value=\"a\">Alpha</option>\n</select>"));
}

// Without a user there is no level to compare, so even a requirement of -1 doesn't open the page.
// The main menu differs: it still gives its card, with the Log out entry.
TEST_F(OptionPages, ARequestWithoutAUserSeesTheAccessDeck) {
    addOption(menu_->Options, makeRecord("a", "Alpha", PhoneKind::Plain, -1));
    ParsedRequest request = requestFor(user_);
    request.User = nullptr;
    EXPECT_EQ(menuTopPage(*menu_, request, 0), wmlPrologue() + kAccessDenied);
}

// Option texts come from GetPhoneText, so a null pointer must lead to no options and not to a
// call.
TEST_F(OptionPages, AMenuWithoutPhoneTextsShowsNoOptions) {
    addOption(menu_->Options, makeRecord("a", "Alpha"));
    menu_->GetPhoneText = nullptr;
    EXPECT_FALSE(contains(menuTopPage(*menu_, requestFor(user_), 0), "<option"));
}

// An Input option jumps to the InputText card and a Confirm option to the Verify card, both in the
// same deck. Two options of a kind share one card, because its key uses $(operation), which holds
// whichever option was picked.
TEST_F(OptionPages, InputAndConfirmOptionsGetOneCardEach) {
    OptionRecord input = makeRecord("Search", "Search", PhoneKind::Input);
    setText(input.LastText, "last words");
    addOption(menu_->Options, input);
    addOption(menu_->Options, makeRecord("Note", "Note", PhoneKind::Input));
    addOption(menu_->Options, makeRecord("Off", "Shut down", PhoneKind::Confirm));
    addOption(menu_->Options, makeRecord("Reboot", "Reboot", PhoneKind::Confirm));
    const std::string deck = menuTopPage(*menu_, requestFor(user_), 0);
    EXPECT_TRUE(contains(deck, "<option value=\"Search\"><onevent type=\"onpick\"><go href=\"#InputText\">"
                               "<setvar name=\"LastText\" value=\"last words\"/></go></onevent>Search</option>\n"));
    EXPECT_TRUE(contains(deck, "<option value=\"Off\"><onevent type=\"onpick\"><go href=\"#Verify\"></go></onevent>"
                               "Shut down</option>\n"));
    EXPECT_EQ(occurrences(deck, "<card id=\"InputText\">"), 1u);
    EXPECT_EQ(occurrences(deck, "<card id=\"Verify\">"), 1u);
    // The input field starts with $LastText, which the picked option sets on its way to the card,
    // so the shared card can offer each option's own text. The No key goes to #Tools, the id of
    // the list card, and so needs no request.
    const std::string cards =
        "</card><card id=\"InputText\">\n<p><do type=\"accept\" label=\"Ok\">\n"
        "<go href=\"/Tools/$(operation)\"><postfield name=\"Input\" value=\"$(Text)\"/></go>\n"
        "</do>Enter info:\n<input name=\"Text\" value=\"$LastText\"/></p>\n</card>"
        "<card id=\"Verify\">\n<p><do type=\"accept\" label=\"Yes\">\n<go href=\"/Tools/$(operation)\"/>\n"
        "</do><do type=\"cancel\" label=\"No\">\n<go href=\"#Tools\"/></do>Are you sure?\n</p>\n</card></wml>";
    EXPECT_TRUE(contains(deck, cards));
}

// The phone reaches these cards without a request, and it is their keys that send one, so they
// must carry the session themselves.
TEST_F(OptionPages, TheExtraCardsCarryTheSession) {
    addOption(menu_->Options, makeRecord("Search", "Search", PhoneKind::Input));
    addOption(menu_->Options, makeRecord("Off", "Off", PhoneKind::Confirm));
    const std::string deck = menuTopPage(*menu_, requestFor(user_, KeySource::SessionField, "k1"), 0);
    EXPECT_TRUE(contains(deck, "<postfield name=\"Input\" value=\"$(Text)\"/><postfield name=\"Session\" value=\"k1\"/></go>\n"));
    EXPECT_TRUE(contains(deck, "<go href=\"/Tools/$(operation)\"><postfield name=\"Session\" value=\"k1\"/></go>\n"
                               "</do><do type=\"cancel\" label=\"No\">"));
}

// The searched words are card ids, so a link to a card that doesn't exist would be caught too.
TEST_F(OptionPages, WithoutInputOrConfirmOptionsThereAreNoExtraCards) {
    addOption(menu_->Options, makeRecord("a", "Alpha"));
    const std::string deck = menuTopPage(*menu_, requestFor(user_), 0);
    EXPECT_FALSE(contains(deck, "InputText"));
    EXPECT_FALSE(contains(deck, "Verify"));
}

// One name takes three forms: MenuOne as card id and title, Menu%20One in paths, and #MenuOne on
// the No key. The last must match the card id, or the jump finds no card.
TEST_F(OptionPages, ATitleWithSpacesGivesACompactCardIdAndAnEscapedPath) {
    auto menu = makeMenu("Menu One");
    addOption(menu->Options, makeRecord("Off", "Off", PhoneKind::Confirm));
    const std::string deck = menuTopPage(*menu, requestFor(user_), 0);
    EXPECT_TRUE(contains(deck, "<card id=\"MenuOne\" newcontext=\"true\" title=\"MenuOne\">"));
    EXPECT_TRUE(contains(deck, "<go href=\"/Menu%20One/$(operation)\"/></do>\n"));
    EXPECT_TRUE(contains(deck, "<go href=\"#MenuOne\"/>"));
}

// The index follows the ID in brackets, which tells apart added options that share an ID.
// executeOption accepts the same form.
TEST_F(OptionPages, AUserAddedOptionCarriesItsIndex) {
    OptionRecord added = makeRecord("Bookmark", "My site");
    added.AddOption = 1;
    added.Index = 4;
    addOption(menu_->Options, added);
    EXPECT_TRUE(contains(menuTopPage(*menu_, requestFor(user_), 0), "<option value=\"Bookmark(4)\">My site</option>"));
}

// For a List record, the pointer from GetPhoneText is an array of records ended by null, not text.
// The list record gives no option of its own. Its items get their new IDs before the Active check,
// so the hidden Two is renamed as well.
TEST_F(OptionPages, AListRecordIsReplacedByItsItems) {
    OptionRecord& list = addOption(menu_->Options, makeRecord("Songs", "Songs", PhoneKind::List));
    testing::ListItems items;
    items.attachTo(list, {"One", "Two"});
    items.Records[1]->Active = 0;  // an item may be inactive: it is collected but not shown
    const std::string deck = menuTopPage(*menu_, requestFor(user_), 0);
    EXPECT_TRUE(contains(deck, "<select name=\"operation\" title=\"\">\n<option value=\"[Songs]One\">One</option>\n</select>"));
    EXPECT_EQ(textOf(items.Records[1]->ID), "[Songs]Two");
}

// An empty menu text counts as none, so the heading falls back to the menu's name. The lambdas
// capture nothing, which lets them convert to plain function pointers.
TEST_F(OptionPages, TheHeadingComesFromTheMenuTextWhenThereIsOne) {
    addOption(menu_->Options, makeRecord("a", "Alpha"));
    menu_->GetMenuText = [](SubmenuDefinition*) -> const char* { return "Now & then"; };
    EXPECT_TRUE(contains(menuTopPage(*menu_, requestFor(user_), 0), "<b>Now &amp; then</b></p>"));
    menu_->GetMenuText = [](SubmenuDefinition*) -> const char* { return ""; };
    EXPECT_TRUE(contains(menuTopPage(*menu_, requestFor(user_), 0), "<b>Tools</b></p>"));
}

// Each value is escaped for the place it lands in. A space becomes %20 in a path but is dropped
// from the card id. $(x) in the last text must become $$(x), or the phone would put in the value
// of a variable x.
TEST_F(OptionPages, EscapesNamesValuesAndPaths) {
    auto menu = makeMenu("A&B \"$\"");
    OptionRecord option = makeRecord("id<&>", "Name \"<$>\"", PhoneKind::Input);
    setText(option.LastText, "$(x)&");
    addOption(menu->Options, option);
    const std::string deck = menuTopPage(*menu, requestFor(user_, KeySource::SessionField, "s\"1"), 0);
    EXPECT_TRUE(contains(deck, "<option value=\"id&lt;&amp;&gt;\">"));
    EXPECT_TRUE(contains(deck, "<setvar name=\"LastText\" value=\"$$(x)&amp;\"/>"));
    EXPECT_TRUE(contains(deck, ">Name &quot;&lt;$$&gt;&quot;</option>"));
    EXPECT_TRUE(contains(deck, "<go href=\"/A&amp;B%20&quot;$$&quot;/$(operation)\">"));
    EXPECT_TRUE(contains(deck, "<card id=\"A&amp;B&quot;$$&quot;\""));
    EXPECT_TRUE(contains(deck, "value=\"s&quot;1\""));
}

// A menu that is switched off is refused whatever the user's level. Once it is on again, 51 is one
// above the user's 50 and refuses, while 50 opens the page.
TEST_F(OptionPages, AnInactiveOrForbiddenPageGivesTheAccessDeck) {
    addOption(menu_->Options, makeRecord("a", "Alpha"));
    menu_->Active = false;
    EXPECT_EQ(menuTopPage(*menu_, requestFor(user_), 0), wmlPrologue() + kAccessDenied);
    menu_->Active = true;
    menu_->SecurityRequired = 51;
    EXPECT_EQ(menuTopPage(*menu_, requestFor(user_), 0), wmlPrologue() + kAccessDenied);
    menu_->SecurityRequired = 50;
    EXPECT_NE(menuTopPage(*menu_, requestFor(user_), 0), wmlPrologue() + kAccessDenied);
}

// The menu's name has a space, so the decoded and the escaped form of a path differ and a mix-up
// shows. Its option requires level 20, which the user's 50 passes.
class SubmenuPages : public OptionPages {
protected:
    void SetUp() override {
        menu_ = makeMenu("Menu One");
        OptionRecord favourites = makeRecord("Favourites", "Favourites", PhoneKind::Submenu, 20);
        OptionRecord& owner = addOption(menu_->Options, favourites);
        // The menu owns the page, and both the option and page_ just point to it, so page_ is
        // valid only while menu_ lives.
        page_ = &addSubmenu(*menu_, owner);
        page_->Entries.push_back(copyOptionRecord(makeRecord("Site", "A site")));
    }

    ParsedRequest requestForPath(const std::string& path) {
        ParsedRequest request = requestFor(user_);
        request.Path = path;
        return request;
    }

    MenuPage* page_ = nullptr;
};

// The request path is decoded and split: its last part becomes the title, and what stands before
// it becomes the back path. The page keeps the decoded forms, and they are escaped again when they
// go into the deck.
TEST_F(SubmenuPages, TakesTitlePathAndBackPathFromTheRequest) {
    const std::string deck = submenuPage(*menu_, "Favourites", requestForPath("/Menu%20One/Favourites/"), 0);
    EXPECT_EQ(page_->Title, "Favourites");
    EXPECT_EQ(page_->Path, "Menu One/Favourites");
    EXPECT_EQ(page_->BackPath, "/Menu One/");
    EXPECT_EQ(page_->Owner, menu_.get());
    // addSubmenu filled the definition with zeros, so 20 and 1 can only have been taken over from
    // the owning option during the call.
    EXPECT_EQ(page_->Definition.SecurityRequired, 20);
    EXPECT_EQ(page_->Definition.Active, 1);
    EXPECT_TRUE(contains(deck, "<card id=\"Favourites\" newcontext=\"true\" title=\"Favourites\">"));
    EXPECT_TRUE(contains(deck, "<option value=\"Site\">A site</option>"));
    EXPECT_TRUE(contains(deck, "<go href=\"/Menu%20One/Favourites/$(operation)\"/>"));
    EXPECT_TRUE(contains(deck, "<do type=\"cancel\" label=\"Back\"><go href=\"/Menu%20One/\"/></do>"));
}

TEST_F(SubmenuPages, FollowsTheOwningOptionsAccessSettings) {
    menu_->Options[0]->SecurityRequired = 60;
    EXPECT_EQ(submenuPage(*menu_, "Favourites", requestForPath("/Menu%20One/Favourites/"), 0),
              wmlPrologue() + kAccessDenied);
    // The level goes back to one the user passes, so the next refusal can come from Active alone.
    // It also shows that the option's settings are read on each call.
    menu_->Options[0]->SecurityRequired = 20;
    menu_->Options[0]->Active = 0;
    EXPECT_EQ(submenuPage(*menu_, "Favourites", requestForPath("/Menu%20One/Favourites/"), 0),
              wmlPrologue() + kAccessDenied);
}

// Three options share the ID. The second wins over the first because it comes later, and the third
// is passed over because it has no submenu.
TEST_F(SubmenuPages, UsesTheLastMatchingOptionWithASubmenu) {
    OptionRecord& second = addOption(menu_->Options, makeRecord("Favourites", "Second", PhoneKind::Submenu, -1));
    addSubmenu(*menu_, second).Entries.push_back(copyOptionRecord(makeRecord("Other", "Other")));
    addOption(menu_->Options, makeRecord("Favourites", "No submenu"));
    const std::string deck = submenuPage(*menu_, "Favourites", requestForPath("/Menu%20One/Favourites/"), 0);
    EXPECT_TRUE(contains(deck, "<option value=\"Other\">"));
    EXPECT_FALSE(contains(deck, "<option value=\"Site\">"));
}

// An empty string means there is no such page, which a caller can tell apart from the access deck
// of a page that exists but is refused.
TEST_F(SubmenuPages, AnOptionWithoutSubmenuGivesNoPage) {
    addOption(menu_->Options, makeRecord("Plain", "Plain"));
    EXPECT_EQ(submenuPage(*menu_, "Plain", requestForPath("/Menu%20One/Plain/"), 0), "");
    EXPECT_EQ(submenuPage(*menu_, "Missing", requestForPath("/Menu%20One/Missing/"), 0), "");
}

}  // namespace
}  // namespace corvane
