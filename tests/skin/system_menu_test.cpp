// The system menu a skinned dialog opens for its title bar: at the click
// point plus one, owned by the dialog, with only Close left for the editors,
// carried out by the menu itself, and the items' states put back afterwards.

#include "tests/skin/skin_fixture.h"

#include "app/skin/system_menu_popup.h"
#include "platform/menus.h"

namespace corvane::skin_test {
namespace {

constexpr POINT kOnBar{200, 90};
constexpr POINT kOnIcon{115, 94};
constexpr UINT kSystemCommands[] = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE};

struct ChoiceCase {
    const char* name;
    POINT click;
    Qt::MouseButton button;
    std::uintptr_t chosen;
    std::vector<WPARAM> commands;  // what the dialog receives
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

class CloseOnlySystemMenu : public SkinTest, public ::testing::WithParamInterface<ChoiceCase> {
protected:
    ~CloseOnlySystemMenu() override { setPopupMenuHook({}); }
};

TEST_P(CloseOnlySystemMenu, OpensAtThePointPlusOneWithOnlyCloseLeft) {
    const ChoiceCase& c = GetParam();
    SampleDialog& dialog = openSkinnedDialog();
    dialog.systemMenu = openCloseOnlySystemMenu;
    const Hmenu menu = getSystemMenu(dialog.hwnd(), false);
    std::vector<UINT> before;
    for (UINT command : kSystemCommands) before.push_back(getMenuState(menu, command, MF_BYCOMMAND));

    std::vector<PopupMenuRequest> requests;
    setPopupMenuHook([&](const PopupMenuRequest& request) {
        requests.push_back(request);
        return c.chosen;
    });
    Mouse mouse(dialog.hwnd());
    mouse.move(c.click);
    mouse.click(c.click, c.button);
    pump();

    ASSERT_EQ(requests.size(), 1u);
    const PopupMenuRequest& shown = requests[0];
    EXPECT_EQ(shown.at, offset(c.click, 1, 1));
    EXPECT_EQ(shown.owner, dialog.hwnd());
    EXPECT_TRUE(shown.systemMenu);
    EXPECT_EQ(shown.flags & TPM_RETURNCMD, 0u);  // the menu carries the choice out itself
    for (const MenuItemView& item : shown.items) {
        if (item.separator) continue;
        SCOPED_TRACE(item.text);
        EXPECT_EQ((item.state & MF_GRAYED) == 0, item.id == SC_CLOSE);
    }
    EXPECT_EQ(dialog.systemCommands, c.commands);
    // Every item is back in the state it had.
    for (std::size_t i = 0; i < std::size(kSystemCommands); ++i) {
        EXPECT_EQ(getMenuState(menu, kSystemCommands[i], MF_BYCOMMAND), before[i]) << std::hex << kSystemCommands[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CloseOnlySystemMenu,
    ::testing::Values(
        ChoiceCase{"CloseChosenOnTheBar", kOnBar, Qt::RightButton, SC_CLOSE, {SC_CLOSE}},
        ChoiceCase{"DismissedOnTheBar", kOnBar, Qt::RightButton, 0, {}},
        ChoiceCase{"AGreyedItemCannotBeChosen", kOnBar, Qt::RightButton, SC_MOVE, {}},
        ChoiceCase{"CloseChosenFromTheIcon", kOnIcon, Qt::LeftButton, SC_CLOSE, {SC_CLOSE}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SkinTest, TrackSystemMenuReturnsTheChosenCommandAndRestoresTheItems) {
    SampleDialog& dialog = openSkinnedDialog(true);
    const Hmenu menu = getSystemMenu(dialog.hwnd(), false);
    const UINT moveBefore = getMenuState(menu, SC_MOVE, MF_BYCOMMAND);
    std::vector<PopupMenuRequest> requests;
    setPopupMenuHook([&](const PopupMenuRequest& request) {
        requests.push_back(request);
        return static_cast<std::uintptr_t>(SC_MINIMIZE);
    });
    const SystemMenuItemSetting settings[] = {{SC_MOVE, false}, {SC_MINIMIZE, true}};
    EXPECT_EQ(trackSystemMenu(dialog.hwnd(), POINT{150, 95}, settings, TPM_RETURNCMD),
              static_cast<std::intptr_t>(SC_MINIMIZE));
    setPopupMenuHook({});
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].at, (POINT{150, 95}));
    pump();
    EXPECT_TRUE(dialog.systemCommands.empty());  // a returned command is the caller's to carry out
    EXPECT_EQ(getMenuState(menu, SC_MOVE, MF_BYCOMMAND), moveBefore);
}

}  // namespace
}  // namespace corvane::skin_test
