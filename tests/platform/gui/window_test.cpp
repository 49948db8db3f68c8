// Widget-backed windows: creation messages, placement, family, show and
// enable states, text and window longs, destruction order.

#include "gui_fixture.h"

namespace gui_test {
namespace {

// Creates windows through the platform calls, changes them, and compares returned values, geometry
// and the messages that reached each window procedure. A MessageLog is given the message numbers a
// test cares about and is filtered by window or by message when read. It is declared before the
// WindowGuard, so it is still there when the guard is torn down. Tests that destroy their windows
// themselves do without a guard. Where creation messages would blur the result, the log is cleared
// before the step under test.
TEST(WidgetWindow, CreationSendsCreateSizeMoveAndPlacesChildrenInClientCoordinates) {
    MessageLog log({WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW});
    WindowGuard guard;
    const Hwnd top = guard.add(loggedWindow(log, popupSpec(100, 80, 300, 200)));
    ASSERT_NE(top, 0u);
    const Hwnd child = loggedWindow(log, childSpec(top, 7, 10, 20, 50, 30));
    ASSERT_NE(child, 0u);

    const auto childMessages = log.messages(child);
    ASSERT_GE(childMessages.size(), 3u);
    EXPECT_EQ(childMessages[0], WM_CREATE);
    EXPECT_EQ(childMessages[1], WM_SIZE);
    EXPECT_EQ(childMessages[2], WM_MOVE);
    // The child was created after its parent, so the last logged WM_SIZE and WM_MOVE belong to the
    // child.
    const Logged size = log.of(WM_SIZE).back();
    EXPECT_EQ(size.lParam, makeLParam(50, 30));
    EXPECT_EQ(log.of(WM_MOVE).back().lParam, makeLParam(10, 20));

    EXPECT_EQ(getWindowRect(top), (RECT{100, 80, 400, 280}));
    // Screen position is the parent's origin plus the child's offset: 100 + 10 = 110 and 80 + 20 =
    // 100. Adding the size 50 by 30 gives the right and bottom edges, 160 and 130.
    EXPECT_EQ(getWindowRect(child), (RECT{110, 100, 160, 130}));
    EXPECT_EQ(getClientRect(child), (RECT{0, 0, 50, 30}));
    // The child's client origin is (110, 100) on screen, so client point (5, 6) becomes (115,
    // 106), and the reverse call must undo exactly that.
    EXPECT_EQ(clientToScreen(child, POINT{5, 6}), (POINT{115, 106}));
    EXPECT_EQ(screenToClient(child, POINT{115, 106}), (POINT{5, 6}));

    EXPECT_EQ(getParent(child), top);
    EXPECT_EQ(getTopLevel(child), top);
    EXPECT_EQ(getDlgCtrlId(child), 7);
    EXPECT_EQ(getDlgItem(top, 7), child);
    EXPECT_EQ(getDlgItem(top, 8), 0u);
    EXPECT_TRUE(isWindowVisible(child));
}

TEST(WidgetWindow, CreateAnsweringMinusOneFailsAndLeavesNoWindow) {
    MessageLog log({WM_CREATE, WM_DESTROY, WM_NCDESTROY});
    // Only WM_CREATE is claimed here, with the answer -1 that vetoes creation. The window already
    // exists at that point, so it still goes through WM_DESTROY and WM_NCDESTROY before the caller
    // gets 0.
    const Hwnd top = loggedWindow(log, popupSpec(0, 0, 10, 10), [](Hwnd, UINT message, WPARAM, LPARAM, bool& handled) {
        handled = message == WM_CREATE;
        return handled ? LRESULT{-1} : LRESULT{0};
    });
    EXPECT_EQ(top, 0u);
    EXPECT_EQ(log.messages(), (std::vector<UINT>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
}

TEST(WidgetWindow, ChildNeedsAWidgetParent) {
    const Hwnd messageOnly = createMessageWindow([](Hwnd, UINT, WPARAM, LPARAM) { return LRESULT{0}; });
    MessageLog log({});
    // A message-only window has a valid handle but no widget to hold a child, so it is refused
    // just like the parent handle 0 below.
    EXPECT_EQ(loggedWindow(log, childSpec(messageOnly, 1, 0, 0, 5, 5)), 0u);
    EXPECT_EQ(loggedWindow(log, childSpec(0, 1, 0, 0, 5, 5)), 0u);
    destroyWindow(messageOnly);
}

TEST(WidgetWindow, MoveAndSetWindowPosReportOnlyWhatChanged) {
    MessageLog log({WM_SIZE, WM_MOVE});
    WindowGuard guard;
    const Hwnd top = guard.add(loggedWindow(log, popupSpec(0, 0, 200, 200)));
    const Hwnd child = loggedWindow(log, childSpec(top, 1, 0, 0, 20, 20));
    log.clear();

    // The size stays 20 by 20, so only the position differs and no WM_SIZE may appear.
    ASSERT_TRUE(moveWindow(child, 5, 6, 20, 20, true));
    EXPECT_EQ(log.messages(child), (std::vector<UINT>{WM_MOVE}));
    log.clear();
    // SWP_NOMOVE makes the call ignore the position 0, 0 it is given. The child stays at (5, 6),
    // so its new size 40 by 10 puts the far corner at (45, 16).
    ASSERT_TRUE(setWindowPos(child, 0, 0, 0, 40, 10, SWP_NOMOVE | SWP_NOZORDER));
    EXPECT_EQ(log.messages(child), (std::vector<UINT>{WM_SIZE}));
    EXPECT_EQ(log.of(WM_SIZE).back().lParam, makeLParam(40, 10));
    EXPECT_EQ(getWindowRect(child), (RECT{5, 6, 45, 16}));
    EXPECT_FALSE(moveWindow(0x1234, 0, 0, 1, 1, true));
}

TEST(WidgetWindow, ShowHideAndVisibilityFollowTheParents) {
    MessageLog log({WM_SHOWWINDOW});
    WindowGuard guard;
    WindowSpec hidden = popupSpec(0, 0, 100, 100);
    hidden.style &= ~WS_VISIBLE;
    const Hwnd top = guard.add(loggedWindow(log, hidden));
    const Hwnd child = loggedWindow(log, childSpec(top, 1, 0, 0, 10, 10));
    EXPECT_FALSE(isWindowVisible(top));
    EXPECT_FALSE(isWindowVisible(child)) << "a visible child of a hidden window is not visible";
    // The style bit records the child's own state and stays set, while isWindowVisible also takes
    // the parents into account.
    EXPECT_TRUE(getWindowLong(child, GWL_STYLE) & WS_VISIBLE);

    // showWindow returns whether the window was visible before the call, not whether the call
    // worked: false here for a hidden window, true for the hide below, then false twice because
    // the child is already hidden.
    EXPECT_FALSE(showWindow(top, SW_SHOWNORMAL));
    EXPECT_TRUE(isWindowVisible(child));
    EXPECT_EQ(getActiveWindow(), top) << "showing a top-level window activates it";
    EXPECT_TRUE(showWindow(child, SW_HIDE));
    EXPECT_FALSE(isWindowVisible(child));
    EXPECT_FALSE(showWindow(child, SW_HIDE));
    EXPECT_FALSE(showWindow(child, SW_SHOW));

    EXPECT_TRUE(showWindow(top, SW_MINIMIZE));
    EXPECT_TRUE(isIconic(top));
    showWindow(top, SW_RESTORE);
    EXPECT_FALSE(isIconic(top));
    EXPECT_FALSE(log.of(WM_SHOWWINDOW).empty());
}

// The desktop may minimize a window itself (its taskbar, its keys); the
// program's restore brings it back all the same.
TEST(WidgetWindow, RestoringBringsBackAWindowTheDesktopMinimized) {
    MessageLog log({});
    WindowGuard guard;
    const Hwnd top = guard.add(loggedWindow(log, popupSpec(0, 0, 100, 100)));
    QWindow* shown = qtWindowOf(top);
    ASSERT_NE(shown, nullptr);
    // Minimizing through Qt directly goes around showWindow, so the platform layer has to notice
    // the state from the window itself.
    shown->showMinimized();
    pump();
    ASSERT_EQ(shown->windowStates() & Qt::WindowMinimized, Qt::WindowMinimized);
    showWindow(top, SW_SHOWNORMAL);
    pump();
    EXPECT_EQ(shown->windowStates() & Qt::WindowMinimized, Qt::WindowNoState);
    EXPECT_TRUE(isWindowVisible(top));
}

TEST(WidgetWindow, EnableReportsThePreviousStateAndSendsEnable) {
    MessageLog log({WM_ENABLE});
    WindowGuard guard;
    const Hwnd top = guard.add(loggedWindow(log, popupSpec(0, 0, 100, 100)));
    WindowSpec params = childSpec(top, 3, 0, 0, 10, 10);
    params.style |= WS_DISABLED;
    const Hwnd child = loggedWindow(log, params);
    EXPECT_FALSE(isWindowEnabled(child));
    // enableWindow returns whether the window was disabled before the call, so the first call
    // gives true and the repeated one false.
    EXPECT_TRUE(enableWindow(child, true));
    EXPECT_TRUE(isWindowEnabled(child));
    EXPECT_FALSE(enableWindow(child, true));
    EXPECT_FALSE(enableWindow(child, false));
    EXPECT_FALSE(isWindowEnabled(child));
    // Three calls were made, but only two changed the state: disabled to enabled, and enabled to
    // disabled. The repeated enable sends nothing.
    EXPECT_EQ(log.of(WM_ENABLE).size(), 2u);
}

TEST(WidgetWindow, TextFontAndWindowLongs) {
    MessageLog log({WM_SETTEXT, WM_SETFONT});
    WindowGuard guard;
    WindowSpec params = popupSpec(0, 0, 100, 100);
    params.text = "First";
    params.exStyle = WS_EX_APPWINDOW;
    const Hwnd top = guard.add(loggedWindow(log, params));
    EXPECT_EQ(getWindowText(top), "First");
    EXPECT_TRUE(setWindowText(top, "Corvane Options"));
    EXPECT_EQ(getWindowText(top), "Corvane Options");
    EXPECT_EQ(log.of(WM_SETTEXT).size(), 1u);

    sendMessage(top, WM_SETFONT, 0x5150, 0);
    // The font value comes back from WM_GETFONT as the same number WM_SETFONT was given.
    EXPECT_EQ(sendMessage(top, WM_GETFONT, 0, 0), 0x5150);

    EXPECT_EQ(getWindowLong(top, GWL_EXSTYLE), static_cast<std::intptr_t>(WS_EX_APPWINDOW));
    // setWindowLong returns the value it replaces, hence the old style here and the new one on the
    // next read.
    EXPECT_EQ(setWindowLong(top, GWL_EXSTYLE, WS_EX_TOOLWINDOW), static_cast<std::intptr_t>(WS_EX_APPWINDOW));
    EXPECT_EQ(getWindowLong(top, GWL_EXSTYLE), static_cast<std::intptr_t>(WS_EX_TOOLWINDOW));
    EXPECT_TRUE(isWindowVisible(top)) << "changing the window kind keeps it on screen";
    const auto style = static_cast<DWORD>(getWindowLong(top, GWL_STYLE));
    setWindowLong(top, GWL_STYLE, style | WS_SYSMENU | WS_MINIMIZEBOX);
    EXPECT_EQ(static_cast<DWORD>(getWindowLong(top, GWL_STYLE)), style | WS_SYSMENU | WS_MINIMIZEBOX);
    setWindowLong(top, GWL_ID, 2000);
    EXPECT_EQ(getDlgCtrlId(top), 2000);
}

TEST(WidgetWindow, DestroyGoesParentFirstThenChildrenAndEndsWithTheParentsFinalNotice) {
    MessageLog log({WM_DESTROY, WM_NCDESTROY});
    const Hwnd top = loggedWindow(log, popupSpec(0, 0, 100, 100));
    const Hwnd first = loggedWindow(log, childSpec(top, 1, 0, 0, 10, 10));
    const Hwnd inner = loggedWindow(log, childSpec(first, 2, 0, 0, 5, 5));
    ASSERT_TRUE(destroyWindow(top));
    // WM_DESTROY travels from the parent down while the children still exist; WM_NCDESTROY comes
    // back up, so a window's final notice follows those of its descendants.
    const std::vector<std::pair<Hwnd, UINT>> expected = {
        {top, WM_DESTROY}, {first, WM_DESTROY}, {inner, WM_DESTROY}, {inner, WM_NCDESTROY},
        {first, WM_NCDESTROY}, {top, WM_NCDESTROY}};
    std::vector<std::pair<Hwnd, UINT>> seen;
    for (const Logged& entry : log.entries()) seen.emplace_back(entry.hwnd, entry.message);
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(isWindow(first));
    EXPECT_FALSE(isWindow(inner));
    pump();
}

TEST(WidgetWindow, CloseDestroysByDefaultUnlessTheWindowRefuses) {
    MessageLog log({WM_DESTROY});
    const Hwnd closing = loggedWindow(log, popupSpec(0, 0, 10, 10));
    sendMessage(closing, WM_CLOSE, 0, 0);
    EXPECT_FALSE(isWindow(closing));

    WindowGuard guard;
    // Claiming WM_CLOSE keeps the default handling, which destroys the window, from running.
    // WM_SYSCOMMAND is left unclaimed, so the SC_CLOSE request below takes its default course.
    const Hwnd refusing = guard.add(loggedWindow(log, popupSpec(0, 0, 10, 10), [](Hwnd, UINT message, WPARAM, LPARAM, bool& handled) {
        handled = message == WM_CLOSE;
        return LRESULT{0};
    }));
    sendMessage(refusing, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(isWindow(refusing));
}

TEST(WidgetWindow, EnumChildWindowsIsDepthFirstInCreationOrder) {
    MessageLog log({});
    WindowGuard guard;
    const Hwnd top = guard.add(loggedWindow(log, popupSpec(0, 0, 100, 100)));
    const Hwnd a = loggedWindow(log, childSpec(top, 1, 0, 0, 10, 10));
    const Hwnd a1 = loggedWindow(log, childSpec(a, 11, 0, 0, 5, 5));
    const Hwnd b = loggedWindow(log, childSpec(top, 2, 20, 0, 10, 10));
    // The grandchild a1 comes right after its parent a and before b, although b is a direct child.
    // childWindows stops at the direct children and leaves a1 out.
    EXPECT_EQ(enumChildWindows(top), (std::vector<Hwnd>{a, a1, b}));
    EXPECT_EQ(childWindows(top), (std::vector<Hwnd>{a, b}));
}

}  // namespace
}  // namespace gui_test

namespace gui_test {
namespace {

TEST(WidgetWindow, HidingTheActiveWindowActivatesTheNextOne) {
    MessageLog log({WM_ACTIVATE});
    WindowGuard guard;
    const Hwnd first = guard.add(loggedWindow(log, popupSpec(0, 0, 50, 50)));
    const Hwnd second = guard.add(loggedWindow(log, popupSpec(100, 0, 50, 50)));
    // The window shown last is the active one, which leaves first as the only other candidate once
    // second is hidden.
    ASSERT_EQ(getActiveWindow(), second);
    showWindow(second, SW_HIDE);
    EXPECT_EQ(getActiveWindow(), first);
    EXPECT_EQ(loWord(log.of(WM_ACTIVATE).back().wParam), WA_ACTIVE);
    EXPECT_EQ(log.of(WM_ACTIVATE).back().hwnd, first);
}

// A window object that records its own messages.
class Plain : public Window {
public:
    explicit Plain(MessageLog& log) : log_(log) {}
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        log_.add(hwnd(), message, wParam, lParam);
        return defaultProc(message, wParam, lParam);
    }

private:
    // Held by reference, so the log must outlive the window object.
    MessageLog& log_;
};

TEST(WidgetWindow, DeletingAWindowObjectWithoutDestroyingItStillDestroysItsChildren) {
    MessageLog log({WM_DESTROY});
    Hwnd child = 0;
    Hwnd top = 0;
    {
        // The inner scope ends the object's life with no destroy call, so the cleanup has to come
        // from its destructor. The handles are kept outside to be checked afterwards.
        Plain window(log);
        top = window.create(popupSpec(0, 0, 50, 50));
        child = loggedWindow(log, childSpec(top, 1, 0, 0, 10, 10));
        ASSERT_NE(child, 0u);
    }
    EXPECT_FALSE(isWindow(top));
    EXPECT_FALSE(isWindow(child));
    ASSERT_EQ(log.of(WM_DESTROY).size(), 1u) << "only the child, whose object still lives, hears of it";
    EXPECT_EQ(log.of(WM_DESTROY)[0].hwnd, child);
    pump();
}

}  // namespace
}  // namespace gui_test
