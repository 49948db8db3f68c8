// The secure listener's side of a connection: the first byte's verdict and
// the TLS session over a non-blocking socket, against any client.
//
// The first byte of the input chooses the client. With its lowest bit clear
// the rest is what a hostile client sends, in pieces of 1 to 64 bytes, and
// then it hangs up (or, with the top bit set, only stops sending); the
// peeked verdict must be the first byte's and leave every byte in the
// socket, no session may ever count as established, and the end must be a
// failure rather than a wait. With the lowest bit set a real TLS client
// (TLS 1.3, or TLS 1.2 when the next bit is set) completes the handshake,
// and the rest is a script of what either side does next: the client sends
// text, garbage or a close_notify, hangs up, renegotiates or updates its
// keys; the server reads, writes or closes. Whatever happens, the server
// reads only what the client sent, in order, and the client only what the
// server said it wrote; without garbage or a renegotiation everything sent
// arrives, and a client's end is read as the end.

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "fuzz/fuzz_check.h"
#include "plugins/connection/tls_stream.h"
#include "settings/https_certificate.h"

namespace corvane::connection {
namespace {

using fuzz::fail;
using fuzz::printable;
using fuzz::require;

// Every loop that waits for the other side gives up after this many rounds:
// both ends are in this process, and a socket pair delivers at once.
constexpr int kRounds = 64;

// The listener's context, from a certificate made the way the program makes
// its own. The files are read into the context and then removed.
const TlsServerContext& serverContext() {
    static const std::unique_ptr<TlsServerContext> context = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/corvane-tls.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) fail("cannot make a folder for the certificate");
        const HttpsCertificate pair = prepareHttpsCertificate(pattern, "localhost", std::time(nullptr));
        if (!pair.usable()) fail("no certificate: " + pair.Problem);
        std::string error;
        auto made = TlsServerContext::fromFiles(pair.CertificateFile, pair.KeyFile, error);
        std::error_code ignored;
        std::filesystem::remove_all(pattern, ignored);
        if (made == nullptr) fail("no TLS context: " + error);
        return made;
    }();
    return *context;
}

// The client's library writes to its socket with write(), which raises
// SIGPIPE once its own side is shut; the signal is held back during its
// calls and taken away after them. The server's calls run without this
// shield: a SIGPIPE there would end the run, as it would end the program.
class ClientCall {
public:
    ClientCall() {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, &before_);
    }
    ~ClientCall() {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        const timespec now{0, 0};
        while (sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
        }
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    ClientCall(const ClientCall&) = delete;
    ClientCall& operator=(const ClientCall&) = delete;

private:
    sigset_t before_;
};

SSL_CTX* clientContext(bool tls12) {
    static SSL_CTX* const contexts[2] = {
        [] {
            SSL_CTX* made = SSL_CTX_new(TLS_client_method());
            SSL_CTX_set_min_proto_version(made, TLS1_3_VERSION);
            return made;
        }(),
        [] {
            SSL_CTX* made = SSL_CTX_new(TLS_client_method());
            SSL_CTX_set_min_proto_version(made, TLS1_2_VERSION);
            SSL_CTX_set_max_proto_version(made, TLS1_2_VERSION);
            return made;
        }(),
    };
    return contexts[tls12 ? 1 : 0];
}

// A connected pair of non-blocking stream sockets: the accepted end and the client's.
struct SocketPair {
    int server = -1;
    int client = -1;
    SocketPair() {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) fail("no socket pair");
        server = ends[0];
        client = ends[1];
    }
    ~SocketPair() {
        ::close(server);
        ::close(client);
    }
    SocketPair(const SocketPair&) = delete;
    SocketPair& operator=(const SocketPair&) = delete;
};

void sendRaw(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (count <= 0) return;  // full or gone: the rest is lost, as on a real network
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
}

// Throws away what the server sent to a client that does not read it.
void drain(int fd) {
    char buffer[4096];
    for (int round = 0; round < kRounds && ::recv(fd, buffer, sizeof buffer, 0) > 0; ++round) {
    }
}

bool over(TlsProgress progress) { return progress == TlsProgress::Eof || progress == TlsProgress::Failed; }

// The peeked verdict on what has arrived is the first byte's, and peeking
// takes nothing from the socket.
void checkFirstBytes(const SocketPair& sockets, std::string_view sent) {
    const FirstBytes verdict = classifyFirstBytes(sent);
    if (verdict != classifyFirstBytes(sent.substr(0, 1))) fail("the verdict waits for more than one byte");
    if (sent.empty() != (verdict == FirstBytes::Nothing)) fail("nothing, or something, read as the other");
    if (!sent.empty()) {
        const auto first = static_cast<unsigned char>(sent.front());
        if ((first == 0x16) != (verdict == FirstBytes::TlsHandshake)) fail("a handshake record told wrong");
        if (verdict == FirstBytes::PlainHttp && !(first >= 'A' && first <= 'Z')) fail("plain HTTP without a method");
    }
    if (peekFirstBytes(sockets.server) != verdict) fail("the peeked verdict differs on " + printable(std::string(sent)));
    std::string still(sent.size() + 1, '\0');
    const ssize_t count = ::recv(sockets.server, still.data(), still.size(), MSG_PEEK | MSG_DONTWAIT);
    if (static_cast<std::size_t>(count < 0 ? 0 : count) != sent.size()) fail("peeking took bytes from the socket");
}

void checkStopped(const TlsStream& stream, TlsProgress progress) {
    if (progress == TlsProgress::Failed && stream.error().empty()) fail("a failure without a reason");
}

// A client that only sends bytes.
void hostileClient(std::string_view bytes, unsigned char mode) {
    SocketPair sockets;
    const std::size_t piece = 1 + ((mode >> 1) & 0x3F);
    const bool hangsUp = (mode & 0x80) == 0;

    checkFirstBytes(sockets, "");
    TlsStream stream(serverContext(), sockets.server);
    TlsProgress progress = TlsProgress::WantRead;
    std::string sent;
    for (std::size_t at = 0; at < bytes.size() && !over(progress); at += piece) {
        const std::string_view part = bytes.substr(at, piece);
        sendRaw(sockets.client, part);
        if (at == 0) checkFirstBytes(sockets, part);
        for (int round = 0; round < kRounds; ++round) {
            progress = stream.handshake();
            drain(sockets.client);
            if (progress != TlsProgress::WantWrite) break;
        }
        if (progress == TlsProgress::Done || stream.established()) fail("a handshake completed by a client that only sends bytes");
        checkStopped(stream, progress);
    }
    if (!hangsUp) return;
    ::shutdown(sockets.client, SHUT_WR);
    if (bytes.empty()) require(peekFirstBytes(sockets.server) == FirstBytes::Closed, "a hang-up not seen as one");
    for (int round = 0; round < kRounds && !over(progress); ++round) {
        progress = stream.handshake();
        drain(sockets.client);
    }
    if (progress != TlsProgress::Failed) fail("a hang-up mid-handshake did not end the session as failed");
    checkStopped(stream, progress);
    char buffer[64];
    const TlsTransfer after = stream.read(buffer, sizeof buffer);
    require(after.progress == TlsProgress::Failed && after.bytes == 0, "a failed session read on");
    require(stream.shutdown() == TlsProgress::Done, "a failed session's close waited");
}

// The script's bytes one after the other; zeros once they run out.
class Script {
public:
    explicit Script(std::string_view bytes) : bytes_(bytes) {}
    bool done() const { return at_ >= bytes_.size(); }
    unsigned char next() { return done() ? 0 : static_cast<unsigned char>(bytes_[at_++]); }
    std::string_view take(std::size_t count) {
        const std::string_view part = bytes_.substr(std::min(at_, bytes_.size()), count);
        at_ += part.size();
        return part;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

class Session {
public:
    explicit Session(bool tls12) : tls12_(tls12), stream_(serverContext(), sockets_.server) {
        client_ = SSL_new(clientContext(tls12));
        SSL_set_fd(client_, sockets_.client);
        SSL_set_connect_state(client_);
    }
    ~Session() { SSL_free(client_); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void handshake() {
        bool clientDone = false;
        for (int round = 0; round < kRounds; ++round) {
            ERR_clear_error();
            if (!clientDone) {
                const ClientCall call;
                clientDone = SSL_do_handshake(client_) == 1;
            }
            // A real client's first byte is one the carrier hands to TLS.
            if (round == 0 && peekFirstBytes(sockets_.server) != FirstBytes::TlsHandshake) {
                fail("a real client's hello not told as TLS");
            }
            const TlsProgress progress = stream_.handshake();
            if (progress == TlsProgress::Failed) fail("a real client's handshake failed: " + stream_.error());
            if (clientDone && progress == TlsProgress::Done) break;
        }
        ERR_clear_error();
        if (!clientDone || !stream_.established()) fail("a real client's handshake never finished");
        if (stream_.protocol() != (tls12_ ? "TLSv1.2" : "TLSv1.3")) fail("negotiated " + stream_.protocol());
    }

    void run(Script& script) {
        while (!script.done()) {
            const unsigned char op = script.next();
            const std::size_t count = script.next();
            switch (op % 8) {
                case 0: clientSends(script.take(count)); break;
                case 1: serverReads(1 + count); break;
                case 2: serverWrites(count); break;
                case 3:
                    // Bytes no record layer made: the session may end here.
                    disturbed_ = true;
                    sendRaw(sockets_.client, script.take(count));
                    break;
                case 4:
                    if (!clientEnded_) {
                        const ClientCall call;
                        ERR_clear_error();
                        SSL_shutdown(client_);
                        ERR_clear_error();
                        clientEnded_ = true;
                    }
                    break;
                case 5:
                    ::shutdown(sockets_.client, SHUT_WR);
                    clientEnded_ = true;
                    break;
                case 6: changeKeys(); break;
                case 7:
                    // TLS 1.2 throws away what arrives after our close_notify;
                    // only TLS 1.3 reads on until the client's.
                    if (stream_.shutdown() == TlsProgress::Done) serverClosed_ = true;
                    break;
            }
            clientReads();
        }
        finish();
    }

private:
    void clientSends(std::string_view text) {
        if (clientEnded_ || clientFailed_) return;
        pending_.append(text);
        flushClient();
    }

    // Offers the client's TLS what it has not taken yet: after a wait it
    // must be offered the same bytes again.
    void flushClient() {
        if (pending_.empty() || clientEnded_ || clientFailed_) return;
        const ClientCall call;
        ERR_clear_error();
        std::size_t written = 0;
        if (SSL_write_ex(client_, pending_.data(), pending_.size(), &written) == 1) {
            sent_.append(pending_, 0, written);
            pending_.erase(0, written);
        } else {
            const int error = SSL_get_error(client_, 0);
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) failClient();
        }
        ERR_clear_error();
    }

    void failClient() {
        clientFailed_ = true;
        if (!clientEnded_) failedSending_ = true;
    }

    void serverReads(std::size_t capacity) {
        std::string buffer(capacity, '\0');
        const TlsTransfer got = stream_.read(buffer.data(), capacity);
        note(got.progress);
        if (over(got.progress) && !readEnd_) readEnd_ = got.progress;
        if (got.progress != TlsProgress::Done) {
            require(got.bytes == 0, "bytes counted with a read that moved none");
            return;
        }
        if (got.bytes == 0 || got.bytes > capacity) fail("a read of " + std::to_string(got.bytes) + " bytes into " + std::to_string(capacity));
        if (ended_) fail("the session read on after its end");
        received_.append(buffer, 0, got.bytes);
        const std::string offered = sent_ + pending_;
        if (offered.compare(0, received_.size(), received_) != 0) {
            fail("the server read " + printable(received_) + " of " + printable(offered));
        }
    }

    void serverWrites(std::size_t count) {
        if (serverClosed_) return;
        for (std::size_t i = 0; i < count; ++i) serverPending_ += static_cast<char>('a' + (written_.size() + serverPending_.size()) % 26);
        const TlsTransfer put = stream_.write(serverPending_.data(), serverPending_.size());
        note(put.progress);
        if (over(put.progress)) writeEnded_ = true;
        if (put.progress != TlsProgress::Done) return;
        if (put.bytes > serverPending_.size()) fail("the server wrote more than it was given");
        written_.append(serverPending_, 0, put.bytes);
        serverPending_.erase(0, put.bytes);
    }

    void clientReads() {
        const ClientCall call;
        char buffer[4096];
        for (int round = 0; round < kRounds && !clientFailed_; ++round) {
            ERR_clear_error();
            std::size_t count = 0;
            if (SSL_read_ex(client_, buffer, sizeof buffer, &count) != 1) {
                const int error = SSL_get_error(client_, 0);
                if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE &&
                    error != SSL_ERROR_ZERO_RETURN) {
                    failClient();
                }
                break;
            }
            clientGot_.append(buffer, count);
        }
        ERR_clear_error();
        if (written_.compare(0, clientGot_.size(), clientGot_) != 0) {
            fail("the client got " + printable(clientGot_) + " of " + printable(written_));
        }
    }

    // TLS 1.3 updates its keys, which the server follows; TLS 1.2 asks for
    // a renegotiation, which the server refuses.
    void changeKeys() {
        if (clientEnded_ || clientFailed_) return;
        const ClientCall call;
        ERR_clear_error();
        if (tls12_) {
            disturbed_ = true;
            if (SSL_renegotiate(client_) == 1) SSL_do_handshake(client_);
        } else {
            SSL_key_update(client_, SSL_KEY_UPDATE_REQUESTED);
            SSL_do_handshake(client_);
        }
        ERR_clear_error();
    }

    void note(TlsProgress progress) {
        if (progress == TlsProgress::Failed && stream_.error().empty()) fail("a failure without a reason");
        if (over(progress)) ended_ = true;
        last_ = progress;
    }

    // Both sides read what is left; then everything the client sent has
    // arrived, and its end was read as the end, unless garbage or a
    // renegotiation spoilt the session or the server's own write ended it.
    void finish() {
        for (int round = 0; round < kRounds && !ended_; ++round) {
            flushClient();
            clientReads();
            serverReads(4096);
            if (last_ == TlsProgress::WantRead && pending_.empty()) break;
        }
        clientReads();
        if (disturbed_ || writeEnded_) return;
        // A client may fail once it has ended its side (a TLS 1.2 server
        // answers a hang-up with an alert); what it sent before stands.
        const bool sentWhole = !failedSending_ && pending_.empty() && !(tls12_ && serverClosed_);
        if (sentWhole && received_ != sent_) {
            fail("the server read " + printable(received_) + " of " + printable(sent_));
        }
        if (sentWhole && clientEnded_ && readEnd_ != TlsProgress::Eof) {
            fail("the client's end was not read as the end");
        }
        if (clientFailed_) return;
        if (!ended_ && serverPending_.empty() && clientGot_ != written_) {
            fail("the client got " + printable(clientGot_) + " of " + printable(written_));
        }
    }

    const bool tls12_;
    SocketPair sockets_;
    TlsStream stream_;
    SSL* client_ = nullptr;
    std::string sent_;           // what the client's TLS has taken
    std::string pending_;        // what it has yet to take
    std::string received_;       // what the server read
    std::string written_;        // what the server said it wrote
    std::string serverPending_;  // what it has yet to write
    std::string clientGot_;      // what the client read
    bool disturbed_ = false;     // garbage or a renegotiation went to the server
    bool clientEnded_ = false;   // close_notify or hang-up
    bool clientFailed_ = false;
    bool failedSending_ = false;  // the client failed before it ended its side
    bool serverClosed_ = false;
    bool ended_ = false;  // the server's session said Eof or Failed
    bool writeEnded_ = false;  // ... to a write of its own
    std::optional<TlsProgress> readEnd_;  // what the read that ended it said
    TlsProgress last_ = TlsProgress::WantRead;
};

void realClient(std::string_view script, unsigned char mode) {
    Session session((mode & 0x02) != 0);
    session.handshake();
    Script steps(script);
    session.run(steps);
}

}  // namespace
}  // namespace corvane::connection

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace corvane::connection;
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) == 0) {
        hostileClient(rest, data[0]);
    } else {
        realClient(rest, data[0]);
    }
    return 0;
}
