// The rows of menu plug-ins: how each button is drawn, dragging a row onto
// another, the on/off switch (saved, and honoured by the phone's menu), and
// names that are empty or as long as a plug-in may make them.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <thread>

#include "app/dialogs/control_messages.h"
#include "server/sha1_hex.h"
#include "tests/app/main_window_fixture.h"

namespace corvane::app_test {
namespace {

using Rows = MainWindowTest;

// The plug-ins' names from the top row down, for comparing a whole order at once.
std::vector<std::string> order(const CServerDlg& window) {
    std::vector<std::string> names;
    for (const auto& menu : window.menus()) names.push_back(menu->Name);
    return names;
}

// One state of a menu plug-in and how its row must look: first the button with the name, then the
// on/off switch. Each has a plain colour and one that is added while the mouse is over it.
struct LookCase {
    const char* name;
    const char* plugin;
    const char* group;  // the plug-in's settings group, or nullptr
    std::string nameCaption;
    // Colours have blue in the highest byte and red in the lowest: 0xCCFFCC is light green,
    // 0xCCCCFF light red, and 0xFFCCCC the light blue of Options and Help.
    uint32_t nameColour, nameHot, nameText;
    int32_t switchStyle;
    uint32_t switchColour, switchHot;
};

// GoogleTest finds this by the parameter's type and prints the case's name in place of the
// struct's bytes.
void PrintTo(const LookCase& param, std::ostream* out) { *out << param.name; }

class RowLooks : public MainWindowTest, public ::testing::WithParamInterface<LookCase> {};

// The drawing table: each row's two buttons by its plug-in's state, hot or not.
TEST_P(RowLooks, FollowThePlugInsState) {
    const LookCase& param = GetParam();
    // A null group means that no settings file is written, so the plug-in shows its own defaults.
    // The group goes after the program's group, as a sibling of it.
    start({Plugin::Recorder, param.plugin}, param.group == nullptr ? std::string{} : settingsText("", param.group));
    // Row n has its name button at 3000 + n and its switch at 4000 + n. The recorder is a graphics
    // plug-in and takes no row, so the plug-in under test is row 0.
    const Hwnd name = control(3000);
    const Hwnd onOff = control(4000);

    RecordedButton drawn = paintNow(name);
    EXPECT_EQ(drawn.caption, param.nameCaption);
    EXPECT_EQ(drawn.style, CV_BUTTON_TEXT);
    // A button that is not hot passes one colour; a hot one passes two, the same plain colour
    // followed by the hot one.
    EXPECT_EQ(drawn.colours, (std::vector<uint32_t>{param.nameColour}));
    EXPECT_EQ(drawn.textColour, param.nameText);
    EXPECT_EQ(drawn.disabledTextColour, getSysColor(COLOR_GRAYTEXT));
    EXPECT_EQ(drawn.hot, 0);
    drawn = paintNow(onOff);
    // The switch carries the bare menu name, without the "<EMPTY>" or "<All items disabled>" that
    // the name button may add.
    EXPECT_EQ(drawn.caption, window().menus()[0]->Name);
    EXPECT_EQ(drawn.style, param.switchStyle);
    EXPECT_EQ(drawn.colours, (std::vector<uint32_t>{param.switchColour}));

    mouse().move(centreOf(name));
    pump();
    drawn = paintNow(name);
    EXPECT_EQ(drawn.hot, 1);
    EXPECT_EQ(drawn.colours, (std::vector<uint32_t>{param.nameColour, param.nameHot}));
    // Leaving the name button for the switch makes the switch the hot one; its style must not
    // change with that, only its colours.
    mouse().move(centreOf(onOff));
    pump();
    drawn = paintNow(onOff);
    EXPECT_EQ(drawn.hot, 1);
    EXPECT_EQ(drawn.style, param.switchStyle);
    EXPECT_EQ(drawn.colours, (std::vector<uint32_t>{param.switchColour, param.switchHot}));
}

// The two buttons depend on different things. The name turns dark with white text when no option
// is usable, whether the menu is on or off; the switch follows the menu's own Active flag. So in
// AllItemsDisabledAndOff the name keeps 0x333333 while the switch turns from 0xCCFFCC to 0xCCCCFF.
INSTANTIATE_TEST_SUITE_P(
    States, RowLooks,
    ::testing::Values(
        LookCase{"On", Plugin::Alpha, nullptr, "Alpha", 0xCCFFCC, 0x33FF33, 0, CV_BUTTON_ON, 0xCCFFCC, 0x33FF33},
        LookCase{"Off", Plugin::Alpha, "\t<Group ID=\"Alpha\" Active=\"false\">\r\n\t</Group>\r\n", "Alpha",
                 0xCCCCFF, 0x3333FF, 0, CV_BUTTON_OFF, 0xCCCCFF, 0x3333FF},
        LookCase{"AllItemsDisabled", Plugin::AllOff, nullptr, "Dormant <All items disabled>", 0x333333, 0x666666,
                 0xFFFFFF, CV_BUTTON_ON, 0xCCFFCC, 0x33FF33},
        LookCase{"AllItemsDisabledAndOff", Plugin::AllOff,
                 "\t<Group ID=\"Dormant\" Active=\"false\">\r\n\t</Group>\r\n", "Dormant <All items disabled>",
                 0x333333, 0x666666, 0xFFFFFF, CV_BUTTON_OFF, 0xCCCCFF, 0x3333FF},
        LookCase{"Empty", Plugin::Empty, nullptr, "Hollow <EMPTY>", 0x333333, 0x666666, 0xFFFFFF, CV_BUTTON_ON,
                 0xCCFFCC, 0x33FF33},
        // The options a user switched off in the settings count as off.
        LookCase{"OptionsSwitchedOffInTheSettings", Plugin::Charlie,
                 "\t<Group ID=\"Charlie\">\r\n\t\t<Preference ID=\"Option 0\" Active=\"false\" Name=\"Option 0\" "
                 "SecurityRequired=\"-1\" Index=\"0\"/>\r\n\t</Group>\r\n",
                 "Charlie <All items disabled>", 0x333333, 0x666666, 0xFFFFFF, CV_BUTTON_ON, 0xCCFFCC, 0x33FF33}),
    [](const auto& info) { return std::string(info.param.name); });

// These two belong to the window itself, so the recorder is enough and no menu plug-in is loaded.
TEST_F(Rows, OptionsAndHelpAreBlue) {
    start({Plugin::Recorder});
    for (const auto& [id, caption] : {std::pair{101, "&Options"}, std::pair{104, "&Help"}}) {
        const RecordedButton drawn = paintNow(control(id));
        EXPECT_EQ(drawn.caption, caption);
        EXPECT_EQ(drawn.style, CV_BUTTON_TEXT);
        EXPECT_EQ(drawn.colours, (std::vector<uint32_t>{0xFFCCCC}));
        EXPECT_EQ(drawn.textColour, 0u);
    }
}

// Drags a row's name button with the left button held through the points,
// in small steps as a hand moves the mouse.
void dragName(Mouse mouse, Hwnd from, std::vector<POINT> path) {
    POINT at = centreOf(from);
    mouse.move(at);
    mouse.press(at);
    for (const POINT point : path) {
        // About four pixels a step along the longer axis. A leg of 25 pixels gives 25 / 4 + 1 = 7
        // steps; the + 1 keeps a leg of no length from dividing by zero.
        const int steps = std::max(std::abs(point.x - at.x), std::abs(point.y - at.y)) / 4 + 1;
        for (int step = 1; step <= steps; ++step) {
            // Multiplying before dividing makes the last step land exactly on the point: for 25
            // pixels in 7 steps the first move is 3 pixels and the seventh is 25. The start stays
            // fixed until the leg is done, so rounding does not add up.
            mouse.move(POINT{at.x + (point.x - at.x) * step / steps, at.y + (point.y - at.y) * step / steps});
        }
        at = point;
    }
    mouse.release(at);
    pump();
}

// A drag by row numbers, counted from 0, and the order of the names it must leave.
struct DragCase {
    const char* name;
    int from;
    int to;  // -1: a point on no row
    std::vector<std::string> result;
};

void PrintTo(const DragCase& param, std::ostream* out) { *out << param.name; }

class DragRows : public MainWindowTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragRows, MoveThePlugInIntoTheRowDroppedOn) {
    const DragCase& param = GetParam();
    start({Plugin::VetchDraw, Plugin::Alpha, Plugin::Bravo, Plugin::Charlie});
    // Checked first because the row numbers of the cases rest on it: without saved places the
    // plug-ins stand in order of name.
    ASSERT_EQ(order(window()), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
    const Hwnd from = control(3000 + param.from);
    // For a drop on no row the target is the server's button, a place in the window that belongs
    // to no plug-in.
    const POINT target = param.to >= 0 ? centreOf(control(3000 + param.to)) : centreOf(control(Command::ServerToggle));
    // The first leg goes 25 pixels towards the target, down for a higher row and up otherwise, so
    // the drag has begun before it crosses other rows. With -1 as the target it goes up.
    dragName(mouse(), from, {offset(centreOf(from), 0, param.to > param.from ? 25 : -25), target});
    EXPECT_EQ(order(window()), param.result);
    // Each plug-in's Index has to equal its row, with no gaps or repeats, since the saved order is
    // read from it.
    for (std::size_t row = 0; row < window().menus().size(); ++row) {
        EXPECT_EQ(window().menus()[row]->Index, static_cast<int32_t>(row)) << "Index stays dense";
    }
    // The press went with the drag and ended with the release.
    for (std::size_t row = 0; row < window().rows().size(); ++row) {
        // A button that still believed itself pressed after the move would take later mouse input
        // wrongly, so every row is asked and not just the two involved.
        EXPECT_FALSE(window().rows().nameButton(row).pressing()) << row;
    }
    EXPECT_EQ(getCapture(), 0u);
}

// A drop moves one plug-in and shifts those between; it does not swap two. Alpha dropped on row 2
// lets Bravo and Charlie move up to rows 0 and 1, whereas a swap would give Charlie, Bravo, Alpha.
INSTANTIATE_TEST_SUITE_P(Drags, DragRows,
                         ::testing::Values(DragCase{"FirstOntoLast", 0, 2, {"Bravo", "Charlie", "Alpha"}},
                                           DragCase{"LastOntoFirst", 2, 0, {"Charlie", "Alpha", "Bravo"}},
                                           DragCase{"MiddleOntoLast", 1, 2, {"Alpha", "Charlie", "Bravo"}},
                                           DragCase{"OntoNoRow", 0, -1, {"Alpha", "Bravo", "Charlie"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The drag goes on from the row it moved into, and letting go there clicks nothing.
TEST_F(Rows, ADragGoesOnOverFurtherRowsAndReleasesWithoutAClick) {
    start({Plugin::VetchDraw, Plugin::Alpha, Plugin::Bravo, Plugin::Charlie});
    const POINT first = centreOf(control(3000));
    // The path stops at row 1 on its way. Alpha moves there first, giving Bravo, Alpha, Charlie,
    // and then on to row 2 with the button still held.
    dragName(mouse(), control(3000), {offset(first, 0, 25), centreOf(control(3001)), centreOf(control(3002))});
    EXPECT_EQ(order(window()), (std::vector<std::string>{"Bravo", "Charlie", "Alpha"}));
    // Dragged back up the same way.
    const POINT last = centreOf(control(3002));
    // Control ids belong to the places and not to the plug-ins, so after the first drag Alpha is
    // the one at 3002.
    dragName(mouse(), control(3002), {offset(last, 0, -25), centreOf(control(3001)), centreOf(control(3000))});
    EXPECT_EQ(order(window()), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
}

TEST_F(Rows, ADragOverTheSourceRowOrFromAnotherButtonChangesNothing) {
    start({Plugin::VetchDraw, Plugin::Alpha, Plugin::Bravo, Plugin::Charlie});
    const auto& rows = window().rows();
    POINT onItself = centreOf(control(3000));
    // The message is sent straight to the window, with the point in wParam and the dragged
    // button's object in lParam. Sending is synchronous, so the local point is still alive while
    // it is read.
    sendMessage(hwnd(), WM_BUTTON_DRAGGED, reinterpret_cast<WPARAM>(&onItself),
                reinterpret_cast<LPARAM>(&rows.nameButton(0)));
    POINT onRow2 = centreOf(control(3002));
    // The point lies on another row this time, but the source is a switch, and only name buttons
    // move a row.
    sendMessage(hwnd(), WM_BUTTON_DRAGGED, reinterpret_cast<WPARAM>(&onRow2),
                reinterpret_cast<LPARAM>(&rows.switchButton(0)));
    EXPECT_EQ(order(window()), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
}

// The order is the plug-ins' Index, saved with their groups: the next start
// shows them as they were left, and new plug-ins below.
TEST_F(Rows, TheDraggedOrderIsSavedAndComesBack) {
    start({Plugin::VetchDraw, Plugin::Alpha, Plugin::Bravo, Plugin::Charlie});
    dragName(mouse(), control(3000), {offset(centreOf(control(3000)), 0, 25), centreOf(control(3002))});
    // The file is read only after the window has closed, when the new order has been saved.
    close();
    std::ifstream saved(file("Preferences.xml"));
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<Group ID=\"Alpha\" Index=\"2\">"), std::string::npos) << text;
    // The links and the saved Preferences.xml of the first run are still in the folder, so only
    // the new plug-in is named and no settings are given. Hollow has no saved Index and comes
    // after the three that have one.
    start({Plugin::Empty});
    EXPECT_EQ(order(window()), (std::vector<std::string>{"Bravo", "Charlie", "Alpha", "Hollow"}));
}

TEST_F(Rows, TheSwitchTakesAMenuOffThePhonesMainMenuAndIsSaved) {
    // The phone has to log in before it sees the main menu: the settings name one user, with the
    // SHA-1 of the password in hex, and the server listens on the fixture's free port.
    start({Plugin::VetchDraw, Plugin::Connection, Plugin::Alpha, Plugin::Bravo},
          settingsText("\t\t<Preference ID=\"Port\" Type=\"1\">@PORT@</Preference>\r\n"
                       "\t\t<Preference ID=\"Single user\" Type=\"3\">true</Preference>\r\n",
                       "\t<Users>\r\n\t\t<User Name=\"SINGLE_USER\" AutoLogin=\"false\" Password=\"" +
                           sha1Hex("solo") + "\"/>\r\n\t</Users>\r\n"));
    ASSERT_TRUE(pumpUntil([this] { return window().serverActive(); })) << "the server did not start";
    std::smatch match;
    // Kept in a variable because the match refers to this text; the session is copied out of it
    // two lines further down.
    const std::string deck = phoneGet(port(), "/");
    ASSERT_TRUE(std::regex_search(deck, match, std::regex("name=\"Session\" value=\"([0-9a-f]{40})\""))) << deck;
    const std::string session = match[1].str();
    // The redirect is the sign of an accepted login; from here on the session opens the main menu.
    ASSERT_NE(phoneGet(port(), "/Login/?Session=" + session + "&Password=solo").find("302"), std::string::npos);
    std::string menu = phoneGet(port(), "/?Session=" + session);
    // Both menus have to be there before the click, or Bravo's absence afterwards would prove
    // nothing.
    ASSERT_NE(menu.find(">Alpha<"), std::string::npos) << menu;
    ASSERT_NE(menu.find(">Bravo<"), std::string::npos) << menu;

    // Row 1's switch, which is Bravo's: the Connection plug-in takes no row, so Alpha is row 0.
    mouse().click(centreOf(control(4001)));
    pump();
    EXPECT_FALSE(window().menus()[1]->Active);
    // The same session asks again without a new login, so the switch has to act on a phone that is
    // already connected.
    menu = phoneGet(port(), "/?Session=" + session);
    EXPECT_NE(menu.find(">Alpha<"), std::string::npos) << menu;
    EXPECT_EQ(menu.find(">Bravo<"), std::string::npos) << "a switched-off menu is offered: " << menu;

    close();
    std::ifstream saved(file("Preferences.xml"));
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<Group ID=\"Bravo\" Active=\"false\""), std::string::npos) << text;
    // Alpha was left on, so its group must not be saved as switched off along with Bravo's.
    EXPECT_EQ(text.find("<Group ID=\"Alpha\" Active=\"false\""), std::string::npos) << text;
}

// A plug-in may report an empty name or one of 255 characters: its row is
// drawn with the whole caption and nothing of it reaches another button.
TEST_F(Rows, EmptyAndLongestNamesDrawWithinTheirButtons) {
    start({Plugin::Recorder, Plugin::Alpha, Plugin::Long, Plugin::Nameless});
    ASSERT_EQ(window().menus().size(), 3u);
    // Unplaced plug-ins sort by menu name: "" first, then "Alpha", then the W's.
    EXPECT_EQ(window().menus()[0]->Name, "");
    EXPECT_EQ(window().menus()[1]->Name, "Alpha");
    EXPECT_EQ(window().menus()[2]->Name, std::string(255, 'W'));
    EXPECT_EQ(paintNow(control(3000)).caption, "");
    EXPECT_EQ(paintNow(control(3002)).caption, std::string(255, 'W'));
    // With an empty name the tip ends in the blank that would stand before the name.
    EXPECT_EQ(askTip(hwnd(), control(4000)), "Click to disable ");
    EXPECT_EQ(askTip(hwnd(), control(4002)), "Click to disable " + std::string(255, 'W'));

    // Every on/off button looks the same whatever the name beside it.
    auto picture = [this](int id) {
        updateWindow(control(id));
        const RECT rect = getClientRect(control(id));
        const Hdc dc = getDC(control(id));
        std::vector<COLORREF> pixels;
        for (int y = 0; y < rect.bottom; ++y) {
            for (int x = 0; x < rect.right; ++x) pixels.push_back(getPixel(dc, x, y));
        }
        releaseDC(control(id), dc);
        return pixels;
    };
    // Lets pending paints and mouse messages finish first. start() parked the mouse away from the
    // window, so no switch is hot and the pictures can match.
    pump();
    const std::vector<COLORREF> besideAlpha = picture(4001);
    // Buttons without any area would give empty pictures that all compare equal, so the reference
    // must have pixels.
    ASSERT_FALSE(besideAlpha.empty());
    // Row 0 has the empty name and row 2 the one of 255 letters; Alpha's switch between them is
    // the reference for both.
    EXPECT_EQ(picture(4000), besideAlpha);
    EXPECT_EQ(picture(4002), besideAlpha);
}

}  // namespace
}  // namespace corvane::app_test
