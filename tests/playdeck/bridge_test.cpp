// The player bridge against a fake MPRIS player on a private session bus.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "platform/find_window.h"
#include "stand_in_process.h"

namespace {

using playdeck_test::Record;

// Each test runs its own message bus on a socket in a private folder, and the programs it starts
// are given that bus by address, so the desktop's real session bus and players stay out of it.
class Bridge : public ::testing::Test {
protected:
    void SetUp() override {
        runtime = std::make_unique<playdeck_test::PrivateRuntime>();
        address = "unix:path=" + runtime->folder() + "/bus";
        // With --nofork the daemon stays in the started process, so the pid kept here is the one
        // TearDown has to signal.
        bus = playdeck_test::startProcess("/usr/bin/dbus-daemon",
                                          {"--session", "--nofork", "--address=" + address}, {});
        // The socket file is the sign that the bus is up; the wait ends after about five seconds
        // (500 looks, 10 ms apart).
        for (int look = 0; look < 500 && !std::filesystem::exists(runtime->folder() + "/bus"); ++look) usleep(10'000);
        ASSERT_TRUE(std::filesystem::exists(runtime->folder() + "/bus")) << "no private bus";
    }
    // The children are waited for first, so the bus stays available to them until they end.
    void TearDown() override {
        for (pid_t child : children) playdeck_test::waitForEnd(child, 5000);
        kill(bus, SIGTERM);
        playdeck_test::waitForEnd(bus);
    }
    pid_t start(const std::string& program, const std::vector<std::string>& arguments) {
        const pid_t pid = playdeck_test::startProcess(
            program, arguments, {{"DBUS_SESSION_BUS_ADDRESS", address}, {"QT_QPA_PLATFORM", "offscreen"}});
        children.push_back(pid);
        return pid;
    }
    // Gives the window about ten seconds to appear (500 looks, 20 ms apart) and returns 0 if it
    // does not.
    platform::Hwnd waitForBridgeWindow() {
        for (int look = 0; look < 500; ++look) {
            if (const platform::Hwnd window = platform::findWindow("Windows Playdeck", "Windows Playdeck")) return window;
            usleep(20'000);
        }
        return 0;
    }

    std::unique_ptr<playdeck_test::PrivateRuntime> runtime;
    std::string address;
    pid_t bus = -1;
    std::vector<pid_t> children;
};

TEST_F(Bridge, EachCommandReachesTheRightMprisMethod) {
    Record player(runtime->folder() + "/player.txt");
    start(FAKE_MPRIS_PLAYER, {player.path()});
    ASSERT_TRUE(player.waitFor("ready"));
    const pid_t bridge = start(PLAYDECK_BRIDGE, {"/music/My List.m3u"});
    const platform::Hwnd window = waitForBridgeWindow();
    ASSERT_NE(window, 0u);
    // Waiting for the file to be opened first keeps the order of the entries below fixed.
    ASSERT_TRUE(player.waitFor("OpenUri"));

    // In order, these produce the entries between OpenUri and Quit: 32815 twice raises the volume
    // to 0.6 and 0.7, and 32816 takes it back to 0.6.
    for (platform::WPARAM command : {32811, 32810, 32815, 32815, 32816, 32808, 32809}) {
        platform::sendWindowMessage(window, platform::WM_COMMAND, command, 0);
    }
    platform::sendWindowMessage(window, platform::WM_CLOSE, 0, 0);
    ASSERT_TRUE(player.waitFor("Quit"));
    EXPECT_EQ(player.messages(),
              (std::vector<std::string>{"OpenUri file:///music/My%20List.m3u", "Next", "Previous", "Volume 0.6",
                                        "Volume 0.7", "Volume 0.6", "PlayPause", "Stop", "Quit"}));
    EXPECT_EQ(playdeck_test::waitForEnd(bridge), 0);
    children.clear();
}

TEST_F(Bridge, WithoutAPlayerItsWindowStaysAndCommandsWaitForOne) {
    start(PLAYDECK_BRIDGE, {});
    const platform::Hwnd window = waitForBridgeWindow();
    ASSERT_NE(window, 0u);
    platform::sendWindowMessage(window, platform::WM_COMMAND, 32808, 0);
    EXPECT_EQ(platform::findWindow(nullptr, "Windows Playdeck"), window);

    // A player that appears later gets the next command.
    Record player(runtime->folder() + "/player.txt");
    start(FAKE_MPRIS_PLAYER, {player.path()});
    ASSERT_TRUE(player.waitFor("ready"));
    platform::sendWindowMessage(window, platform::WM_COMMAND, 32811, 0);
    // Only the second command arrives: the 32808 sent while there was no player is not delivered
    // later. Nothing waits before this comparison, so it relies on the player having recorded the
    // command by the time the send returns.
    EXPECT_EQ(player.messages(), std::vector<std::string>{"Next"});
    platform::sendWindowMessage(window, platform::WM_CLOSE, 0, 0);
}

}  // namespace
