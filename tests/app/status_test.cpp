// Where phones reach the PC and whether the server runs, as the title, the
// notification tip and the server button tell it; the tooltips.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/skin/skin_messages.h"
#include "app/status_texts.h"
#include "app/tray_icon.h"
#include "platform/controls.h"
#include "tests/app/main_window_fixture.h"
#include "update/monitor_thread.h"

namespace corvane::app_test {
namespace {

// 192.168.1.20 as the monitor thread reports it: in network byte order.
uint32_t address(const char* dotted) {
    in_addr parsed{};
    inet_pton(AF_INET, dotted, &parsed);
    return parsed.s_addr;
}

// One report and the texts expected from it. The address text is worked out first, and both the
// title and the tip are then built from it.
struct AddressCase {
    const char* name;
    const char* dotted;  // nullptr: no usable address
    // Holds the port as ready-made text with its leading blank and brackets, or nothing while no
    // server listens. The tip puts one more blank in front of it, which is why two blanks stand
    // before the bracket.
    std::string portText;
    std::string address;
    std::string tip;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AddressCase. Without it a failing case would be printed as raw bytes instead of by its name.
void PrintTo(const AddressCase& param, std::ostream* out) { *out << param.name; }

class AddressTexts : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressTexts, NameTheAddressAndAPortOtherThan80) {
    const AddressCase& param = GetParam();
    // A null address becomes 0, the same value the monitor message carries when there is no usable
    // address.
    const std::string text = addressText(param.dotted != nullptr ? address(param.dotted) : 0, param.portText);
    EXPECT_EQ(text, param.address);
    EXPECT_EQ(mainWindowTitle(text), "Corvane - " + param.address);
    // The tip gets the finished address text and the port text, so port 80 still appears here
    // although the address leaves it out.
    EXPECT_EQ(notificationTip(text, param.portText), param.tip);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, AddressTexts,
    ::testing::Values(
        AddressCase{"Port8080", "192.168.1.20", " (Port 8080)", "http://192.168.1.20:8080",
                    "http://192.168.1.20:8080  (Port 8080)"},
        AddressCase{"Port80", "10.0.0.7", " (Port 80)", "http://10.0.0.7", "http://10.0.0.7  (Port 80)"},
        AddressCase{"NotListening", "10.0.0.7", "", "http://10.0.0.7", "http://10.0.0.7 "},
        AddressCase{"NoAddress", nullptr, " (Port 8080)", "No usable IP address detected",
                    "No usable IP address detected  (Port 8080)"},
        // 63 characters at most: the tip of a long address loses its end.
        AddressCase{"LongTipIsCut", "255.255.255.255", " (Port 65535) and more than a tip holds",
                    "http://255.255.255.255:65535",
                    std::string("http://255.255.255.255:65535  (Port 65535) and more than a tip holds").substr(0, 63)}),
    [](const auto& info) { return std::string(info.param.name); });

// The caption puts state and port in a single pair of brackets. With no port text the comma and
// its blank remain, giving "(inactive, )", and the button tests further down compare with exactly
// that.
TEST(ServerCaption, HasTwoBlanksAfterTheCommaWhileActiveAndNoneWhenInactive) {
    EXPECT_EQ(serverCaption(true, portTextFor(8080)), "Server (active,  Port 8080)");
    EXPECT_EQ(serverCaption(false, ""), "Server (inactive, )");
    // The tip names what a click would do, so it is the opposite of the present state: an active
    // server offers to disable. The part in brackets is the same for both.
    EXPECT_EQ(serverButtonTip(true), "Click here to disable the server (enabled allows for remote access)");
    EXPECT_EQ(serverButtonTip(false), "Click here to enable the server (enabled allows for remote access)");
}

// Why a start failed, from the connection plug-in's words, as the server
// button's tooltip and the notification tip say it.
struct FailureCase {
    const char* name;
    int32_t port;
    std::string message;
    ServerFailure::Kind kind;
    std::string reason;  // after the tooltip's " - "
    std::string note;    // in the tip, where the port text stands while listening
};

void PrintTo(const FailureCase& param, std::ostream* out) { *out << param.name; }

class FailureTexts : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureTexts, SayWhyTheServerIsOffAndFitTheTip) {
    const FailureCase& c = GetParam();
    const ServerFailure failure = listenFailure(c.port, c.message, 1024);
    EXPECT_EQ(failure.What, c.kind);
    EXPECT_EQ(failureReason(failure), c.reason);
    EXPECT_EQ(serverButtonTip(false, &failure),
              "Click here to enable the server (enabled allows for remote access) - " + c.reason);
    EXPECT_EQ(serverButtonTip(true, &failure), "Click here to disable the server (enabled allows for remote access)")
        << "a listening server has no reason to be off";
    EXPECT_EQ(failureNote(failure), c.note);
    // Cut to the tip's 63 characters, as the plug-in's own words may need.
    EXPECT_EQ(notificationTip("http://10.0.0.7", "", failureNote(failure)), ("http://10.0.0.7 " + c.note).substr(0, 63));
    // With the longest address text the note of a port in use or refused still fits the 63 characters.
    const std::string longest = notificationTip("No usable IP address detected", "", failureNote(failure));
    if (c.kind != ServerFailure::Kind::Other) {
        EXPECT_EQ(longest, "No usable IP address detected " + c.note);
    }
    EXPECT_LE(longest.size(), 63u);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, FailureTexts,
    ::testing::Values(
        FailureCase{"PortInUse", 8080, "Port 8080: Address already in use", ServerFailure::Kind::PortInUse,
                    "port 8080 is in use by another program", " (Port 8080 in use)"},
        FailureCase{"PrivilegedPort", 80, "Port 80: Permission denied", ServerFailure::Kind::NoPermission,
                    "no permission for port 80, which is below 1024", " (Port 80 not permitted)"},
        FailureCase{"HighestPrivilegedPort", 1023, "Port 1023: Permission denied", ServerFailure::Kind::NoPermission,
                    "no permission for port 1023, which is below 1024", " (Port 1023 not permitted)"},
        // Refused above the privileged ports: by a security module, say, not for being below 1024.
        FailureCase{"RefusedAbove1024", 65535, "Port 65535: Permission denied", ServerFailure::Kind::NoPermission,
                    "no permission for port 65535", " (Port 65535 not permitted)"},
        FailureCase{"AnythingElse", 8080, "Port 8080: Cannot assign requested address", ServerFailure::Kind::Other,
                    "Port 8080: Cannot assign requested address",
                    " (Server off: Port 8080: Cannot assign requested address)"},
        FailureCase{"NoReason", 8080, "", ServerFailure::Kind::Other, "the connection plug-in gave no reason",
                    " (Server off)"}),
    [](const auto& info) { return std::string(info.param.name); });

using Status = MainWindowTest;

// What the connection plug-in reports of its listening endpoint.
ConnectionRecord listener(int32_t port, int32_t closed) {
    // Fields not set here are zero. A closed value of 0 means the endpoint listens; the tests use
    // 1 for one that does not.
    ConnectionRecord record{};
    record.port = port;
    record.closed = closed;
    return record;
}

// The listening report has to come before the address. The title is put together when an address
// arrives, from that address and the port known by then; in the other order it would lack :8080
// until a later address report.
TEST_F(Status, AnAddressReportSetsTheTitleAndTheTip) {
    start({Plugin::VetchDraw});
    ConnectionRecord listening = listener(8080, 0);
    // The message carries a pointer to a local record. That works because sendMessage has handled
    // it by the time it returns, which is also why the checks below need no pump.
    sendMessage(hwnd(), WM_LISTEN_STATE, 0, reinterpret_cast<LPARAM>(&listening));
    sendMessage(hwnd(), WM_MONITOR_ADDRESS, address("192.168.1.20"), 0);
    EXPECT_EQ(getWindowText(hwnd()), "Corvane - http://192.168.1.20:8080");
    // The title bar is a control with a text of its own, so it is checked beside the window's
    // text.
    EXPECT_EQ(getWindowText(control(kTitleBarId)), "Corvane - http://192.168.1.20:8080");
    EXPECT_EQ(notifyIconOf(hwnd(), TrayIcon::kId)->tip, "http://192.168.1.20:8080  (Port 8080)");
    // Address 0 withdraws the address. The title then loses its port as well, while the tip still
    // shows the port, since the server goes on listening.
    sendMessage(hwnd(), WM_MONITOR_ADDRESS, 0, 0);
    EXPECT_EQ(getWindowText(hwnd()), "Corvane - No usable IP address detected");
    EXPECT_EQ(notifyIconOf(hwnd(), TrayIcon::kId)->tip, "No usable IP address detected  (Port 8080)");
}

// Port 80 adds nothing to the title, so a server moving to it leaves the
// title, and with it the tip, as they were until the title changes.
TEST_F(Status, TheTipFollowsOnlyAChangedTitle) {
    start({Plugin::VetchDraw});
    sendMessage(hwnd(), WM_MONITOR_ADDRESS, address("10.0.0.7"), 0);
    // No listening report has arrived yet, so the port text is empty and the tip ends in the
    // joining blank.
    EXPECT_EQ(notifyIconOf(hwnd(), TrayIcon::kId)->tip, "http://10.0.0.7 ");
    ConnectionRecord onEighty = listener(80, 0);
    sendMessage(hwnd(), WM_LISTEN_STATE, 0, reinterpret_cast<LPARAM>(&onEighty));
    // The same address with port 80 gives the same title as before, so the tip is not rebuilt and
    // does not yet mention the port.
    sendMessage(hwnd(), WM_MONITOR_ADDRESS, address("10.0.0.7"), 0);
    EXPECT_EQ(getWindowText(hwnd()), "Corvane - http://10.0.0.7");
    EXPECT_EQ(notifyIconOf(hwnd(), TrayIcon::kId)->tip, "http://10.0.0.7 ") << "an unchanged title changes nothing";
    // The new address changes the title. The tip is rebuilt with it and now shows port 80, which
    // had been reported two messages earlier.
    sendMessage(hwnd(), WM_MONITOR_ADDRESS, address("10.0.0.8"), 0);
    EXPECT_EQ(notifyIconOf(hwnd(), TrayIcon::kId)->tip, "http://10.0.0.8  (Port 80)");
}

// With no plug-in loaded there is no title bar control, and the address message then leaves the
// window's text and the tip at their starting value, the bare program name.
TEST_F(Status, WithoutATitleBarAnAddressReportChangesNothing) {
    start({});
    sendMessage(hwnd(), WM_MONITOR_ADDRESS, address("10.0.0.7"), 0);
    EXPECT_EQ(getWindowText(hwnd()), "Corvane");
    EXPECT_EQ(notifyIconOf(hwnd(), TrayIcon::kId)->tip, "Corvane");
}

// A listening report and how the server button should be drawn after it. The first colour is used
// at rest; the second joins it while the mouse is over the button.
struct ListenCase {
    const char* name;
    int32_t port;
    int32_t closed;
    std::string caption;
    uint32_t colour;
    uint32_t hotColour;
};

void PrintTo(const ListenCase& param, std::ostream* out) { *out << param.name; }

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test base beside the one that MainWindowTest already has.
class ServerButton : public MainWindowTest, public ::testing::WithParamInterface<ListenCase> {};

TEST_P(ServerButton, ShowsWhatTheConnectionPlugInReported) {
    const ListenCase& param = GetParam();
    start({Plugin::Recorder});
    ConnectionRecord report = listener(param.port, param.closed);
    sendMessage(hwnd(), WM_LISTEN_STATE, 0, reinterpret_cast<LPARAM>(&report));
    EXPECT_EQ(window().serverActive(), param.closed == 0);
    // The Recorder plug-in stands in for a drawing plug-in, and paintNow hands back what the
    // button asked it to draw: caption, style and colours.
    const RecordedButton drawn = paintNow(control(Command::ServerToggle));
    EXPECT_EQ(drawn.caption, param.caption);
    EXPECT_EQ(drawn.style, CV_BUTTON_TEXT);
    // At rest the list holds a single colour. The hover colour must be absent, not merely unused.
    EXPECT_EQ(drawn.colours, (std::vector<uint32_t>{param.colour}));
    EXPECT_EQ(drawn.textColour, 0u);

    // The move has to be pumped before the next paint, so that the button has noticed the mouse
    // and draws itself as hot.
    mouse().move(centreOf(control(Command::ServerToggle)));
    pump();
    const RecordedButton hot = paintNow(control(Command::ServerToggle));
    EXPECT_EQ(hot.hot, 1);
    EXPECT_EQ(hot.colours, (std::vector<uint32_t>{param.colour, param.hotColour}));
}

// Both reports carry port 8080. In the failed one the caption leaves it out, so the closed value
// decides whether the port is shown, not the port number.
INSTANTIATE_TEST_SUITE_P(Reports, ServerButton,
                         ::testing::Values(ListenCase{"Listening", 8080, 0, "Server (active,  Port 8080)", 0xFFCCCC,
                                                      0xFF3333},
                                           ListenCase{"Failed", 8080, 1, "Server (inactive, )", 0xCCCCFF, 0x3333FF}),
                         [](const auto& info) { return std::string(info.param.name); });

// Before any report the caption is the same as after a failed one, so the button never claims a
// server that nobody has confirmed.
TEST_F(Status, BeforeTheConnectionPlugInReportsTheServerShowsInactive) {
    start({Plugin::Recorder});
    EXPECT_EQ(paintNow(control(Command::ServerToggle)).caption, "Server (inactive, )");
}

// A port another program holds: the server shows inactive, stderr says
// why, and the window goes on working.
TEST_F(Status, APortAlreadyTakenShowsTheServerInactiveAndTheReason) {
    int port = 0;
    const int taken = holdPortOnEveryAddress(port);
    ASSERT_GT(port, 0);

    ::testing::internal::CaptureStderr();
    start({Plugin::Recorder, Plugin::Connection, Plugin::Alpha},
          settingsText("\t\t<Preference ID=\"Port\" Type=\"1\">" + std::to_string(port) + "</Preference>\r\n"));
    pumpUntil([] { return false; }, 300);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Corvane: the server could not start: Port " + std::to_string(port) + ": "), std::string::npos)
        << said;
    EXPECT_FALSE(window().serverActive());
    EXPECT_EQ(paintNow(control(Command::ServerToggle)).caption, "Server (inactive, )");
    // The window says why: the server button's tooltip, and the tip once the address is reported.
    const std::string inUse = "port " + std::to_string(port) + " is in use by another program";
    EXPECT_EQ(askTip(hwnd(), control(Command::ServerToggle)),
              "Click here to enable the server (enabled allows for remote access) - " + inUse);
    sendMessage(hwnd(), WM_MONITOR_ADDRESS, address("10.0.0.7"), 0);
    EXPECT_EQ(getWindowText(hwnd()), "Corvane - http://10.0.0.7");
    EXPECT_EQ(notifyIconOf(hwnd(), TrayIcon::kId)->tip, "http://10.0.0.7  (Port " + std::to_string(port) + " in use)");

    // The rest of the window works: a row switches, and the server tries again.
    mouse().click(centreOf(control(4000)));
    pump();
    EXPECT_FALSE(window().menus()[0]->Active);
    ::close(taken);
    mouse().click(centreOf(control(Command::ServerToggle)));
    ASSERT_TRUE(pumpUntil([this] { return window().serverActive(); })) << "the freed port was not taken";
    EXPECT_EQ(paintNow(control(Command::ServerToggle)).caption, "Server (active,  Port " + std::to_string(port) + ")");
    EXPECT_EQ(askTip(hwnd(), control(Command::ServerToggle)),
              "Click here to disable the server (enabled allows for remote access)");
    sendMessage(hwnd(), WM_MONITOR_ADDRESS, address("10.0.0.7"), 0);
    EXPECT_EQ(notifyIconOf(hwnd(), TrayIcon::kId)->tip,
              "http://10.0.0.7:" + std::to_string(port) + "  (Port " + std::to_string(port) + ")");
}

// A failed start leaves the title as it was, and the tip still takes up
// why at the next address report, and drops it again once the server
// listens, also on port 80, where the title stays the same throughout.
TEST_F(Status, TheTipFollowsWhyTheServerIsOffThoughTheTitleStaysTheSame) {
    start({Plugin::VetchDraw});
    sendMessage(hwnd(), WM_MONITOR_ADDRESS, address("10.0.0.7"), 0);
    ASSERT_EQ(notifyIconOf(hwnd(), TrayIcon::kId)->tip, "http://10.0.0.7 ");
    ConnectionRecord failed = listener(80, 1);
    sendMessage(hwnd(), WM_LISTEN_STATE, 0, reinterpret_cast<LPARAM>(&failed));
    ASSERT_TRUE(window().serverFailure().has_value());
    sendMessage(hwnd(), WM_MONITOR_ADDRESS, address("10.0.0.7"), 0);
    EXPECT_EQ(getWindowText(hwnd()), "Corvane - http://10.0.0.7");
    // Without a connection plug-in there is nobody to ask why.
    EXPECT_EQ(notifyIconOf(hwnd(), TrayIcon::kId)->tip, "http://10.0.0.7  (Server off)");
    EXPECT_EQ(askTip(hwnd(), control(Command::ServerToggle)),
              "Click here to enable the server (enabled allows for remote access) - the connection plug-in gave no "
              "reason");

    ConnectionRecord onEighty = listener(80, 0);
    sendMessage(hwnd(), WM_LISTEN_STATE, 0, reinterpret_cast<LPARAM>(&onEighty));
    EXPECT_FALSE(window().serverFailure().has_value());
    sendMessage(hwnd(), WM_MONITOR_ADDRESS, address("10.0.0.7"), 0);
    EXPECT_EQ(getWindowText(hwnd()), "Corvane - http://10.0.0.7");
    EXPECT_EQ(notifyIconOf(hwnd(), TrayIcon::kId)->tip, "http://10.0.0.7  (Port 80)");
}

// Two server commands before the plug-in reported on the first (clicks
// faster than the report, or commands queued together) ask it to listen
// once: a second Listen could only fail on the port the first holds, and
// its report would show the listening server as stopped, with nothing left
// to stop it by.
TEST_F(Status, TwoServerCommandsBeforeTheReportListenOnce) {
    start({Plugin::VetchDraw, Plugin::Connection},
          settingsText("\t\t<Preference ID=\"Port\" Type=\"1\">@PORT@</Preference>\r\n"));
    ASSERT_TRUE(pumpUntil([this] { return window().serverActive(); }));
    const POINT button = centreOf(control(Command::ServerToggle));
    // The first click stops the running server. The two checks after it make sure that the program
    // shows it stopped and that its port is free again, so the next Listen has a fair start.
    mouse().click(button);
    pump();
    ASSERT_FALSE(window().serverActive());
    ASSERT_TRUE(portFree(port()));

    // Both commands are sent without pumping in between, so no report can be handled before the
    // second one. The window still shows inactive then, and a plain look at that state would make
    // it listen twice.
    sendMessage(hwnd(), WM_COMMAND, Command::ServerToggle, 0);
    sendMessage(hwnd(), WM_COMMAND, Command::ServerToggle, 0);
    // Waiting for the active state would end at the first report. The full wait lets a second,
    // failing report arrive too, if there is one, before the state is checked.
    pumpUntil([] { return false; }, 300);
    EXPECT_TRUE(window().serverActive()) << "the server listens but shows stopped";
    EXPECT_EQ(window().portText(), " (Port " + std::to_string(port()) + ")");
    mouse().click(button);
    pump();
    EXPECT_FALSE(window().serverActive());
    // The free port shows that the single stop reached the one listener there was.
    EXPECT_TRUE(pumpUntil([this] { return portFree(port()); }, 2000)) << "a listener was left that nothing can stop";
}

using ToolTips = MainWindowTest;

TEST_F(ToolTips, EveryButtonExplainsItself) {
    // The three menus cover three cases: Alpha has a security of 50, Bravo a negative one and is
    // switched off, and Charlie has no stored group at all.
    start({Plugin::VetchDraw, Plugin::Alpha, Plugin::Bravo, Plugin::Charlie},
          settingsText("\t\t<Preference ID=\"Single user\" Type=\"3\">false</Preference>\r\n",
                       "\t<Group ID=\"Alpha\" SecurityRequired=\"50\">\r\n\t</Group>\r\n"
                       "\t<Group ID=\"Bravo\" SecurityRequired=\"-2\" Active=\"false\">\r\n\t</Group>\r\n"));
    // The numbers from 3000 and from 4000 count through the menus in their order, so the table
    // below holds for exactly three of them.
    ASSERT_EQ(window().menus().size(), 3u);
    // The title bar's tip is the title, here the one of a PC without a usable address.
    sendMessage(hwnd(), WM_MONITOR_ADDRESS, 0, 0);
    // The on and off tips again name what a click does: Bravo is stored as inactive, so its tip
    // offers to enable it. A security of -2 is shown as a number, while Charlie, with nothing
    // stored, is open to any user.
    const std::vector<std::pair<int, std::string>> expected = {
        {kTitleBarId, "Corvane - No usable IP address detected"},
        {101, "Click here to change program preferences"},
        {104, "Click here for a list of ways to get Help with Corvane"},
        {2005, "Click here to enable the server (enabled allows for remote access)"},
        {3000, "The first row - Min security: 50"},
        {3001, "The second row - Min security: -2"},
        {3002, "The third row - Any user can access menu"},
        {4000, "Click to disable Alpha"},
        {4001, "Click to enable Bravo"},
        {4002, "Click to disable Charlie"},
    };
    for (const auto& [id, text] : expected) EXPECT_EQ(askTip(hwnd(), control(id)), text) << id;
    // Other windows of it get none, and only tools named by their window are answered.
    EXPECT_EQ(askTip(hwnd(), getDlgItem(control(kTitleBarId), kCloseButtonId)), "");
    // This request names its tool by the control number 2005, which is the server button and would
    // have a tip if asked by window. The request must come back untouched, with a null pointer and
    // an empty text.
    ToolTipTextRequest byId;
    byId.header = NotifyHeader{0, 2005, TTN_NEEDTEXTA};
    sendMessage(hwnd(), WM_NOTIFY, 2005, reinterpret_cast<LPARAM>(&byId));
    EXPECT_EQ(byId.textPointer, nullptr);
    EXPECT_STREQ(byId.text, "");

    ConnectionRecord listening = listener(8080, 0);
    sendMessage(hwnd(), WM_LISTEN_STATE, 0, reinterpret_cast<LPARAM>(&listening));
    // The text is worked out when it is asked for, so the same button changes its tip after the
    // report without being registered again.
    EXPECT_EQ(askTip(hwnd(), control(2005)), "Click here to disable the server (enabled allows for remote access)");
    sendMessage(hwnd(), WM_MONITOR_ADDRESS, address("10.0.0.7"), 0);
    EXPECT_EQ(askTip(hwnd(), control(kTitleBarId)), "Corvane - http://10.0.0.7:8080");
}

// Alpha has the same security of 50 as in the test above, but with a single user the tip ends
// after the row's description.
TEST_F(ToolTips, ForASingleUserTheMenusSecurityIsLeftOut) {
    start({Plugin::VetchDraw, Plugin::Alpha},
          settingsText("\t\t<Preference ID=\"Single user\" Type=\"3\">true</Preference>\r\n",
                       "\t<Group ID=\"Alpha\" SecurityRequired=\"50\">\r\n\t</Group>\r\n"));
    EXPECT_EQ(askTip(hwnd(), control(3000)), "The first row");
}

// The tooltip control itself asks when the mouse rests on a button.
TEST_F(ToolTips, RestingTheMouseOnAButtonShowsItsTip) {
    start({Plugin::VetchDraw, Plugin::Alpha});
    // A short delay keeps the test quick; the waits below are upper limits and end as soon as the
    // tip shows.
    window().toolTip().setInitialDelay(20);
    mouse().move(centreOf(control(Command::Options)));
    ASSERT_TRUE(pumpUntil([this] { return window().toolTip().showing(); }, 3000));
    EXPECT_EQ(window().toolTip().shownText(), "Click here to change program preferences");
    mouse().move(centreOf(control(4000)));
    // The first tip may still be showing when the mouse arrives, so the wait is for the new text
    // rather than for any visible tip.
    ASSERT_TRUE(pumpUntil([this] { return window().toolTip().shownText() == "Click to disable Alpha"; }, 3000));
}

}  // namespace
}  // namespace corvane::app_test
