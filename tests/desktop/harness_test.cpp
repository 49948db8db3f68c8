// The desktop harness against a small Qt program of its own (tray_probe): a
// window, a strip that drags it, and a notification-area icon. What the
// harness reports of windows, the panel and the pointer is checked against
// what the probe itself recorded.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "x_desktop.h"

namespace desktop_test {
namespace {

// Runs real windows, a tray icon and mouse input on a private X display, comparing what XDesktop
// reports with the lines a child program writes to a record file. The HarnessTest fixture gives a
// test its own desktop; a Probe then starts the program there, and managedWindowNamed or
// viewableTrayIcon waits for its window or icon before input is sent. X clients act
// asynchronously, so effects are mostly polled for, with kWaitMs as the limit. The last two tests
// need no fixture: one runs two desktops side by side, the other changes PATH.
constexpr int kWaitMs = 10'000;

// One running copy of the program together with the record file it writes. The process belongs to
// the Probe, so the block a Probe is declared in bounds the ChildProcess too.
class Probe {
public:
    Probe(const XDesktop& desktop, const std::string& title, bool hidden)
        : record_(desktop.folder() + "/probe-" + std::to_string(++count_) + ".txt") {
        // The record path comes first and the title second; the optional flag follows them.
        std::vector<std::string> arguments{record_, title};
        if (hidden) arguments.push_back("--hidden");
        auto environment = desktop.clientEnvironment();
        environment["XDG_RUNTIME_DIR"] = desktop.folder();
        process_ = std::make_unique<ChildProcess>(TRAY_PROBE, arguments, environment, record_ + ".log");
    }

    ChildProcess& process() { return *process_; }

    // Reads the file afresh at every call, so a poll sees lines added since the last one. A file
    // that does not exist yet gives an empty list, not an error.
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::ifstream in(record_);
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }
    // Compares whole lines: a last line caught half written, such as "tray y", does not count as
    // "tray yes", and waitFor simply looks again.
    bool recorded(const std::string& line) const {
        for (const std::string& each : lines()) {
            if (each == line) return true;
        }
        return false;
    }
    bool waitFor(const std::string& line) const {
        return waitUntil([&] { return recorded(line); }, kWaitMs);
    }

private:
    // Shared by all probes of the test program, so two on one desktop write to different files:
    // the first gets probe-1.txt, the next probe-2.txt.
    static inline int count_ = 0;
    std::string record_;
    std::unique_ptr<ChildProcess> process_;
};

// The one window titled exactly title that the window manager manages, waited for.
std::optional<WindowInfo> managedWindowNamed(const XDesktop& desktop, const std::string& title) {
    // Stays empty when the time runs out, so callers must check it. Otherwise it is a snapshot
    // from the moment the window was found; its geometry does not follow later moves.
    std::optional<WindowInfo> found;
    waitUntil(
        [&] {
            for (const WindowId id : desktop.managedWindows()) {
                const auto window = desktop.info(id);
                // The information can be absent for a listed id, hence the first check. A managed
                // window that is not viewable is passed over and looked at again in the next
                // round.
                if (window && window->name == title && window->viewable()) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        kWaitMs);
    return found;
}

// The probe's icon, the only one in the panel, settled in its place.
std::optional<WindowInfo> viewableTrayIcon(const XDesktop& desktop) {
    const auto icon = desktop.settledTrayIcon("tray_probe", kWaitMs);
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function returning
    // void. A wrong count fails the test, yet the icon is still returned.
    EXPECT_EQ(desktop.trayIcons().size(), 1u);
    return icon;
}

// GoogleTest builds a new fixture for each test, so no window or icon carries over from one test
// to the next.
class HarnessTest : public ::testing::Test {
protected:
    explicit HarnessTest(bool trayPanel = true) : desktop_(XDesktop::Options{true, trayPanel}) {}
    // Checked here and not in the constructor: a fatal failure in SetUp keeps the test body from
    // running on a desktop that did not start.
    void SetUp() override { ASSERT_EQ(desktop_.problem(), ""); }
    XDesktop desktop_;
};

class HarnessWithoutPanel : public HarnessTest {
protected:
    HarnessWithoutPanel() : HarnessTest(false) {}
};

TEST_F(HarnessTest, TheWindowIsFoundByItsTitleWithTheSizeTheProgramGaveIt) {
    Probe probe(desktop_, "Probe window", false);
    const auto window = managedWindowNamed(desktop_, "Probe window");
    ASSERT_TRUE(window) << "no window titled \"Probe window\"";
    EXPECT_EQ(window->geometry.width, 300);
    EXPECT_EQ(window->geometry.height, 160);
    EXPECT_FALSE(window->overrideRedirect);
    EXPECT_TRUE(probe.recorded("shown"));
    // A title that is only a part of it matches no window.
    EXPECT_TRUE(desktop_.searchByName("^Probe$").empty());
    EXPECT_EQ(desktop_.searchByName("^Probe window$", true), std::vector<WindowId>{window->id});
}

TEST_F(HarnessTest, TheIconIsInThePanelAndItsDoubleClickShowsTheHiddenWindow) {
    Probe probe(desktop_, "Hidden probe", true);
    // With the window hidden there is no title to wait for, so the record tells that the program
    // is up and has seen the tray.
    ASSERT_TRUE(probe.waitFor("tray yes"));
    const auto icon = viewableTrayIcon(desktop_);
    ASSERT_TRUE(icon) << "no icon in the panel";
    EXPECT_EQ(icon->name, "tray_probe");
    // Along the top edge, where the panel is docked.
    EXPECT_LT(icon->geometry.y, 24);
    EXPECT_GT(icon->geometry.width, 1);
    EXPECT_TRUE(desktop_.searchByName("^Hidden probe$", true).empty()) << "the window was shown before the click";

    ASSERT_TRUE(desktop_.doubleClick(icon->geometry.centre()));
    EXPECT_TRUE(probe.waitFor("double click"));
    const auto window = managedWindowNamed(desktop_, "Hidden probe");
    ASSERT_TRUE(window) << "the double click did not show the window";
    EXPECT_EQ(window->geometry.width, 300);
}

TEST_F(HarnessTest, TheIconsMenuOpensBesideItAndItsLastEntryEndsTheProgram) {
    Probe probe(desktop_, "Menu probe", false);
    ASSERT_TRUE(managedWindowNamed(desktop_, "Menu probe"));
    const auto icon = viewableTrayIcon(desktop_);
    ASSERT_TRUE(icon);
    // Must be taken before the click, so that the menu can be told from the windows that were
    // already there. Button 3 is the right button in X.
    const std::vector<WindowId> before = desktop_.topLevelWindows();
    ASSERT_TRUE(desktop_.click(icon->geometry.centre(), 3));
    const auto menu = desktop_.newPopup(before);
    ASSERT_TRUE(menu) << "no menu opened";
    EXPECT_LT(std::abs(menu->geometry.x - icon->geometry.x), 300);
    // Shows that opening the menu alone does not quit, so the "quit" found later comes from the
    // chosen entry.
    EXPECT_FALSE(probe.recorded("quit"));

    // Up from no entry picks the last one.
    ASSERT_TRUE(desktop_.keys({"Up", "Return"}));
    const auto status = probe.process().waitForExit(kWaitMs);
    ASSERT_TRUE(status) << "the program did not end";
    // The value is a raw wait status, and WEXITSTATUS means something only if WIFEXITED holds. A
    // program ended by a signal fails here too.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    EXPECT_TRUE(probe.recorded("quit"));
    EXPECT_TRUE(waitUntil([&] { return desktop_.trayIcons().empty(); }, kWaitMs)) << "the icon stayed";
}

TEST_F(HarnessTest, ADragOnTheStripMovesTheWindowByTheDistanceDraggedAndElsewhereNot) {
    Probe probe(desktop_, "Drag probe", false);
    const auto window = managedWindowNamed(desktop_, "Drag probe");
    ASSERT_TRUE(window);
    const Geometry start = window->geometry;

    // With the window at (200, 150) the press is at (300, 160) and the release at (370, 205), so
    // the window should end at (270, 195).
    const Point from{start.x + 100, start.y + 10};
    ASSERT_TRUE(desktop_.drag(from, {from.x + 70, from.y + 45}));
    Geometry moved;
    EXPECT_TRUE(waitUntil(
        [&] {
            moved = desktop_.info(window->id)->geometry;
            // Waits for any change and not for the expected place, so a window moved by a wrong
            // distance fails below with its actual numbers.
            return moved.x != start.x || moved.y != start.y;
        },
        kWaitMs));
    EXPECT_EQ(moved.x, start.x + 70);
    EXPECT_EQ(moved.y, start.y + 45);

    // Below the strip a drag moves nothing.
    const Point inside{moved.x + 100, moved.y + 100};
    // The press is 100 pixels below the window's top, still within its height of 160. No change is
    // expected, so there is nothing to poll for.
    ASSERT_TRUE(desktop_.drag(inside, {inside.x + 50, inside.y + 30}));
    ASSERT_TRUE(desktop_.click(inside));  // a round trip through the program's queue
    const Geometry after = desktop_.info(window->id)->geometry;
    EXPECT_EQ(after.x, moved.x);
    EXPECT_EQ(after.y, moved.y);
}

TEST_F(HarnessTest, TheWindowClickedLastIsAboveTheOtherAndActive) {
    Probe first(desktop_, "First probe", false);
    const auto one = managedWindowNamed(desktop_, "First probe");
    ASSERT_TRUE(one);
    Probe second(desktop_, "Second probe", false);
    const auto two = managedWindowNamed(desktop_, "Second probe");
    ASSERT_TRUE(two);
    EXPECT_TRUE(waitUntil([&] { return desktop_.activeWindow() == two->id; }, kWaitMs));
    // Asked in both directions, so an isAbove that gave the same answer for any pair would fail.
    EXPECT_TRUE(desktop_.isAbove(two->id, one->id));
    EXPECT_FALSE(desktop_.isAbove(one->id, two->id));

    // A click reaches whatever is on top at that point, so the centre of the first window must not
    // be covered by the second.
    ASSERT_TRUE(desktop_.click(one->geometry.centre()));
    EXPECT_TRUE(waitUntil([&] { return desktop_.isAbove(one->id, two->id); }, kWaitMs));
    EXPECT_EQ(desktop_.activeWindow(), one->id);
}

TEST_F(HarnessTest, AMinimizedWindowIsIconicAndStillManaged) {
    Probe probe(desktop_, "Iconic probe", false);
    const auto window = managedWindowNamed(desktop_, "Iconic probe");
    ASSERT_TRUE(window);
    EXPECT_EQ(desktop_.iccState(window->id), "Normal");
    // The state before minimizing is checked as well, so that the hint found afterwards is known
    // to come from it.
    EXPECT_FALSE(desktop_.hasWmState(window->id, "_NET_WM_STATE_HIDDEN"));
    ASSERT_EQ(desktop_.run({"xdotool", "windowminimize", std::to_string(window->id)}).exitCode, 0);
    EXPECT_TRUE(waitUntil([&] { return desktop_.iccState(window->id) == "Iconic"; }, kWaitMs));
    EXPECT_TRUE(desktop_.hasWmState(window->id, "_NET_WM_STATE_HIDDEN"));
    // Being managed therefore does not mean being on the screen.
    const auto managed = desktop_.managedWindows();
    EXPECT_NE(std::find(managed.begin(), managed.end(), window->id), managed.end());
}

TEST_F(HarnessTest, AScreenshotIsAPngOfTheWindowsSize) {
    Probe probe(desktop_, "Picture probe", false);
    const auto window = managedWindowNamed(desktop_, "Picture probe");
    ASSERT_TRUE(window);
    const std::string path = desktop_.folder() + "/probe.png";
    ASSERT_TRUE(desktop_.screenshot(window->id, path));
    std::ifstream in(path, std::ios::binary);
    // A PNG starts with an 8-byte signature, then the IHDR chunk's length and type, 4 bytes each;
    // width and height follow at offsets 16 and 20, which makes 24 bytes. If nothing could be
    // read, the zeros fail the check for "PNG".
    std::string head(24, '\0');
    in.read(head.data(), 24);
    ASSERT_EQ(head.substr(1, 3), "PNG");
    // PNG numbers have their highest byte first: 0, 0, 1, 44 gives 256 + 44 = 300. Without the
    // casts a char above 127 could turn negative and spoil the sum.
    const auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(head[at]) << 24) | (static_cast<unsigned char>(head[at + 1]) << 16) |
               (static_cast<unsigned char>(head[at + 2]) << 8) | static_cast<unsigned char>(head[at + 3]);
    };
    EXPECT_EQ(be32(16), 300u);
    EXPECT_EQ(be32(20), 160u);
}

TEST_F(HarnessWithoutPanel, NoTrayIsThereUntilThePanelStartsAndNoneAfterItEnds) {
    EXPECT_FALSE(desktop_.trayHostPresent());
    {
        // The block ends this probe before the panel starts; viewableTrayIcon below expects
        // exactly one icon.
        Probe probe(desktop_, "Trayless probe", false);
        EXPECT_TRUE(probe.waitFor("tray no"));
    }
    ASSERT_TRUE(desktop_.startTrayPanel()) << desktop_.problem();
    EXPECT_TRUE(desktop_.trayHostPresent());
    {
        Probe probe(desktop_, "Tray probe", false);
        EXPECT_TRUE(probe.waitFor("tray yes"));
        EXPECT_TRUE(viewableTrayIcon(desktop_));
    }
    desktop_.stopTrayPanel();
    EXPECT_FALSE(desktop_.trayHostPresent());
}

TEST(Harness, TwoDesktopsAtOnceHaveTheirOwnDisplaysAndEndingOneLeavesTheOther) {
    // Held by pointer so that it can be ended in the middle of the test, while the second lives on
    // to the end.
    auto first = std::make_unique<XDesktop>(XDesktop::Options{true, true});
    XDesktop second(XDesktop::Options{true, false});
    ASSERT_EQ(first->problem(), "");
    ASSERT_EQ(second.problem(), "");
    ASSERT_NE(first->display(), second.display());
    // The display name without its colon is the socket's number: ":5" gives /tmp/.X11-unix/X5.
    const std::string socket = "/tmp/.X11-unix/X" + first->display().substr(1);
    ASSERT_TRUE(std::filesystem::exists(socket));
    // Copied now, since the desktop cannot be asked once it is gone.
    const std::vector<pid_t> started = first->processes();
    ASSERT_EQ(started.size(), 3u);
    EXPECT_FALSE(second.trayHostPresent()) << "the panel of one desktop serves the other";

    first.reset();
    // (Its display number is free again: another test's server may take it at once.)
    for (const pid_t pid : started) EXPECT_NE(kill(pid, 0), 0) << pid << " still runs";
    // Asks the second display's server, which must still answer. The check relies on the window
    // manager being at index 1 of processes().
    EXPECT_NE(second.run({"xprop", "-root", "_OPENBOX_PID"}).output.find(std::to_string(second.processes()[1])),
              std::string::npos);
}

TEST(Harness, AMissingProgramIsNamedWithItsDebianPackage) {
    // Copied into a string, because setenv may invalidate the pointer getenv returned.
    const std::string path = std::getenv("PATH");
    setenv("PATH", "/nonexistent", 1);
    const std::string missing = missingPrograms({"trayer", "import", "xwininfo"});
    // Restored before the checks: the last one needs the real PATH, as do later tests in the same
    // process.
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(missing,
              "trayer is missing (Debian package trayer); import is missing (Debian package imagemagick); "
              "xwininfo is missing (Debian package x11-utils)");
    EXPECT_EQ(missingPrograms({"trayer", "import", "xwininfo", "Xvfb", "openbox", "xdotool", "xprop"}), "");
}

}  // namespace
}  // namespace desktop_test
