// The TCP connection plug-in, loaded as the program loads it and driven by
// real loopback clients on other threads while the test's main thread runs
// the message loop the notifications arrive on.

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>

#include <thread>

#include "tests/connection/connection_fixture.h"

namespace {

using namespace connection_test;

TEST_F(connection, AnswersARequestThenClosesAndReleasesOnce) {
    window.onNotice = [&](const MainWindow::Notice& notice) {
        if (notice.message == WM_CONN_DATA && window.dataOf(notice.record).find("\r\n\r\n") != std::string::npos) {
            const std::string answer = "HTTP/1.0 200 OK\r\n\r\nhello";
            plugin.send(notice.record, answer.data(), static_cast<int32_t>(answer.size()), 1);
        }
    };
    const int port = startListening();
    ASSERT_GT(port, 0);

    std::string received;
    std::thread phone([&] {
        const int fd = connectTo(port);
        ASSERT_GE(fd, 0);
        // The request arrives in pieces, as from a slow gateway.
        for (const char* piece : {"GET / HTTP/1.0\r\n", "Host: x\r\n", "\r\n"}) {
            ::send(fd, piece, std::strlen(piece), 0);
            usleep(20'000);
        }
        received = readAll(fd);
        ::close(fd);
    });
    EXPECT_TRUE(platform::processMessagesUntil([&] { return MainWindow::releases == 1; }, kWaitMs));
    phone.join();

    EXPECT_EQ(received, "HTTP/1.0 200 OK\r\n\r\nhello");
    ASSERT_EQ(window.count(WM_CONN_ACCEPTED), 1);
    const auto* accepted = window.first(WM_CONN_ACCEPTED);
    EXPECT_EQ(accepted->port, port);
    EXPECT_EQ(accepted->peerAddress, "127.0.0.1");
    EXPECT_EQ(accepted->localAddress, "127.0.0.1");
    EXPECT_EQ(accepted->peerHost, "127.0.0.1");
    EXPECT_EQ(window.dataOf(accepted->record), "GET / HTTP/1.0\r\nHost: x\r\n\r\n");
    platform::processMessagesUntil([] { return false; }, 100);
    EXPECT_EQ(MainWindow::releases, 1);
}

// The record's texts are numeric addresses; an IPv4 peer on the dual-stack
// socket shows in its dotted form, and the port is the listening port.
TEST_F(connection, TheRecordNamesBothEndsByTheirNumericAddresses) {
    const int port = startListening();
    ASSERT_GT(port, 0);
    const int v4 = connectTo(port, "127.0.0.42");
    ASSERT_GE(v4, 0);
    const int v6 = socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 loopback6{};
    loopback6.sin6_family = AF_INET6;
    loopback6.sin6_addr = in6addr_loopback;
    loopback6.sin6_port = htons(static_cast<uint16_t>(port));
    ASSERT_EQ(::connect(v6, reinterpret_cast<sockaddr*>(&loopback6), sizeof loopback6), 0);
    ASSERT_TRUE(platform::processMessagesUntil([&] { return window.count(WM_CONN_ACCEPTED) == 2; }, kWaitMs));
    std::vector<std::vector<std::string>> texts;
    for (const auto& notice : window.notices) {
        if (notice.message != WM_CONN_ACCEPTED) continue;
        EXPECT_EQ(notice.port, port);
        texts.push_back({notice.peerAddress, notice.localAddress, notice.peerHost});
    }
    EXPECT_EQ(texts, (std::vector<std::vector<std::string>>{{"127.0.0.42", "127.0.0.1", "127.0.0.42"},
                                                           {"::1", "::1", "::1"}}));
    ::close(v4);
    ::close(v6);
}

TEST_F(connection, ReportsFailureWhenThePortIsTaken) {
    const int port = startListening();
    ASSERT_GT(port, 0);
    MainWindow second;
    CvListenHandle other = plugin.listen(second.hwnd, port);
    ASSERT_TRUE(platform::processMessagesUntil([&] { return second.count(WM_LISTEN_STATE) > 0; }, kWaitMs));
    EXPECT_NE(second.first(WM_LISTEN_STATE)->closed, 0);
    EXPECT_NE(std::string(plugin.errorMessage()).find(std::to_string(port)), std::string::npos);
    plugin.disconnect(&other);
    EXPECT_EQ(other, 0u);
}

TEST_F(connection, DisconnectStopsListening) {
    const int port = startListening();
    ASSERT_GT(port, 0);
    plugin.disconnect(&handle);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(connectTo(port), -1);
}

TEST_F(connection, ClosesOversizedAndIdleRequestsWithoutAnAnswer) {
    plugin.setPreference("Max request bytes", "1000");
    plugin.setPreference("Idle timeout", "300");
    const int port = startListening();
    ASSERT_GT(port, 0);
    std::string oversized, idle;
    std::thread phones([&] {
        const int big = connectTo(port);
        const std::string junk(5000, 'a');
        ::send(big, junk.data(), junk.size(), MSG_NOSIGNAL);
        oversized = readAll(big);
        ::close(big);
        const int quiet = connectTo(port);
        idle = readAll(quiet);  // ends when the carrier gives up on it
        ::close(quiet);
    });
    EXPECT_TRUE(platform::processMessagesUntil([&] { return MainWindow::releases == 2; }, kWaitMs));
    phones.join();
    EXPECT_EQ(oversized, "");
    EXPECT_EQ(idle, "");
    EXPECT_LE(window.dataOf(window.first(WM_CONN_ACCEPTED)->record).size(), 1000u + 16 * 1024);
}

TEST_F(connection, AFloodOfSilentConnectionsIsBoundedAndReleased) {
    plugin.setPreference("Max connections", "50");
    plugin.setPreference("Idle timeout", "300");
    const int port = startListening();
    ASSERT_GT(port, 0);
    std::atomic<bool> opened{false};
    std::vector<int> fds;
    std::thread flood([&] {
        for (int i = 0; i < 200; ++i) fds.push_back(connectTo(port));
        opened = true;
    });
    EXPECT_TRUE(platform::processMessagesUntil([&] { return opened.load(); }, kWaitMs));
    flood.join();
    EXPECT_TRUE(platform::processMessagesUntil(
        [&] { return window.count(WM_CONN_ACCEPTED) > 0 && MainWindow::releases == window.count(WM_CONN_ACCEPTED); },
        kWaitMs));
    EXPECT_LE(window.count(WM_CONN_ACCEPTED), 200);
    for (int fd : fds) ::close(fd);
}

// A tiny HTTP server of the test's own on 127.0.0.1, answering one request
// on another thread when a client is expected.
struct OneAnswerServer {
    explicit OneAnswerServer(bool expected) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, 1);
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        if (!expected) return;
        peer = std::thread([this] {
            pollfd waiting{fd, POLLIN, 0};
            if (poll(&waiting, 1, kWaitMs) != 1) return;
            const int client = accept(fd, nullptr, nullptr);
            char buffer[256];
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            request.assign(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
            const std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabc";
            ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(client);
        });
    }
    ~OneAnswerServer() {
        if (peer.joinable()) peer.join();
        ::close(fd);
    }
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    std::string request;
    std::thread peer;
};

TEST_F(connection, OutgoingConnectionOpensSendsReceivesAndFinishes) {
    OneAnswerServer server(true);
    ConnectionRecord* record = plugin.connect("127.0.0.1", server.port, window.hwnd, 1);
    ASSERT_NE(record, nullptr);
    record->userData = new int(7);
    record->release = &MainWindow::release;
    window.onNotice = [&](const MainWindow::Notice& notice) {
        if (notice.message == WM_CONN_OPENED) plugin.send(notice.record, "GET / HTTP/1.0\r\n\r\n", 18, 0);
    };
    EXPECT_TRUE(platform::processMessagesUntil([&] { return MainWindow::releases == 1; }, kWaitMs));
    server.peer.join();
    EXPECT_EQ(server.request, "GET / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(window.dataOf(record), "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabc");
    ASSERT_NE(window.first(WM_CONN_FINISHED), nullptr);
    EXPECT_EQ(window.first(WM_CONN_FINISHED)->closed, 0);  // the program still acts on it
    EXPECT_EQ(window.count(WM_CONN_OPENED), 1);
}

TEST_F(connection, AConnectionThatCannotStartStillReleasesItsUserDataOnce) {
    // A refused connection fails on the way; a bad port fails at once, before
    // the program has stored its user data. Both end reported and released.
    const int refusedPort = [] {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);  // nothing listens there now
        return static_cast<int>(ntohs(address.sin_port));
    }();
    for (const int port : {refusedPort, -1}) {
        ConnectionRecord* record = plugin.connect("127.0.0.1", port, window.hwnd, 1);
        ASSERT_NE(record, nullptr);
        record->userData = new int(port);
        record->release = &MainWindow::release;
    }
    EXPECT_TRUE(platform::processMessagesUntil([&] { return MainWindow::releases == 2; }, kWaitMs));
    EXPECT_EQ(window.count(WM_CONN_OPENED), 0);
    platform::processMessagesUntil([] { return false; }, 100);
    EXPECT_EQ(MainWindow::releases, 2);
}

TEST_F(connection, DeleteReleasesEveryOpenConnection) {
    const int port = startListening();
    ASSERT_GT(port, 0);
    std::vector<int> fds;
    std::thread phones([&] {
        for (int i = 0; i < 3; ++i) fds.push_back(connectTo(port));
    });
    phones.join();
    EXPECT_TRUE(platform::processMessagesUntil([&] { return window.count(WM_CONN_ACCEPTED) == 3; }, kWaitMs));
    plugin.destroy();
    EXPECT_EQ(MainWindow::releases, 3);
    for (int fd : fds) ::close(fd);
}

// What the phone sends decides how the carrier ends the connection after the
// answer: with nothing after the request it closes at once, so the phone sees
// the end right after the answer and the record goes while the phone still
// holds its side; bytes after the request, or a method that may carry a body,
// make it end its side only and read on until the phone closes.
TEST_F(connection, AnAnswerClosesAtOnceUnlessThePhoneSentMoreAfterItsRequest) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;  // sent 50 ms apart
        std::string answerOn;             // the main window answers once the data holds this
        bool drains;
    };
    const std::vector<Case> cases = {
        {"a request alone", {"GET / HTTP/1.0\r\nHost: x\r\n\r\n"}, "\r\n\r\n", false},
        {"a request in pieces", {"GET / HTTP/1.0\r\n", "Host: x\r\n", "\r\n"}, "\r\n\r\n", false},
        {"a request of lines ended by LF", {"HEAD / HTTP/1.0\n\n"}, "\n\n", false},
        {"bytes behind the request", {"GET / HTTP/1.0\r\n\r\nGET /again HTTP/1.0\r\n\r\n"}, "\r\n\r\n", true},
        {"bytes after the request, before the answer", {"GET / HTTP/1.0\r\n\r\n", "more"}, "more", true},
        {"a method with a body", {"POST / HTTP/1.0\r\nContent-Length: 4\r\n\r\n"}, "\r\n\r\n", true},
    };
    const std::string answer = "HTTP/1.0 200 OK\r\n\r\nhello";
    const Case* current = nullptr;
    window.onNotice = [&](const MainWindow::Notice& notice) {
        if (notice.message == WM_CONN_DATA && window.dataOf(notice.record).find(current->answerOn) != std::string::npos) {
            plugin.send(notice.record, answer.data(), static_cast<int32_t>(answer.size()), 1);
        }
    };
    const int port = startListening();
    ASSERT_GT(port, 0);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        current = &test;
        window.notices.clear();  // a new record may have the address of an old one
        const int releasesBefore = MainWindow::releases;
        std::string received;
        std::atomic<bool> phoneCloses{false};
        std::thread phone([&] {
            const int fd = connectTo(port);
            for (std::size_t i = 0; i < test.pieces.size(); ++i) {
                if (i > 0) usleep(50'000);
                sendText(fd, test.pieces[i]);
            }
            received = readAll(fd);  // up to the end of data
            usleep(1'000'000);       // the phone holds its side a while (a drain lasts 2 s)
            phoneCloses = true;
            ::close(fd);
        });
        EXPECT_TRUE(platform::processMessagesUntil([&] { return MainWindow::releases > releasesBefore; }, kWaitMs));
        const bool releasedWhileThePhoneHeldOn = !phoneCloses;
        phone.join();
        EXPECT_EQ(received, answer);
        EXPECT_EQ(releasedWhileThePhoneHeldOn, !test.drains);
    }
}

TEST_F(connection, APeerAddressHoldsAtMostItsLimitAndTrustedGatewaysAreExempt) {
    plugin.setPreference("Max connections per address", "3");
    plugin.setPreference("Trusted gateways", "10.1.2.3, 127.0.0.3");
    const int port = startListening();
    ASSERT_GT(port, 0);
    std::vector<int> peer;
    std::vector<int> gateway;
    for (int i = 0; i < 5; ++i) {
        peer.push_back(openAccepted(port, "127.0.0.2"));
        gateway.push_back(openAccepted(port, "127.0.0.3"));
    }
    idle(100);
    // The peer's oldest two made room for its newest; the gateway kept all five.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(closedByServer(peer[i]), i < 2) << "connection " << i << " of 127.0.0.2";
        EXPECT_FALSE(closedByServer(gateway[i])) << "connection " << i << " of the gateway";
    }
    EXPECT_EQ(MainWindow::releases, 2);
    // The same gateway is an ordinary peer once the list no longer names it.
    plugin.setPreference("Trusted gateways", "");
    std::vector<int> later;
    for (int i = 0; i < 4; ++i) later.push_back(openAccepted(port, "127.0.0.3"));
    idle(100);
    EXPECT_TRUE(closedByServer(later[0]));
    for (int fd : peer) ::close(fd);
    for (int fd : gateway) ::close(fd);
    for (int fd : later) ::close(fd);
}

// When a limit is reached, a new connection closes the oldest one that has
// not finished its request (the peer's own for the per-peer limit); one whose
// request is complete and waits for its answer goes only when no other is left.
TEST_F(connection, ALimitReachedClosesTheOldestUnfinishedRequestForTheNewConnection) {
    struct Case {
        const char* name;
        const char* limit;
        std::vector<const char*> sources;  // of the connections held, oldest first
        std::vector<std::string> sent;     // what each sends
        std::vector<bool> closedByTheNext;
    };
    const std::string complete = "GET / HTTP/1.0\r\n\r\n";
    const std::string partial = "GET / HTTP/1.0\r\nHost: x\r\n";
    const std::vector<Case> cases = {
        {"the total",
         "Max connections",
         {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"},
         {complete, partial, "", partial},
         {false, true, false, false}},
        {"one peer's",
         "Max connections per address",
         {"127.0.0.2", "127.0.0.2", "127.0.0.2", "127.0.0.2"},
         {complete, complete, "", partial},
         {false, false, true, false}},
        {"requests all complete",
         "Max connections",
         {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"},
         {complete, complete, complete, complete},
         {true, false, false, false}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        plugin.setPreference("Max connections", "1000");
        plugin.setPreference("Max connections per address", "1000");
        plugin.setPreference(test.limit, "4");
        const int port = startListening();
        ASSERT_GT(port, 0);
        std::vector<int> held;
        for (std::size_t i = 0; i < test.sources.size(); ++i) {
            held.push_back(openAccepted(port, test.sources[i], test.sent[i]));
        }
        const int newest = openAccepted(port, test.sources.back());
        idle(100);
        for (std::size_t i = 0; i < held.size(); ++i) {
            EXPECT_EQ(closedByServer(held[i]), test.closedByTheNext[i]) << "connection " << i;
        }
        EXPECT_FALSE(closedByServer(newest));
        for (int fd : held) ::close(fd);
        ::close(newest);
        plugin.destroy();
        window.notices.clear();
    }
}

// Past three quarters of the limit, a request must be complete within 2 s of
// its connection; below, the usual timeouts apply.
TEST_F(connection, UnderPressureAnUnfinishedRequestHasTwoSeconds) {
    plugin.setPreference("Max connections", "8");
    const int port = startListening();
    ASSERT_GT(port, 0);
    std::vector<int> held;
    for (int i = 0; i < 6; ++i) held.push_back(openAccepted(port, "127.0.0.2", i % 2 ? "GET / HTTP/1.0\r\n" : ""));
    idle(2'600);  // six of eight: no pressure yet
    for (int fd : held) EXPECT_FALSE(closedByServer(fd));
    const int seventh = openAccepted(port, "127.0.0.2");
    EXPECT_TRUE(platform::processMessagesUntil([&] { return MainWindow::releases == 6; }, 1'000));
    for (int fd : held) EXPECT_TRUE(closedByServer(fd));
    // With the six gone the pressure is off: the seventh keeps its time.
    idle(2'300);
    EXPECT_FALSE(closedByServer(seventh));
    for (int fd : held) ::close(fd);
    ::close(seventh);
}

// An answer that is out and only drains no longer counts towards the limit.
TEST_F(connection, ConnectionsThatOnlyDrainDoNotCount) {
    plugin.setPreference("Max connections", "2");
    const std::string answer = "HTTP/1.0 200 OK\r\n\r\nhello";
    window.onNotice = [&](const MainWindow::Notice& notice) {
        if (notice.message == WM_CONN_DATA && notice.bytes.find("answer me") != std::string::npos) {
            plugin.send(notice.record, answer.data(), static_cast<int32_t>(answer.size()), 1);
        }
    };
    const int port = startListening();
    ASSERT_GT(port, 0);
    // Bytes behind the request: both answers drain while their phones hold on.
    std::vector<int> draining;
    for (const char* source : {"127.0.0.2", "127.0.0.3"}) {
        draining.push_back(openAccepted(port, source, "GET / HTTP/1.0\r\n\r\nanswer me"));
    }
    std::vector<int> waiting;
    for (const char* source : {"127.0.0.4", "127.0.0.5"}) waiting.push_back(openAccepted(port, source));
    idle(100);
    for (int fd : waiting) EXPECT_FALSE(closedByServer(fd));
    EXPECT_EQ(MainWindow::releases, 0);
    // A third waiting one is one too many.
    const int third = openAccepted(port, "127.0.0.6");
    idle(100);
    EXPECT_TRUE(closedByServer(waiting[0]));
    EXPECT_FALSE(closedByServer(waiting[1]));
    EXPECT_FALSE(closedByServer(third));
    for (int fd : draining) ::close(fd);
    for (int fd : waiting) ::close(fd);
    ::close(third);
}

// Out of descriptors, the listener rests instead of waking the loop again and
// again for connections it cannot take, and takes them once descriptors are free.
TEST_F(connection, OutOfDescriptorsTheListenerRestsAndTakesTheRestLater) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' runtime needs free descriptors of its own to check memory";
#endif
    const int port = startListening();
    ASSERT_GT(port, 0);
    std::vector<int> phones;
    for (int i = 0; i < 6; ++i) phones.push_back(connectTo(port, "127.0.0.2"));
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit raised = limit;
    // Room for exactly two more descriptors below the new limit.
    rlim_t lowered = 0;
    for (int free = 0; free < 2; ++lowered) free += fcntl(static_cast<int>(lowered), F_GETFD) == -1 ? 1 : 0;
    limit.rlim_cur = lowered;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_TRUE(platform::processMessagesUntil([&] { return window.count(WM_CONN_ACCEPTED) == 2; }, kWaitMs));
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    idle(500);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const auto cpuMs = [](const rusage& usage) {
        return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
    };
    EXPECT_LT(cpuMs(after) - cpuMs(before), 250) << "the loop spins while the listener cannot accept";
    EXPECT_EQ(window.count(WM_CONN_ACCEPTED), 2);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);
    EXPECT_TRUE(platform::processMessagesUntil([&] { return window.count(WM_CONN_ACCEPTED) == 6; }, kWaitMs));
    for (int fd : phones) ::close(fd);
}

TEST_F(connection, TheDescriptorLimitIsRaisedToTheHardLimit) {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlim_t hard = limit.rlim_max;
    limit.rlim_cur = std::min<rlim_t>(hard, 256);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    ASSERT_GT(startListening(), 0);
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_EQ(limit.rlim_cur, hard);
}

// A name is looked up on a thread of the plug-in's, a numeric address at
// once; either way the outcome comes as the connect's: opened, or finished
// unopened when the name does not resolve (an empty label fails without
// asking a name server). Every record is released once.
TEST_F(connection, AHostIsConnectedToByNameOrAddressAndANameThatDoesNotResolveEndsTheConnect) {
    struct Case {
        const char* host;
        bool opens;
    };
    for (const Case& test : {Case{"127.0.0.1", true}, Case{"localhost", true}, Case{"a..b", false}}) {
        SCOPED_TRACE(test.host);
        window.notices.clear();
        MainWindow::releases = 0;
        OneAnswerServer server(test.opens);
        ConnectionRecord* record = plugin.connect(test.host, server.port, window.hwnd, 1);
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->peerHost, test.host);
        record->userData = new int(1);
        record->release = &MainWindow::release;
        // The request is given before the connection is up: it waits for it.
        plugin.send(record, "GET / HTTP/1.0\r\n\r\n", 18, 0);
        EXPECT_TRUE(platform::processMessagesUntil([&] { return MainWindow::releases == 1; }, kWaitMs));
        EXPECT_EQ(window.count(WM_CONN_OPENED), test.opens ? 1 : 0);
        ASSERT_EQ(window.count(WM_CONN_FINISHED), 1);
        if (test.opens) {
            EXPECT_EQ(window.first(WM_CONN_OPENED)->peerAddress, "127.0.0.1");
            EXPECT_EQ(window.dataOf(record), "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabc");
        }
        idle(50);
        EXPECT_EQ(MainWindow::releases, 1);
    }
}

// The request timeout runs from the connection until its answer: a request
// whose blank line has come but whose answer has not (a body still dripping
// in, a request the program cannot read) is closed at the same time as one
// that never ends its head, however busy it keeps the connection.
TEST_F(connection, TheRequestTimeoutRunsFromTheConnectionUntilTheAnswer) {
    plugin.setPreference("Request timeout", "800");
    const int port = startListening();
    ASSERT_GT(port, 0);
    using namespace std::string_literals;
    const std::vector<std::string> sent = {"GET / HTTP/1.0\r\nHost: x\r\n"s, "GET /\0 HTTP/1.0\r\n\r\n"s,
                                           "POST / HTTP/1.0\r\nContent-Length: 100\r\n\r\n"s};
    std::vector<int> held;
    for (const std::string& request : sent) held.push_back(openAccepted(port, "127.0.0.2", request));
    const auto drip = [&](int ms) {
        for (int i = 0; i < ms / 100; ++i) {
            for (std::size_t at = 1; at < held.size(); ++at) sendText(held[at], "a");
            idle(100);
        }
    };
    drip(400);
    for (int fd : held) EXPECT_FALSE(closedByServer(fd));
    for (int i = 0; i < 30 && MainWindow::releases < 3; ++i) drip(100);
    EXPECT_EQ(MainWindow::releases, 3);
    for (int fd : held) {
        EXPECT_TRUE(closedByServer(fd));
        EXPECT_EQ(readAll(fd), "") << "closed without an answer";
        ::close(fd);
    }
}

}  // namespace
