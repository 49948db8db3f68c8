// The real program at a desktop (a virtual X display): a settings file that
// did not load completely, and an access log that cannot be written, are
// also told in a message box, while the phones are served.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "corvane_process.h"
#include "server/sha1_hex.h"
#include "x_desktop.h"

namespace {

using e2e::CorvaneProcess;

constexpr int kWaitMs = 10'000;

using desktop_test::WindowId;
using desktop_test::XDesktop;

// The program's visible dialog windows titled "Corvane" (the message box,
// not the main window or the notification icon, which share the title).
std::vector<WindowId> visibleBoxes(const XDesktop& desktop) {
    std::vector<WindowId> boxes;
    for (const WindowId id : desktop.searchByName("^Corvane$", true)) {
        if (desktop.property(id, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG") != std::string::npos) {
            boxes.push_back(id);
        }
    }
    return boxes;
}

// The box, waiting up to waitMs for it; 0 when none came.
WindowId boxWithin(const XDesktop& desktop, int waitMs) {
    WindowId box = 0;
    desktop_test::waitUntil(
        [&] {
            const auto boxes = visibleBoxes(desktop);
            if (!boxes.empty()) box = boxes.front();
            return box != 0;
        },
        waitMs, 100);
    return box;
}

std::string settings(const std::string& users) {
    return "<?xml version=\"1.0\">\r\n\r\n<Preferences>\r\n"
           "\t<Group ID=\"Vetch Corvane\">\r\n"
           "\t\t<Preference ID=\"Port\" Type=\"1\">@PORT@</Preference>\r\n"
           "\t\t<Preference ID=\"Single user\" Type=\"3\">false</Preference>\r\n"
           "\t</Group>\r\n"
           "\t<Users>\r\n" +
           users;
}

std::string alice() {
    return "\t\t<User Name=\"alice\" Security=\"100\" AutoLogin=\"true\" Password=\"" + corvane::sha1Hex("secret-a") +
           "\"/>\r\n";
}

bool aliceLogsIn(const CorvaneProcess& server) {
    auto get = [&](const std::string& target) {
        return server.request("GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\nUser-Agent: TestPhone/1.0\r\n"
                              "Accept: text/vnd.wap.wml\r\n\r\n");
    };
    std::smatch match;
    const std::string deck = get("/").body;
    if (!std::regex_search(deck, match, std::regex("name=\"Session\" value=\"([0-9a-f]{40})\""))) return false;
    return get("/Login/?Session=" + match[1].str() + "&Username=alice&Password=secret-a").statusLine ==
           "HTTP/1.0 302 Redirect";
}

class SettingsAtTheDesktop : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(display_.problem(), ""); }
    // A bare X server, as a desktop session before its window manager runs.
    XDesktop display_{XDesktop::Options{false, false}};
};

TEST_F(SettingsAtTheDesktop, ADamagedFileIsToldInAMessageBoxWhileThePhonesAreServed) {
    e2e::StartOptions options;
    options.display = display_.display();
    CorvaneProcess server(settings(alice() + "\t\t<User Name=\"bo"), options);
    ASSERT_TRUE(server.running()) << server.output();
    EXPECT_NE(server.output().find("did not load completely: line 10: "), std::string::npos) << server.output();

    const WindowId box = boxWithin(display_, kWaitMs);
    ASSERT_NE(box, 0u) << "no message box at the desktop";
    EXPECT_TRUE(aliceLogsIn(server)) << "the box must not hold up the phones";

    // OK closes it.
    display_.run({"xdotool", "windowfocus", "--sync", std::to_string(box), "key", "Return"});
    EXPECT_TRUE(desktop_test::waitUntil([&] { return visibleBoxes(display_).empty(); }, kWaitMs))
        << "the box did not close on Return";
    EXPECT_EQ(display_.searchByName("^Corvane( - .*)?$", true).size(), 1u) << "the main window went with the box";
    EXPECT_EQ(server.stop(), 0) << server.output();
}

TEST_F(SettingsAtTheDesktop, AFileThatLoadsShowsNoBox) {
    e2e::StartOptions options;
    options.display = display_.display();
    // Earlier versions stored names as typed; such a line reads whole.
    const std::string typed = "\t\t<User Name=\"Tom & Jerry <3\" Security=\"1\" AutoLogin=\"false\" Password=\"" +
                              corvane::sha1Hex("secret-t") + "\"/>\r\n";
    CorvaneProcess server(settings(typed + alice() + "\t</Users>\r\n</Preferences>"), options);
    ASSERT_TRUE(server.running()) << server.output();
    EXPECT_TRUE(aliceLogsIn(server));
    EXPECT_EQ(boxWithin(display_, 1500), 0u);
    EXPECT_EQ(display_.searchByName("^Corvane( - .*)?$", true).size(), 1u) << "only the main window is shown";
    EXPECT_EQ(server.stop(), 0) << server.output();
}

TEST_F(SettingsAtTheDesktop, AnAccessLogThatCannotBeWrittenIsToldInOneBoxWhileThePhonesAreServed) {
    e2e::StartOptions options;
    options.display = display_.display();
    // A plain file where the log's folder should be stops even root.
    options.prepare = [](const std::string& folder) { std::ofstream(folder + "/logs") << "not a folder"; };
    const std::string text = "<?xml version=\"1.0\">\r\n\r\n<Preferences>\r\n\t<Users>\r\n" + alice() +
                             "\t</Users>\r\n\t<Group ID=\"Vetch Corvane\">\r\n"
                             "\t\t<Preference ID=\"Port\" Type=\"1\">@PORT@</Preference>\r\n"
                             "\t\t<Preference ID=\"Single user\" Type=\"3\">false</Preference>\r\n"
                             "\t\t<Preference ID=\"Log enable\" Type=\"3\">true</Preference>\r\n"
                             "\t\t<Preference ID=\"Log file\" Type=\"2\">@FOLDER@/logs/access.log</Preference>\r\n"
                             "\t</Group>\r\n</Preferences>";
    CorvaneProcess server(text, options);
    ASSERT_TRUE(server.running()) << server.output();
    EXPECT_EQ(boxWithin(display_, 1000), 0u) << "nothing to tell before a line is due";

    ASSERT_TRUE(aliceLogsIn(server));
    const WindowId box = boxWithin(display_, kWaitMs);
    ASSERT_NE(box, 0u) << "no message box at the desktop";
    EXPECT_TRUE(aliceLogsIn(server)) << "the box must not hold up the phones";
    EXPECT_EQ(visibleBoxes(display_).size(), 1u) << "the failure is told once, not once per line";

    display_.run({"xdotool", "windowfocus", "--sync", std::to_string(box), "key", "Return"});
    EXPECT_TRUE(desktop_test::waitUntil([&] { return visibleBoxes(display_).empty(); }, kWaitMs))
        << "the box did not close on Return";
    EXPECT_TRUE(aliceLogsIn(server));
    EXPECT_EQ(boxWithin(display_, 1500), 0u) << "a failure already told comes back only once the log worked";
    EXPECT_EQ(server.stop(), 0) << server.output();
    EXPECT_NE(server.output().find("at the end, 3 lines of the access log could not be written to " + server.folder() +
                                   "/logs/access.log"),
              std::string::npos)
        << server.output();
}

}  // namespace
