// The main window's start-up: what it asks the graphics plug-in, and in
// which order; what it has made when it runs; how tall it makes itself.

#include <algorithm>
#include <fstream>
#include <iterator>

#include "app/skin/program_icon.h"
#include "app/status_texts.h"
#include "app/skin/skin_messages.h"
#include "app/tray_icon.h"
#include "tests/app/main_window_fixture.h"
#include "update/usable_address.h"

namespace corvane::app_test {
namespace {

using StartUp = MainWindowTest;

// The position of the first call of an export in the log; the log's size when there is none.
std::size_t firstCall(const RecorderLog& log, const std::string& name, int32_t layoutType = 0) {
    // Both name and layout type must match. LayoutDialog is called for the title bar and for the
    // main window, and the type tells the two apart; other exports are looked up with 0.
    const auto found = std::find_if(log.calls.begin(), log.calls.end(), [&](const RecordedCall& call) {
        return call.name == name && call.layoutType == layoutType;
    });
    // A missing call gets a position greater than that of any real one, so a caller has to compare
    // the result with the log's size before using it as an index.
    return static_cast<std::size_t>(found - log.calls.begin());
}

TEST_F(StartUp, SizesThenSkinsThenMakesItsButtonsThenLaysThemOut) {
    start({Plugin::Recorder, Plugin::Alpha, Plugin::Bravo});
    RecorderLog* log = recorderLog();
    ASSERT_NE(log, nullptr);
    // The positions below are compared as a chain in which each must be less than the next. As the
    // last one, layout, is checked against end, a call that is missing anywhere breaks the chain.
    const std::size_t end = log->calls.size();
    const std::size_t initialize = firstCall(*log, "InitializeGraphics");
    const std::size_t border = firstCall(*log, "GetBorderHeight");
    const std::size_t frame = firstCall(*log, "GetFrameBorderInfo");
    const std::size_t titleBar = firstCall(*log, "LayoutDialog", CV_LAYOUT_TITLE_BAR);
    const std::size_t font = firstCall(*log, "SetWindowFont");
    const std::size_t layout = firstCall(*log, "LayoutDialog", CV_LAYOUT_MAIN_WINDOW);
    ASSERT_LT(layout, end) << "the window was never laid out";
    EXPECT_LT(initialize, border);
    EXPECT_LT(border, frame) << "the height comes before the skin";
    EXPECT_LT(frame, titleBar);
    EXPECT_LT(titleBar, font) << "the buttons come after the skin";
    EXPECT_LT(font, layout) << "the layout comes after the buttons";
    // The window font goes to the Help button alone.
    EXPECT_EQ(std::count_if(log->calls.begin(), log->calls.end(),
                            [](const RecordedCall& call) { return call.name == "SetWindowFont"; }),
              1);
    EXPECT_EQ(log->calls[font].window, static_cast<CvHandle>(control(Command::Help)));
    // Alpha and Bravo have a row each, so 4 + 2 * 2 gives 8.
    EXPECT_EQ(log->calls[layout].rects.size(), 8u) << "4 + 2 rectangles per row";
}

// Each part is checked through window messages and the control tree, the way the desktop would see
// it. The monitor thread is checked first, because the title and the tip depend on its report.
TEST_F(StartUp, TheRunningWindowHasItsIconsTitleButtonsAndNotificationIcon) {
    start({Plugin::VetchDraw, Plugin::Alpha, Plugin::Bravo});
    EXPECT_TRUE(window().monitor() != nullptr && !window().monitor()->finished()) << "the monitor thread runs";
    EXPECT_EQ(static_cast<Hicon>(sendMessage(hwnd(), WM_GETICON, ICON_SMALL, 0)), programIcon());
    EXPECT_EQ(static_cast<Hicon>(sendMessage(hwnd(), WM_GETICON, ICON_BIG, 0)), programIcon());
    EXPECT_EQ(static_cast<Hicon>(sendMessage(hwnd(), WM_QUERYDRAGICON, 0, 0)), programIcon());
    // The monitor thread's first report names the PC's address in the title and the tip.
    const std::string address = addressText(currentUsableAddress(), "");
    // The report comes from another thread and is handled only while messages are pumped, so the
    // title is polled for up to 3 seconds. The expected address is looked up here, so the test
    // does not depend on the machine's address.
    EXPECT_TRUE(pumpUntil([&] { return getWindowText(hwnd()) == mainWindowTitle(address); }, 3000))
        << getWindowText(hwnd());
    // The title bar is a child control with a text of its own, which has to follow the window's.
    EXPECT_EQ(getWindowText(control(kTitleBarId)), mainWindowTitle(address));

    const auto icon = notifyIconOf(hwnd(), TrayIcon::kId);
    ASSERT_TRUE(icon.has_value()) << "no icon in the notification area";
    EXPECT_EQ(icon->tip, notificationTip(address, ""));
    EXPECT_EQ(icon->callbackMessage, WM_TRAY_NOTIFY);
    EXPECT_EQ(icon->icon, programIcon());

    // The rows come first (made as the plug-ins load), then the title bar,
    // then the server, Help and Options buttons: the Tab order.
    std::vector<int> ids;
    // Children are listed in their stacking order, which is also the Tab order. Controls with
    // other ids are left out so that they cannot disturb the comparison.
    for (const Hwnd child : childWindows(hwnd())) {
        const int id = getDlgCtrlId(child);
        if (id == kTitleBarId || (id >= 3000 && id < 5000) || id == 101 || id == 104 || id == 2005) ids.push_back(id);
    }
    // A row is a pair, 3000 + row for the name and 4000 + row for the switch, so the two plug-ins
    // give 3000, 4000, 3001, 4001.
    EXPECT_EQ(ids, (std::vector<int>{3000, 4000, 3001, 4001, kTitleBarId, 2005, 104, 101}));
    for (const int id : {101, 104, 2005}) {
        EXPECT_EQ(static_cast<DWORD>(getWindowLong(control(id), GWL_STYLE)), 0x5001000Bu) << id;
    }
    EXPECT_EQ(getWindowText(control(Command::ServerToggle)), "Server active");
    // Bravo was loaded second and so has row 1; both controls of a row carry the plug-in's name.
    EXPECT_EQ(getWindowText(control(3001)), "Bravo");
    EXPECT_EQ(getWindowText(control(4001)), "Bravo");
    EXPECT_TRUE(onTaskbar());
    EXPECT_TRUE(window().active());
    // Started without "/Minimized", a control has the focus.
    EXPECT_EQ(getTopLevel(getFocus()), hwnd());
}

// What the start-up posted itself, in the order the window took it.
std::vector<std::pair<UINT, WPARAM>> postedAtStartUp(const ObservedServerDlg& window) {
    // Only the two kinds of message that start-up uses for its next steps are kept, as others may
    // be queued in between. The WPARAM is kept too, because WM_COMMAND alone does not say which
    // command was meant.
    std::vector<std::pair<UINT, WPARAM>> posted;
    for (const Msg& message : window.queued) {
        if (message.message == WM_OPEN_OPTIONS || message.message == WM_COMMAND) {
            posted.emplace_back(message.message, message.wParam);
        }
    }
    return posted;
}

// At a first start (no settings file) the Options dialog's turn comes
// before the server's; otherwise only the server starts.
TEST_F(StartUp, AFirstStartAsksForTheOptionsBeforeTheServerStarts) {
    // No settings are passed, which is what makes this a first start.
    start({Plugin::VetchDraw});
    EXPECT_EQ(postedAtStartUp(window()),
              (std::vector<std::pair<UINT, WPARAM>>{{WM_OPEN_OPTIONS, 0}, {WM_COMMAND, Command::ServerToggle}}));
}

TEST_F(StartUp, WithASettingsFileOnlyTheServerStarts) {
    // Settings without a single extra preference still make a file, and it is the file's presence
    // that counts, not its contents.
    start({Plugin::VetchDraw}, settingsText(""));
    EXPECT_EQ(postedAtStartUp(window()), (std::vector<std::pair<UINT, WPARAM>>{{WM_COMMAND, Command::ServerToggle}}));
}

TEST_F(StartUp, TheShutDownSavesTheSettingsAndTakesTheIconAndTheMonitorAlong) {
    start({Plugin::VetchDraw, Plugin::Alpha}, settingsText("\t\t<Preference ID=\"Port\" Type=\"1\">@PORT@</Preference>\r\n"));
    // The handle and the monitor are fetched while the window exists and used after close(). The
    // monitor object must therefore outlive the window, or finished() could not be asked.
    const Hwnd self = hwnd();
    const MonitorThread* monitor = window().monitor();
    ASSERT_NE(monitor, nullptr);
    close();
    EXPECT_FALSE(isWindow(self));
    EXPECT_TRUE(monitor->finished()) << "the monitor thread still runs";
    EXPECT_FALSE(notifyIconOf(self, TrayIcon::kId).has_value()) << "the icon outlived the window";
    // The file is read only after close(), because the shut-down is what writes it.
    std::ifstream saved(file("Preferences.xml"));
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<Group ID=\"Alpha\""), std::string::npos) << text;
}

// The rows are those of the listed plug-ins. The Recorder, which the test adds itself, takes none.
struct HeightCase {
    std::vector<std::string> plugins;
    int rows;
};

// The test library finds this by the argument's namespace, so it must stay beside the type;
// otherwise a failure would print the case in a generic form.
void PrintTo(const HeightCase& param, std::ostream* out) { *out << param.rows << " rows"; }

class WindowHeight : public MainWindowTest, public ::testing::WithParamInterface<HeightCase> {};

// The window is the skin's border height + 40 per row + 60 tall, and
// VetchDraw gives each row 40 pixels between the server button and the bottom row.
TEST_P(WindowHeight, IsTheBorderAndFortyPerRowAndSixty) {
    std::vector<std::string> plugins = GetParam().plugins;
    // With an empty list the Recorder is the only plug-in, so it is also the one that supplies the
    // skin and its border height.
    plugins.push_back(Plugin::Recorder);
    start(plugins);
    const GraphicsHost& graphics = window().graphics();
    ASSERT_NE(graphics.active(), nullptr);
    const int border = graphics.borderHeight();
    // With a border of 0 the height below would come out right even if the skin's share were left
    // out.
    ASSERT_GT(border, 0);
    const RECT outer = getWindowRect(hwnd());
    // Three rows give border + 120 + 60 and no rows border + 60.
    EXPECT_EQ(outer.bottom - outer.top, border + 40 * GetParam().rows + 60);
    EXPECT_EQ(outer.right - outer.left, kMainWindowWidth);

    RecorderLog* log = recorderLog();
    ASSERT_NE(log, nullptr);
    const std::size_t layout = firstCall(*log, "LayoutDialog", CV_LAYOUT_MAIN_WINDOW);
    ASSERT_LT(layout, log->calls.size());
    // Three rows need 10 rectangles, none need 4.
    EXPECT_EQ(log->calls[layout].rects.size(), static_cast<std::size_t>(4 + 2 * GetParam().rows));
    // Rectangle 0 is the client area inside the skin.
    CvRect inside{0, 0, outer.right - outer.left, outer.bottom - outer.top};
    // The rectangle goes in as the whole window moved to the origin and is shrunk in place to what
    // the skin leaves free.
    graphics.AdjustClientRect(inside);
    const CvRect area = log->calls[layout].rects[0];
    EXPECT_EQ(area.top, inside.top);
    EXPECT_EQ(area.bottom, inside.bottom);

    const RECT server = getWindowRect(control(Command::ServerToggle));
    const RECT options = getWindowRect(control(Command::Options));
    EXPECT_EQ(server.bottom - server.top, 30);
    EXPECT_EQ(options.bottom - options.top, 30);
    // The running edge starts under the server button and moves to the bottom of each row, so a
    // gap or an overlap shows at the row that causes it.
    int top = server.bottom;
    for (int row = 0; row < GetParam().rows; ++row) {
        const RECT name = getWindowRect(control(3000 + row));
        const RECT onOff = getWindowRect(control(4000 + row));
        EXPECT_EQ(name.top, top) << "row " << row;
        EXPECT_EQ(name.bottom - name.top, 40) << "row " << row;
        EXPECT_EQ(onOff.top, name.top);
        EXPECT_EQ(onOff.right, name.left) << "the switch lies left of the name";
        top = name.bottom;
    }
    // Without rows this means that the Options button begins exactly where the server button ends.
    EXPECT_EQ(options.top, top) << "the rows fill the window down to the bottom row";
}

// No rows checks the fixed part of the height alone, and three rows check the share that grows.
INSTANTIATE_TEST_SUITE_P(Rows, WindowHeight,
                         ::testing::Values(HeightCase{{}, 0},
                                           HeightCase{{Plugin::Bookmarks, Plugin::Playdeck, Plugin::Alpha}, 3}));

// Without a graphics plug-in nothing says where the buttons go: the window
// is 60 pixels and its rows tall, and nothing is drawn.
TEST_F(StartUp, WithoutAGraphicsPlugInTheButtonsKeepEmptyRectangles) {
    // One row and no skin: the border's share drops out and 40 + 60 leaves a height of 100.
    start({Plugin::Alpha});
    EXPECT_EQ(window().graphics().active(), nullptr);
    const RECT outer = getWindowRect(hwnd());
    EXPECT_EQ(outer.bottom - outer.top, 40 + 60);
    // The title bar belongs to the skin and is not made at all, whereas the buttons below exist
    // and merely have no size.
    EXPECT_EQ(control(kTitleBarId), 0u);
    for (const int id : {101, 104, 2005, 3000, 4000}) {
        const RECT rect = getClientRect(control(id));
        EXPECT_EQ(rect.right - rect.left, 0) << id;
        EXPECT_EQ(rect.bottom - rect.top, 0) << id;
    }
}

// The value counts only when present is true; otherwise it is not looked at.
struct SingleUserCase {
    const char* name;
    std::string settings;
    bool present;
    bool value;
};

void PrintTo(const SingleUserCase& param, std::ostream* out) { *out << param.name; }

class SingleUserAtStartUp : public MainWindowTest, public ::testing::WithParamInterface<SingleUserCase> {};

TEST_P(SingleUserAtStartUp, IsAddedOnlyWithTheProgramsGroup) {
    start({Plugin::VetchDraw}, GetParam().settings);
    const Preference* single = window().programGroup().find("Single user");
    // The comparison works both ways, so a preference that turns up where none belongs fails just
    // like a missing one. It also stops the test before the value is read.
    ASSERT_EQ(single != nullptr, GetParam().present);
    if (single != nullptr) {
        EXPECT_EQ(single->Bool, GetParam().value);
    }
}

// With the program's group in the file, the preference is true when no user is listed and false
// when there is one. Without the group it is not added. The names become part of the test names,
// so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Settings, SingleUserAtStartUp,
    ::testing::Values(SingleUserCase{"GroupWithoutUsers", settingsText(""), true, true},
                      SingleUserCase{"GroupWithAUser",
                                     settingsText("", "\t<Users>\r\n\t\t<User Name=\"alice\" Security=\"100\" "
                                                      "AutoLogin=\"false\" Password=\"x\"/>\r\n\t</Users>\r\n"),
                                     true, false},
                      SingleUserCase{"NoGroup", "<?xml version=\"1.0\">\r\n<Preferences>\r\n</Preferences>\r\n",
                                     false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane::app_test
