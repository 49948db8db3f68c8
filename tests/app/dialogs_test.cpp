// The configuration dialogs as the main window opens them: the Options
// button and the name buttons, each dialog run modally from the window and
// driven from inside its modal loop by real input, with the real server
// listening on loopback ports and phones asking it over TCP.

#include <QObject>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>

#include <unistd.h>

#include "app/dialogs/message_sender_dlg.h"
#include "app/dialogs/options_dlg.h"
#include "app/dialogs/remote_prop_dlg.h"
#include "app/skin/skin_messages.h"
#include "app/tray_icon.h"
#include "platform/notify_icon.h"
#include "platform/common_dialogs.h"
#include "platform/dialog.h"
#include "server/sha1_hex.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/loopback_http_server.h"

namespace corvane::app_test {
namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string portLine(const std::string& port) {
    return "\t\t<Preference ID=\"Port\" Type=\"1\">" + port + "</Preference>\r\n";
}

// Single-user mode with a password, so that no dialog starts with "No Users".
const std::string kSingleUser = "\t\t<Preference ID=\"Single user\" Type=\"3\">true</Preference>\r\n";
std::string singleUserRecord() {
    return "\t<Users>\r\n\t\t<User Name=\"SINGLE_USER\" AutoLogin=\"false\" Password=\"" + sha1Hex("solo") +
           "\"/>\r\n\t</Users>\r\n";
}

class Dialogs : public MainWindowTest {
protected:
    using Driver = std::function<void(Window* dialog)>;

    Dialogs() {
        setMessageBoxHook([this](const MessageBoxRequest& request) {
            boxes.push_back(request.text);
            return IDOK;
        });
    }
    ~Dialogs() override { setMessageBoxHook({}); }

    // The next dialog the window lists as open is handed to driver from
    // inside its modal loop, as the user would meet it. A dialog still open
    // 20 s later is cancelled, so that a test that fails to close it fails
    // rather than waits for ever.
    void whenOpened(Driver driver) {
        const std::size_t before = window().openDialogs().size();
        auto* poll = new QTimer(&timers_);
        auto elapsed = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, before, elapsed, driver] {
            const std::vector<Window*> open = window().openDialogs();
            if (open.size() > before && isWindowVisible(open.back()->hwnd())) {
                poll->stop();
                Window* dialog = open.back();
                driver(dialog);
                QTimer::singleShot(20000, &timers_, [this, dialog] {
                    const std::vector<Window*> still = window().openDialogs();
                    if (std::find(still.begin(), still.end(), dialog) == still.end()) return;
                    ADD_FAILURE() << "a modal dialog was left open";
                    if (auto* modal = dynamic_cast<Dialog*>(dialog)) modal->endDialog(IDCANCEL);
                });
                return;
            }
            if ((*elapsed += 20) > 20000) {
                poll->stop();
                ADD_FAILURE() << "no dialog opened";
            }
        });
        poll->start(20);
    }

    // A click at the middle of a control of a dialog, as the user makes it.
    static void clickIn(Window* dialog, Hwnd control) {
        Mouse mouse(dialog->hwnd());
        mouse.park();
        mouse.click(centreOf(control));
        pump();
    }

    // The port typed into the main page's field over what it held, as the user types it.
    static void typePort(COptionsDlg& options, int port) {
        typeInto(options, getDlgItem(options.mainPage().hwnd(), COptionsMain::kPortId), std::to_string(port));
    }
    static void typeInto(COptionsDlg& options, Hwnd field, const std::string& text) {
        setFocus(field);
        sendMessage(field, EM_SETSEL, 0, -1);
        gui_input::typeKey(options.hwnd(), Qt::Key_Delete);
        gui_input::typeText(options.hwnd(), text.c_str());
        pump();
    }

    QObject timers_;
    std::vector<std::string> boxes;
};

TEST_F(Dialogs, TheOptionsButtonRunsTheOptionsDialogListedAsOpenWithTheWindowsIcon) {
    start({Plugin::VetchDraw, Plugin::Connection}, settingsText(portLine("@PORT@") + kSingleUser, singleUserRecord()));
    ASSERT_TRUE(pumpUntil([this] { return window().serverActive(); }));
    const auto smallIcon = static_cast<Hicon>(sendMessage(hwnd(), WM_GETICON, ICON_SMALL, 0));
    ASSERT_NE(smallIcon, 0u);
    bool driven = false;
    whenOpened([&](Window* opened) {
        driven = true;
        auto* options = dynamic_cast<COptionsDlg*>(opened);
        ASSERT_NE(options, nullptr) << "the Options button opened something else";
        EXPECT_EQ(getWindowText(options->hwnd()), COptionsDlg::kTitle);
        EXPECT_EQ(static_cast<Hicon>(sendMessage(options->hwnd(), WM_GETICON, ICON_SMALL, 0)), smallIcon);
        // A second press brings this one forward instead of opening another.
        sendMessage(hwnd(), WM_COMMAND, Command::Options, 0);
        pump();
        EXPECT_EQ(window().openDialogs().size(), 1u);
        sendMessage(options->hwnd(), WM_COMMAND, IDCANCEL, 0);
    });
    mouse().click(centreOf(control(Command::Options)));
    pump();
    EXPECT_TRUE(driven);
    EXPECT_TRUE(window().openDialogs().empty());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_TRUE(isWindow(hwnd()));
}

// The Help menu's "Send a question/comment/bug report" runs the message
// sender modally, and what it sends goes to the "Update host" setting: here
// a server of the test's own, named with its port.
TEST_F(Dialogs, TheHelpMenusSendEntryRunsTheMessageSenderWhichSendsToTheUpdateHost) {
    test::LoopbackHttpServer feedbackHost;
    const std::string hostLine = "\t\t<Preference ID=\"Update host\" Type=\"2\">127.0.0.1:" +
                                 std::to_string(feedbackHost.port()) + "</Preference>\r\n";
    start({Plugin::VetchDraw}, settingsText(kSingleUser + hostLine, singleUserRecord()));
    answerMenus("Send a question/comment/bug report");
    bool driven = false;
    whenOpened([&](Window* opened) {
        driven = true;
        auto* sender = dynamic_cast<CMessageSenderDlg*>(opened);
        ASSERT_NE(sender, nullptr) << "the entry opened something else";
        EXPECT_EQ(getWindowText(sender->hwnd()), CMessageSenderDlg::kTitle);
        ASSERT_NE(getDlgItem(sender->hwnd(), kTitleBarId), 0u) << "the skin's title bar";
        const Hwnd address = getDlgItem(sender->hwnd(), CMessageSenderDlg::kAddressField);
        setFocus(address);
        gui_input::typeText(sender->hwnd(), "me@x.org");
        setWindowText(getDlgItem(sender->hwnd(), CMessageSenderDlg::kMessageField), "50% off: a+b");
        pump();
        clickIn(sender, getDlgItem(sender->hwnd(), IDOK));
    });
    mouse().click(centreOf(control(Command::Help)));
    ASSERT_TRUE(pumpUntil([this] { return window().openDialogs().empty(); }));
    EXPECT_TRUE(driven);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_TRUE(feedbackHost.waitForRequests(1, 5000));
    EXPECT_EQ(feedbackHost.requests()[0].rfind(
                  "GET /Comment.php?EMail=me%40x%2Eorg&Message=50%25%20off%3A%20a%2Bb&Version=Beta%202"
                  "&Title=Bug%20Report HTTP/1.1\r\n",
                  0),
              0u)
        << feedbackHost.requests()[0];
    EXPECT_TRUE(isWindow(hwnd()));
}

// OK saves at once and moves the running server to the new port: it stops
// listening on the old one, and a phone gets its answer on the new one.
TEST_F(Dialogs, OkInTheOptionsMovesTheRunningServerToTheNewPortAndSaves) {
    start({Plugin::VetchDraw, Plugin::Connection}, settingsText(portLine("@PORT@") + kSingleUser, singleUserRecord()));
    ASSERT_TRUE(pumpUntil([this] { return window().serverActive(); }));
    const int newPort = freePort();
    whenOpened([&](Window* opened) {
        auto* options = dynamic_cast<COptionsDlg*>(opened);
        ASSERT_NE(options, nullptr);
        typePort(*options, newPort);
        clickIn(options, getDlgItem(options->hwnd(), IDOK));
    });
    mouse().click(centreOf(control(Command::Options)));
    ASSERT_TRUE(pumpUntil([this] { return window().openDialogs().empty(); }));
    ASSERT_TRUE(pumpUntil([this] { return window().serverActive(); }));
    EXPECT_EQ(window().portText(), " (Port " + std::to_string(newPort) + ")");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_NE(phoneGet(newPort, "/").find("Session"), std::string::npos);
    EXPECT_TRUE(phoneGet(port(), "/").empty()) << "the old port still answers";
    EXPECT_NE(readFile(file("Preferences.xml")).find(portLine(std::to_string(newPort))), std::string::npos);
}

// "Connect a phone…" in the icon's menu opens the Options dialog at the
// phones' page; its box and OK start the HTTPS listener beside the running
// server, and switched off there, OK stops it, the program running on.
TEST_F(Dialogs, ConnectAPhoneSwitchesTheHttpsListenerOnAndOffWithoutARestart) {
    start({Plugin::VetchDraw, Plugin::Connection}, settingsText(portLine("@PORT@") + kSingleUser, singleUserRecord()));
    ASSERT_TRUE(pumpUntil([this] { return window().serverActive(); }));
    const int securePort = freePort();
    const Hwnd program = hwnd();
    const auto connectPhone = [&](const std::function<void(COptionsDlg&)>& drive) {
        whenOpened([&, drive](Window* opened) {
            auto* options = dynamic_cast<COptionsDlg*>(opened);
            ASSERT_NE(options, nullptr);
            EXPECT_EQ(options->sheet().activeIndex(), COptionsDlg::PhonesPage);
            drive(*options);
            clickIn(options, getDlgItem(options->hwnd(), IDOK));
        });
        answerMenus(kConnectPhoneItem);
        ASSERT_TRUE(simulateNotifyIconActivation(hwnd(), TrayIcon::kId, NotifyIconActivation::Context, POINT{600, 4}));
        ASSERT_TRUE(pumpUntil([this] { return window().openDialogs().empty(); }));
    };
    const auto phonesControl = [](COptionsDlg& options, int id) { return getDlgItem(options.phonesPage().hwnd(), id); };

    connectPhone([&](COptionsDlg& options) {
        EXPECT_EQ(getWindowText(phonesControl(options, COptionsPhones::kFingerprintId)),
                  "Made when HTTPS is first served.");
        clickIn(&options, phonesControl(options, COptionsPhones::kServeId));
        typeInto(options, phonesControl(options, COptionsPhones::kPortId), std::to_string(securePort));
    });
    ASSERT_TRUE(pumpUntil([&] { return window().securePort() == securePort; }));
    EXPECT_FALSE(portFree(securePort));
    EXPECT_EQ(hwnd(), program);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const std::string stored = "<Preference ID=\"HTTPS port\" Type=\"1\">" + std::to_string(securePort) + "</Preference>";
    EXPECT_NE(readFile(file("Preferences.xml")).find(stored), std::string::npos);

    // Open again: the page shows what serves, and the certificate it serves with.
    const std::vector<std::string> groups = COptionsPhones::fingerprintGroups(window().httpsFingerprint());
    ASSERT_EQ(groups.size(), 16u);
    connectPhone([&](COptionsDlg& options) {
        EXPECT_EQ(sendMessage(phonesControl(options, COptionsPhones::kServeId), BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(getWindowText(phonesControl(options, COptionsPhones::kFingerprintStartId)),
                  groups[0] + " " + groups[1]);
        clickIn(&options, phonesControl(options, COptionsPhones::kServeId));
    });
    EXPECT_TRUE(pumpUntil([&] { return portFree(securePort); }, 2000)) << "the HTTPS listener still listens";
    EXPECT_EQ(window().securePort(), 0);
    EXPECT_TRUE(window().serverActive());
    EXPECT_NE(readFile(file("Preferences.xml")).find("<Preference ID=\"HTTPS port\" Type=\"1\">0</Preference>"),
              std::string::npos);
}

// With the Options dialog open on another page, "Connect a phone…" turns it
// to the phones' page and brings it to the front, rather than a second one.
TEST_F(Dialogs, ConnectAPhoneWithTheOptionsOpenShowsItsPhonesPage) {
    start({Plugin::VetchDraw, Plugin::Connection}, settingsText(portLine("@PORT@") + kSingleUser, singleUserRecord()));
    int shownBefore = -1;
    int shownAfter = -1;
    std::size_t openAfter = 0;
    whenOpened([&](Window* opened) {
        auto* options = dynamic_cast<COptionsDlg*>(opened);
        ASSERT_NE(options, nullptr);
        shownBefore = options->sheet().activeIndex();
        answerMenus(kConnectPhoneItem);
        simulateNotifyIconActivation(hwnd(), TrayIcon::kId, NotifyIconActivation::Context, POINT{600, 4});
        pump();
        shownAfter = options->sheet().activeIndex();
        openAfter = window().openDialogs().size();
        sendMessage(options->hwnd(), WM_COMMAND, IDCANCEL, 0);
    });
    mouse().click(centreOf(control(Command::Options)));
    ASSERT_TRUE(pumpUntil([this] { return window().openDialogs().empty(); }));
    EXPECT_EQ(shownBefore, COptionsDlg::MainPage);
    EXPECT_EQ(shownAfter, COptionsDlg::PhonesPage);
    EXPECT_EQ(openAfter, 1u);
}

// A file that did not load completely is kept: OK says why and the dialog stays open.
TEST_F(Dialogs, OkWithDamagedSettingsLeavesTheFileAndTheDialogOpen) {
    // A raw "<" in a second user's name: what came before it loads.
    std::string users = singleUserRecord();
    users.insert(users.find("\t</Users>"), "\t\t<User Name=\"car<ol\" Password=\"" + sha1Hex("x") + "\"/>\r\n");
    const std::string damaged = settingsText(portLine("@PORT@") + kSingleUser, users);
    start({Plugin::VetchDraw, Plugin::Connection}, damaged);
    const std::string before = readFile(file("Preferences.xml"));
    bool stayedOpen = false;
    whenOpened([&](Window* opened) {
        auto* options = dynamic_cast<COptionsDlg*>(opened);
        ASSERT_NE(options, nullptr);
        clickIn(options, getDlgItem(options->hwnd(), IDOK));
        stayedOpen = isWindowVisible(options->hwnd());
        sendMessage(options->hwnd(), WM_COMMAND, IDCANCEL, 0);
    });
    mouse().click(centreOf(control(Command::Options)));
    pump();
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("did not load completely"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("kept as it is"), std::string::npos) << boxes[0];
    EXPECT_EQ(readFile(file("Preferences.xml")), before);
}

// A Listen not reported on yet does not keep a restart from taking the new port.
TEST_F(Dialogs, ARestartRightAfterAStartListensOnTheNewPort) {
    start({Plugin::VetchDraw, Plugin::Connection}, settingsText(portLine("@PORT@") + kSingleUser, singleUserRecord()));
    ASSERT_TRUE(pumpUntil([this] { return window().serverActive(); }));
    sendMessage(hwnd(), WM_COMMAND, Command::ServerToggle, 0);  // off
    sendMessage(hwnd(), WM_COMMAND, Command::ServerToggle, 0);  // on: its report is still to come
    const int newPort = freePort();
    window().programGroup().setInteger("Port", newPort);
    std::vector<ServerReport> reports;
    window().watchServerReports([&](const ServerReport& report) { reports.push_back(report); });
    window().restartServer();
    ASSERT_TRUE(pumpUntil([&] { return !reports.empty(); }));
    pump();
    // The plug-in may report the new listener more than once, but never the one given up.
    for (const ServerReport& report : reports) {
        EXPECT_TRUE(report.Listening);
        EXPECT_EQ(report.Port, newPort);
    }
    EXPECT_TRUE(window().serverActive());
    EXPECT_EQ(window().portText(), " (Port " + std::to_string(newPort) + ")");
    EXPECT_TRUE(phoneGet(port(), "/").empty()) << "the old port still answers";
    window().watchServerReports({});
}

// A port another program holds: the report carries the plug-in's reason.
TEST_F(Dialogs, AServerThatCannotListenReportsWhy) {
    start({Plugin::VetchDraw, Plugin::Connection}, settingsText(portLine("@PORT@") + kSingleUser, singleUserRecord()));
    ASSERT_TRUE(pumpUntil([this] { return window().serverActive(); }));
    std::vector<ServerReport> reports;
    window().watchServerReports([&](const ServerReport& report) { reports.push_back(report); });
    sendMessage(hwnd(), WM_COMMAND, Command::ServerToggle, 0);  // off
    int held = 0;
    const int blocker = holdLoopbackPort(held);
    window().programGroup().setInteger("Port", held);
    sendMessage(hwnd(), WM_COMMAND, Command::ServerToggle, 0);
    ASSERT_TRUE(pumpUntil([&] { return !reports.empty(); }));
    ::close(blocker);
    EXPECT_FALSE(reports[0].Listening);
    EXPECT_FALSE(window().serverActive());
    EXPECT_NE(reports[0].Failure.find("Port " + std::to_string(held)), std::string::npos) << reports[0].Failure;
    window().watchServerReports({});
}

// In the Options dialog the user types another port and presses OK or
// Apply: a server whose start failed starts on it, and one the user
// switched off stays off.
struct NewPortCase {
    const char* name;
    bool failedBefore;  // else switched off by the user
    int buttonId;
};

void PrintTo(const NewPortCase& param, std::ostream* out) { *out << param.name; }

class NewPort : public Dialogs, public ::testing::WithParamInterface<NewPortCase> {};

TEST_P(NewPort, StartsTheServerOnlyWhenItsStartFailed) {
    const NewPortCase& c = GetParam();
    int held = 0;
    const int blocker = holdPortOnEveryAddress(held);
    ASSERT_GT(held, 0);
    start({Plugin::VetchDraw, Plugin::Connection},
          settingsText(portLine(std::to_string(c.failedBefore ? held : port())) + kSingleUser, singleUserRecord()));
    if (c.failedBefore) {
        ASSERT_TRUE(pumpUntil([this] { return window().serverFailure().has_value(); }));
        EXPECT_EQ(window().serverFailure()->What, ServerFailure::Kind::PortInUse);
    } else {
        ASSERT_TRUE(pumpUntil([this] { return window().serverActive(); }));
        mouse().click(centreOf(control(Command::ServerToggle)));
        pump();
        ASSERT_FALSE(window().serverActive());
        EXPECT_FALSE(window().serverStartFailed());
    }
    const int newPort = freePort();
    bool ended = false;
    whenOpened([&](Window* opened) {
        auto* options = dynamic_cast<COptionsDlg*>(opened);
        ASSERT_NE(options, nullptr);
        typePort(*options, newPort);
        clickIn(options, getDlgItem(options->hwnd(), c.buttonId));
        if (c.failedBefore) pumpUntil([this] { return window().serverActive(); });
        pump();
        // OK ends the modal run (once the server listens, when it starts one); Apply leaves it running.
        ended = options->result() == IDOK;
        if (!ended) sendMessage(options->hwnd(), WM_COMMAND, IDCANCEL, 0);
    });
    mouse().click(centreOf(control(Command::Options)));
    ASSERT_TRUE(pumpUntil([this] { return window().openDialogs().empty(); }));
    ::close(blocker);
    EXPECT_EQ(ended, c.buttonId == IDOK);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_NE(readFile(file("Preferences.xml")).find(portLine(std::to_string(newPort))), std::string::npos);
    if (c.failedBefore) {
        EXPECT_TRUE(window().serverActive());
        EXPECT_FALSE(window().serverStartFailed());
        EXPECT_EQ(window().portText(), " (Port " + std::to_string(newPort) + ")");
        EXPECT_NE(phoneGet(newPort, "/").find("Session"), std::string::npos);
    } else {
        EXPECT_FALSE(window().serverActive());
        EXPECT_TRUE(portFree(newPort)) << "a server switched off was started";
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, NewPort,
                         ::testing::Values(NewPortCase{"OkAfterAFailedStart", true, IDOK},
                                           NewPortCase{"ApplyAfterAFailedStart", true, COptionsDlg::kApplyId},
                                           NewPortCase{"OkWhenSwitchedOff", false, IDOK},
                                           NewPortCase{"ApplyWhenSwitchedOff", false, COptionsDlg::kApplyId}),
                         [](const auto& info) { return std::string(info.param.name); });

// A first start of a user's program, which may not listen on port 80:
// the server listens on 8080, says so, and stores nothing; the Options
// dialog shows 8080, and OK stores it.
TEST_F(Dialogs, AFirstStartWithoutPrivilegesUses8080AndTheOptionsShowIt) {
    assumePortPrivileges(platform::PortPrivilegeFacts{1000, 0, 1024});
    ::testing::internal::CaptureStderr();
    start({Plugin::VetchDraw, Plugin::Connection});
    // Another program may hold 8080 on this machine: then the start fails there.
    pumpUntil([this] { return window().serverActive() || window().serverStartFailed(); });
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Corvane: no port is set; using port 8080"), std::string::npos) << said;
    if (window().serverActive()) {
        EXPECT_EQ(window().portText(), " (Port 8080)");
    } else {
        ASSERT_TRUE(window().serverStartFailed()) << "the server did not report";
        EXPECT_EQ(window().serverFailure()->Port, 8080);
    }
    EXPECT_FALSE(window().programGroup().contains("Port"));
    EXPECT_EQ(window().defaultPort(), 8080);

    std::string shown;
    whenOpened([&](Window* opened) {
        auto* options = dynamic_cast<COptionsDlg*>(opened);
        ASSERT_NE(options, nullptr);
        shown = getWindowText(getDlgItem(options->mainPage().hwnd(), COptionsMain::kPortId));
        clickIn(options, getDlgItem(options->hwnd(), IDOK));
        // It ends once the server listens again; should 8080 be taken, it says so and stays.
        pumpUntil([&] { return options->result() == IDOK || boxes.size() > 1; });
        if (options->result() != IDOK) sendMessage(options->hwnd(), WM_COMMAND, IDCANCEL, 0);
    });
    mouse().click(centreOf(control(Command::Options)));
    ASSERT_TRUE(pumpUntil([this] { return window().openDialogs().empty(); }));
    EXPECT_EQ(shown, "8080");
    EXPECT_EQ(window().programGroup().lookup("Port").Integer, 8080);
    EXPECT_NE(readFile(file("Preferences.xml")).find(portLine("8080")), std::string::npos);
}

// Without a screen a first start opens no dialog: nobody could answer it,
// and the headless server has to start as it always does.
TEST_F(Dialogs, AFirstStartWithoutAScreenOpensNoDialog) {
    bool opened = false;
    QTimer::singleShot(2000, &timers_, [&] {
        // Reached only from inside a modal loop that should never have run.
        for (Window* dialog : window().openDialogs()) {
            opened = true;
            if (auto* modal = dynamic_cast<Dialog*>(dialog)) modal->endDialog(IDCANCEL);
        }
    });
    start({Plugin::VetchDraw});
    pumpUntil([] { return false; }, 2500);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(window().openDialogs().empty());
    EXPECT_TRUE(boxes.empty());
}

// Each name button opens the menu editor of its own row's plug-in, over the
// window; what is switched off there is gone from the phone at once.
TEST_F(Dialogs, ANameButtonOpensItsMenusEditorAndWhatItSwitchesOffLeavesThePhone) {
    start({Plugin::VetchDraw, Plugin::Connection, Plugin::Alpha, Plugin::Charlie},
          settingsText(portLine("@PORT@") + kSingleUser, singleUserRecord()));
    ASSERT_TRUE(pumpUntil([this] { return window().serverActive(); }));
    ASSERT_EQ(window().menus().size(), 2u);
    MenuPlugin& charlie = *window().menus()[1];
    ASSERT_EQ(charlie.Name, "Charlie");
    ASSERT_EQ(charlie.Options.size(), 1u);
    std::smatch match;
    const std::string deck = phoneGet(port(), "/");
    ASSERT_TRUE(std::regex_search(deck, match, std::regex("name=\"Session\" value=\"([0-9a-f]{40})\""))) << deck;
    const std::string session = match[1].str();
    ASSERT_NE(phoneGet(port(), "/Login/?Session=" + session + "&Password=solo").find("302"), std::string::npos);
    const std::string mainMenu = "/?Session=" + session;
    ASSERT_NE(phoneGet(port(), mainMenu).find(">Charlie<"), std::string::npos) << phoneGet(port(), mainMenu);

    bool mainDisabled = false;
    whenOpened([&](Window* opened) {
        auto* editor = dynamic_cast<CRemotePropDlg*>(opened);
        ASSERT_NE(editor, nullptr) << "the name button opened something else";
        EXPECT_EQ(&editor->options(), &charlie.Options);
        EXPECT_TRUE(editor->path().empty());
        mainDisabled = !isWindowEnabled(hwnd());
        clickIn(editor, getDlgItem(editor->hwnd(), CRemotePropDlg::kOnOffButton + 0));
        sendMessage(editor->hwnd(), WM_CLOSE, 0, 0);
    });
    mouse().click(centreOf(control(3001)));
    pump();
    EXPECT_TRUE(mainDisabled) << "the editor did not run over the window";
    EXPECT_TRUE(isWindowEnabled(hwnd()));
    EXPECT_TRUE(window().openDialogs().empty());
    EXPECT_EQ(charlie.Options[0]->Active, 0);
    const std::string after = phoneGet(port(), mainMenu);
    EXPECT_EQ(after.find(">Charlie<"), std::string::npos) << after;
    EXPECT_NE(after.find(">Alpha<"), std::string::npos) << after;
}

}  // namespace
}  // namespace corvane::app_test
