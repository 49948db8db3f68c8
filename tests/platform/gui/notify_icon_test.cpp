// Notification-area icons: added, changed and removed by owner and id, the
// tip cut to what the record holds, and each click the desktop reports
// turned into the mouse messages of the owner's callback, in order. Also
// the icons and the title a top-level window shows the desktop.

#include <QIcon>

#include "gui_fixture.h"
#include "platform/notify_icon.h"

namespace gui_test {
namespace {

// Taken from the range above WM_APP that Windows leaves to applications, so it does not collide
// with the system messages the windows also get.
constexpr UINT kCallback = WM_APP + 0x43;
constexpr UINT kId = 7;

// Owner and id together name the icon; flags say which of the other fields count. The icon handle
// is left for the test to fill in, and deletions pass 0 as flags since they need only the two
// keys.
NotifyIconData iconOf(Hwnd owner, std::string tip, UINT flags = NIF_MESSAGE | NIF_ICON | NIF_TIP) {
    NotifyIconData data;
    data.owner = owner;
    data.id = kId;
    data.flags = flags;
    data.callbackMessage = kCallback;
    data.tip = std::move(tip);
    return data;
}

// A 2 x 2 icon of one colour.
Hicon smallIcon(std::uint32_t colour) {
    // One entry per pixel: the count has to stay at width times height, 2 x 2 = 4. The caller
    // destroys the icon made from it.
    const std::uint32_t pixels[4] = {colour, colour, colour, colour};
    return createIconFromPixels(2, 2, pixels);
}

TEST(NotifyIcon, IsAddedOnceChangedByItsFlagsAndRemoved) {
    MessageLog log({kCallback});
    WindowGuard guard;
    const Hwnd owner = guard.add(loggedWindow(log, popupSpec(10, 10, 100, 80)));
    const Hicon first = smallIcon(0xFF112233);
    const Hicon second = smallIcon(0xFF445566);

    NotifyIconData added = iconOf(owner, "Corvane");
    added.icon = first;
    ASSERT_TRUE(shellNotifyIcon(NIM_ADD, added));
    // Owner and id are already taken, so a second add is refused and does not overwrite the first.
    EXPECT_FALSE(shellNotifyIcon(NIM_ADD, added)) << "the same icon twice";
    ASSERT_TRUE(notifyIconOf(owner, kId).has_value());
    EXPECT_EQ(notifyIconOf(owner, kId)->tip, "Corvane");
    EXPECT_EQ(notifyIconOf(owner, kId)->icon, first);
    EXPECT_EQ(notifyIconOf(owner, kId)->callbackMessage, kCallback);
    // The id is part of the key: the same owner has an icon 7 but no icon 8.
    EXPECT_FALSE(notifyIconOf(owner, kId + 1).has_value());

    // Only the fields the flags name change.
    NotifyIconData tipOnly = iconOf(owner, "new tip", NIF_TIP);
    // Icon and callback get new values that NIF_TIP does not name. The checks below still find the
    // first icon and kCallback, so the unnamed fields were ignored.
    tipOnly.icon = second;
    tipOnly.callbackMessage = WM_APP + 1;
    ASSERT_TRUE(shellNotifyIcon(NIM_MODIFY, tipOnly));
    EXPECT_EQ(notifyIconOf(owner, kId)->tip, "new tip");
    EXPECT_EQ(notifyIconOf(owner, kId)->icon, first);
    EXPECT_EQ(notifyIconOf(owner, kId)->callbackMessage, kCallback);
    // The same the other way round: the icon changes and the tip "ignored" does not get through.
    NotifyIconData iconOnly = iconOf(owner, "ignored", NIF_ICON);
    iconOnly.icon = second;
    ASSERT_TRUE(shellNotifyIcon(NIM_MODIFY, iconOnly));
    EXPECT_EQ(notifyIconOf(owner, kId)->icon, second);
    EXPECT_EQ(notifyIconOf(owner, kId)->tip, "new tip");

    ASSERT_TRUE(shellNotifyIcon(NIM_DELETE, iconOf(owner, "", 0)));
    EXPECT_FALSE(notifyIconOf(owner, kId).has_value());
    EXPECT_FALSE(shellNotifyIcon(NIM_DELETE, iconOf(owner, "", 0)));
    EXPECT_FALSE(shellNotifyIcon(NIM_MODIFY, tipOnly)) << "a removed icon cannot change";
    // The icons go last, when no record refers to them any more.
    destroyIcon(first);
    destroyIcon(second);
}

TEST(NotifyIcon, NeedsAWindowOfItsOwnThread) {
    // Owner 0 and a handle that belongs to no window are both refused, so no icon exists without a
    // window to get its clicks.
    EXPECT_FALSE(shellNotifyIcon(NIM_ADD, iconOf(0, "nobody's")));
    EXPECT_FALSE(shellNotifyIcon(NIM_ADD, iconOf(0x7FFF0001, "no window")));
}

TEST(NotifyIcon, TheTipIsCutToSixtyThreeCharacters) {
    MessageLog log({});
    WindowGuard guard;
    const Hwnd owner = guard.add(loggedWindow(log, popupSpec(10, 10, 100, 80)));
    const std::string longTip(100, 'x');
    ASSERT_TRUE(shellNotifyIcon(NIM_ADD, iconOf(owner, longTip)));
    EXPECT_EQ(notifyIconOf(owner, kId)->tip, std::string(63, 'x'));
    // The edge case, and through NIM_MODIFY: of 64 characters exactly the last one, the "z", is
    // cut. The 100 of the add above came down to the same 63.
    ASSERT_TRUE(shellNotifyIcon(NIM_MODIFY, iconOf(owner, std::string(63, 'y') + "z", NIF_TIP)));
    EXPECT_EQ(notifyIconOf(owner, kId)->tip, std::string(63, 'y'));
    shellNotifyIcon(NIM_DELETE, iconOf(owner, "", 0));
}

// One kind of click and the mouse messages expected for it, in the order in which the owner must
// get them.
struct ActivationCase {
    const char* name;
    NotifyIconActivation activation;
    std::vector<LPARAM> mouseMessages;
};

void PrintTo(const ActivationCase& param, std::ostream* out) { *out << param.name; }

// Holds no state of its own; it only ties the cases to the test below.
class NotifyIconClicks : public ::testing::TestWithParam<ActivationCase> {};

// What the desktop reports becomes what Windows sends for the same click.
TEST_P(NotifyIconClicks, ReachTheOwnerAsItsCallbackWithTheMouseMessages) {
    MessageLog log({kCallback});
    WindowGuard guard;
    const Hwnd owner = guard.add(loggedWindow(log, popupSpec(10, 10, 100, 80)));
    ASSERT_TRUE(shellNotifyIcon(NIM_ADD, iconOf(owner, "tip")));
    // Stands in for the desktop's report. The result tells whether the icon was found, as the last
    // line of the test shows after the deletion.
    ASSERT_TRUE(simulateNotifyIconActivation(owner, kId, GetParam().activation, POINT{321, 7}));
    // Must be checked before pump(), which delivers the messages to the owner.
    EXPECT_TRUE(log.entries().empty()) << "posted, not sent";
    pump();
    std::vector<LPARAM> received;
    for (const Logged& entry : log.of(kCallback)) {
        EXPECT_EQ(entry.hwnd, owner);
        EXPECT_EQ(entry.wParam, kId);
        // The callback message carries the icon's id in wParam and the mouse message in lParam, so
        // the lParams in log order give the sequence to compare.
        received.push_back(entry.lParam);
    }
    EXPECT_EQ(received, GetParam().mouseMessages);
    // The mouse was where the desktop saw the click, for a menu opened there.
    EXPECT_EQ(getCursorPos(), (POINT{321, 7}));
    shellNotifyIcon(NIM_DELETE, iconOf(owner, "", 0));
    // With the icon deleted the same click finds nobody and reports false.
    EXPECT_FALSE(simulateNotifyIconActivation(owner, kId, GetParam().activation, POINT{0, 0}));
}

// In the double click WM_LBUTTONDBLCLK takes the place of the button-down message, and an ordinary
// WM_LBUTTONUP follows. The case names become parts of the test names.
INSTANTIATE_TEST_SUITE_P(
    Activations, NotifyIconClicks,
    ::testing::Values(
        ActivationCase{"Trigger", NotifyIconActivation::Trigger, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
        ActivationCase{"DoubleClick", NotifyIconActivation::DoubleClick, {WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        ActivationCase{"Context", NotifyIconActivation::Context, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
        ActivationCase{"MiddleClick", NotifyIconActivation::MiddleClick, {WM_MBUTTONDOWN, WM_MBUTTONUP}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NotifyIcon, AWindowThatGoesTakesItsIconsAlong) {
    MessageLog log({});
    // Not handed to a WindowGuard, as the test destroys the window itself.
    const Hwnd owner = loggedWindow(log, popupSpec(10, 10, 100, 80));
    ASSERT_TRUE(shellNotifyIcon(NIM_ADD, iconOf(owner, "tip")));
    destroyWindow(owner);
    pump();
    // No NIM_DELETE was sent; destroying the owner alone has to drop the record. The check follows
    // pump(), so cleanup that waits for the event loop has had its turn.
    EXPECT_FALSE(notifyIconOf(owner, kId).has_value());
}

TEST(NotifyIcon, TheNotificationAreaIsAsTheDesktopOrTheTestSays) {
    // Qt's offscreen platform has none.
    EXPECT_FALSE(notificationAreaAvailable());
    setNotificationAreaForTesting(true);
    EXPECT_TRUE(notificationAreaAvailable());
    setNotificationAreaForTesting(false);
    EXPECT_FALSE(notificationAreaAvailable());
    // The override has three states: true, false, and nullopt, which returns to what the platform
    // says. It outlives the test, so nullopt has to be the last value set.
    setNotificationAreaForTesting(std::nullopt);
    EXPECT_FALSE(notificationAreaAvailable());
}

TEST(WindowIcons, AreKeptBySizeAndShownToTheDesktop) {
    MessageLog log({});
    WindowGuard guard;
    const Hwnd window = guard.add(loggedWindow(log, popupSpec(10, 10, 100, 80)));
    // The pixels are all zero because only the size of this icon matters here.
    const std::uint32_t bigPixels[16 * 16] = {};
    const Hicon big = createIconFromPixels(16, 16, bigPixels);
    const Hicon small = smallIcon(0xFF00FF00);
    EXPECT_EQ(sendMessage(window, WM_GETICON, ICON_SMALL, 0), 0);
    // WM_SETICON answers with the icon it replaces, so 0 means that there was none yet.
    EXPECT_EQ(sendMessage(window, WM_SETICON, ICON_SMALL, static_cast<LPARAM>(small)), 0);
    EXPECT_EQ(sendMessage(window, WM_SETICON, ICON_BIG, static_cast<LPARAM>(big)), 0);
    EXPECT_EQ(static_cast<Hicon>(sendMessage(window, WM_GETICON, ICON_SMALL, 0)), small);
    EXPECT_EQ(static_cast<Hicon>(sendMessage(window, WM_GETICON, ICON_BIG, 0)), big);
    // Setting 0 removes the small icon and hands it back.
    EXPECT_EQ(static_cast<Hicon>(sendMessage(window, WM_SETICON, ICON_SMALL, 0)), small) << "answers the old one";
    const QWindow* shown = qtWindowOf(window);
    ASSERT_NE(shown, nullptr);
    // Only the big icon is left at this point; the 2 x 2 one was taken away above and must be gone
    // from the Qt window as well.
    EXPECT_EQ(shown->icon().availableSizes(), (QList<QSize>{QSize(16, 16)}));
    destroyIcon(big);
    destroyIcon(small);
}

TEST(WindowTitles, ATopLevelWindowsTextIsItsTitleOnTheDesktop) {
    MessageLog log({});
    WindowGuard guard;
    WindowSpec params = popupSpec(10, 10, 100, 80);
    params.text = "First";
    const Hwnd window = guard.add(loggedWindow(log, params));
    ASSERT_NE(qtWindowOf(window), nullptr);
    EXPECT_EQ(qtWindowOf(window)->title(), QStringLiteral("First"));
    // The text is UTF-8: the two bytes c3 a9 are one character, U+00E9, in the Qt title expected
    // below.
    setWindowText(window, "Corvane - caf\xc3\xa9");
    EXPECT_EQ(qtWindowOf(window)->title(), QStringLiteral("Corvane - caf\u00e9"));
}

}  // namespace
}  // namespace gui_test
