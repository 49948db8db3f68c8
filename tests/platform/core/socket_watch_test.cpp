/*
 * Checks watchSocket and unwatchSocket, which report what happens on a socket as messages to a
 * window of the main thread. SocketWindow acts as the server: it records each notice, then reads
 * or accepts, and the tests run the message loop until its recorded state shows what they wait
 * for. Where exact counts matter, idle() runs the loop a little longer first, so that a surplus
 * notice has time to appear. A watched socket is unwatched, or its window destroyed, before its
 * descriptor is closed.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/message_loop.h"
#include "platform/socket_watch.h"
#include "platform/thread.h"
#include "platform/window_registry.h"
#include "worker_window.h"

namespace platform {
namespace {

constexpr UINT kSocketNotice = WM_APP + 0x80;
// Long enough for a level-triggered notifier that was left on to show itself.
constexpr int kQuietSpell = 150;

// One notice as the handler saw it: the descriptor comes from wParam, event and error are unpacked
// from lParam, and thread is where the handler ran.
struct SocketNotice {
    int fd;
    long event;
    int error;
    ThreadId thread;
};

// A main-thread window that records socket notices and, like a real server,
// reads on FD_READ, accepts on FD_ACCEPT and watches what it accepted.
class SocketWindow : public Window {
public:
    SocketWindow() { create(); }
    // Destroying the window here, while the members still exist, ends its watches before the
    // accepted descriptors are closed.
    ~SocketWindow() override {
        destroy();
        for (int fd : accepted) close(fd);
    }

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != kSocketNotice) return 0;
        const int fd = static_cast<int>(wParam);
        // Recorded before the hook runs, so a hook already finds the current notice in the list:
        // during the first one, notices.size() is 1.
        notices.push_back({fd, selectEvent(lParam), selectError(lParam), currentThreadId()});
        if (beforeReading && beforeReading(fd)) return 0;
        if (selectEvent(lParam) == FD_READ) {
            // One read of at most 256 bytes per notice; whatever is left over depends on a further
            // notice.
            char buffer[256];
            const ssize_t got = read(fd, buffer, sizeof buffer);
            // A read of 0 bytes is the end of the stream. A negative result, such as nothing to
            // read on a non-blocking socket, changes nothing.
            if (got == 0) sawEndOfData = true;
            if (got > 0) received.append(buffer, static_cast<std::size_t>(got));
        } else if (selectEvent(lParam) == FD_ACCEPT) {
            // On Linux an accepted socket does not inherit the listener's non-blocking mode, so it
            // is asked for here.
            const int connection = accept4(fd, nullptr, nullptr, SOCK_NONBLOCK);
            if (connection >= 0) {
                accepted.push_back(connection);
                // The connection reports to the same window as its listener; only the descriptor
                // in the notice tells them apart.
                watchSocket(connection, hwnd(), kSocketNotice, FD_READ | FD_CLOSE);
            }
        }
        return 0;
    }

    std::size_t count(long event) const {
        std::size_t n = 0;
        for (const auto& notice : notices) n += notice.event == event ? 1 : 0;
        return n;
    }

    std::vector<SocketNotice> notices;
    // Runs first on every notice; true leaves the socket unread.
    std::function<bool(int fd)> beforeReading;
    std::vector<int> accepted;
    std::string received;
    bool sawEndOfData = false;
};

// The condition is never met, so the loop runs for the whole quiet spell of 150 ms, and its result
// means nothing.
void idle() { processMessagesUntil([] { return false; }, kQuietSpell); }

class SocketPair : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds_), 0); }
    // Runs before window_ is destroyed. The result of unwatchSocket is ignored because a test may
    // have ended the watch already.
    void TearDown() override {
        unwatchSocket(fds_[0]);
        for (int fd : fds_) {
            if (fd >= 0) close(fd);
        }
    }
    void closePeer() {
        close(fds_[1]);
        // Keeps TearDown from closing this number again, which might belong to another descriptor
        // by then.
        fds_[1] = -1;
    }
    int ours() const { return fds_[0]; }
    int peer() const { return fds_[1]; }

    SocketWindow window_;

private:
    // -1 marks an end that is not open, so TearDown also copes with a failed SetUp.
    int fds_[2] = {-1, -1};
};

TEST_F(SocketPair, DataThenHangUpGiveOneReadAndOneCloseNotice) {
    ASSERT_TRUE(watchSocket(ours(), window_.hwnd(), kSocketNotice, FD_READ | FD_CLOSE));
    ASSERT_EQ(write(peer(), "hello", 5), 5);
    EXPECT_TRUE(processMessagesUntil([&] { return window_.received == "hello"; }, 10000));
    idle();
    ASSERT_EQ(window_.notices.size(), 1u);
    EXPECT_EQ(window_.notices[0].event, FD_READ);
    EXPECT_EQ(window_.notices[0].fd, ours());
    EXPECT_EQ(window_.notices[0].error, 0);
    EXPECT_EQ(window_.notices[0].thread, currentThreadId());

    closePeer();
    EXPECT_TRUE(processMessagesUntil([&] { return window_.count(FD_CLOSE) == 1; }, 10000));
    idle();
    EXPECT_EQ(window_.count(FD_CLOSE), 1u);
    // The hang-up added only its FD_CLOSE, with no FD_READ for the end of the data.
    EXPECT_EQ(window_.notices.size(), 2u);
}

TEST_F(SocketPair, DataLeftUnreadIsAnnouncedAgainUntilRead) {
    ASSERT_TRUE(watchSocket(ours(), window_.hwnd(), kSocketNotice, FD_READ));
    // More than the window reads per notice.
    const std::string data(600, 'x');
    ASSERT_EQ(write(peer(), data.data(), data.size()), static_cast<ssize_t>(data.size()));
    EXPECT_TRUE(processMessagesUntil([&] { return window_.received.size() == data.size(); }, 10000));
    idle();
    // 600 bytes at 256 per read take three notices: 256, 256 and 88.
    EXPECT_EQ(window_.count(FD_READ), 3u);
}

TEST_F(SocketPair, HangUpWithoutCloseInterestIsOneReadOfEndOfData) {
    ASSERT_TRUE(watchSocket(ours(), window_.hwnd(), kSocketNotice, FD_READ));
    closePeer();
    EXPECT_TRUE(processMessagesUntil([&] { return window_.sawEndOfData; }, 10000));
    idle();
    // Without FD_CLOSE interest the hang-up shows as FD_READ, and the read returns 0. The socket
    // stays readable from then on, yet no second notice may follow.
    EXPECT_EQ(window_.notices.size(), 1u);
    EXPECT_EQ(window_.count(FD_READ), 1u);
}

TEST_F(SocketPair, ALoopRunInsideANoticeHearsNothingMoreOfThatSocketUntilItReturns) {
    ASSERT_TRUE(watchSocket(ours(), window_.hwnd(), kSocketNotice, FD_READ | FD_CLOSE));
    std::size_t noticesInsideTheLoop = 0;
    window_.beforeReading = [&](int) {
        // The first notice goes on to run the nested loop and leaves the data unread. The second
        // finds two entries and lets the window read.
        if (window_.notices.size() > 1) return false;
        // As a modal dialog opened from the handler would, with the data still unread.
        idle();
        // Less the notice being handled, which is in the list already.
        noticesInsideTheLoop = window_.notices.size() - 1;
        return true;
    };
    ASSERT_EQ(write(peer(), "hello", 5), 5);
    EXPECT_TRUE(processMessagesUntil([&] { return window_.received == "hello"; }, 10000));
    EXPECT_EQ(noticesInsideTheLoop, 0u);
    idle();
    EXPECT_EQ(window_.count(FD_READ), 2u);  // told again once the handler had returned
}

TEST(SocketWatch, OneSocketAmongManyIdleOnesIsToldAlone) {
    rlimit descriptors{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &descriptors), 0);
    // 500 pairs need 1000 descriptors, close to a common soft limit of 1024, so the limit is
    // raised as far as allowed. The result of setrlimit goes unchecked; a shortage shows in the
    // socketpair assertion.
    descriptors.rlim_cur = descriptors.rlim_max;
    setrlimit(RLIMIT_NOFILE, &descriptors);
    SocketWindow window;
    std::vector<std::array<int, 2>> pairs(500);
    for (auto& pair : pairs) {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair.data()), 0) << "descriptors run out";
        ASSERT_TRUE(watchSocket(pair[0], window.hwnd(), kSocketNotice, FD_READ | FD_CLOSE));
    }
    // Places near the start, in the middle and at the very end of the list.
    for (std::size_t i : {7u, 311u, 499u}) {
        ASSERT_EQ(write(pairs[i][1], "x", 1), 1);
        EXPECT_TRUE(processMessagesUntil([&] { return !window.notices.empty(); }, 10000));
        idle();
        ASSERT_EQ(window.notices.size(), 1u);
        EXPECT_EQ(window.notices[0].fd, pairs[i][0]);
        EXPECT_EQ(window.notices[0].event, FD_READ);
        window.notices.clear();
    }
    for (auto& pair : pairs) {
        unwatchSocket(pair[0]);
        close(pair[0]);
        close(pair[1]);
    }
}

TEST_F(SocketPair, WritableIsAnnouncedOncePerWatch) {
    ASSERT_TRUE(watchSocket(ours(), window_.hwnd(), kSocketNotice, FD_WRITE));
    EXPECT_TRUE(processMessagesUntil([&] { return window_.count(FD_WRITE) == 1; }, 10000));
    idle();
    EXPECT_EQ(window_.notices.size(), 1u);
    // The socket has been writable all along, so a second notice can only come from watching it
    // anew.
    ASSERT_TRUE(watchSocket(ours(), window_.hwnd(), kSocketNotice, FD_WRITE));
    EXPECT_TRUE(processMessagesUntil([&] { return window_.count(FD_WRITE) == 2; }, 10000));
}

TEST_F(SocketPair, NoNoticesAfterUnwatchOrDestroy) {
    ASSERT_TRUE(watchSocket(ours(), window_.hwnd(), kSocketNotice, FD_READ | FD_CLOSE));
    ASSERT_TRUE(unwatchSocket(ours()));
    EXPECT_FALSE(unwatchSocket(ours()));
    ASSERT_EQ(write(peer(), "a", 1), 1);
    idle();
    EXPECT_TRUE(window_.notices.empty());

    // The "a" written while nothing was watching still waits in the socket, so the new watch
    // announces it.
    ASSERT_TRUE(watchSocket(ours(), window_.hwnd(), kSocketNotice, FD_READ | FD_CLOSE));
    EXPECT_TRUE(processMessagesUntil([&] { return window_.received == "a"; }, 10000));
    ASSERT_TRUE(window_.destroy());
    ASSERT_EQ(write(peer(), "b", 1), 1);
    closePeer();
    idle();
    // The one notice is the read of "a"; neither "b" nor the hang-up reached the destroyed window.
    EXPECT_EQ(window_.notices.size(), 1u);
    EXPECT_FALSE(unwatchSocket(ours()));
}

TEST_F(SocketPair, WatchesAreRefusedOffTheMainThreadAndForBadArguments) {
    testing::WorkerWindow worker;
    // Each of these calls has one bad argument: a window of another thread, a negative descriptor,
    // an event mask that is refused, and no window.
    EXPECT_FALSE(watchSocket(ours(), worker.hwnd(), kSocketNotice, FD_READ));
    EXPECT_FALSE(watchSocket(-1, window_.hwnd(), kSocketNotice, FD_READ));
    EXPECT_FALSE(watchSocket(ours(), window_.hwnd(), kSocketNotice, 0x10));
    EXPECT_FALSE(watchSocket(ours(), 0, kSocketNotice, FD_READ));
    // Starts as true, so only a refused call can turn it false.
    bool watchedFromWorker = true;
    Thread other([&] {
        watchedFromWorker = watchSocket(ours(), window_.hwnd(), kSocketNotice, FD_READ);
        return 0;
    });
    ASSERT_TRUE(other.join(10000));
    EXPECT_FALSE(watchedFromWorker);
}

TEST(SocketWatch, LoopbackServerHearsAcceptDataAndHangUp) {
    SocketWindow window;
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t length = sizeof address;
    // The port was left at 0, which lets the system choose a free one; the client needs the real
    // number.
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ASSERT_TRUE(watchSocket(listener, window.hwnd(), kSocketNotice, FD_ACCEPT));

    const int client = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(client, 0);
    // The system completes the connection in the listen queue, so this blocking call returns
    // although the same thread accepts only later, in its loop.
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_TRUE(processMessagesUntil([&] { return window.accepted.size() == 1; }, 10000));
    ASSERT_EQ(write(client, "GET / HTTP/1.0\r\n\r\n", 18), 18);
    EXPECT_TRUE(processMessagesUntil([&] { return window.received == "GET / HTTP/1.0\r\n\r\n"; }, 10000));
    close(client);
    EXPECT_TRUE(processMessagesUntil([&] { return window.count(FD_CLOSE) == 1; }, 10000));
    idle();
    EXPECT_EQ(window.count(FD_ACCEPT), 1u);
    EXPECT_EQ(window.count(FD_READ), 1u);
    EXPECT_EQ(window.count(FD_CLOSE), 1u);
    ASSERT_EQ(window.accepted.size(), 1u);
    for (const auto& notice : window.notices) {
        // Accept notices carry the listener's descriptor, the others that of the accepted
        // connection.
        EXPECT_EQ(notice.fd, notice.event == FD_ACCEPT ? listener : window.accepted[0]);
    }

    unwatchSocket(listener);
    unwatchSocket(window.accepted[0]);
    // The accepted connection is left to the window's destructor, which closes it.
    close(listener);
}

}  // namespace
}  // namespace platform
