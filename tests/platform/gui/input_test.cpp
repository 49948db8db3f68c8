// Mouse and keyboard input from real Qt events: targets, parameter packing,
// capture, leave notices, double clicks, focus, activation and pre-translation.

#include "gui_fixture.h"

namespace gui_test {
namespace {

// Tests feed Qt mouse and key events to a top-level window and read back from a MessageLog which
// window got which message, in what order and with what parameters. The TwoChildren fixture keeps
// the numbers in this set, while the activation, focus and keyboard tests build logs of their own.
// The pre-translation tests use Window objects that write their turns into one shared list. Logs
// are cleared after set-up so that exact counts hold.
const std::set<UINT> mouseMessages = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                      WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSELEAVE, WM_CONTEXTMENU};

// A top-level window at (100, 100) with two children side by side.
class TwoChildren : public ::testing::Test {
protected:
    // The children need the handle of the top window, so it comes first. Pumping before the clear
    // delivers what creation left in the queue, which would otherwise upset the counts in the
    // tests.
    void SetUp() override {
        top = guard.add(loggedWindow(log, popupSpec(100, 100, 300, 200)));
        // Only the left child has CS_DBLCLKS. The double-click test relies on this difference
        // between the two.
        left = loggedWindow(log, childSpec(top, 1, 10, 10, 100, 50, CS_DBLCLKS), reactionOfLeft());
        right = loggedWindow(log, childSpec(top, 2, 150, 10, 100, 50));
        ASSERT_NE(right, 0u);
        pump();
        log.clear();
    }

    // Screen points inside the children: left spans x 110..209, right 250..349, both y 110..159.
    static constexpr POINT inLeft{115, 120};
    // This is (10, 10) in the right child, whose corner is at (250, 110) on the screen.
    static constexpr POINT inRight{260, 120};

    // The left child takes the capture on a press when asked to.
    Reaction reactionOfLeft() {
        // The lambda reads captureOnPress when a message arrives, so a test can switch it on after
        // SetUp. It leaves handled false, so its 0 is dropped and the default procedure still
        // runs.
        return [this](Hwnd hwnd, UINT message, WPARAM, LPARAM, bool&) -> LRESULT {
            if (message == WM_LBUTTONDOWN && captureOnPress) setCapture(hwnd);
            if (message == WM_LBUTTONUP && captureOnPress) releaseCapture();
            return 0;
        };
    }

    // Declared before the guard, so it is destroyed after it: windows closing in the guard's
    // destructor still add to the log.
    MessageLog log{mouseMessages};
    WindowGuard guard;
    Hwnd top = 0, left = 0, right = 0;
    bool captureOnPress = false;
};

TEST_F(TwoChildren, AClickReachesTheWindowUnderTheCursorWithClientCoordinatesAndKeyFlags) {
    Mouse mouse(top);
    mouse.click(POINT{115, 120});  // (5, 10) in the left child
    const auto downs = log.of(WM_LBUTTONDOWN);
    const auto ups = log.of(WM_LBUTTONUP);
    ASSERT_EQ(downs.size(), 1u);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, left);
    // The left child starts at (110, 110) on the screen, so (115, 120) becomes (5, 10).
    EXPECT_EQ(downs[0].lParam, makeLParam(5, 10));
    // Masked, because wParam may carry flags of other keys and buttons as well.
    EXPECT_EQ(downs[0].wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(ups[0].hwnd, left);
    EXPECT_EQ(ups[0].wParam & MK_LBUTTON, 0u) << "the released button is no longer held";
}

TEST_F(TwoChildren, WithoutCaptureAMoveGoesToTheWindowUnderTheCursorEvenDuringAPress) {
    Mouse mouse(top);
    mouse.press(inLeft);
    mouse.move(inRight);
    mouse.release(inRight);
    const auto moves = log.of(WM_MOUSEMOVE);
    ASSERT_FALSE(moves.empty());
    // Only the last move is looked at, so the number of moves before it does not matter.
    EXPECT_EQ(moves.back().hwnd, right);
    EXPECT_EQ(log.of(WM_LBUTTONUP).at(0).hwnd, right);
}

TEST_F(TwoChildren, CaptureGetsMovesOutsideTheWindowWithNegativeCoordinates) {
    captureOnPress = true;
    Mouse mouse(top);
    mouse.press(inLeft);
    EXPECT_EQ(getCapture(), left);
    // Drops the press and any move that came with it, so that exactly the three moves below are
    // counted.
    log.clear();
    mouse.move(inRight);
    mouse.move(POINT{105, 105});  // left of and above the left child
    mouse.move(POINT{500, 400});  // outside the top-level window altogether
    mouse.release(POINT{500, 400});
    // The child released the capture itself while handling the button release.
    EXPECT_EQ(getCapture(), 0u);

    const auto moves = log.of(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 3u);
    for (const Logged& move : moves) EXPECT_EQ(move.hwnd, left);
    // Coordinates stay relative to the capturing child, so this x of 150 lies beyond its width of
    // 100.
    EXPECT_EQ(xFromLParam(moves[0].lParam), 260 - 110);
    // 105 - 110 = -5. The 16-bit halves of lParam must be read as signed, or this would come out
    // as 65531.
    EXPECT_EQ(xFromLParam(moves[1].lParam), -5);
    EXPECT_EQ(yFromLParam(moves[1].lParam), -5);
    EXPECT_EQ(moves[2].wParam & MK_LBUTTON, MK_LBUTTON);
    const auto ups = log.of(WM_LBUTTONUP);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].hwnd, left);
    EXPECT_EQ(xFromLParam(ups[0].lParam), 500 - 110);
}

TEST_F(TwoChildren, CaptureChangedTellsTheWindowThatLosesIt) {
    // The fixture's log does not keep WM_CAPTURECHANGED, hence a second one. It stands before its
    // guard so that it outlives the window.
    MessageLog changes({WM_CAPTURECHANGED});
    WindowGuard more;
    const Hwnd other = more.add(loggedWindow(changes, popupSpec(0, 0, 10, 10)));
    setCapture(other);
    setCapture(left);
    EXPECT_EQ(changes.of(WM_CAPTURECHANGED).size(), 1u);
    // The loser is told who takes over: lParam holds the new owner's handle.
    EXPECT_EQ(changes.of(WM_CAPTURECHANGED).at(0).lParam, static_cast<LPARAM>(left));
    releaseCapture();
}

TEST_F(TwoChildren, ALeaveNoticeComesOnceWhenTheMouseLeavesATrackedWindow) {
    Mouse mouse(top);
    // The mouse has to be inside before tracking is asked for. Otherwise the notice would come
    // straight away, as the end of this test shows.
    mouse.move(POINT{115, 120});
    ASSERT_TRUE(trackMouseEvent(left, TME_LEAVE));
    mouse.move(POINT{120, 125});  // still inside
    // Delivers anything queued, so a notice sent too early would show up in the next check.
    pump();
    EXPECT_TRUE(log.of(WM_MOUSELEAVE).empty());
    mouse.move(inRight);
    // A second move outside must not give a second notice: one request is good for one
    // WM_MOUSELEAVE.
    mouse.move(POINT{inRight.x + 10, inRight.y});
    pump();
    const auto leaves = log.of(WM_MOUSELEAVE);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].hwnd, left);

    // Asking while the mouse is elsewhere gives the notice at once.
    log.clear();
    trackMouseEvent(left, TME_LEAVE);
    pump();
    EXPECT_EQ(log.of(WM_MOUSELEAVE).size(), 1u);
}

TEST_F(TwoChildren, WhileCapturedTheTrackedWindowHearsOfTheLeaveOnlyAfterTheRelease) {
    captureOnPress = true;
    Mouse mouse(top);
    mouse.move(POINT{115, 120});
    trackMouseEvent(left, TME_LEAVE);
    // The press makes the left child take the capture, so the move to the right child does not yet
    // count as leaving.
    mouse.press(inLeft);
    mouse.move(inRight);
    pump();
    EXPECT_TRUE(log.of(WM_MOUSELEAVE).empty());
    // The left child gives up the capture on this release. The mouse is then over the right child,
    // and the postponed notice can go out.
    mouse.release(inRight);
    pump();
    EXPECT_EQ(log.of(WM_MOUSELEAVE).size(), 1u);
}

TEST_F(TwoChildren, DoubleClicksOnlyForDoubleClickClasses) {
    Mouse mouse(top);
    // Moves are dropped because only the order of the button messages matters here.
    const auto buttonsOf = [this](Hwnd hwnd) {
        std::vector<UINT> buttons = log.messages(hwnd);
        std::erase(buttons, WM_MOUSEMOVE);
        return buttons;
    };
    mouse.doubleClick(inLeft);
    mouse.release(inLeft);
    // With CS_DBLCLKS the second press arrives as WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN, not
    // in addition to it.
    EXPECT_EQ(buttonsOf(left), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    log.clear();
    mouse.doubleClick(inRight);
    mouse.release(inRight);
    // Without the class style the same input gives two plain presses.
    EXPECT_EQ(buttonsOf(right), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    log.clear();
    // Two separate clicks are no double click.
    mouse.click(POINT{115, 120});
    mouse.click(POINT{115, 120});
    EXPECT_EQ(log.of(WM_LBUTTONDBLCLK).size(), 0u);
}

TEST_F(TwoChildren, RightButtonReleaseAsksTheWindowAndThenItsParentForAContextMenu) {
    Mouse mouse(top);
    mouse.click(POINT{115, 120}, Qt::RightButton);
    const auto menus = log.of(WM_CONTEXTMENU);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0].hwnd, left);
    EXPECT_EQ(menus[1].hwnd, top) << "the default passes it on to the parent";
    // wParam names the window that was clicked, and the point is in screen coordinates: 115, 120
    // and not 5, 10.
    EXPECT_EQ(menus[0].wParam, left);
    EXPECT_EQ(xFromLParam(menus[0].lParam), 115);
    EXPECT_EQ(yFromLParam(menus[0].lParam), 120);
}

TEST_F(TwoChildren, DisabledChildrenGetNoMouseInputTheirParentDoes) {
    enableWindow(left, false);
    Mouse mouse(top);
    mouse.click(POINT{115, 120});
    // The disabled child is skipped when the target is chosen, so it does not see so much as a
    // move.
    EXPECT_TRUE(log.messages(left).empty());
    ASSERT_EQ(log.of(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(log.of(WM_LBUTTONDOWN)[0].hwnd, top);
}

TEST(Activation, ClickingAnInactiveWindowActivatesItWithClickActiveBeforeThePress) {
    MessageLog log({WM_ACTIVATE, WM_LBUTTONDOWN});
    WindowGuard guard;
    const Hwnd first = guard.add(loggedWindow(log, popupSpec(0, 0, 100, 100)));
    const Hwnd second = guard.add(loggedWindow(log, popupSpec(300, 0, 100, 100)));
    // Creating a visible popup activates it, so the one made last is active.
    EXPECT_EQ(getActiveWindow(), second);
    log.clear();

    Mouse mouse(first);
    mouse.click(POINT{50, 50});
    const auto& entries = log.entries();
    // Three entries in this order: the old window is deactivated, the clicked one activated, and
    // only then does the press arrive.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].hwnd, second);
    EXPECT_EQ(loWord(entries[0].wParam), WA_INACTIVE);
    EXPECT_EQ(entries[1].hwnd, first);
    EXPECT_EQ(loWord(entries[1].wParam), WA_CLICKACTIVE);
    // lParam of WM_ACTIVATE names the other window involved, here the one losing activation.
    EXPECT_EQ(static_cast<Hwnd>(entries[1].lParam), second);
    EXPECT_EQ(entries[2].message, WM_LBUTTONDOWN);
    EXPECT_EQ(getActiveWindow(), first);

    log.clear();
    EXPECT_TRUE(setForegroundWindow(second));
    // Activation by a call gives WA_ACTIVE, not WA_CLICKACTIVE. The last entry belongs to the
    // window gaining it, since the loser is told first.
    EXPECT_EQ(loWord(log.of(WM_ACTIVATE).back().wParam), WA_ACTIVE);
    EXPECT_EQ(getForegroundWindow(), second);
}

TEST(Focus, SetFocusSendsKillThenSetWithTheOtherHandle) {
    MessageLog log({WM_SETFOCUS, WM_KILLFOCUS});
    WindowGuard guard;
    const Hwnd top = guard.add(loggedWindow(log, popupSpec(0, 0, 100, 100)));
    const Hwnd a = loggedWindow(log, childSpec(top, 1, 0, 0, 10, 10));
    const Hwnd b = loggedWindow(log, childSpec(top, 2, 20, 0, 10, 10));
    setFocus(a);
    // Removes the messages of the first focus change, so that only the step from a to b is
    // counted.
    log.clear();
    // setFocus returns the window that had the focus before. Each message names the other side in
    // wParam: the loser hears of b, the winner of a.
    EXPECT_EQ(setFocus(b), a);
    EXPECT_EQ(getFocus(), b);
    ASSERT_EQ(log.entries().size(), 2u);
    EXPECT_EQ(log.entries()[0].hwnd, a);
    EXPECT_EQ(log.entries()[0].message, WM_KILLFOCUS);
    EXPECT_EQ(log.entries()[0].wParam, b);
    EXPECT_EQ(log.entries()[1].hwnd, b);
    EXPECT_EQ(log.entries()[1].message, WM_SETFOCUS);
    EXPECT_EQ(log.entries()[1].wParam, a);

    // Disabling the focus window takes the focus away.
    enableWindow(b, false);
    EXPECT_EQ(getFocus(), 0u);
}

TEST(Keyboard, KeysGoToTheFocusWindowAsKeyDownCharAndKeyUp) {
    MessageLog log({WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSCHAR});
    WindowGuard guard;
    const Hwnd top = guard.add(loggedWindow(log, popupSpec(0, 0, 100, 100)));
    const Hwnd a = loggedWindow(log, childSpec(top, 1, 0, 0, 10, 10));
    setFocus(a);
    typeKey(top, Qt::Key_A);
    ASSERT_EQ(log.entries().size(), 3u);
    EXPECT_EQ(log.entries()[0].hwnd, a);
    EXPECT_EQ(log.entries()[0].message, WM_KEYDOWN);
    // WM_KEYDOWN carries the key's code, which for letters is the upper-case character. WM_CHAR
    // carries what was typed, lower case without Shift.
    EXPECT_EQ(log.entries()[0].wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(log.entries()[1].message, WM_CHAR);
    EXPECT_EQ(log.entries()[1].wParam, static_cast<WPARAM>('a'));
    EXPECT_EQ(log.entries()[2].message, WM_KEYUP);

    log.clear();
    typeKey(top, Qt::Key_O, Qt::AltModifier);
    // The Alt key itself comes first, as a system key too.
    ASSERT_EQ(log.of(WM_SYSKEYDOWN).size(), 2u);
    EXPECT_EQ(log.of(WM_SYSKEYDOWN)[0].wParam, static_cast<WPARAM>(VK_MENU));
    EXPECT_EQ(log.of(WM_SYSKEYDOWN)[1].wParam, static_cast<WPARAM>('O'));
    ASSERT_EQ(log.of(WM_SYSCHAR).size(), 1u);
    // With Alt held the key makes WM_SYSCHAR where a plain key makes WM_CHAR.
    EXPECT_EQ(log.of(WM_SYSCHAR)[0].wParam, static_cast<WPARAM>('o'));

    log.clear();
    typeKey(top, Qt::Key_Tab, Qt::ShiftModifier);
    // Shift is a key of its own and comes first. Unlike Alt it does not turn the keys into system
    // keys.
    ASSERT_EQ(log.of(WM_KEYDOWN).size(), 2u);
    EXPECT_EQ(log.of(WM_KEYDOWN)[0].wParam, static_cast<WPARAM>(VK_SHIFT));
    EXPECT_EQ(log.of(WM_KEYDOWN)[1].wParam, static_cast<WPARAM>(VK_TAB));
}

// A window whose PreTranslateMessage records its turn and may swallow.
class Translating : public Window {
public:
    // Several windows get the same vector, so the order of turns across them can be read from it.
    // A swallowed value of 0 matches none of the three recorded messages, so that window lets
    // everything pass.
    Translating(std::vector<std::string>& order, std::string name, UINT swallowed)
        : order_(order), name_(std::move(name)), swallowed_(swallowed) {}
    bool PreTranslateMessage(Msg& message) override {
        if (message.message != WM_KEYDOWN && message.message != WM_CHAR && message.message != WM_LBUTTONDOWN) {
            return false;
        }
        // Recorded before the decision, so a window that swallows the message still shows that it
        // was asked.
        order_.push_back(name_ + ":pre");
        return message.message == swallowed_;
    }
    // Runs only for messages that were really dispatched. The number in the entry tells them
    // apart: 256 is WM_KEYDOWN, 258 WM_CHAR and 513 WM_LBUTTONDOWN.
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_KEYDOWN || message == WM_CHAR || message == WM_LBUTTONDOWN) {
            order_.push_back(name_ + ":" + std::to_string(message));
        }
        return defaultProc(message, wParam, lParam);
    }

private:
    // A reference, so the vector must outlive the window. The tests declare it first.
    std::vector<std::string>& order_;
    std::string name_;
    UINT swallowed_;
};

TEST(PreTranslation, InputIsOfferedToTheTargetThenItsParentsThenDispatched) {
    std::vector<std::string> order;
    Translating top(order, "top", 0);
    Translating middle(order, "middle", 0);
    Translating target(order, "target", WM_CHAR);
    ASSERT_NE(top.create(popupSpec(0, 0, 200, 200)), 0u);
    ASSERT_NE(middle.create(childSpec(top.hwnd(), 1, 10, 10, 100, 100)), 0u);
    ASSERT_NE(target.create(childSpec(middle.hwnd(), 2, 10, 10, 50, 50)), 0u);
    setFocus(target.hwnd());

    typeKey(top.hwnd(), Qt::Key_B);
    // Nobody swallows the key press, so all three are asked and it reaches the target. The
    // character it makes stops at the target: the parents are not asked, and no "target:258"
    // follows.
    const std::vector<std::string> expected = {"target:pre", "middle:pre", "top:pre", "target:256",
                                               "target:pre"};
    EXPECT_EQ(order, expected) << "the key is dispatched, its character swallowed by the target";

    order.clear();
    Mouse mouse(top.hwnd());
    // The target spans 20 to 69 on the screen in both directions, since its offset of 10 adds to
    // that of the middle window.
    mouse.click(POINT{30, 30});
    EXPECT_EQ(order, (std::vector<std::string>{"target:pre", "middle:pre", "top:pre", "target:513"}));
    top.destroy();
}

TEST(PreTranslation, AKeySwallowedByAParentIsNeitherDispatchedNorTranslated) {
    std::vector<std::string> order;
    Translating top(order, "top", WM_KEYDOWN);
    Translating target(order, "target", 0);
    top.create(popupSpec(0, 0, 200, 200));
    target.create(childSpec(top.hwnd(), 2, 10, 10, 50, 50));
    setFocus(target.hwnd());
    typeKey(top.hwnd(), Qt::Key_C);
    // The character is made from the key press when that is translated. As the parent stops the
    // press first, the target is not asked a second time for a WM_CHAR.
    EXPECT_EQ(order, (std::vector<std::string>{"target:pre", "top:pre"}));
    top.destroy();
}

TEST(PreTranslation, PostedMessagesArePreTranslatedToo) {
    std::vector<std::string> order;
    Translating top(order, "top", 0);
    top.create(popupSpec(0, 0, 50, 50));
    // F1 produces no character, so the press is the only message to be recorded.
    postMessage(top.hwnd(), WM_KEYDOWN, VK_F1, 0);
    pump();
    EXPECT_EQ(order, (std::vector<std::string>{"top:pre", "top:256"}));
    top.destroy();
}

TEST(Wheel, ATurnOverAControlReachesTheWindowAroundItWithItsDistanceAndKeys) {
    MessageLog log({WM_MOUSEWHEEL});
    WindowGuard guard;
    const Hwnd top = guard.add(loggedWindow(log, popupSpec(100, 100, 300, 200)));
    const Hwnd button = createWindow(0, "BUTTON", "Row", WS_CHILD | WS_VISIBLE, 10, 10, 80, 30, top, 5);
    const POINT at = centreOf(button);
    Mouse mouse(top);
    mouse.wheel(at, -WHEEL_DELTA);
    mouse.wheel(at, 2 * WHEEL_DELTA, Qt::ControlModifier);
    const auto turns = log.of(WM_MOUSEWHEEL);
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_EQ(wheelDeltaOf(turns[0].wParam), -WHEEL_DELTA);
    EXPECT_EQ(loWord(turns[0].wParam), 0);
    const POINT cursor{xFromLParam(turns[0].lParam), yFromLParam(turns[0].lParam)};
    EXPECT_EQ(cursor, at) << "the cursor on the screen";
    EXPECT_EQ(wheelDeltaOf(turns[1].wParam), 2 * WHEEL_DELTA);
    EXPECT_EQ(static_cast<WPARAM>(loWord(turns[1].wParam)), MK_CONTROL);

    // Behind a modal window (its own disabled) the wheel does nothing.
    log.clear();
    enableWindow(top, false);
    mouse.wheel(at, -WHEEL_DELTA);
    EXPECT_TRUE(log.of(WM_MOUSEWHEEL).empty());
}

}  // namespace
}  // namespace gui_test
