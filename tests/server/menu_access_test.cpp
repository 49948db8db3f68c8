// One access rule for everything a phone reaches of a menu: the main menu
// card, the menu's top page, an option's submenu page and carrying out an
// option. A menu that is switched off or above the user's level shows and
// runs nothing; a submenu entry also needs its parent option active and
// within the user's level.

#include <gtest/gtest.h>

#include <ostream>

#include "menu/execute_option.h"
#include "server/main_menu.h"
#include "server/option_pages.h"
#include "menu_fixture.h"

namespace corvane {
namespace {

using testing::addOption;
using testing::addSubmenu;
using testing::makeMenu;
using testing::makeRecord;
using testing::requestFor;

int executed = 0;
ExecuteResult executeResult{};

ExecuteResult* countingExecute(OptionRecord*, PostedField*) {
    ++executed;
    return &executeResult;
}

bool contains(const std::string& deck, const std::string& piece) { return deck.find(piece) != std::string::npos; }

const std::string kDenied = "You don't have access to this page.";

struct AccessCase {
    const char* Name;
    bool MenuActive;
    int32_t MenuLevel;
    bool ParentActive;
    int32_t ParentLevel;
    int32_t EntryLevel;
    int32_t UserLevel;
    bool MenuOpen;      // listed, top page shown, its options run
    bool ParentOpen;    // the parent option listed, its submenu page shown
    bool EntryRuns;     // the entry listed on that page and carried out
};

void PrintTo(const AccessCase& c, std::ostream* out) { *out << c.Name; }

class MenuAccess : public ::testing::TestWithParam<AccessCase> {
protected:
    void SetUp() override {
        executed = 0;
        const AccessCase& c = GetParam();
        menu_ = makeMenu("Tools");
        menu_->Execute = countingExecute;
        menu_->Active = c.MenuActive;
        menu_->SecurityRequired = c.MenuLevel;
        addOption(menu_->Options, makeRecord("Plain", "Plain one"));
        OptionRecord& parent = addOption(menu_->Options, makeRecord("Playlist", "Playlists"));
        parent.Active = c.ParentActive ? 1 : 0;
        parent.SecurityRequired = c.ParentLevel;
        OptionRecord mix = makeRecord("Playlist name", "Mix", PhoneKind::Plain, c.EntryLevel);
        mix.AddOption = 1;
        mix.Index = 0;
        setText(mix.Submenu, "Playlist");
        addSubmenu(*menu_, parent).Entries.push_back(copyOptionRecord(mix));
        user_ = testing::makeUser("zoe", c.UserLevel);
    }

    ParsedRequest requestForPath(const std::string& path) {
        ParsedRequest request = requestFor(user_);
        request.Path = path;
        return request;
    }

    std::unique_ptr<MenuPlugin> menu_;
    UserRecord user_;
};

TEST_P(MenuAccess, PagesAndExecuteApplyTheSameRule) {
    const AccessCase& c = GetParam();
    MenuList menus;
    menus.push_back(std::move(menu_));
    MenuPlugin& menu = *menus.back();

    EXPECT_EQ(contains(mainMenuCard(requestForPath("/"), menus, false), "<option value=\"Tools\">"), c.MenuOpen);

    const std::string top = menuTopPage(menu, requestForPath("/Tools/"), 0);
    EXPECT_EQ(contains(top, kDenied), !c.MenuOpen) << top;
    EXPECT_EQ(contains(top, ">Plain one</option>"), c.MenuOpen) << top;
    EXPECT_EQ(contains(top, ">Playlists</option>"), c.ParentOpen) << top;

    const std::string submenu = submenuPage(menu, "Playlist", requestForPath("/Tools/Playlist/"), 0);
    EXPECT_EQ(contains(submenu, kDenied), !c.ParentOpen) << submenu;
    EXPECT_EQ(contains(submenu, ">Mix</option>"), c.EntryRuns) << submenu;

    EXPECT_EQ(executeOption(menu, "Playlist/Playlist name(0)", {}, c.UserLevel).CarriedOut, c.EntryRuns);
    EXPECT_EQ(executeOption(menu, "Plain", {}, c.UserLevel).CarriedOut, c.MenuOpen);
    EXPECT_EQ(executed, (c.EntryRuns ? 1 : 0) + (c.MenuOpen ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuAccess,
    ::testing::Values(
        // name, menu active, menu level, parent active, parent level, entry level, user level: open, parent, entry
        AccessCase{"Open", true, -1, true, -1, -1, 0, true, true, true},
        AccessCase{"MenuOff", false, -1, true, -1, -1, 100, false, false, false},
        AccessCase{"MenuAboveTheUser", true, 500, true, -1, -1, 100, false, false, false},
        AccessCase{"MenuForAll", true, -500, true, -1, -1, 0, true, true, true},
        AccessCase{"ParentAboveTheUser", true, -1, true, 50, -1, 0, true, false, false},
        AccessCase{"ParentAtTheUsersLevel", true, -1, true, 50, -1, 50, true, true, true},
        AccessCase{"ParentOff", true, -1, false, -1, -1, 100, true, false, false},
        AccessCase{"EntryAboveTheUser", true, -1, true, -1, 50, 10, true, true, false}),
    [](const ::testing::TestParamInfo<AccessCase>& info) { return std::string(info.param.Name); });

TEST(MenuAccessRefusal, AnEntryAboveTheUserIsRefusedOnlyWhenItsParentIsOpen) {
    auto menu = makeMenu("Tools");
    menu->Execute = countingExecute;
    OptionRecord& parent = addOption(menu->Options, makeRecord("Playlist", "Playlists"));
    addSubmenu(*menu, parent).Entries.push_back(copyOptionRecord(makeRecord("Mix", "Mix", PhoneKind::Plain, 50)));
    EXPECT_EQ(executeOption(*menu, "Playlist/Mix", {}, 10).Result, &menu->Refusal);
    menu->Options[0]->SecurityRequired = 20;
    EXPECT_EQ(executeOption(*menu, "Playlist/Mix", {}, 10).Result, nullptr);  // the parent hides it
}

}  // namespace
}  // namespace corvane
