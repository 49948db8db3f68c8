#pragma once
// The secure listener's tests share this: a certificate made the way the
// program makes its own, a browser's end of a TLS connection, and raw bytes.

#include <fcntl.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <ctime>

#include "settings/https_certificate.h"
#include "temp_folder.h"
#include "tests/connection/connection_fixture.h"

namespace connection_test {

using corvane::testing::TempFolder;

// A browser's end of a TLS connection over a blocking socket: it trusts
// the test's certificate for "localhost" and nothing else.
class TlsClient {
public:
    TlsClient(int fd, const std::string& certificateFile) : fd_(fd) {
        context_ = SSL_CTX_new(TLS_client_method());
        SSL_CTX_load_verify_locations(context_, certificateFile.c_str(), nullptr);
        SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
        ssl_ = SSL_new(context_);
        SSL_set1_host(ssl_, "localhost");
        SSL_set_fd(ssl_, fd);
    }
    ~TlsClient() {
        SSL_free(ssl_);
        SSL_CTX_free(context_);
        ::close(fd_);
    }
    TlsClient(const TlsClient&) = delete;
    TlsClient& operator=(const TlsClient&) = delete;

    bool handshake() { return SSL_connect(ssl_) == 1; }
    // Offers a session of an earlier connection to resume; before handshake.
    void resume(SSL_SESSION* session) { SSL_set_session(ssl_, session); }
    // The session to resume later, with the tickets read so far; the caller frees it.
    SSL_SESSION* session() const { return SSL_get1_session(ssl_); }
    bool resumed() const { return SSL_session_reused(ssl_) == 1; }
    int fd() const { return fd_; }
    // Exactly size bytes, or what came before the session or the connection ended.
    std::string read(std::size_t size) {
        std::string all;
        char buffer[16384];
        std::size_t count = 0;
        while (all.size() < size && SSL_read_ex(ssl_, buffer, std::min(sizeof buffer, size - all.size()), &count) == 1) {
            all.append(buffer, count);
        }
        return all;
    }
    // Ends our side as a browser does: close_notify, then the socket.
    void end() {
        SSL_shutdown(ssl_);
        ::shutdown(fd_, SHUT_WR);
    }
    bool write(const std::string& bytes) {
        std::size_t written = 0;
        return SSL_write_ex(ssl_, bytes.data(), bytes.size(), &written) == 1 && written == bytes.size();
    }
    // Everything until the server ends the session.
    std::string readToEnd() {
        std::string all;
        char buffer[16384];
        std::size_t count = 0;
        while (SSL_read_ex(ssl_, buffer, sizeof buffer, &count) == 1) all.append(buffer, count);
        closeNotified_ = SSL_get_error(ssl_, 0) == SSL_ERROR_ZERO_RETURN;
        return all;
    }
    // The server ended the session with its close_notify.
    bool closeNotified() const { return closeNotified_; }

private:
    int fd_;
    SSL_CTX* context_ = nullptr;
    SSL* ssl_ = nullptr;
    bool closeNotified_ = false;
};

// The first flight of a real TLS client: its ClientHello.
inline std::string clientHello() {
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL* ssl = SSL_new(context);
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    SSL_set_bio(ssl, in, out);
    SSL_set_connect_state(ssl);
    SSL_do_handshake(ssl);
    char* data = nullptr;
    const long size = BIO_get_mem_data(out, &data);
    std::string hello(data, static_cast<std::size_t>(std::max(0L, size)));
    SSL_free(ssl);
    SSL_CTX_free(context);
    return hello;
}

// Takes what has come on fd into received; true once the server has ended
// the connection.
inline bool endedByServer(int fd, std::string& received) {
    char buffer[4096];
    for (;;) {
        const ssize_t count = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count > 0) {
            received.append(buffer, static_cast<std::size_t>(count));
            continue;
        }
        return count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
}

inline std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return bytes;
}

class SecureListener : public connection {
protected:
    static void SetUpTestSuite() {
        connection::SetUpTestSuite();
        folder_ = new TempFolder();
        pair_ = new corvane::HttpsCertificate(
            corvane::prepareHttpsCertificate(folder_->path().string(), "corvane.test", std::time(nullptr)));
        ASSERT_TRUE(pair_->usable()) << pair_->Problem;
    }
    static void TearDownTestSuite() {
        delete pair_;
        delete folder_;
    }

    // Starts a listener, secure or plain, on a free port; its port once
    // reported, -1 when it failed.
    int startListener(bool secure) {
        const int before = window.count(WM_LISTEN_STATE);
        CvListenHandle& kept = secure ? secureHandle : handle;
        kept = secure ? plugin.listenSecure(window.hwnd, 0, pair_->CertificateFile.c_str(), pair_->KeyFile.c_str())
                      : plugin.listen(window.hwnd, 0);
        EXPECT_TRUE(
            platform::processMessagesUntil([&] { return window.count(WM_LISTEN_STATE) > before; }, kWaitMs));
        const MainWindow::Notice* report = last(WM_LISTEN_STATE);
        return report != nullptr && report->closed == 0 ? report->port : -1;
    }
    const MainWindow::Notice* last(platform::UINT message) const {
        for (auto notice = window.notices.rbegin(); notice != window.notices.rend(); ++notice) {
            if (notice->message == message) return &*notice;
        }
        return nullptr;
    }
    // The main window answers each connection with answer once it has
    // received requestSize bytes.
    void answerAfter(std::size_t requestSize, const std::string& answer) {
        window.onNotice = [this, requestSize, answer](const MainWindow::Notice& notice) {
            if (notice.message == WM_CONN_DATA && window.dataOf(notice.record).size() == requestSize) {
                plugin.send(notice.record, answer.data(), static_cast<int32_t>(answer.size()), 1);
            }
        };
    }

    static inline TempFolder* folder_ = nullptr;
    static inline corvane::HttpsCertificate* pair_ = nullptr;
    CvListenHandle secureHandle = 0;
};

}  // namespace connection_test
