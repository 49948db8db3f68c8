// The button control driven by real mouse and key input: one click gives
// exactly one BN_CLICKED, the pushed look follows the mouse during a press,
// owner-drawn buttons are drawn by their parent and report double clicks.

#include "gui_fixture.h"
#include "platform/controls.h"

namespace gui_test {
namespace {

// One parent window holds a standard, an owner-drawn and a check box button. It logs the commands
// they send and paints the owner-drawn one, keeping a copy of each draw request for the tests to
// look at.
class Buttons : public ::testing::Test {
protected:
    void SetUp() override {
        top = guard.add(loggedWindow(log, popupSpec(100, 100, 300, 200), [this](Hwnd, UINT message, WPARAM, LPARAM lParam, bool& handled) -> LRESULT {
            if (message == WM_DRAWITEM) {
                handled = true;
                const auto* item = reinterpret_cast<const DrawItemInfo*>(lParam);
                // The structure is copied because the pointer in lParam is good only while the
                // message is being handled.
                drawn.push_back(*item);
                fillSolidRect(item->hdc, &item->rcItem, (item->itemState & ODS_SELECTED) ? RGB(255, 0, 0) : RGB(0, 0, 255));
                return 1;
            }
            return 0;
        }));
        push = createWindow(0, "BUTTON", "&Push", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 80, 30, top, 101);
        owner = createWindow(0, "BUTTON", "&Owner", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 110, 10, 80, 30, top, 102);
        check = createWindow(0, "BUTTON", "Check", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 60, 120, 20, top, 103);
        ASSERT_NE(check, 0u);
        // Messages left from creating the windows are handled first and the log is then emptied,
        // so a test counts only what its own input causes.
        pump();
        log.clear();
    }

    // A command belongs to a button if lParam holds its handle and the high word of wParam says
    // BN_CLICKED. Other notifications are left out, so a test that wants the full count reads the
    // log directly.
    std::vector<Logged> clicksOf(Hwnd button) const {
        std::vector<Logged> clicks;
        for (const Logged& command : log.of(WM_COMMAND)) {
            if (static_cast<Hwnd>(command.lParam) == button && hiWord(command.wParam) == BN_CLICKED) clicks.push_back(command);
        }
        return clicks;
    }

    MessageLog log{{WM_COMMAND}};
    std::vector<DrawItemInfo> drawn;
    // The guard is declared after the log and the draw list, so it is destroyed first and they
    // still exist while its windows go.
    WindowGuard guard;
    Hwnd top = 0, push = 0, owner = 0, check = 0;
};

TEST_F(Buttons, OneClickGivesExactlyOneClickedNotification) {
    Mouse mouse(top);
    mouse.click(centreOf(push));
    const auto clicks = clicksOf(push);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(loWord(clicks[0].wParam), 101);
    // Counting the commands of any kind shows that the click sent no other notification along with
    // it.
    EXPECT_EQ(log.of(WM_COMMAND).size(), 1u);
    EXPECT_EQ(getFocus(), push) << "a press takes the focus";
    EXPECT_EQ(getCapture(), 0u);
}

TEST_F(Buttons, PressMoveOutAndReleaseOutsideGivesNoClickMovingBackInDoes) {
    Mouse mouse(top);
    const POINT inside = centreOf(push);
    // The button is 30 high, so 100 pixels below its centre is well outside it.
    const POINT outside{inside.x, inside.y + 100};
    mouse.press(inside);
    EXPECT_NE(sendMessage(push, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    mouse.move(outside);
    EXPECT_EQ(sendMessage(push, BM_GETSTATE, 0, 0) & BST_PUSHED, 0) << "the pushed look goes off outside";
    mouse.release(outside);
    EXPECT_TRUE(clicksOf(push).empty());

    mouse.press(inside);
    mouse.move(outside);
    mouse.move(inside);
    EXPECT_NE(sendMessage(push, BM_GETSTATE, 0, 0) & BST_PUSHED, 0) << "and on again back inside";
    mouse.release(inside);
    // The count covers the whole test, so a single click also confirms that the first press gave
    // none.
    EXPECT_EQ(clicksOf(push).size(), 1u);
}

TEST_F(Buttons, TakingTheCaptureAwayEndsTheClickTracking) {
    Mouse mouse(top);
    mouse.press(centreOf(push));
    setCapture(push);  // the button takes the capture anew, as a subclass does
    mouse.release(centreOf(push));
    EXPECT_TRUE(clicksOf(push).empty());
    // The test took the capture itself, so it gives it back rather than leave it to the next test.
    releaseCapture();
}

TEST_F(Buttons, OwnerDrawnButtonsAreDrawnByTheParentWithTheirState) {
    Mouse mouse(top);
    // The focus is put on another button first, so the owner-drawn one can be expected to report a
    // state of 0.
    setFocus(push);
    invalidateRect(owner, nullptr, true);
    // This makes the paint happen now, so the last entry in the list belongs to this step.
    updateWindow(owner);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().ctlType, ODT_BUTTON);
    EXPECT_EQ(drawn.back().ctlId, 102u);
    EXPECT_EQ(drawn.back().hwndItem, owner);
    // The rectangle is in the button's own coordinates and starts at (0, 0), not at its place
    // (110, 10) in the parent.
    EXPECT_EQ(drawn.back().rcItem, (RECT{0, 0, 80, 30}));
    EXPECT_EQ(drawn.back().itemState, 0u);

    mouse.press(centreOf(owner));
    updateWindow(owner);
    // A press both selects the button and gives it the focus, so both bits are set together.
    EXPECT_EQ(drawn.back().itemState, ODS_SELECTED | ODS_FOCUS);
    mouse.release(centreOf(owner));
    enableWindow(owner, false);
    updateWindow(owner);
    // Only the disabled bit is compared, because other state bits may be set as well.
    EXPECT_EQ(drawn.back().itemState & ODS_DISABLED, ODS_DISABLED);
}

TEST_F(Buttons, DoubleClickOnAnOwnerDrawnButtonReportsItInsteadOfASecondPress) {
    Mouse mouse(top);
    mouse.doubleClick(centreOf(owner));
    // This release must add no command: the first click and the double click account for both
    // entries.
    mouse.release(centreOf(owner));
    const auto commands = log.of(WM_COMMAND);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(hiWord(commands[0].wParam), BN_CLICKED);
    EXPECT_EQ(hiWord(commands[1].wParam), BN_DOUBLECLICKED);
    EXPECT_EQ(static_cast<Hwnd>(commands[1].lParam), owner);

    // A standard push button takes the second click as a click.
    log.clear();
    mouse.doubleClick(centreOf(push));
    mouse.release(centreOf(push));
    EXPECT_EQ(clicksOf(push).size(), 2u);
}

TEST_F(Buttons, SpaceClicksTheFocusedButtonAndStateMessagesWork) {
    setFocus(push);
    typeKey(top, Qt::Key_Space);
    EXPECT_EQ(clicksOf(push).size(), 1u);
    // The message sets the pushed state directly, without mouse or keyboard input.
    sendMessage(push, BM_SETSTATE, 1, 0);
    EXPECT_NE(sendMessage(push, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    sendMessage(push, BM_SETSTATE, 0, 0);
    EXPECT_EQ(sendMessage(push, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
}

TEST_F(Buttons, AutomaticCheckBoxTogglesOnClickAndTakesSetCheck) {
    Mouse mouse(top);
    EXPECT_EQ(sendMessage(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    mouse.click(centreOf(check));
    EXPECT_EQ(sendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(clicksOf(check).size(), 1u);
    sendMessage(check, BM_SETCHECK, BST_UNCHECKED, 0);
    EXPECT_EQ(sendMessage(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // The count still stands at one from the mouse click above.
    EXPECT_EQ(clicksOf(check).size(), 1u) << "setting the check sends no notification";
}

TEST_F(Buttons, RightClickDoesNotClick) {
    Mouse mouse(top);
    mouse.click(centreOf(push), Qt::RightButton);
    EXPECT_TRUE(clicksOf(push).empty());
}

}  // namespace
}  // namespace gui_test
