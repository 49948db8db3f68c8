// The real program at a desktop (a virtual X display): a settings file that
// did not load completely is also told in a message box, while the phones
// are served.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "corvane_process.h"
#include "server/sha1_hex.h"

namespace {

using e2e::CorvaneProcess;

constexpr int kWaitMs = 10'000;

// An X server of its own (Xvfb), on a display number it picks itself.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int ends[2];
        if (::pipe(ends) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ends[0]);
            const std::string fd = std::to_string(ends[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ends[1]);
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (std::chrono::steady_clock::now() < deadline && number.find('\n') == std::string::npos) {
            pollfd waiting{ends[0], POLLIN, 0};
            if (::poll(&waiting, 1, 100) <= 0) continue;
            char buffer[16];
            const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
            if (got <= 0) break;
            number.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(ends[0]);
        if (number.find('\n') != std::string::npos) name_ = ":" + number.substr(0, number.find('\n'));
    }
    ~VirtualDisplay() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", or empty when Xvfb did not start.
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// What a command prints, trimmed.
std::string commandOutput(const std::string& command) {
    std::FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return {};
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    ::pclose(pipe);
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
    return output;
}

// What an xdotool command prints on the display, trimmed.
std::string xdotool(const std::string& display, const std::string& arguments) {
    return commandOutput("DISPLAY=" + display + " xdotool " + arguments);
}

// The visible top-level windows titled "Corvane": the main window, and
// message boxes, which carry the program's name too.
std::vector<std::string> visibleCorvaneWindows(const std::string& display) {
    std::istringstream found(xdotool(display, "search --onlyvisible --name '^Corvane$'"));
    std::vector<std::string> windows;
    for (std::string id; std::getline(found, id);) {
        if (!id.empty()) windows.push_back(id);
    }
    return windows;
}

// The message box among them: the one that belongs to another window
// (WM_TRANSIENT_FOR), waiting up to waitMs for it; empty when none came.
std::string visibleMessageBox(const std::string& display, int waitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        for (const std::string& window : visibleCorvaneWindows(display)) {
            const std::string owner =
                commandOutput("DISPLAY=" + display + " xprop -id " + window + " WM_TRANSIENT_FOR");
            if (owner.find("window id") != std::string::npos) return window;
        }
        if (std::chrono::steady_clock::now() >= deadline) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Whether no message box is left within waitMs.
bool boxGoneWithin(const std::string& display, int waitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (visibleMessageBox(display, 0).empty()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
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
    void SetUp() override {
        ASSERT_FALSE(display_.name().empty()) << "Xvfb did not start (Debian package xvfb)";
        ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0) << "xdotool is missing (Debian package xdotool)";
        ASSERT_EQ(std::system("command -v xprop >/dev/null"), 0) << "xprop is missing (Debian package x11-utils)";
    }
    VirtualDisplay display_;
};

TEST_F(SettingsAtTheDesktop, ADamagedFileIsToldInAMessageBoxWhileThePhonesAreServed) {
    e2e::StartOptions options;
    options.display = display_.name();
    CorvaneProcess server(settings(alice() + "\t\t<User Name=\"bo"), options);
    ASSERT_TRUE(server.running()) << server.output();
    EXPECT_NE(server.output().find("did not load completely: line 10: "), std::string::npos) << server.output();

    const std::string box = visibleMessageBox(display_.name(), kWaitMs);
    ASSERT_FALSE(box.empty()) << "no message box at the desktop";
    EXPECT_TRUE(aliceLogsIn(server)) << "the box must not hold up the phones";

    // OK closes it.
    xdotool(display_.name(), "windowfocus --sync " + box + " key Return");
    EXPECT_TRUE(boxGoneWithin(display_.name(), kWaitMs)) << "the box did not close on Return";
    EXPECT_EQ(visibleCorvaneWindows(display_.name()).size(), 1u) << "the main window went with the box";
    EXPECT_EQ(server.stop(), 0) << server.output();
}

TEST_F(SettingsAtTheDesktop, AFileThatLoadsShowsNoBox) {
    e2e::StartOptions options;
    options.display = display_.name();
    CorvaneProcess server(settings(alice() + "\t</Users>\r\n</Preferences>"), options);
    ASSERT_TRUE(server.running()) << server.output();
    EXPECT_TRUE(aliceLogsIn(server));
    EXPECT_EQ(visibleMessageBox(display_.name(), 1500), "");
    EXPECT_EQ(visibleCorvaneWindows(display_.name()).size(), 1u) << "only the main window is shown";
    EXPECT_EQ(server.stop(), 0) << server.output();
}

}  // namespace
