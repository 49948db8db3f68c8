// The connection plug-in's secure listener, loaded as the program loads it,
// with a certificate made the way the program makes its own, against real
// TLS clients on other threads and raw bytes from the test itself.

#include <chrono>
#include <thread>

#include "plugins/connection/tls_stream.h"
#include "tests/connection/secure_fixture.h"

namespace {

using namespace connection_test;
using corvane::testing::TempFolder;

// A request bigger than one TLS record, an answer bigger than the socket
// takes at once: the program hears of the connection only once the
// handshake is done, gets the decrypted bytes, and its answer reaches the
// browser encrypted, followed by close_notify.
TEST_F(SecureListener, AHandshakeThenARequestAndItsAnswerOverTls) {
    const int port = startListener(true);
    ASSERT_GT(port, 0);
    const std::string body = patterned(40'000);
    const std::string request =
        "POST /big HTTP/1.1\r\nHost: localhost\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    const std::string answer = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + patterned(1024 * 1024);
    answerAfter(request.size(), answer);

    std::atomic<bool> connected{false};
    std::atomic<bool> go{false};
    std::atomic<bool> done{false};
    bool shook = false;
    bool closeNotified = false;
    std::string received;
    std::thread browser([&] {
        TlsClient client(connectTo(port), pair_->CertificateFile);
        connected = true;
        while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        shook = client.handshake();
        if (shook && client.write(request)) received = client.readToEnd();
        closeNotified = client.closeNotified();
        done = true;
    });
    ASSERT_TRUE(platform::processMessagesUntil([&] { return connected.load(); }, kWaitMs));
    idle(200);
    EXPECT_EQ(window.count(WM_CONN_ACCEPTED), 0) << "announced before its handshake";
    go = true;
    EXPECT_TRUE(platform::processMessagesUntil([&] { return done && MainWindow::releases == 1; }, kWaitMs));
    browser.join();

    EXPECT_TRUE(shook);
    EXPECT_TRUE(received == answer) << received.size() << " bytes of " << answer.size();
    EXPECT_TRUE(closeNotified);
    ASSERT_EQ(window.count(WM_CONN_ACCEPTED), 1);
    const MainWindow::Notice* accepted = window.first(WM_CONN_ACCEPTED);
    EXPECT_EQ(accepted->port, port);
    EXPECT_EQ(accepted->peerAddress, "127.0.0.1");
    EXPECT_TRUE(window.dataOf(accepted->record) == request);

    plugin.disconnect(&secureHandle);
    EXPECT_EQ(secureHandle, 0u);
    EXPECT_EQ(connectTo(port), -1);
}

// A browser given http:// for the HTTPS port is told in plain HTTP to put
// https:// in front; the program never hears of it, and the log has one line.
TEST_F(SecureListener, PlainHttpIsRefusedInPlainHttpAndLoggedOnce) {
    const int port = startListener(true);
    ASSERT_GT(port, 0);
    ::testing::internal::CaptureStderr();
    std::string received;
    std::atomic<bool> done{false};
    std::thread browser([&] {
        const int fd = connectTo(port, "127.0.0.2");
        sendText(fd, "GET / HTTP/1.1\r\nHost: pc:8443\r\nUser-Agent: Browser/1.0\r\n\r\n");
        received = readAll(fd);
        ::close(fd);
        done = true;
    });
    EXPECT_TRUE(platform::processMessagesUntil([&] { return done.load(); }, 2 * kWaitMs));
    browser.join();
    idle(100);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Corvane: plain HTTP on the HTTPS port from 127.0.0.2\n");
    EXPECT_EQ(received, std::string(corvane::connection::plainHttpRefusal()));
    EXPECT_EQ(window.count(WM_CONN_ACCEPTED), 0);
}

// A browser given https:// for the phones' port: its handshake is closed
// without an answer and without a byte reaching the program, and logged
// once; the next phone is answered as always.
TEST_F(SecureListener, ATlsHandshakeOnThePlainPortIsClosedUnheardAndLoggedOnce) {
    const int port = startListener(false);
    ASSERT_GT(port, 0);
    const std::string phoneRequest = "GET / HTTP/1.0\r\nHost: x\r\n\r\n";
    const std::string phoneAnswer = "HTTP/1.0 200 OK\r\n\r\nhello";
    answerAfter(phoneRequest.size(), phoneAnswer);

    ::testing::internal::CaptureStderr();
    const int browser = connectTo(port);
    sendText(browser, clientHello());
    EXPECT_TRUE(platform::processMessagesUntil([&] { return closedByServer(browser); }, kWaitMs));
    EXPECT_EQ(readAll(browser), "");
    ::close(browser);
    idle(100);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Corvane: a TLS handshake on the plain HTTP port " + std::to_string(port) + " from 127.0.0.1\n");
    EXPECT_EQ(window.count(WM_CONN_DATA), 0);
    EXPECT_EQ(MainWindow::releases, window.count(WM_CONN_ACCEPTED));

    std::string received;
    std::atomic<bool> done{false};
    std::thread phone([&] {
        const int fd = connectTo(port);
        sendText(fd, phoneRequest);
        received = readAll(fd);
        ::close(fd);
        done = true;
    });
    EXPECT_TRUE(platform::processMessagesUntil([&] { return done.load(); }, 2 * kWaitMs));
    phone.join();
    EXPECT_EQ(received, phoneAnswer);
}

// What is not a TLS client's handshake fails at once with one line in the
// log; a handshake that stalls is closed at the idle timeout, long before
// the request timeout, also with one line. Nothing reaches the program.
TEST_F(SecureListener, GarbageFailsAtOnceAndAStalledHandshakeEndsAtTheIdleTimeout) {
    plugin.setPreference("Idle timeout", "300");
    plugin.setPreference("Request timeout", "60000");
    const int port = startListener(true);
    ASSERT_GT(port, 0);
    const std::string hello = clientHello();
    ASSERT_GT(hello.size(), 100u);
    struct Case {
        const char* name;
        std::string bytes;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"a server's hello", std::string("\x16\x03\x01\x00\x05\x02\x00\x00\x01\x00", 10),
         "Corvane: TLS handshake failed from 127.0.0.1: unexpected message\n"},
        {"an oversized record", std::string("\x16\x03\x01\xFF\xFF", 5) + std::string(64, 'x'),
         "Corvane: TLS handshake failed from 127.0.0.1: packet length too long\n"},
        {"zeros", std::string(64, '\0'), "Corvane: neither TLS nor HTTP on the HTTPS port from 127.0.0.1\n"},
        {"half a hello", hello.substr(0, hello.size() / 2),
         "Corvane: TLS handshake not finished in time from 127.0.0.1\n"},
        {"the first byte of a hello", hello.substr(0, 1),
         "Corvane: TLS handshake not finished in time from 127.0.0.1\n"},
        {"nothing at all", "", ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ::testing::internal::CaptureStderr();
        const int client = connectTo(port);
        sendText(client, test.bytes);
        // A TLS failure may be told to the client in an alert first.
        std::string alert;
        EXPECT_TRUE(platform::processMessagesUntil([&] { return endedByServer(client, alert); }, kWaitMs));
        EXPECT_LE(alert.size(), 7u) << "more than one alert record";
        ::close(client);
        idle(50);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), test.logged);
    }
    EXPECT_EQ(window.count(WM_CONN_ACCEPTED), 0);
}

// A thousand TLS clients shaking hands at once: each is served, and a phone
// on the plain listener meanwhile gets its answer within its usual wait.
TEST_F(SecureListener, AThousandHandshakesAtOnceWhileAPhoneIsAnswered) {
    constexpr int kBrowsers = 1000;
    plugin.setPreference("Max connections per address", "5000");
    const int phonePort = startListener(false);
    const int securePort = startListener(true);
    ASSERT_GT(phonePort, 0);
    ASSERT_GT(securePort, 0);
    const std::string phoneRequest = "GET / HTTP/1.0\r\nHost: x\r\n\r\n";
    const std::string phoneAnswer = "HTTP/1.0 200 OK\r\n\r\nhello";
    answerAfter(phoneRequest.size(), phoneAnswer);

    std::atomic<bool> halfway{false};
    std::atomic<bool> floodOver{false};
    std::atomic<bool> letGo{false};
    int handshakes = 0;
    std::thread flood([&] {
        SSL_CTX* context = SSL_CTX_new(TLS_client_method());
        SSL_CTX_load_verify_locations(context, pair_->CertificateFile.c_str(), nullptr);
        SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
        struct Browser {
            int fd;
            SSL* ssl;
            bool over = false;
        };
        std::vector<Browser> browsers;
        for (int i = 0; i < kBrowsers; ++i) {
            const int fd = connectTo(securePort);
            if (fd < 0) break;
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            SSL* ssl = SSL_new(context);
            SSL_set1_host(ssl, "localhost");
            SSL_set_fd(ssl, fd);
            SSL_set_connect_state(ssl);
            SSL_do_handshake(ssl);  // its hello goes out now
            browsers.push_back({fd, ssl});
            if (i == kBrowsers / 2) halfway = true;
        }
        halfway = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int open = static_cast<int>(browsers.size());
        while (open > 0 && std::chrono::steady_clock::now() < deadline) {
            std::vector<pollfd> waits;
            for (Browser& browser : browsers) {
                if (browser.over) continue;
                ERR_clear_error();
                const int result = SSL_do_handshake(browser.ssl);
                const int error = SSL_get_error(browser.ssl, result);
                if (result == 1 || (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)) {
                    browser.over = true;
                    handshakes += result == 1;
                    --open;
                    continue;
                }
                waits.push_back({browser.fd, static_cast<short>(error == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0});
            }
            if (!waits.empty()) poll(waits.data(), waits.size(), 10);
        }
        floodOver = true;
        // Held until the carrier has seen every handshake through.
        while (!letGo) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (Browser& browser : browsers) {
            SSL_free(browser.ssl);
            ::close(browser.fd);
        }
        SSL_CTX_free(context);
    });
    std::string phoneGot;
    std::atomic<bool> phoneDone{false};
    std::thread phone([&] {
        while (!halfway) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // connectTo gives the phone its usual five seconds to be answered.
        const int fd = connectTo(phonePort);
        sendText(fd, phoneRequest);
        phoneGot = readAll(fd);
        ::close(fd);
        phoneDone = true;
    });
    const bool finished = platform::processMessagesUntil(
        [&] { return phoneDone && floodOver && window.count(WM_CONN_ACCEPTED) >= kBrowsers + 1; }, 90'000);
    letGo = true;
    phone.join();
    flood.join();
    EXPECT_TRUE(finished);
    EXPECT_EQ(phoneGot, phoneAnswer);
    EXPECT_EQ(handshakes, kBrowsers);
    EXPECT_EQ(window.count(WM_CONN_ACCEPTED), kBrowsers + 1);
}

// Why a listener could not start is what GetErrorMessage says while its
// report is handled, also when another listener started after it.
TEST_F(SecureListener, EachFailedListenerIsReportedWithItsOwnReason) {
    std::vector<std::pair<int32_t, std::string>> reports;
    window.onNotice = [&](const MainWindow::Notice& notice) {
        if (notice.message == WM_LISTEN_STATE) reports.emplace_back(notice.closed, plugin.errorMessage());
    };
    const int taken = startListener(false);
    ASSERT_GT(taken, 0);
    reports.clear();
    CvListenHandle plain = plugin.listen(window.hwnd, taken);
    CvListenHandle secure = plugin.listenSecure(window.hwnd, 0, pair_->CertificateFile.c_str(),
                                                pair_->KeyFile.c_str());
    const std::string absent = folder_->file("absent.crt");
    CvListenHandle unusable = plugin.listenSecure(window.hwnd, 0, absent.c_str(), pair_->KeyFile.c_str());
    ASSERT_TRUE(platform::processMessagesUntil([&] { return reports.size() == 3; }, kWaitMs));
    EXPECT_EQ(reports[0].first, 1);
    EXPECT_EQ(reports[0].second.rfind("Port " + std::to_string(taken) + ": Address already in use", 0), 0u)
        << reports[0].second;
    EXPECT_EQ(reports[1], (std::pair<int32_t, std::string>{0, ""}));
    EXPECT_EQ(reports[2].first, 1);
    EXPECT_EQ(reports[2].second.rfind("Port 0: cannot use the certificate " + absent + ": ", 0), 0u)
        << reports[2].second;
    for (CvListenHandle* listener : {&plain, &secure, &unusable}) plugin.disconnect(listener);
}

}  // namespace
