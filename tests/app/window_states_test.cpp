// The main window's states: shown with its taskbar button, hidden in the
// notification area without one, minimized on the taskbar where the desktop
// has no notification area; the keys and the system menu.

#include "app/instance_messages.h"
#include "app/skin/program_icon.h"
#include "app/skin/skin_messages.h"
#include "app/tray_icon.h"
#include "tests/app/main_window_fixture.h"

namespace corvane::app_test {
namespace {

using WindowStates = MainWindowTest;

// The button is a child of the title bar, which is itself a child of the window, hence the two
// lookups. It needs a plug-in that provides the title bar.
POINT minimizeButton(Hwnd window) { return centreOf(getDlgItem(getDlgItem(window, kTitleBarId), kMinimizeButtonId)); }

// A point on the title bar away from its buttons.
POINT onTitleBar(Hwnd window) {
    // The middle of the bar in screen coordinates, which is what the mouse helper takes.
    const RECT bar = getWindowRect(getDlgItem(window, kTitleBarId));
    return POINT{(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2};
}

TEST_F(WindowStates, TheMinimizeButtonHidesTheWindowInTheNotificationAreaAndADoubleClickBringsItBack) {
    start({Plugin::VetchDraw, Plugin::Alpha});
    // Starting from the taskbar makes sure that the later change comes from the click.
    ASSERT_TRUE(onTaskbar());
    mouse().click(minimizeButton(hwnd()));
    ASSERT_TRUE(pumpUntil([this] { return inNotificationArea(); })) << "the window did not go to the notification area";

    // The icon's double click is sent directly, since the window itself is hidden and offers
    // nothing to click.
    ASSERT_TRUE(simulateNotifyIconActivation(hwnd(), TrayIcon::kId, NotifyIconActivation::DoubleClick, POINT{700, 5}));
    ASSERT_TRUE(pumpUntil([this] { return onTaskbar(); })) << "the double click did not bring the window back";
    EXPECT_FALSE(isIconic(hwnd()));
    EXPECT_EQ(getActiveWindow(), hwnd());
    // Both the system's active window and the program's own note of being active are checked, as
    // they are kept apart from each other.
    EXPECT_TRUE(window().active());
}

// Where no notification area would show the icon, hiding would lose the window.
TEST_F(WindowStates, WithoutANotificationAreaTheMinimizedWindowStaysOnTheTaskbarAndAWakeRestoresIt) {
    // Set before the start, so the window never sees a notification area that disappears later.
    setNotificationAreaForTesting(false);
    start({Plugin::VetchDraw, Plugin::Alpha});
    mouse().click(minimizeButton(hwnd()));
    ASSERT_TRUE(pumpUntil([this] { return isIconic(hwnd()); }));
    // One more pump after the window is minimized lets messages still waiting run, so a hide that
    // came late would be caught by the checks below.
    pump();
    EXPECT_TRUE(isWindowVisible(hwnd()));
    // WS_EX_APPWINDOW puts a window on the taskbar and WS_EX_TOOLWINDOW keeps it off. The first
    // must be set and the second clear, or the minimized window could not be reached.
    EXPECT_TRUE(getWindowLong(hwnd(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_FALSE(getWindowLong(hwnd(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);

    // A second copy of the program broadcasts the wake message.
    sendMessage(hwnd(), wakeMessage(), 0, 0);
    pump();
    EXPECT_FALSE(isIconic(hwnd()));
    EXPECT_TRUE(onTaskbar());
    EXPECT_EQ(getActiveWindow(), hwnd());
}

// The same message as above, but sent to a hidden window: it has to be shown again and regain its
// taskbar button, not merely be restored from minimized.
TEST_F(WindowStates, TheWakeMessageBringsTheWindowBackFromTheNotificationArea) {
    start({Plugin::VetchDraw});
    mouse().click(minimizeButton(hwnd()));
    ASSERT_TRUE(pumpUntil([this] { return inNotificationArea(); }));
    sendMessage(hwnd(), wakeMessage(), 0, 0);
    pump();
    EXPECT_TRUE(onTaskbar());
    EXPECT_FALSE(isIconic(hwnd()));
}

// A command line and whether the window should end up hidden. The expected taskbar state is the
// opposite of it.
struct CommandLineCase {
    const char* name;
    const char* commandLine;
    bool hidden;
};

void PrintTo(const CommandLineCase& param, std::ostream* out) { *out << param.name; }

class StartedMinimized : public MainWindowTest, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(StartedMinimized, OnlyTheExactSwitchSendsTheWindowToTheNotificationArea) {
    start({Plugin::VetchDraw, Plugin::Alpha}, {}, GetParam().commandLine);
    // The result is left unused on purpose: in three of the four cases the window must not hide,
    // so the wait runs to its limit and the checks below decide.
    pumpUntil([this] { return inNotificationArea(); }, 1000);
    EXPECT_EQ(inNotificationArea(), GetParam().hidden);
    EXPECT_EQ(onTaskbar(), !GetParam().hidden);
    // Were the flag kept, a later activation could send the window back to the notification area
    // just when the user brings it up.
    EXPECT_FALSE(window().startedMinimized()) << "the flag is used up by the first activation";
}

// The switch is compared whole and with its case: a small m or one trailing blank is enough to
// start the window normally.
INSTANTIATE_TEST_SUITE_P(CommandLines, StartedMinimized,
                         ::testing::Values(CommandLineCase{"Exact", "/Minimized", true},
                                           CommandLineCase{"LowerCase", "/minimized", false},
                                           CommandLineCase{"TrailingBlank", "/Minimized ", false},
                                           CommandLineCase{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The switch asks for hiding, but without a notification area it falls back to what the minimize
// button does there: minimized, visible and still on the taskbar.
TEST_F(WindowStates, StartedMinimizedWithoutANotificationAreaTheWindowEndsUpMinimizedOnTheTaskbar) {
    setNotificationAreaForTesting(false);
    start({Plugin::VetchDraw}, {}, "/Minimized");
    ASSERT_TRUE(pumpUntil([this] { return isIconic(hwnd()); }));
    pump();
    EXPECT_TRUE(isWindowVisible(hwnd()));
    EXPECT_TRUE(getWindowLong(hwnd(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
}

TEST_F(WindowStates, ReturnAndEscapeNeverCloseTheWindow) {
    start({Plugin::VetchDraw, Plugin::Alpha});
    // A focused button takes Return as its click; the server button's does
    // nothing without a connection plug-in (Options would open its dialog).
    setFocus(control(Command::ServerToggle));
    // Qt tells the main Return key from Enter on the number pad, so both are tried.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Enter}) {
        typeKey(hwnd(), key);
        pump();
        // This one has to stop the test, since the next round would type into a window that no
        // longer exists.
        ASSERT_TRUE(isWindow(hwnd())) << "key " << key << " closed the window";
        EXPECT_TRUE(onTaskbar());
    }
    // With no control focused Return is the dialog's IDOK, which goes nowhere.
    setFocus(hwnd());
    typeKey(hwnd(), Qt::Key_Return);
    typeKey(hwnd(), Qt::Key_Escape);
    pump();
    EXPECT_TRUE(isWindow(hwnd()));
}

TEST_F(WindowStates, TheTitleBarsCloseButtonEndsTheWindow) {
    start({Plugin::VetchDraw, Plugin::Alpha});
    // The handle is copied while the window still exists, so the wait asks about this very window
    // and does not depend on what the fixture holds after it is gone.
    const Hwnd self = hwnd();
    mouse().click(centreOf(getDlgItem(control(kTitleBarId), kCloseButtonId)));
    EXPECT_TRUE(pumpUntil([self] { return !isWindow(self); })) << "the close button did not end the window";
}

TEST_F(WindowStates, TheCloseMessageOfAnotherProgramEndsTheWindow) {
    start({Plugin::VetchDraw});
    const Hwnd self = hwnd();
    sendMessage(self, closeMessage(), 0, 0);
    // The window may be gone only some time after the message was handled, so its end is waited
    // for.
    EXPECT_TRUE(pumpUntil([self] { return !isWindow(self); }));
}

TEST_F(WindowStates, DraggingTheTitleBarMovesTheWindow) {
    start({Plugin::VetchDraw});
    const RECT before = getWindowRect(hwnd());
    const POINT grip = onTitleBar(hwnd());
    Mouse drag = mouse();
    drag.move(grip);
    drag.press(grip);
    // Both offsets count from the grip and not from the point before, so the whole way is 45 and
    // 30, not 65 and 40. The step in between shows that the moves do not add up twice.
    drag.move(offset(grip, 20, 10));
    drag.move(offset(grip, 45, 30));
    drag.release(offset(grip, 45, 30));
    pump();
    const RECT after = getWindowRect(hwnd());
    EXPECT_EQ(after.left - before.left, 45);
    EXPECT_EQ(after.top - before.top, 30);
    // The width must stay the same, so the drag moved the window and did not size it.
    EXPECT_EQ(after.right - after.left, before.right - before.left);
}

// The system menu, as a right click on the title bar opens it: only
// Minimize and Close can be chosen, and its items are as before afterwards.
TEST_F(WindowStates, TheSystemMenuGreysAllButMinimizeAndClose) {
    start({Plugin::VetchDraw});
    // With false this gives the window's own menu and does not reset it, so the same handle can be
    // read before and after the menu was shown.
    const Hmenu system = getSystemMenu(hwnd(), false);
    std::vector<UINT> before;
    for (const UINT item : {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE}) {
        before.push_back(getMenuState(system, item, MF_BYCOMMAND));
    }
    // The empty answer chooses nothing, so the menu closes without a command and the items can be
    // compared afterwards.
    answerMenus("");
    const POINT at = onTitleBar(hwnd());
    mouse().click(at, Qt::RightButton);
    pump();
    ASSERT_EQ(menusShown.size(), 1u);
    const PopupMenuRequest& shown = menusShown.front();
    EXPECT_TRUE(shown.systemMenu);
    // The menu opens one pixel right of and below the click.
    EXPECT_EQ(shown.at, offset(at, 1, 1));
    for (const MenuItemView& item : shown.items) {
        // A separator cannot be chosen, so its state says nothing here.
        if (item.separator) continue;
        const bool greyed = (item.state & MF_GRAYED) != 0;
        const bool choosable = item.id == SC_MINIMIZE || item.id == SC_CLOSE;
        EXPECT_EQ(greyed, !choosable) << item.text;
    }
    std::vector<UINT> after;
    for (const UINT item : {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE}) {
        after.push_back(getMenuState(system, item, MF_BYCOMMAND));
    }
    EXPECT_EQ(after, before) << "the menu's items were not put back";
    EXPECT_TRUE(onTaskbar());
}

TEST_F(WindowStates, MinimizeFromTheSystemMenuHidesTheWindowInTheNotificationArea) {
    start({Plugin::VetchDraw});
    // The answer is the item's full text, with the ampersand that marks its access key. Close
    // further down also includes the tab and the shortcut.
    answerMenus("Mi&nimize");
    mouse().click(onTitleBar(hwnd()), Qt::RightButton);
    ASSERT_TRUE(pumpUntil([this] { return inNotificationArea(); }));
}

TEST_F(WindowStates, CloseFromTheSystemMenuEndsTheWindow) {
    start({Plugin::VetchDraw});
    const Hwnd self = hwnd();
    answerMenus("&Close\tAlt+F4");
    mouse().click(onTitleBar(hwnd()), Qt::RightButton);
    EXPECT_TRUE(pumpUntil([self] { return !isWindow(self); }));
}

// Minimized, the window paints the program's icon in the middle of its client area.
TEST_F(WindowStates, AMinimizedWindowPaintsTheProgramIconInItsMiddle) {
    // Without a notification area the minimized window stays visible, so there is a surface to
    // paint and to read pixels from.
    setNotificationAreaForTesting(false);
    start({Plugin::VetchDraw});
    // The command is handled before sendMessage returns, so the next check needs no pump.
    sendMessage(hwnd(), WM_COMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(isIconic(hwnd()));
    // Marks the whole client area as out of date and paints it at once, so the pixels read below
    // are not left from before it was minimized.
    invalidateRect(hwnd(), nullptr, true);
    updateWindow(hwnd());

    // The icon drawn alone on a blank square, to compare the window's own
    // surface with (its buttons are windows of their own above it).
    const RECT client = getClientRect(hwnd());
    const int iconSize = getSystemMetrics(SM_CXICON);
    // Adding one rounds half a pixel up: a client 301 wide with an icon of 32 gives (301 - 32 + 1)
    // / 2 = 135, and one of 300 gives 134.
    const int x = (client.right - iconSize + 1) / 2;
    const int y = (client.bottom - getSystemMetrics(SM_CYICON) + 1) / 2;
    const Hdc shown = getDC(hwnd());
    const Hdc memory = createCompatibleDc(shown);
    const Hbitmap bitmap = createCompatibleBitmap(shown, iconSize, iconSize);
    const Hgdiobj old = selectObject(memory, bitmap);
    // An unusual colour, so that a pixel still holding it can be taken as one the icon did not
    // cover.
    const COLORREF blank = RGB(1, 2, 3);
    const RECT square{0, 0, iconSize, iconSize};
    fillSolidRect(memory, &square, blank);
    drawIcon(memory, 0, 0, programIcon());
    int compared = 0;
    // The loops end at the first differing pixel, which keeps a misplaced icon from filling the
    // log. The check inside does not leave the test, so the drawing objects are still released
    // below.
    for (int dy = 0; dy < iconSize && !HasFailure(); ++dy) {
        for (int dx = 0; dx < iconSize && !HasFailure(); ++dx) {
            const COLORREF alone = getPixel(memory, dx, dy);
            if (alone == blank) continue;  // the icon is clear here
            ++compared;
            EXPECT_EQ(getPixel(shown, x + dx, y + dy), alone) << "at " << dx << ", " << dy;
        }
    }
    releaseDC(hwnd(), shown);
    // The old bitmap goes back first, because a bitmap should not be deleted while it is selected
    // into a device context.
    selectObject(memory, old);
    deleteObject(bitmap);
    deleteDc(memory);
    // Without this count an icon that draws nothing would leave every pixel blank, and the loops
    // would pass without comparing any.
    EXPECT_GT(compared, 100) << "no icon drawn";
}

}  // namespace
}  // namespace corvane::app_test
