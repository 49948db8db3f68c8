// Waiting on other processes is bounded: a peer that hangs, a window owner
// that is stopped, and askers that connect and say nothing cost a short,
// bounded wait and never freeze the asker or the window service.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "platform/find_window.h"
#include "platform/runtime_folder.h"
#include "stand_in_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using playdeck_test::PrivateRuntime;
using playdeck_test::Record;

// Generous: a bounded wait is 100 ms; a frozen one was seconds or forever.
constexpr auto kWellWithin = std::chrono::seconds(2);

class RemoteWaits : public ::testing::Test {
protected:
    void SetUp() override {
        runtime = std::make_unique<PrivateRuntime>();
        record = std::make_unique<Record>(runtime->folder() + "/record.txt");
    }
    void TearDown() override {
        for (pid_t child : children) {
            kill(child, SIGCONT);
            kill(child, SIGTERM);
            playdeck_test::waitForEnd(child, 5000);
        }
    }
    pid_t startOwner(const std::string& title) {
        const std::size_t before = record->starters().size();
        children.push_back(playdeck_test::startProcess(
            WINDOW_OWNER, {},
            {{"PLAYDECK_STAND_IN_RECORD", record->path()}, {"PLAYDECK_STAND_IN_TITLE", title},
             {"QT_QPA_PLATFORM", "offscreen"}}));
        for (int look = 0; look < 750 && readyCount() <= before; ++look) usleep(20'000);
        EXPECT_GT(readyCount(), before) << "the window owner did not come up";
        return children.back();
    }
    std::size_t readyCount() const {
        std::size_t ready = 0;
        for (const std::string& line : record->lines()) ready += line == "ready" ? 1 : 0;
        return ready;
    }

    std::unique_ptr<PrivateRuntime> runtime;
    std::unique_ptr<Record> record;
    std::vector<pid_t> children;
};

template <typename Call>
auto timed(Call call, Clock::duration& took) {
    const auto start = Clock::now();
    auto result = call();
    took = Clock::now() - start;
    return result;
}

TEST_F(RemoteWaits, AHangingPeerCostsOneShortWaitThenIsLeftOutAndTheWindowBehindItIsStillFound) {
    startOwner("Behind A Hanging Peer");
    // Named by the lowest process id, so it comes before the owner in the lookup's order.
    playdeck_test::SilentPeer hanging(platform::runtimeFolder(), 1);
    ASSERT_TRUE(hanging.listening());

    Clock::duration took{};
    const platform::Hwnd found = timed([] { return platform::findWindow(nullptr, "Behind A Hanging Peer"); }, took);
    EXPECT_NE(found, 0u);
    EXPECT_LT(took, kWellWithin);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(platform::findWindow(nullptr, "Behind A Hanging Peer"), found);
    EXPECT_EQ(platform::findWindow(nullptr, "No Such Window"), 0u);
    // Asked once; left out of every lookup since.
    EXPECT_EQ(hanging.accepted(), 1);
}

TEST_F(RemoteWaits, AStoppedOwnerIsNotWaitedForAndIsLeftOutOfLookupsForAWhile) {
    const pid_t owner = startOwner("Stopped Owner");
    const platform::Hwnd window = platform::findWindow(nullptr, "Stopped Owner");
    ASSERT_NE(window, 0u);
    ASSERT_EQ(kill(owner, SIGSTOP), 0);

    Clock::duration took{};
    EXPECT_EQ(timed([&] { return platform::sendWindowMessage(window, platform::WM_COMMAND, 7, 0); }, took), 0);
    EXPECT_LT(took, kWellWithin);
    EXPECT_EQ(timed([] { return platform::findWindow(nullptr, "Stopped Owner"); }, took), 0u);
    EXPECT_LT(took, kWellWithin);

    // Running again, it answers messages at once, but lookups leave it out for a while.
    ASSERT_EQ(kill(owner, SIGCONT), 0);
    EXPECT_EQ(platform::sendWindowMessage(window, platform::WM_COMMAND, 8, 0), 9);
    EXPECT_EQ(platform::findWindow(nullptr, "Stopped Owner"), 0u);
}

TEST_F(RemoteWaits, InsideACallScopeARepeatedLookupGetsTheFirstAnswer) {
    const pid_t owner = startOwner("Looked Up Once");
    {
        const platform::RemoteCallScope oneRequest;
        const platform::Hwnd first = platform::findWindow(nullptr, "Looked Up Once");
        ASSERT_NE(first, 0u);
        kill(owner, SIGKILL);
        playdeck_test::waitForEnd(owner);
        EXPECT_EQ(platform::findWindow(nullptr, "Looked Up Once"), first);
    }
    children.clear();
    EXPECT_EQ(platform::findWindow(nullptr, "Looked Up Once"), 0u);
}

TEST_F(RemoteWaits, ACallScopeWhoseWaitIsSpentAsksNoOtherProcess) {
    startOwner("Asked Too Late");
    {
        const platform::RemoteCallScope oneRequest;
        std::this_thread::sleep_for(std::chrono::milliseconds(platform::kRemoteWaitMs + 50));
        EXPECT_EQ(platform::findWindow(nullptr, "Asked Too Late"), 0u);
    }
    EXPECT_NE(platform::findWindow(nullptr, "Asked Too Late"), 0u);
}

int connectTo(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the other end closed fd within the wait: an end of the stream,
// or a reset when it closed before reading what this end had sent.
bool closedWithin(int fd, std::chrono::milliseconds wait) {
    pollfd waiting{fd, POLLIN, 0};
    if (poll(&waiting, 1, static_cast<int>(wait.count())) <= 0) return false;
    char byte = 0;
    const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno == ECONNRESET);
}

TEST_F(RemoteWaits, TheWindowServiceDropsAskersThatSayNothingForASecond) {
    const pid_t owner = startOwner("Served Despite Silence");
    const std::string socket = platform::runtimeFolder() + "/" + std::to_string(owner) + ".sock";
    // As many as the service keeps open at once; one of them stops halfway through its question.
    std::vector<int> silent;
    for (int i = 0; i < 32; ++i) silent.push_back(connectTo(socket));
    for (int fd : silent) ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(silent.front(), "CVW1", 4, MSG_NOSIGNAL), 4);

    // Served again once they are dropped: looked up within a bounded number of tries.
    const auto start = Clock::now();
    platform::Hwnd found = 0;
    while (found == 0 && Clock::now() - start < std::chrono::seconds(5)) {
        found = platform::findWindow(nullptr, "Served Despite Silence");
        if (found == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_NE(found, 0u);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    for (int fd : silent) {
        EXPECT_TRUE(closedWithin(fd, std::chrono::milliseconds(3000)));
        ::close(fd);
    }
}

TEST_F(RemoteWaits, AServiceFullOfSilentAskersDropsTheOldestToServeTheNextOneAtOnce) {
    const pid_t owner = startOwner("Served Beside A Crowd");
    const std::string socket = platform::runtimeFolder() + "/" + std::to_string(owner) + ".sock";
    // More than the service keeps open: the later ones already pushed out the first.
    std::vector<int> silent;
    for (int i = 0; i < 40; ++i) silent.push_back(connectTo(socket));
    for (int fd : silent) ASSERT_GE(fd, 0);

    // Well before the silent ones are dropped for their silence, the lookup has its place.
    EXPECT_NE(platform::findWindow(nullptr, "Served Beside A Crowd"), 0u);
    EXPECT_TRUE(closedWithin(silent.front(), std::chrono::milliseconds(0))) << "the oldest made room";
    EXPECT_FALSE(closedWithin(silent.back(), std::chrono::milliseconds(0))) << "the newest keeps its place";
    for (int fd : silent) ::close(fd);
}

}  // namespace
