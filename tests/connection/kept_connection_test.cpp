// Kept connections on the secure listener: a browser's requests one after
// another on one TLS connection, within the cap of requests, the kept idle
// limit and the connection limits, and its session resumed on the next one.

#include <chrono>
#include <set>
#include <thread>

#include "tests/connection/secure_fixture.h"

namespace {

using namespace connection_test;

// Every request of these tests has the same length, so that the main
// window can tell where each ends.
std::string requestFor(int page) {
    return "GET /page" + std::to_string(page % 10) + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
}
const std::size_t kRequestSize = requestFor(0).size();
const std::string kAnswer = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";

// Whether the server has ended its side of fd, after its close_notify or without one.
bool hungUp(int fd) {
    pollfd state{fd, POLLRDHUP, 0};
    return poll(&state, 1, 0) == 1 && (state.revents & (POLLRDHUP | POLLHUP)) != 0;
}

// What a browser saw of one connection.
struct Visit {
    bool shook = false;
    bool resumed = false;
    std::vector<std::string> answers;
    bool endedByServer = false;  // the server ended the session after the last answer
    std::unique_ptr<SSL_SESSION, decltype(&SSL_SESSION_free)> session{nullptr, SSL_SESSION_free};
};

class KeptConnection : public SecureListener {
protected:
    // The main window answers each request as it completes, asking to keep
    // the connection; what CanKeep said before each answer is kept in order.
    void answerEveryRequest(bool askCanKeep = true) {
        window.onNotice = [this, askCanKeep](const MainWindow::Notice& notice) {
            if (notice.message != WM_CONN_DATA || window.dataOf(notice.record).size() % kRequestSize != 0) return;
            if (held.count(notice.record) != 0) return;
            if (askCanKeep) canKeepSaid.push_back(plugin.canKeep(notice.record));
            plugin.send(notice.record, kAnswer.data(), static_cast<int32_t>(kAnswer.size()), CV_SEND_KEEP);
            ++answered;
        };
    }

    // A browser on its own thread: requests pages one after another on one
    // connection, reading each answer before the next request; then, when
    // waitForEnd, reads on until the server ends the session, else ends its own.
    std::thread browse(int port, int pages, Visit& visit, bool waitForEnd, SSL_SESSION* resume = nullptr) {
        return std::thread([=, this, &visit] {
            TlsClient client(connectTo(port), pair_->CertificateFile);
            if (resume != nullptr) client.resume(resume);
            visit.shook = client.handshake();
            visit.resumed = client.resumed();
            for (int page = 0; visit.shook && page < pages; ++page) {
                if (!client.write(requestFor(page))) break;
                visit.answers.push_back(client.read(kAnswer.size()));
            }
            visit.session.reset(client.session());
            if (waitForEnd) {
                    visit.endedByServer = client.readToEnd().empty() && client.closeNotified();
            } else {
                client.end();
            }
        });
    }

    // One browser's visit, run to its end: the carrier then has released
    // its connection, and every connection before.
    Visit visit(int port, int pages, bool waitForEnd, SSL_SESSION* resume = nullptr) {
        Visit seen;
        const int releases = MainWindow::releases + 1;
        std::thread browser = browse(port, pages, seen, waitForEnd, resume);
        EXPECT_TRUE(platform::processMessagesUntil([&] { return MainWindow::releases == releases; }, kWaitMs));
        browser.join();
        return seen;
    }

    void setPreference(const char* name, int value) { plugin.setPreference(name, std::to_string(value).c_str()); }

    int answered = 0;
    std::vector<int32_t> canKeepSaid;
    std::set<ConnectionRecord*> held;  // requests the main window leaves unanswered
};

TEST_F(KeptConnection, SeveralRequestsGoOverOneHandshakeAndOneRecord) {
    const int port = startListener(true);
    ASSERT_GT(port, 0);
    answerEveryRequest();
    const Visit seen = visit(port, 5, false);

    EXPECT_TRUE(seen.shook);
    EXPECT_EQ(seen.answers, std::vector<std::string>(5, kAnswer));
    EXPECT_EQ(canKeepSaid, std::vector<int32_t>(5, 1));
    ASSERT_EQ(window.count(WM_CONN_ACCEPTED), 1) << "one connection for every page";
    std::string requests;
    for (int page = 0; page < 5; ++page) requests += requestFor(page);
    EXPECT_EQ(window.dataOf(window.first(WM_CONN_ACCEPTED)->record), requests);
}

// The cap counts answers: the one CanKeep says no to ends the connection,
// even when it is sent asking to keep it.
TEST_F(KeptConnection, TheCapOfRequestsEndsTheConnectionAfterItsLastAnswer) {
    setPreference("Max requests per connection", 3);
    const int port = startListener(true);
    ASSERT_GT(port, 0);
    answerEveryRequest();
    const Visit seen = visit(port, 3, true);

    EXPECT_EQ(seen.answers, std::vector<std::string>(3, kAnswer));
    EXPECT_EQ(canKeepSaid, (std::vector<int32_t>{1, 1, 0}));
    EXPECT_TRUE(seen.endedByServer);
    EXPECT_EQ(window.count(WM_CONN_ACCEPTED), 1);
}

// A kept connection waits for its next request no longer than its own
// limit, however long a request under way may be idle.
TEST_F(KeptConnection, AKeptConnectionEndsAtTheKeptIdleLimit) {
    setPreference("Idle timeout", 60'000);
    setPreference("Kept idle timeout", 300);
    const int port = startListener(true);
    ASSERT_GT(port, 0);
    answerEveryRequest();
    const Visit seen = visit(port, 1, true);

    EXPECT_EQ(seen.answers, std::vector<std::string>{kAnswer});
    EXPECT_TRUE(seen.endedByServer);
}

// At either limit a new connection closes the kept connection that has
// waited longest, then the next, before any request that waits for its answer.
TEST_F(KeptConnection, KeptConnectionsAreTheFirstClosedAtALimit) {
    for (const char* limit : {"Max connections", "Max connections per address"}) {
        SCOPED_TRACE(limit);
        plugin.destroy();
        window.notices.clear();
        canKeepSaid.clear();
        held.clear();
        answered = 0;
        MainWindow::releases = 0;
        setPreference(limit, 3);
        const int port = startListener(true);
        ASSERT_GT(port, 0);
        answerEveryRequest(false);

        // Two browsers whose connections are kept after one page each.
        std::vector<std::unique_ptr<TlsClient>> kept;
        for (int i = 0; i < 2; ++i) {
            const int before = window.count(WM_CONN_ACCEPTED);
            kept.push_back(std::make_unique<TlsClient>(connectTo(port), pair_->CertificateFile));
            std::string answer;
            std::thread browser([&] {
                if (kept.back()->handshake() && kept.back()->write(requestFor(i))) answer = kept.back()->read(kAnswer.size());
            });
            EXPECT_TRUE(platform::processMessagesUntil([&] { return answered == i + 1; }, kWaitMs));
            browser.join();
            ASSERT_EQ(answer, kAnswer);
            ASSERT_EQ(window.count(WM_CONN_ACCEPTED), before + 1);
        }
        // A third whose request the program has not answered yet.
        TlsClient waiting(connectTo(port), pair_->CertificateFile);
        std::atomic<bool> sent{false};
        std::thread third([&] {
            if (waiting.handshake()) waiting.write("GET /slow HTTP/1.1\r\n");
            sent = true;
        });
        EXPECT_TRUE(platform::processMessagesUntil([&] { return sent && window.count(WM_CONN_ACCEPTED) == 3; },
                                                   kWaitMs));
        third.join();
        held.insert(lastAccepted());

        // Each newcomer takes the place of the kept one that waited longest.
        std::vector<int> newcomers;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            newcomers.push_back(connectTo(port));
            EXPECT_TRUE(platform::processMessagesUntil([&] { return hungUp(kept[i]->fd()); }, kWaitMs)) << i;
            idle(50);
            for (std::size_t later = i + 1; later < kept.size(); ++later) EXPECT_FALSE(hungUp(kept[later]->fd()));
            EXPECT_FALSE(hungUp(waiting.fd())) << "a request waiting for its answer went first";
        }
        for (int fd : newcomers) ::close(fd);
    }
}

// A browser that comes back offers the session of its last connection and
// skips the full handshake: the server's session tickets resume it.
TEST_F(KeptConnection, ASecondConnectionResumesTheSessionOfTheFirst) {
    const int port = startListener(true);
    ASSERT_GT(port, 0);
    answerEveryRequest();
    const Visit first = visit(port, 1, false);
    ASSERT_NE(first.session, nullptr);
    const Visit second = visit(port, 1, false, first.session.get());

    EXPECT_FALSE(first.resumed);
    EXPECT_TRUE(second.shook);
    EXPECT_TRUE(second.resumed);
    EXPECT_EQ(second.answers, std::vector<std::string>{kAnswer});
}

// The phones' port keeps nothing: CanKeep says no, and an answer sent
// asking to keep the connection ends it as every answer there does.
TEST_F(KeptConnection, ThePhonesPortClosesAfterEveryAnswer) {
    const int port = startListener(false);
    ASSERT_GT(port, 0);
    const std::string request = requestFor(0);
    window.onNotice = [&](const MainWindow::Notice& notice) {
        if (notice.message != WM_CONN_DATA || window.dataOf(notice.record) != request) return;
        canKeepSaid.push_back(plugin.canKeep(notice.record));
        plugin.send(notice.record, kAnswer.data(), static_cast<int32_t>(kAnswer.size()), CV_SEND_KEEP);
    };
    const int fd = connectTo(port);
    sendText(fd, request);
    std::string received;
    EXPECT_TRUE(platform::processMessagesUntil([&] { return endedByServer(fd, received); }, kWaitMs));
    ::close(fd);
    EXPECT_EQ(received, kAnswer);
    EXPECT_EQ(canKeepSaid, std::vector<int32_t>{0});
}

}  // namespace
