#include "plugins/connection/tls_stream.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace corvane::connection {

namespace {

// TLS 1.2 suites with forward secrecy and authenticated encryption only, for
// ECDSA keys (the one Corvane makes) and RSA keys (one an owner may bring).
// TLS 1.3 keeps the library's suites, which all are.
constexpr const char* kTls12Ciphers =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
    "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

// The socket underneath a session. The library's own socket BIO writes with
// write(), and a client that has hung up would kill the whole program with
// SIGPIPE; this one sends with MSG_NOSIGNAL, as the carrier does.
int socketWrite(BIO* bio, const char* data, size_t length, size_t* written) {
    auto* socket = static_cast<TlsSocket*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    for (;;) {
        const ssize_t count = ::send(socket->fd, data, length, MSG_NOSIGNAL);
        if (count >= 0) {
            *written = static_cast<size_t>(count);
            return 1;
        }
        if (errno == EINTR) continue;
        socket->error = errno;
        if (errno == EAGAIN || errno == EWOULDBLOCK) BIO_set_retry_write(bio);
        return 0;
    }
}

int socketRead(BIO* bio, char* data, size_t length, size_t* read) {
    auto* socket = static_cast<TlsSocket*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    for (;;) {
        const ssize_t count = ::recv(socket->fd, data, length, 0);
        if (count > 0) {
            *read = static_cast<size_t>(count);
            return 1;
        }
        if (count == 0) {
            socket->eof = true;
            return 0;
        }
        if (errno == EINTR) continue;
        socket->error = errno;
        if (errno == EAGAIN || errno == EWOULDBLOCK) BIO_set_retry_read(bio);
        return 0;
    }
}

long socketControl(BIO* bio, int command, long, void*) {
    switch (command) {
        case BIO_CTRL_FLUSH:
            return 1;  // nothing is held back: every write goes straight to the socket
        case BIO_CTRL_EOF:
            return static_cast<TlsSocket*>(BIO_get_data(bio))->eof ? 1 : 0;
        default:
            return 0;
    }
}

struct MethodFree {
    void operator()(BIO_METHOD* method) const { BIO_meth_free(method); }
};

BIO_METHOD* socketMethod() {
    static const std::unique_ptr<BIO_METHOD, MethodFree> method = [] {
        BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "Corvane socket");
        if (made != nullptr) {
            BIO_meth_set_write_ex(made, socketWrite);
            BIO_meth_set_read_ex(made, socketRead);
            BIO_meth_set_ctrl(made, socketControl);
        }
        return std::unique_ptr<BIO_METHOD, MethodFree>(made);
    }();
    return method.get();
}

// A key with a pass phrase cannot be used: there is nobody to type it, and
// the library's default would ask on the terminal and wait.
int noPassPhrase(char*, int, int, void*) { return 0; }

// The first reason on the library's error queue, which it then empties.
std::string libraryReason() {
    std::string reason;
    while (const unsigned long code = ERR_get_error()) {
        if (!reason.empty()) continue;
        if (ERR_SYSTEM_ERROR(code)) {
            reason = std::strerror(ERR_GET_REASON(code));
        } else if (const char* text = ERR_reason_error_string(code)) {
            reason = text;
        } else {
            char buffer[256];
            ERR_error_string_n(code, buffer, sizeof buffer);
            reason = buffer;
        }
    }
    return reason.empty() ? "unknown error" : reason;
}

std::string contextError(const std::string& what, const std::string& file) {
    return "cannot use the " + what + " " + file + ": " + libraryReason();
}

}  // namespace

std::unique_ptr<TlsServerContext> TlsServerContext::fromFiles(const std::string& certificateFile,
                                                              const std::string& keyFile, std::string& error) {
    ERR_clear_error();
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr) {
        error = "cannot set up TLS: " + libraryReason();
        return nullptr;
    }
    std::unique_ptr<TlsServerContext> made(new TlsServerContext(context));
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(context, TLS1_3_VERSION);
    SSL_CTX_set_options(context, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    SSL_CTX_clear_options(context, SSL_OP_ALLOW_CLIENT_RENEGOTIATION);
    // Partial writes let the carrier keep its one outgoing buffer and erase
    // what went; released buffers keep a thousand idle sessions small.
    SSL_CTX_set_mode(context,
                     SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_RELEASE_BUFFERS);
    SSL_CTX_set_default_passwd_cb(context, noPassPhrase);
    if (SSL_CTX_set_cipher_list(context, kTls12Ciphers) != 1) {
        error = "cannot set up TLS: " + libraryReason();
        return nullptr;
    }
    if (SSL_CTX_use_certificate_chain_file(context, certificateFile.c_str()) != 1) {
        error = contextError("certificate", certificateFile);
        return nullptr;
    }
    const bool keyUsed = SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) == 1;
    if (keyUsed ? SSL_CTX_check_private_key(context) != 1
                : ERR_GET_REASON(ERR_peek_last_error()) == X509_R_KEY_VALUES_MISMATCH) {
        ERR_clear_error();
        error = "the key " + keyFile + " does not belong to the certificate " + certificateFile;
        return nullptr;
    }
    if (!keyUsed) {
        error = contextError("key", keyFile);
        return nullptr;
    }
    return made;
}

TlsServerContext::~TlsServerContext() { SSL_CTX_free(context_); }

TlsStream::TlsStream(const TlsServerContext& context, int fd) {
    socket_.fd = fd;
    ERR_clear_error();
    BIO_METHOD* method = socketMethod();
    BIO* bio = method != nullptr ? BIO_new(method) : nullptr;
    ssl_ = bio != nullptr ? SSL_new(context.native()) : nullptr;
    if (ssl_ == nullptr) {
        BIO_free(bio);
        ERR_clear_error();
        over_ = true;
        error_ = "TLS session failed: out of memory";
        return;
    }
    BIO_set_data(bio, &socket_);
    BIO_set_init(bio, 1);
    SSL_set_bio(ssl_, bio, bio);
    SSL_set_accept_state(ssl_);
}

TlsStream::~TlsStream() { SSL_free(ssl_); }

// Each call starts from a clean slate: the library's error queue belongs to
// the thread, and the socket's last errno to the previous call.
void TlsStream::begin() {
    ERR_clear_error();
    socket_.error = 0;
}

TlsProgress TlsStream::handshake() {
    if (established_) return TlsProgress::Done;
    if (over_) return TlsProgress::Failed;
    begin();
    const int result = SSL_do_handshake(ssl_);
    if (result == 1) {
        established_ = true;
        return TlsProgress::Done;
    }
    return progressOf(result, "handshake");
}

TlsTransfer TlsStream::read(char* buffer, std::size_t capacity) {
    if (const TlsProgress progress = handshake(); progress != TlsProgress::Done) return {progress, 0};
    if (over_) return {ended(), 0};
    begin();
    std::size_t count = 0;
    const int result = SSL_read_ex(ssl_, buffer, capacity, &count);
    if (result == 1) return {TlsProgress::Done, count};
    return {progressOf(result, "read"), 0};
}

TlsTransfer TlsStream::write(const char* bytes, std::size_t count) {
    if (const TlsProgress progress = handshake(); progress != TlsProgress::Done) return {progress, 0};
    if (over_) return {ended(), 0};
    if (count == 0) return {TlsProgress::Done, 0};
    begin();
    std::size_t written = 0;
    const int result = SSL_write_ex(ssl_, bytes, count, &written);
    if (result == 1) return {TlsProgress::Done, written};
    return {progressOf(result, "write"), 0};
}

TlsProgress TlsStream::shutdown() {
    // Once ours is out, the library's next shutdown would read on towards
    // the client's, throwing away whatever the client sent before it.
    if (!established_ || over_ || closeSent_) return TlsProgress::Done;
    begin();
    const int result = SSL_shutdown(ssl_);
    // 0: our close_notify is out and the client's has not come; we do not wait for it.
    if (result >= 0) {
        closeSent_ = true;
        return TlsProgress::Done;
    }
    switch (SSL_get_error(ssl_, result)) {
        case SSL_ERROR_WANT_WRITE:
            return TlsProgress::WantWrite;
        case SSL_ERROR_WANT_READ:
            closeSent_ = true;
            return TlsProgress::Done;  // ours is out; the wait is for the client's
        default:
            ERR_clear_error();
            over_ = true;
            // A client that is gone already cannot hear it: nothing more to do.
            if (socket_.error == 0) return TlsProgress::Done;
            return fail("shutdown", std::strerror(socket_.error));
    }
}

bool TlsStream::hasBufferedInput() const { return ssl_ != nullptr && (SSL_pending(ssl_) > 0 || SSL_has_pending(ssl_)); }

std::string TlsStream::protocol() const { return established_ ? SSL_get_version(ssl_) : ""; }

TlsProgress TlsStream::progressOf(int result, const char* stage) {
    const int code = SSL_get_error(ssl_, result);
    switch (code) {
        case SSL_ERROR_WANT_READ:
            return TlsProgress::WantRead;
        case SSL_ERROR_WANT_WRITE:
            return TlsProgress::WantWrite;
        case SSL_ERROR_ZERO_RETURN:
            // The client's close_notify: a clean end, answered with ours.
            if (established_) return TlsProgress::Eof;
            return fail(stage, "the client closed the session");
        case SSL_ERROR_SYSCALL:
            ERR_clear_error();
            if (socket_.error != 0) return fail(stage, std::strerror(socket_.error));
            return hungUp(stage);
        case SSL_ERROR_SSL:
            if (ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
                ERR_clear_error();
                return hungUp(stage);
            }
            return fail(stage, libraryReason());
        default:
            ERR_clear_error();
            return fail(stage, "error " + std::to_string(code));
    }
}

// What every later call says once the session is over.
TlsProgress TlsStream::ended() const { return error_.empty() ? TlsProgress::Eof : TlsProgress::Failed; }

// A hang-up without close_notify: phones and browsers do it all the time
// once they have their answer, and HTTP knows where its messages end. Before
// the handshake is done it is a failure like any other.
TlsProgress TlsStream::hungUp(const char* stage) {
    over_ = true;
    if (established_) return TlsProgress::Eof;
    return fail(stage, "the client hung up");
}

TlsProgress TlsStream::fail(const char* stage, const std::string& why) {
    over_ = true;
    if (error_.empty()) error_ = std::string("TLS ") + stage + " failed: " + why;
    return TlsProgress::Failed;
}

FirstBytes classifyFirstBytes(std::string_view bytes) {
    if (bytes.empty()) return FirstBytes::Nothing;
    const auto first = static_cast<unsigned char>(bytes.front());
    // Every TLS connection opens with a handshake record; SSL 2 hellos and
    // anything else are not ours to try.
    if (first == 0x16) return FirstBytes::TlsHandshake;
    // A request line begins with its method, a word of capitals.
    if (first >= 'A' && first <= 'Z') return FirstBytes::PlainHttp;
    return FirstBytes::Other;
}

FirstBytes peekFirstBytes(int fd) {
    char first = 0;
    for (;;) {
        const ssize_t count = ::recv(fd, &first, 1, MSG_PEEK | MSG_DONTWAIT);
        if (count > 0) return classifyFirstBytes(std::string_view(&first, 1));
        if (count == 0) return FirstBytes::Closed;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? FirstBytes::Nothing : FirstBytes::Closed;
    }
}

std::string_view plainHttpRefusal() {
    static const std::string answer = [] {
        const std::string body = "This port speaks HTTPS only: put https:// in front of the address.\r\n";
        return "HTTP/1.1 400 Bad Request\r\n"
               "Content-Type: text/plain; charset=utf-8\r\n"
               "Content-Length: " +
               std::to_string(body.size()) +
               "\r\n"
               "Connection: close\r\n"
               "\r\n" +
               body;
    }();
    return answer;
}

}  // namespace corvane::connection
