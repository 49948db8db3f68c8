// The real Corvane at a desktop (Xvfb, openbox and, where a notification
// area is wanted, trayer): its main window, its icon in the panel and the
// icon's menu, moving the window by its title bar, a second start, another
// program's close message, and a desktop without a notification area.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "corvane_desktop.h"
#include "server/sha1_hex.h"
#include "tests/support/loopback_http_server.h"

namespace desktop_test {
namespace {

using corvane::test::LoopbackHttpServer;

// The close message's name, as an installer or a script knows it.
constexpr const char* kCloseMessageName = "{2F9C6A41-E835-4C07-B1D2-7A5E30C8F164}";

// With the shipped menu plug-ins, Bookmarks and Playdeck.
constexpr int kShippedRows = 2;


// Another program's socket listening on every address of a port the system
// picks; its descriptor, to close when done (-1 when it could not listen).
int holdPortOnEveryAddress(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0) {
        close(fd);
        return -1;
    }
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// The settings of corvaneSettings() on a port held that way; blocker gets its descriptor.
std::string settingsOnATakenPort(int& blocker) {
    int port = 0;
    blocker = holdPortOnEveryAddress(port);
    std::string preferences = corvaneSettings();
    preferences.replace(preferences.find("@PORT@"), 6, std::to_string(port));
    return preferences;
}

bool exitedWithZero(const std::optional<int>& status) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

class CorvaneDesktopTest : public ::testing::Test {
protected:
    explicit CorvaneDesktopTest(bool trayPanel = true) : desktop_(XDesktop::Options{true, trayPanel}) {}
    void SetUp() override { ASSERT_EQ(desktop_.problem(), ""); }

    // Starts Corvane and waits until it serves phones.
    void startServing(const std::string& preferences = corvaneSettings()) {
        corvane_ = std::make_unique<CorvaneOnTheDesktop>(desktop_, preferences);
        ASSERT_TRUE(corvane_->process().running()) << corvane_->process().output();
    }

    // Starts Corvane and waits for its main window.
    void start(const std::string& preferences = corvaneSettings()) {
        ASSERT_NO_FATAL_FAILURE(startServing(preferences));
        const auto window = corvane_->mainWindow();
        ASSERT_TRUE(window) << "no main window titled \"Corvane\"\n" << corvane_->process().output();
        window_ = *window;
    }

    // Presses the Options button of the main window and returns where the
    // dialog opened; nothing when it does not open.
    std::optional<Geometry> openTheOptions(const Geometry& mainWindow) const {
        if (!desktop_.click(MainWindowFace(mainWindow).optionsButton())) return std::nullopt;
        WindowId dialog = 0;
        waitUntil([&] {
            const auto found = desktop_.searchByName("^Corvane Options$", true);
            if (!found.empty()) dialog = found.front();
            return !found.empty();
        });
        const auto shown = dialog != 0 ? desktop_.info(dialog) : std::nullopt;
        if (!shown) return std::nullopt;
        return shown->geometry;
    }

    // Sends it to the notification area with its title bar's minimize button.
    void minimizeWithTheTitleBarButton() {
        ASSERT_TRUE(desktop_.click(MainWindowFace(window_.geometry).minimizeButton()));
    }

    std::optional<WindowInfo> openTheIconsMenu(const WindowInfo& icon) const {
        return desktop_test::openTheIconsMenu(desktop_, icon);
    }

    // A window of another program, made active above Corvane's.
    std::unique_ptr<ChildProcess> anotherProgramOnTop(WindowId& other) {
        auto environment = desktop_.clientEnvironment();
        environment["XDG_RUNTIME_DIR"] = desktop_.folder();
        auto probe = std::make_unique<ChildProcess>(TRAY_PROBE, std::vector<std::string>{desktop_.folder() + "/probe.txt", "Other program"},
                                                    environment, desktop_.folder() + "/probe.log");
        waitUntil([&] {
            const auto found = desktop_.searchByName("^Other program$", true);
            if (!found.empty()) other = found.front();
            return !found.empty();
        });
        EXPECT_NE(other, 0u) << "the other program's window did not come";
        EXPECT_TRUE(waitUntil([&] { return desktop_.activeWindow() == other; }));
        EXPECT_TRUE(desktop_.isAbove(other, window_.id));
        return probe;
    }

    XDesktop desktop_;
    std::unique_ptr<CorvaneOnTheDesktop> corvane_;
    WindowInfo window_;
};

class CorvaneWithoutNotificationArea : public CorvaneDesktopTest {
protected:
    CorvaneWithoutNotificationArea() : CorvaneDesktopTest(false) {}
};

TEST_F(CorvaneDesktopTest, TheMainWindowIsMappedWithTheTitleCorvaneAndAHeightForItsRows) {
    start();
    EXPECT_TRUE(shownWithTaskbarEntry(desktop_, window_.id));
    EXPECT_EQ(window_.geometry.height, MainWindowFace::heightFor(kShippedRows));
    EXPECT_GT(window_.geometry.width, 100);
    EXPECT_FALSE(window_.overrideRedirect);
    // Borderless: the window manager adds no frame of its own.
    EXPECT_EQ(desktop_.property(window_.id, "_NET_FRAME_EXTENTS"), "_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 0, 0");
    // The phones are served meanwhile.
    EXPECT_TRUE(corvane_->serving());
}

TEST_F(CorvaneDesktopTest, ReturnAndEscapeLeaveTheWindowOpen) {
    start();
    ASSERT_TRUE(desktop_.click(MainWindowFace(window_.geometry).titleBar()));
    ASSERT_TRUE(waitUntil([&] { return desktop_.activeWindow() == window_.id; }));
    ASSERT_TRUE(desktop_.keys({"Return", "Escape", "Return"}));
    // Still there once the keys went through the program's queue: a click on
    // the title bar comes after them.
    ASSERT_TRUE(desktop_.click(MainWindowFace(window_.geometry).titleBar()));
    EXPECT_EQ(corvane_->process().waitForEnd(500), -1) << "the program ended";
    EXPECT_TRUE(shownWithTaskbarEntry(desktop_, window_.id));
}

TEST_F(CorvaneDesktopTest, TheIconIsInThePanelAndItsDoubleClickRestoresTheHiddenWindow) {
    start();
    const auto icon = corvane_->trayIcon();
    ASSERT_TRUE(icon) << "no icon in the panel";
    EXPECT_LT(icon->geometry.y, 24) << "the icon is not in the panel along the top";

    minimizeWithTheTitleBarButton();
    ASSERT_TRUE(waitUntil([&] { return inTheNotificationArea(desktop_, window_.id); }))
        << "the minimize button did not hide the window with its taskbar entry";
    ASSERT_TRUE(desktop_.doubleClick(icon->geometry.centre()));
    EXPECT_TRUE(waitUntil([&] { return shownWithTaskbarEntry(desktop_, window_.id); }))
        << "the double click did not bring the window back";
    EXPECT_TRUE(waitUntil([&] { return desktop_.activeWindow() == window_.id; }));
    // Where it was before.
    const auto back = corvane_->window(window_.id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->geometry.x, window_.geometry.x);
    EXPECT_EQ(back->geometry.y, window_.geometry.y);
}

TEST_F(CorvaneDesktopTest, OpenCorvaneInTheIconsMenuRestoresTheHiddenWindow) {
    start();
    const auto icon = corvane_->trayIcon();
    ASSERT_TRUE(icon);
    minimizeWithTheTitleBarButton();
    ASSERT_TRUE(waitUntil([&] { return inTheNotificationArea(desktop_, window_.id); }));

    ASSERT_TRUE(openTheIconsMenu(*icon)) << "no menu at the icon";
    // "Open Corvane" is the first entry.
    ASSERT_TRUE(desktop_.keys({"Down", "Return"}));
    EXPECT_TRUE(waitUntil([&] { return shownWithTaskbarEntry(desktop_, window_.id); }));
    EXPECT_EQ(corvane_->process().waitForEnd(0), -1);
}

TEST_F(CorvaneDesktopTest, CloseCorvaneInTheIconsMenuEndsTheProgram) {
    start(corvaneSettings("\t<Group ID=\"Gone\">\r\n\t</Group>\r\n"));
    const auto icon = corvane_->trayIcon();
    ASSERT_TRUE(icon);
    const auto menu = openTheIconsMenu(*icon);
    ASSERT_TRUE(menu) << "no menu at the icon";
    EXPECT_LT(std::abs(menu->geometry.x - icon->geometry.x), 400);
    // "Close Corvane" is the last entry.
    ASSERT_TRUE(desktop_.keys({"Up", "Return"}));
    EXPECT_EQ(corvane_->process().waitForEnd(kWaitMs), 0) << corvane_->process().output();
    // It saved its settings as it ended: a group of a plug-in that is not
    // there is not written again.
    const std::string saved = corvane_->process().readFile("Preferences.xml");
    EXPECT_EQ(saved.find("\"Gone\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("<Group ID=\"Bookmarks\""), std::string::npos) << saved;
    EXPECT_TRUE(waitUntil([&] { return corvane_->trayIcons().empty(); })) << "the icon stayed in the panel";
}

TEST_F(CorvaneDesktopTest, DraggingTheTitleBarMovesTheWindowByTheDistanceDragged) {
    start();
    const Point from = MainWindowFace(window_.geometry).titleBar();
    ASSERT_TRUE(desktop_.drag(from, {from.x - 90, from.y + 60}));
    Geometry moved = window_.geometry;
    EXPECT_TRUE(waitUntil([&] {
        moved = corvane_->window(window_.id)->geometry;
        return moved.x == window_.geometry.x - 90 && moved.y == window_.geometry.y + 60;
    })) << "now at " << moved.x << ", " << moved.y << "; was at " << window_.geometry.x << ", " << window_.geometry.y;
    EXPECT_EQ(moved.width, window_.geometry.width);
    EXPECT_EQ(moved.height, window_.geometry.height);

    // A drag that starts on a button moves nothing.
    const Point server = MainWindowFace(moved).serverButton();
    ASSERT_TRUE(desktop_.drag({server.x - 40, server.y}, {server.x + 40, server.y + 50}));
    ASSERT_TRUE(desktop_.click(MainWindowFace(moved).titleBar()));
    const Geometry after = corvane_->window(window_.id)->geometry;
    EXPECT_EQ(after.x, moved.x);
    EXPECT_EQ(after.y, moved.y);
}

TEST_F(CorvaneDesktopTest, ASecondCorvaneEndsWithinASecondAndTheFirstComesToTheFront) {
    start();
    WindowId other = 0;
    const auto otherProgram = anotherProgramOnTop(other);
    ASSERT_NE(other, 0u);

    const auto begun = std::chrono::steady_clock::now();
    const auto second = corvane_->startAgain();
    const auto status = second->waitForExit(1000);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun).count();
    ASSERT_TRUE(exitedWithZero(status)) << "after " << took << " ms: " << status.value_or(-1);
    EXPECT_TRUE(waitUntil([&] { return desktop_.isAbove(window_.id, other); })) << "the first did not come up";
    EXPECT_TRUE(waitUntil([&] { return desktop_.activeWindow() == window_.id; })) << "the first is not active";
    // The second showed nothing: one main window, one icon.
    EXPECT_EQ(corvane_->mainWindows().size(), 1u);
    EXPECT_EQ(corvane_->trayIcons().size(), 1u);
    EXPECT_TRUE(corvane_->serving());
}

TEST_F(CorvaneDesktopTest, ASecondCorvaneBringsTheFirstBackFromTheNotificationArea) {
    start();
    minimizeWithTheTitleBarButton();
    ASSERT_TRUE(waitUntil([&] { return inTheNotificationArea(desktop_, window_.id); }));
    const auto second = corvane_->startAgain();
    EXPECT_TRUE(exitedWithZero(second->waitForExit(kWaitMs)));
    EXPECT_TRUE(waitUntil([&] { return shownWithTaskbarEntry(desktop_, window_.id); }));
    EXPECT_TRUE(waitUntil([&] { return desktop_.activeWindow() == window_.id; }));
}

TEST_F(CorvaneDesktopTest, APortAlreadyTakenShowsTheServerInactiveWithTheReasonAndTheWindowStillWorks) {
    // Another program listens on every address of the port first.
    int blocker = -1;
    const std::string preferences = settingsOnATakenPort(blocker);
    ASSERT_GE(blocker, 0);

    corvane_ = std::make_unique<CorvaneOnTheDesktop>(desktop_, preferences);
    EXPECT_FALSE(corvane_->process().running());
    EXPECT_NE(corvane_->process().output().find("could not start"), std::string::npos) << corvane_->process().output();
    const auto window = corvane_->mainWindow();
    ASSERT_TRUE(window) << corvane_->process().output();
    ASSERT_TRUE(desktop_.run({"xdotool", "mousemove", "1020", "760"}).exitCode == 0);
    EXPECT_TRUE(pictureWhen(desktop_, window->id, desktop_.folder() + "/inactive.png", [](const Picture& picture) {
        return lightRed(picture.faceOf(MainWindowFace(picture.window).serverButtonArea()));
    })) << "the server button does not show the server inactive";

    // The window still answers: its minimize button sends it to the notification area.
    ASSERT_TRUE(desktop_.click(MainWindowFace(window->geometry).minimizeButton()));
    EXPECT_TRUE(waitUntil([&] { return inTheNotificationArea(desktop_, window->id); }));
    close(blocker);
}

TEST_F(CorvaneDesktopTest, TheCloseMessageFromAnotherProgramEndsItAndItsSettingsAreSaved) {
    startServing(corvaneSettings("\t<Group ID=\"Gone\">\r\n\t</Group>\r\n"));
    ASSERT_NE(corvane_->process().readFile("Preferences.xml").find("\"Gone\""), std::string::npos);
    EXPECT_EQ(corvane_->broadcast(kCloseMessageName), 0);
    EXPECT_EQ(corvane_->process().waitForEnd(kWaitMs), 0) << corvane_->process().output();
    const std::string saved = corvane_->process().readFile("Preferences.xml");
    EXPECT_EQ(saved.find("\"Gone\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("<Group ID=\"Playdeck\""), std::string::npos) << saved;
    EXPECT_TRUE(waitUntil([&] { return desktop_.searchByName("^Corvane( - .*)?$").empty(); }));
}

TEST_F(CorvaneDesktopTest, AnotherRegisteredMessageLeavesItRunning) {
    startServing();
    // A message of the same kind under another name reaches the window but means nothing to it.
    EXPECT_EQ(corvane_->broadcast("{2F9C6A41-E835-4C07-B1D2-7A5E30C8F165}"), 0);
    EXPECT_EQ(corvane_->process().waitForEnd(1000), -1);
    EXPECT_TRUE(corvane_->serving());
}

TEST_F(CorvaneDesktopTest, TheOnOffButtonSwitchesAPlugInOffAndTheSavedSettingsSayIt) {
    start();
    // Rows in the order of their menu names: Bookmarks, then Playdeck.
    ASSERT_TRUE(desktop_.click(MainWindowFace(window_.geometry).onOffButton(1)));
    ASSERT_TRUE(desktop_.click(MainWindowFace(window_.geometry).titleBar()));
    EXPECT_EQ(corvane_->process().stop(), 0);
    const std::string saved = corvane_->process().readFile("Preferences.xml");
    EXPECT_NE(saved.find("<Group ID=\"Playdeck\" Active=\"false\""), std::string::npos) << saved;
    EXPECT_EQ(saved.find("<Group ID=\"Bookmarks\" Active=\"false\""), std::string::npos) << saved;
}

TEST_F(CorvaneDesktopTest, DraggingTheFirstRowsNameOntoTheLastMovesItToTheBottom) {
    corvane_ = std::make_unique<CorvaneOnTheDesktop>(desktop_, corvaneSettings(),
                                                     std::vector<std::string>{EMPTY_MENU_PLUGIN});
    ASSERT_TRUE(corvane_->process().running()) << corvane_->process().output();
    const auto window = corvane_->mainWindow();
    ASSERT_TRUE(window);
    ASSERT_EQ(window->geometry.height, MainWindowFace::heightFor(3));
    // Bookmarks, Notes, Playdeck by their names; Bookmarks dragged onto the third row.
    const MainWindowFace face(window->geometry);
    ASSERT_TRUE(desktop_.drag(face.nameButton(0), face.nameButton(2)));
    EXPECT_EQ(corvane_->process().stop(), 0);
    const std::string saved = corvane_->process().readFile("Preferences.xml");
    const std::size_t notes = saved.find("<Group ID=\"Notes\" Index=\"0\"");
    const std::size_t playdeck = saved.find("<Group ID=\"Playdeck\" Index=\"1\"");
    const std::size_t bookmarks = saved.find("<Group ID=\"Bookmarks\" Index=\"2\"");
    ASSERT_NE(notes, std::string::npos) << saved;
    ASSERT_NE(playdeck, std::string::npos) << saved;
    ASSERT_NE(bookmarks, std::string::npos) << saved;
    // Groups are saved in the order of the rows.
    EXPECT_LT(notes, playdeck);
    EXPECT_LT(playdeck, bookmarks);
}

// A phone's GET of target on the running Corvane (on the port it was
// started on, unless the line names another).
e2e::Answer phoneGet(const e2e::CorvaneProcess& server, const std::string& target, const e2e::PhoneLine& line = {}) {
    return server.request("GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\nUser-Agent: TestPhone/1.0\r\n"
                          "Accept: text/vnd.wap.wml\r\n\r\n",
                          line);
}
std::string phonePage(const e2e::CorvaneProcess& server, const std::string& target, const e2e::PhoneLine& line = {}) {
    return phoneGet(server, target, line).body;
}

// Through the Options dialog of the running program: a new user with a
// password and level 5, and another port. After OK the phone logs in as
// that user on the new port and sees only the bookmarks up to level 5.
TEST_F(CorvaneDesktopTest, AUserAndAPortSetInTheOptionsDialogServeAPhone) {
    const std::string bookmarks =
        "\t<Group ID=\"Bookmarks\">\r\n"
        "\t\t<Preference ID=\"Bookmark\" Active=\"true\" Value=\"http://low.test/\" Name=\"Low site\" "
        "SecurityRequired=\"5\" Index=\"1\" AddOption=\"true\"/>\r\n"
        "\t\t<Preference ID=\"Bookmark\" Active=\"true\" Value=\"http://high.test/\" Name=\"High site\" "
        "SecurityRequired=\"6\" Index=\"2\" AddOption=\"true\"/>\r\n"
        "\t</Group>\r\n";
    start(corvaneSettings(bookmarks));
    const e2e::CorvaneProcess& server = corvane_->process();
    const int newPort = e2e::freePort();

    const auto shown = openTheOptions(window_.geometry);
    ASSERT_TRUE(shown) << "the Options dialog did not open\n" << server.output();
    const OptionsFace face(*shown);

    // The users page opens on its new-user row.
    ASSERT_TRUE(desktop_.click(face.tab(1)));
    ASSERT_TRUE(typeInto(desktop_, face.userField(0), "carol"));
    ASSERT_TRUE(typeInto(desktop_, face.userField(1), "Secret-C"));
    ASSERT_TRUE(typeInto(desktop_, face.userField(2), "Secret-C"));
    ASSERT_TRUE(typeInto(desktop_, face.userField(3), "5"));
    ASSERT_TRUE(desktop_.click(face.addUpdate()));
    ASSERT_TRUE(desktop_.click(face.tab(0)));
    ASSERT_TRUE(typeInto(desktop_, face.portField(), std::to_string(newPort)));
    ASSERT_TRUE(desktop_.click(face.okButton()));
    ASSERT_TRUE(waitUntil([&] { return desktop_.searchByName("^Corvane Options$", true).empty(); }))
        << "OK did not close the dialog\n" << server.output();

    const e2e::PhoneLine line{"", 10'000, newPort};
    auto get = [&](const std::string& target) { return phonePage(server, target, line); };
    std::smatch match;
    const std::string deck = get("/");
    ASSERT_TRUE(std::regex_search(deck, match, std::regex("name=\"Session\" value=\"([0-9a-f]{40})\"")))
        << deck << server.output();
    const std::string session = match[1].str();
    // The password's digest is of its lower-cased text: any case logs in.
    const e2e::Answer login = phoneGet(server, "/Login/?Session=" + session + "&Username=carol&Password=secret-c", line);
    ASSERT_EQ(login.statusLine, "HTTP/1.0 302 Redirect") << login.raw;
    const std::string menu = get("/Bookmarks/?Session=" + session);
    EXPECT_NE(menu.find("Low site"), std::string::npos) << menu;
    EXPECT_EQ(menu.find("High site"), std::string::npos) << menu;
    EXPECT_FALSE(corvane_->serving()) << "the old port still answers";

    const std::string saved = server.readFile("Preferences.xml");
    EXPECT_NE(saved.find("Name=\"carol\" Security=\"5\""), std::string::npos) << saved;
    EXPECT_NE(saved.find(corvane::sha1Hex("secret-c")), std::string::npos) << saved;
    EXPECT_NE(saved.find(">" + std::to_string(newPort) + "</Preference>"), std::string::npos) << saved;
}

// The Options dialog's OK or Apply, pressed at the desktop.
struct AnotherPortCase {
    const char* name;
    bool ok;  // else Apply, and the dialog stays until Cancel
};

void PrintTo(const AnotherPortCase& param, std::ostream* out) { *out << param.name; }

class AnotherPortInTheOptions : public CorvaneDesktopTest, public ::testing::WithParamInterface<AnotherPortCase> {};

// A port another program holds keeps the server off; another port typed
// into the Options dialog, and OK or Apply, start it there.
TEST_P(AnotherPortInTheOptions, StartsTheServerThatCouldNotStart) {
    int blocker = -1;
    const std::string preferences = settingsOnATakenPort(blocker);
    ASSERT_GE(blocker, 0);
    corvane_ = std::make_unique<CorvaneOnTheDesktop>(desktop_, preferences);
    const e2e::CorvaneProcess& server = corvane_->process();
    const auto window = corvane_->mainWindow();
    ASSERT_TRUE(window) << server.output();
    ASSERT_TRUE(waitUntil([&] { return server.output().find("could not start") != std::string::npos; }))
        << server.output();

    const auto shown = openTheOptions(window->geometry);
    ASSERT_TRUE(shown) << "the Options dialog did not open\n" << server.output();
    const OptionsFace face(*shown);
    const int newPort = e2e::freePort();
    ASSERT_TRUE(typeInto(desktop_, face.portField(), std::to_string(newPort)));
    ASSERT_TRUE(desktop_.click(GetParam().ok ? face.okButton() : face.applyButton()));

    EXPECT_TRUE(waitUntil([&] { return listensOn(newPort); })) << "nothing listens on the new port\n" << server.output();
    EXPECT_NE(server.output().find("serving phones on port " + std::to_string(newPort)), std::string::npos)
        << server.output();
    if (GetParam().ok) {
        EXPECT_TRUE(waitUntil([&] { return desktop_.searchByName("^Corvane Options$", true).empty(); }))
            << "OK did not close the dialog\n" << server.output();
    } else {
        EXPECT_FALSE(desktop_.searchByName("^Corvane Options$", true).empty()) << "Apply closed the dialog";
        ASSERT_TRUE(desktop_.click(face.cancelButton()));
        EXPECT_TRUE(waitUntil([&] { return desktop_.searchByName("^Corvane Options$", true).empty(); }));
    }
    EXPECT_NE(server.readFile("Preferences.xml").find(">" + std::to_string(newPort) + "</Preference>"),
              std::string::npos);
    close(blocker);
}

INSTANTIATE_TEST_SUITE_P(CorvaneDesktopTest, AnotherPortInTheOptions,
                         ::testing::Values(AnotherPortCase{"Ok", true}, AnotherPortCase{"Apply", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window titled title, once it is shown; 0 when it did not come.
WindowId shownWindow(const XDesktop& desktop, const std::string& title) {
    WindowId found = 0;
    waitUntil([&] {
        const auto windows = desktop.searchByName("^" + title + "$", true);
        if (!windows.empty()) found = windows.front();
        return found != 0;
    });
    return found;
}

// The Options dialog by keyboard alone: Ctrl+Tab turns to the users page,
// whose first field takes the new user's name, Tab goes from field to
// field, the button's mnemonic adds the user, Ctrl+Shift+Tab turns back to
// the main page, Tab reaches the port and Return is OK. The saved settings
// hold what was typed on both pages.
TEST_F(CorvaneDesktopTest, TheOptionsDialogIsFilledInByKeyboardWithCtrlTabBetweenItsPages) {
    start();
    const int newPort = e2e::freePort();
    const Geometry& main = window_.geometry;
    ASSERT_TRUE(desktop_.click(Point{main.x + MainWindowFace::kBorder + (main.width - 2 * MainWindowFace::kBorder - 100) / 2,
                                     main.y + main.height - MainWindowFace::kBorder - 15}));
    const WindowId dialog = shownWindow(desktop_, "Corvane Options");
    ASSERT_NE(dialog, 0u) << corvane_->process().output();
    ASSERT_TRUE(waitUntil([&] { return desktop_.activeWindow() == dialog; }));
    const auto type = [&](const std::string& text) {
        return desktop_.run({"xdotool", "type", "--delay", "20", text}).exitCode == 0;
    };
    // The main page opens with its first control focused; Ctrl+Tab shows the
    // users page with its first field focused (multi-user mode: the name).
    ASSERT_TRUE(desktop_.keys({"ctrl+Tab", "End", "shift+Home"}));
    ASSERT_TRUE(type("carol"));
    for (const char* field : {"Secret-C", "Secret-C", "5"}) {
        ASSERT_TRUE(desktop_.keys({"Tab", "End", "shift+Home"}));
        ASSERT_TRUE(type(field));
    }
    ASSERT_TRUE(desktop_.keys({"alt+a"}));  // "&Add/update user"
    // Back on the main page: its check box, then the port field.
    ASSERT_TRUE(desktop_.keys({"ctrl+shift+Tab", "Tab", "End", "shift+Home"}));
    ASSERT_TRUE(type(std::to_string(newPort)));
    ASSERT_TRUE(desktop_.keys({"Return"}));
    ASSERT_TRUE(waitUntil([&] { return desktop_.searchByName("^Corvane Options$", true).empty(); }))
        << "Return did not end the dialog with OK\n" << corvane_->process().output();

    const std::string saved = corvane_->process().readFile("Preferences.xml");
    EXPECT_NE(saved.find("Name=\"carol\" Security=\"5\""), std::string::npos) << saved;
    EXPECT_NE(saved.find(corvane::sha1Hex("secret-c")), std::string::npos) << saved;
    EXPECT_NE(saved.find(">" + std::to_string(newPort) + "</Preference>"), std::string::npos) << saved;
}

// The message sender, opened from the Help button's menu of the main
// window; 0 when it did not open.
WindowId openTheMessageSender(const XDesktop& desktop, const Geometry& main) {
    const auto before = desktop.topLevelWindows();
    if (!desktop.click(Point{main.x + main.width - MainWindowFace::kBorder - 50,
                             main.y + main.height - MainWindowFace::kBorder - 15})) {
        return 0;
    }
    if (!desktop.newPopup(before)) return 0;
    if (!desktop.keys({"Down", "Return"})) return 0;  // "Send a question/comment/bug report"
    return shownWindow(desktop, "Send your input to Corvane!");
}

// Types address and message into the open message sender as a user does,
// each field clicked first, and takes a picture of it into screenshot
// (when named) once the address is in. VetchDraw's layout 8 below the
// skin's border and title bar: the list's face from the top, the e-mail
// field 25 pixels down, 175 pixels in, the message below it.
void typeTheMessage(const XDesktop& desktop, WindowId sender, const std::string& address, const std::string& message,
                    const std::string& screenshot = {}) {
    const auto shown = desktop.info(sender);
    ASSERT_TRUE(shown);
    const Point client{shown->geometry.x + MainWindowFace::kBorder, shown->geometry.y + MainWindowFace::kBorder +
                                                                        MainWindowFace::kTitleBar};
    const Point emailField{client.x + 175 + 60, client.y + 25 + 12};
    const Point messageField{client.x + 100, client.y + 50 + 40};
    ASSERT_TRUE(desktop.click(emailField));
    ASSERT_TRUE(desktop.run({"xdotool", "type", "--delay", "20", address}).exitCode == 0);
    if (!screenshot.empty()) {
        std::filesystem::create_directories(CORVANE_SCREENSHOT_DIR);
        EXPECT_TRUE(desktop.screenshot(sender, std::string(CORVANE_SCREENSHOT_DIR) + "/" + screenshot));
    }
    ASSERT_TRUE(desktop.click(messageField));
    ASSERT_TRUE(desktop.keys({"ctrl+End", "ctrl+shift+Home"}));
    ASSERT_TRUE(desktop.run({"xdotool", "type", "--delay", "20", message}).exitCode == 0);
}

// The message sender, opened from the Help button's menu: its e-mail field
// lies below the message type's drop-down list and takes a click and the
// text typed after it. With a message typed too, Send ends the dialog (an
// address that had not been typed would be refused with "Invalid e-mail").
TEST_F(CorvaneDesktopTest, TheMessageSendersEmailFieldTakesTextTypedAfterAClickOnIt) {
    // The feedback host is a loopback port nobody listens on: the send fails at once, silently.
    start(settingsWithUpdateHost("127.0.0.1:" + std::to_string(e2e::freePort())));
    const WindowId sender = openTheMessageSender(desktop_, window_.geometry);
    ASSERT_NE(sender, 0u) << corvane_->process().output();
    ASSERT_NO_FATAL_FAILURE(typeTheMessage(desktop_, sender, "owner@example.org", "Hello", "message_sender_desktop.png"));
    ASSERT_TRUE(desktop_.keys({"alt+s"}));  // "&Send"
    EXPECT_TRUE(waitUntil([&] { return desktop_.searchByName("^Send your input to Corvane!$", true).empty(); }))
        << "the dialog is still open\n" << corvane_->process().output();
    EXPECT_TRUE(desktop_.searchByName("^Invalid e-mail$", true).empty()) << "the address was not taken";
}

// Feedback to a host that drips its answer a byte at a time for seconds:
// meanwhile the dialog waits, greyed, and phones are answered as ever, well
// within a second; once the answer is in, the dialog ends by itself.
TEST_F(CorvaneDesktopTest, APhoneIsAnsweredWhileFeedbackGoesToAHostThatDripsItsAnswer) {
    LoopbackHttpServer::Pieces drip{"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n"};
    for (int i = 0; i < 60; ++i) drip.push_back(".");  // a byte every 60 ms
    LoopbackHttpServer feedback([&](const std::string&) { return drip; });
    start(settingsWithUpdateHost(feedback.hostValue()));
    const WindowId sender = openTheMessageSender(desktop_, window_.geometry);
    ASSERT_NE(sender, 0u) << corvane_->process().output();
    ASSERT_NO_FATAL_FAILURE(typeTheMessage(desktop_, sender, "owner@example.org", "Slow host"));
    ASSERT_TRUE(desktop_.keys({"alt+s"}));  // "&Send"
    ASSERT_TRUE(feedback.waitForRequests(1, kWaitMs)) << corvane_->process().output();
    EXPECT_NE(feedback.requests()[0].find("GET /Comment.php?EMail=owner%40example%2Eorg&Message=Slow%20host&"),
              std::string::npos)
        << feedback.requests()[0];
    std::filesystem::create_directories(CORVANE_SCREENSHOT_DIR);
    EXPECT_TRUE(desktop_.screenshot(sender, std::string(CORVANE_SCREENSHOT_DIR) + "/message_sender_sending.png"));

    const auto asked = std::chrono::steady_clock::now();
    const e2e::Answer login = phoneGet(corvane_->process(), "/");
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    EXPECT_EQ(login.statusLine, "HTTP/1.0 200 OK") << login.raw;
    EXPECT_NE(login.body.find("name=\"Session\""), std::string::npos) << login.body;
    EXPECT_LT(waited.count(), 1000) << "the phone waited for the feedback host";
    EXPECT_FALSE(desktop_.searchByName("^Send your input to Corvane!$", true).empty())
        << "the dialog should still wait for the dripping answer";

    EXPECT_TRUE(waitUntil([&] { return desktop_.searchByName("^Send your input to Corvane!$", true).empty(); }))
        << "the dialog did not end after the answer\n" << corvane_->process().output();
    EXPECT_TRUE(corvane_->serving());
}

// Bookmarks' name button opens its menu editor ("Bookmarks properties"):
// below its skin's title bar the add button (35 pixels), then one 40-pixel
// row per option, its on/off button the 45 pixels on the left. Switched
// off there, the only option takes the menu off the phone's main menu.
TEST_F(CorvaneDesktopTest, AnOptionSwitchedOffInTheMenuEditorLeavesThePhone) {
    start();
    const e2e::CorvaneProcess& server = corvane_->process();
    std::smatch match;
    const std::string deck = phonePage(server, "/");
    ASSERT_TRUE(std::regex_search(deck, match, std::regex("name=\"Session\" value=\"([0-9a-f]{40})\""))) << deck;
    const std::string session = match[1].str();
    phonePage(server, "/Login/?Session=" + session + "&Username=alice&Password=secret-a");
    const std::string mainMenu = "/?Session=" + session;
    ASSERT_NE(phonePage(server, mainMenu).find(">Bookmarks<"), std::string::npos) << phonePage(server, mainMenu);

    ASSERT_TRUE(desktop_.click(MainWindowFace(window_.geometry).nameButton(0)));
    WindowId editor = 0;
    ASSERT_TRUE(waitUntil([&] {
        const auto found = desktop_.searchByName("^Bookmarks properties$", true);
        if (!found.empty()) editor = found.front();
        return !found.empty();
    })) << "the menu editor did not open\n" << server.output();
    const auto shown = desktop_.info(editor);
    ASSERT_TRUE(shown);
    const Geometry& at = shown->geometry;
    constexpr int kSkinTop = MainWindowFace::kBorder + MainWindowFace::kTitleBar;
    ASSERT_TRUE(desktop_.click(Point{at.x + MainWindowFace::kBorder + 22, at.y + kSkinTop + 35 + 20}));
    EXPECT_TRUE(waitUntil([&] { return phonePage(server, mainMenu).find(">Bookmarks<") == std::string::npos; }))
        << phonePage(server, mainMenu);
    EXPECT_NE(phonePage(server, mainMenu).find(">Playdeck<"), std::string::npos);
}

TEST_F(CorvaneWithoutNotificationArea, MinimizingKeepsTheWindowOnTheTaskbarAndASecondStartBringsItBack) {
    start();
    EXPECT_FALSE(desktop_.trayHostPresent());
    minimizeWithTheTitleBarButton();
    ASSERT_TRUE(waitUntil([&] { return desktop_.iccState(window_.id) == "Iconic"; }))
        << "the window was not minimized";
    // Still managed, so a taskbar or the window manager's list offers it.
    const auto managed = desktop_.managedWindows();
    EXPECT_NE(std::find(managed.begin(), managed.end(), window_.id), managed.end()) << "the window was withdrawn";
    EXPECT_FALSE(desktop_.hasWmState(window_.id, "_NET_WM_STATE_SKIP_TASKBAR"));

    const auto second = corvane_->startAgain();
    EXPECT_TRUE(exitedWithZero(second->waitForExit(kWaitMs)));
    EXPECT_TRUE(waitUntil([&] { return desktop_.iccState(window_.id) == "Normal"; }));
    EXPECT_TRUE(waitUntil([&] { return shownWithTaskbarEntry(desktop_, window_.id); }));
    EXPECT_TRUE(waitUntil([&] { return desktop_.activeWindow() == window_.id; }));
}

TEST_F(CorvaneWithoutNotificationArea, TheWindowManagersRestoreBringsTheMinimizedWindowBack) {
    start();
    minimizeWithTheTitleBarButton();
    ASSERT_TRUE(waitUntil([&] { return desktop_.iccState(window_.id) == "Iconic"; }));
    // What a taskbar does when its entry is clicked.
    ASSERT_EQ(desktop_.run({"xdotool", "windowactivate", std::to_string(window_.id)}).exitCode, 0);
    EXPECT_TRUE(waitUntil([&] { return shownWithTaskbarEntry(desktop_, window_.id); }));
    EXPECT_EQ(desktop_.iccState(window_.id), "Normal");
}

}  // namespace
}  // namespace desktop_test
