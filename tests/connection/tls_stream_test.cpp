// The secure listener's TLS sessions against a real TLS client in this
// process: both ends of a loopback TCP connection are non-blocking and are
// moved on in turns, in loops that give up after a bounded number of rounds.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include "plugins/connection/tls_stream.h"
#include "settings/https_certificate.h"
#include "temp_folder.h"

namespace corvane::connection {
namespace {

using corvane::testing::TempFolder;

constexpr int kRounds = 2000;
constexpr int kWaitPerRoundMs = 5;
// Enough for bytes already sent to arrive and be judged; a handshake still
// waiting after them waits for good.
constexpr int kWaitingRounds = 40;

// A loopback TCP connection: the accepted end as the carrier gets it, and
// the client's end.
struct Connection {
    int server = -1;
    int client = -1;
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        if (server >= 0) ::close(server);
        if (client >= 0) ::close(client);
    }
    void hangUpClient() {
        ::close(client);
        client = -1;
    }
};

class Loopback {
public:
    Loopback() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, SOMAXCONN) != 0) {
            throw std::runtime_error("cannot listen on loopback");
        }
        socklen_t length = sizeof address_;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address_), &length);
    }
    ~Loopback() { ::close(listener_); }

    std::unique_ptr<Connection> connect() const {
        auto connection = std::make_unique<Connection>();
        connection->client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(connection->client, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) != 0) {
            throw std::runtime_error("cannot connect on loopback");
        }
        connection->server = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        const int flags = 1;
        if (connection->server < 0 || ioctl(connection->client, FIONBIO, &flags) != 0) {
            throw std::runtime_error("cannot accept on loopback");
        }
        return connection;
    }

private:
    int listener_ = -1;
    sockaddr_in address_{};
};

// Moves step on until it says it is finished, waiting a moment for either
// socket between rounds; false when it never finished.
bool pump(const std::function<bool()>& step, const std::vector<int>& fds, int rounds = kRounds) {
    for (int round = 0; round < rounds; ++round) {
        if (step()) return true;
        std::vector<pollfd> waits;
        for (const int fd : fds) {
            if (fd >= 0) waits.push_back({fd, POLLIN, 0});
        }
        poll(waits.data(), waits.size(), kWaitPerRoundMs);
    }
    return false;
}

bool isOver(TlsProgress progress) { return progress == TlsProgress::Done || progress == TlsProgress::Failed; }

// A TLS client as a phone's browser is one: it checks the certificate
// against the one the test made, for the name "localhost".
class Client {
public:
    Client(int fd, const std::string& certificateFile, int minVersion, int maxVersion) {
        context_ = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_min_proto_version(context_, minVersion);
        SSL_CTX_set_max_proto_version(context_, maxVersion);
        // Old protocols only leave the library at its lowest security level.
        if (maxVersion < TLS1_2_VERSION) SSL_CTX_set_cipher_list(context_, "DEFAULT:@SECLEVEL=0");
        SSL_CTX_load_verify_locations(context_, certificateFile.c_str(), nullptr);
        SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
        ssl_ = SSL_new(context_);
        SSL_set1_host(ssl_, "localhost");
        SSL_set_fd(ssl_, fd);
        SSL_set_connect_state(ssl_);
    }
    ~Client() {
        SSL_free(ssl_);
        SSL_CTX_free(context_);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    SSL* ssl() const { return ssl_; }
    bool failed() const { return failed_; }
    bool done() const { return done_; }
    unsigned long reason() const { return reason_; }

    // One step of the handshake; true once it is over either way.
    bool handshakeStep() {
        if (done_ || failed_) return true;
        ERR_clear_error();
        const int result = SSL_do_handshake(ssl_);
        if (result == 1) {
            done_ = true;
        } else {
            settle(result);
        }
        return done_ || failed_;
    }

    // Takes what has arrived into received; true when the server ended the
    // session or the connection failed.
    bool readStep(std::string& received) {
        char buffer[4096];
        for (;;) {
            ERR_clear_error();
            std::size_t count = 0;
            const int result = SSL_read_ex(ssl_, buffer, sizeof buffer, &count);
            if (result == 1) {
                received.append(buffer, count);
                continue;
            }
            const int error = SSL_get_error(ssl_, result);
            if (error == SSL_ERROR_ZERO_RETURN) closeNotified_ = true;
            if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return false;
            settle(result);
            return true;
        }
    }

    // Writes all of bytes, bit by bit as the socket takes them; true when done.
    bool writeStep(std::string& bytes) {
        while (!bytes.empty()) {
            ERR_clear_error();
            std::size_t written = 0;
            const int result = SSL_write_ex(ssl_, bytes.data(), bytes.size(), &written);
            if (result != 1) {
                settle(result);
                return failed_;
            }
            bytes.erase(0, written);
        }
        return true;
    }

    bool closeNotified() const { return closeNotified_; }

private:
    void settle(int result) {
        const int error = SSL_get_error(ssl_, result);
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return;
        if (error != SSL_ERROR_ZERO_RETURN) failed_ = true;
        if (reason_ == 0) reason_ = ERR_GET_REASON(ERR_peek_error());
        ERR_clear_error();
    }

    SSL_CTX* context_ = nullptr;
    SSL* ssl_ = nullptr;
    bool done_ = false;
    bool failed_ = false;
    bool closeNotified_ = false;
    unsigned long reason_ = 0;
};

class TlsStreamTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder();
        const HttpsCertificate pair =
            prepareHttpsCertificate(folder_->path().string(), "corvane.test", std::time(nullptr));
        ASSERT_TRUE(pair.usable()) << pair.Problem;
        certificateFile_ = pair.CertificateFile;
        std::string error;
        context_ = TlsServerContext::fromFiles(pair.CertificateFile, pair.KeyFile, error).release();
        ASSERT_NE(context_, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete context_;
        delete folder_;
    }

    // The server's and the client's handshake, to their ends.
    static TlsProgress handshake(TlsStream& stream, Client& client, const Connection& connection) {
        TlsProgress server = TlsProgress::WantRead;
        pump(
            [&] {
                if (!isOver(server)) server = stream.handshake();
                client.handshakeStep();
                return isOver(server) && (client.done() || client.failed());
            },
            {connection.server, connection.client});
        return server;
    }

    static inline TempFolder* folder_ = nullptr;
    static inline std::string certificateFile_;
    static inline TlsServerContext* context_ = nullptr;
    Loopback loopback_;
};

// Everything the server reads it writes back, with partial writes, until the
// client has had back as much as expected.
void echo(TlsStream& stream, Client& client, const Connection& connection, std::string sent, std::string& echoed) {
    const std::size_t expected = sent.size();
    std::string pending;
    bool serverFailed = false;
    pump(
        [&] {
            client.writeStep(sent);
            char buffer[3000];
            for (TlsTransfer got = stream.read(buffer, sizeof buffer); got.progress == TlsProgress::Done;
                 got = stream.read(buffer, sizeof buffer)) {
                pending.append(buffer, got.bytes);
            }
            while (!pending.empty()) {
                const TlsTransfer put = stream.write(pending.data(), pending.size());
                if (put.progress != TlsProgress::Done) {
                    serverFailed = put.progress == TlsProgress::Failed;
                    break;
                }
                pending.erase(0, put.bytes);
            }
            client.readStep(echoed);
            return serverFailed || client.failed() || echoed.size() >= expected;
        },
        {connection.server, connection.client});
}

std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

struct Version {
    int number;
    const char* name;
};

class TlsVersions : public TlsStreamTest, public ::testing::WithParamInterface<Version> {};

// More than the sockets hold at once, so that writes go out in parts.
TEST_P(TlsVersions, HandshakeThenEverythingEchoedBack) {
    const auto connection = loopback_.connect();
    TlsStream stream(*context_, connection->server);
    Client client(connection->client, certificateFile_, GetParam().number, GetParam().number);

    ASSERT_EQ(handshake(stream, client, *connection), TlsProgress::Done) << stream.error();
    ASSERT_TRUE(client.done());
    EXPECT_TRUE(stream.established());
    EXPECT_EQ(stream.protocol(), GetParam().name);
    EXPECT_EQ(SSL_get_verify_result(client.ssl()), X509_V_OK);
    EXPECT_EQ(SSL_get_current_compression(client.ssl()), nullptr);

    const std::string sent = patterned(3 * 1024 * 1024);
    std::string echoed;
    echo(stream, client, *connection, sent, echoed);
    EXPECT_EQ(echoed.size(), sent.size());
    EXPECT_TRUE(echoed == sent);
    EXPECT_EQ(stream.error(), "");
}

INSTANTIATE_TEST_SUITE_P(Accepted, TlsVersions,
                         ::testing::Values(Version{TLS1_2_VERSION, "TLSv1.2"}, Version{TLS1_3_VERSION, "TLSv1.3"}),
                         [](const auto& info) { return info.param.number == TLS1_2_VERSION ? "Tls12" : "Tls13"; });

class OldVersions : public TlsStreamTest, public ::testing::WithParamInterface<Version> {};

TEST_P(OldVersions, AreRefusedByTheServer) {
    const auto connection = loopback_.connect();
    TlsStream stream(*context_, connection->server);
    Client client(connection->client, certificateFile_, GetParam().number, GetParam().number);

    EXPECT_EQ(handshake(stream, client, *connection), TlsProgress::Failed);
    EXPECT_EQ(stream.error(), "TLS handshake failed: unsupported protocol");
    EXPECT_TRUE(client.failed());
    // The client was told so by the server, rather than giving up by itself.
    EXPECT_EQ(client.reason(), static_cast<unsigned long>(SSL_R_TLSV1_ALERT_PROTOCOL_VERSION));
    EXPECT_FALSE(stream.established());
    EXPECT_EQ(stream.shutdown(), TlsProgress::Done);
}

INSTANTIATE_TEST_SUITE_P(Refused, OldVersions,
                         ::testing::Values(Version{TLS1_VERSION, "TLSv1"}, Version{TLS1_1_VERSION, "TLSv1.1"}),
                         [](const auto& info) { return info.param.number == TLS1_VERSION ? "Tls10" : "Tls11"; });

TEST_F(TlsStreamTest, TheContextOffersNoCompressionAndNoRenegotiation) {
    const uint64_t options = SSL_CTX_get_options(context_->native());
    EXPECT_NE(options & SSL_OP_NO_COMPRESSION, 0u);
    EXPECT_NE(options & SSL_OP_NO_RENEGOTIATION, 0u);
    EXPECT_EQ(options & SSL_OP_ALLOW_CLIENT_RENEGOTIATION, 0u);
    EXPECT_EQ(SSL_CTX_get_min_proto_version(context_->native()), TLS1_2_VERSION);
}

TEST_F(TlsStreamTest, AClientsRenegotiationIsRefused) {
    const auto connection = loopback_.connect();
    TlsStream stream(*context_, connection->server);
    Client client(connection->client, certificateFile_, TLS1_2_VERSION, TLS1_2_VERSION);
    ASSERT_EQ(handshake(stream, client, *connection), TlsProgress::Done) << stream.error();

    ASSERT_EQ(SSL_renegotiate(client.ssl()), 1);
    TlsProgress server = TlsProgress::WantRead;
    int clientResult = 0;
    unsigned long clientReason = 0;
    pump(
        [&] {
            char buffer[100];
            server = stream.read(buffer, sizeof buffer).progress;
            ERR_clear_error();
            clientResult = SSL_do_handshake(client.ssl());
            const int error = SSL_get_error(client.ssl(), clientResult);
            if (clientResult == 1 || (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)) {
                clientReason = ERR_GET_REASON(ERR_peek_error());
                return true;
            }
            return false;
        },
        {connection->server, connection->client});
    EXPECT_NE(clientResult, 1) << "the renegotiation went through";
    EXPECT_EQ(clientReason, static_cast<unsigned long>(SSL_R_NO_RENEGOTIATION));
    EXPECT_NE(server, TlsProgress::Done);
}

// A handshake record whose message is a server's hello.
const std::string kNotAHello("\x16\x03\x01\x00\x05\x02\x00\x00\x01\x00", 10);

// Bytes a client sends on the secure port in place of a proper ClientHello,
// and what the server writes in its log about them.
struct Garbage {
    const char* name;
    std::string bytes;
    bool hangUp;  // the client hangs up after sending them
    const char* error;
};

class BadHandshakes : public TlsStreamTest, public ::testing::WithParamInterface<Garbage> {
protected:
    // The first bytes a real client sends: its ClientHello.
    std::string clientHello() {
        const auto connection = loopback_.connect();
        Client client(connection->client, certificateFile_, TLS1_2_VERSION, TLS1_3_VERSION);
        client.handshakeStep();
        std::string bytes(16384, '\0');
        const ssize_t count = ::recv(connection->server, bytes.data(), bytes.size(), 0);
        bytes.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
        return bytes;
    }
};

TEST_P(BadHandshakes, FailWithOneLineOrWaitWithoutBlocking) {
    std::string bytes = GetParam().bytes;
    if (bytes == "half a hello") {
        const std::string hello = clientHello();
        ASSERT_GT(hello.size(), 100u);
        bytes = hello.substr(0, hello.size() / 2);
    }
    const auto connection = loopback_.connect();
    TlsStream stream(*context_, connection->server);
    ASSERT_EQ(::send(connection->client, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    if (GetParam().hangUp) connection->hangUpClient();

    TlsProgress server = TlsProgress::WantRead;
    pump(
        [&] {
            server = stream.handshake();
            return server == TlsProgress::Failed;
        },
        {connection->server}, kWaitingRounds);
    if (GetParam().error == nullptr) {
        // The rest never comes: the handshake waits, and every call returns at once.
        EXPECT_EQ(server, TlsProgress::WantRead);
        EXPECT_EQ(stream.error(), "");
    } else {
        EXPECT_EQ(server, TlsProgress::Failed);
        EXPECT_EQ(stream.error(), GetParam().error);
        char buffer[10];
        EXPECT_EQ(stream.read(buffer, sizeof buffer).progress, TlsProgress::Failed);
        EXPECT_EQ(stream.write("x", 1).progress, TlsProgress::Failed);
        EXPECT_EQ(stream.error(), GetParam().error) << "the first reason stays";
    }
    EXPECT_FALSE(stream.established());
    EXPECT_EQ(stream.shutdown(), TlsProgress::Done);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, BadHandshakes,
    ::testing::Values(
        Garbage{"PlainHttp", "GET / HTTP/1.1\r\nHost: pc\r\n\r\n", false, "TLS handshake failed: http request"},
        Garbage{"Zeros", std::string(64, '\0'), false, "TLS handshake failed: wrong version number"},
        Garbage{"OversizedRecord", std::string("\x16\x03\x01\xFF\xFF", 5) + std::string(64, 'x'), false,
                "TLS handshake failed: packet length too long"},
        Garbage{"NotAHello", kNotAHello, false,
                "TLS handshake failed: unexpected message"},
        Garbage{"HalfAHelloThenHangUp", "half a hello", true, "TLS handshake failed: the client hung up"},
        Garbage{"HalfAHelloThenSilence", "half a hello", false, nullptr},
        Garbage{"HangUpAtOnce", "", true, "TLS handshake failed: the client hung up"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TlsStreamTest, ManyHandshakesAtOnceWhileSomeSendGarbage) {
    constexpr int kClients = 1000;
    struct Session {
        std::unique_ptr<Connection> connection;
        std::unique_ptr<TlsStream> stream;
        std::unique_ptr<Client> client;
        TlsProgress server = TlsProgress::WantRead;
        bool garbage = false;
    };
    std::vector<Session> sessions(kClients);
    for (int i = 0; i < kClients; ++i) {
        Session& session = sessions[i];
        session.connection = loopback_.connect();
        session.stream = std::make_unique<TlsStream>(*context_, session.connection->server);
        session.garbage = i % 10 == 3;
        if (session.garbage) {
            ::send(session.connection->client, kNotAHello.data(), kNotAHello.size(), 0);
        } else {
            session.client =
                std::make_unique<Client>(session.connection->client, certificateFile_, TLS1_2_VERSION, TLS1_3_VERSION);
        }
    }
    const bool finished = pump(
        [&] {
            bool all = true;
            for (Session& session : sessions) {
                if (!isOver(session.server)) session.server = session.stream->handshake();
                if (session.client) session.client->handshakeStep();
                all = all && isOver(session.server) && (!session.client || session.client->done() ||
                                                        session.client->failed());
            }
            return all;
        },
        {});
    ASSERT_TRUE(finished);
    int done = 0;
    int failed = 0;
    for (const Session& session : sessions) {
        if (session.garbage) {
            failed += session.server == TlsProgress::Failed && !session.stream->error().empty();
        } else {
            done += session.server == TlsProgress::Done && session.client->done();
        }
    }
    EXPECT_EQ(done, kClients - kClients / 10);
    EXPECT_EQ(failed, kClients / 10);
}

TEST_F(TlsStreamTest, TheServersCloseNotifyReachesTheClient) {
    const auto connection = loopback_.connect();
    TlsStream stream(*context_, connection->server);
    Client client(connection->client, certificateFile_, TLS1_2_VERSION, TLS1_3_VERSION);
    ASSERT_EQ(handshake(stream, client, *connection), TlsProgress::Done) << stream.error();

    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi";
    const TlsTransfer put = stream.write(answer.data(), answer.size());
    ASSERT_EQ(put.progress, TlsProgress::Done);
    ASSERT_EQ(put.bytes, answer.size());
    EXPECT_EQ(stream.shutdown(), TlsProgress::Done);
    std::string received;
    EXPECT_TRUE(pump([&] { return client.readStep(received); }, {connection->client}));
    EXPECT_EQ(received, answer);
    EXPECT_TRUE(client.closeNotified());
    EXPECT_FALSE(client.failed());
}

// Closing again sends nothing more and reads nothing: what the client sent
// before our close_notify stays for the reader (TLS 1.3 reads on after it).
TEST_F(TlsStreamTest, ClosingAgainLeavesWhatTheClientSentForTheReader) {
    const auto connection = loopback_.connect();
    TlsStream stream(*context_, connection->server);
    Client client(connection->client, certificateFile_, TLS1_3_VERSION, TLS1_3_VERSION);
    ASSERT_EQ(handshake(stream, client, *connection), TlsProgress::Done) << stream.error();

    const std::string request = "GET / HTTP/1.1\r\n\r\n";
    std::string unsent = request;
    ASSERT_TRUE(client.writeStep(unsent));
    pollfd arrived{connection->server, POLLIN, 0};
    ASSERT_EQ(poll(&arrived, 1, 5000), 1);
    EXPECT_EQ(stream.shutdown(), TlsProgress::Done);
    EXPECT_EQ(stream.shutdown(), TlsProgress::Done);

    std::string received;
    TlsProgress last = TlsProgress::WantRead;
    pump(
        [&] {
            char buffer[256];
            const TlsTransfer got = stream.read(buffer, sizeof buffer);
            last = got.progress;
            if (got.progress == TlsProgress::Done) received.append(buffer, got.bytes);
            return received.size() >= request.size() || isOver(got.progress) || got.progress == TlsProgress::Eof;
        },
        {connection->server});
    EXPECT_EQ(received, request) << stream.error();
    EXPECT_NE(last, TlsProgress::Failed) << stream.error();
}

// How a client may end its side, and what the server's next read says.
struct Ending {
    const char* name;
    bool closeNotify;
};

class ClientEndings : public TlsStreamTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(ClientEndings, AreAnEndOfTheStreamNotAFailure) {
    const auto connection = loopback_.connect();
    TlsStream stream(*context_, connection->server);
    Client client(connection->client, certificateFile_, TLS1_2_VERSION, TLS1_3_VERSION);
    ASSERT_EQ(handshake(stream, client, *connection), TlsProgress::Done) << stream.error();

    std::string request = "GET / HTTP/1.1\r\n\r\n";
    ASSERT_TRUE(client.writeStep(request));
    // What the server sent after the handshake (TLS 1.3 session tickets) is
    // read first: a socket closed with unread bytes resets the connection.
    std::string ignored;
    client.readStep(ignored);
    if (GetParam().closeNotify) {
        ASSERT_GE(SSL_shutdown(client.ssl()), 0);
    }
    connection->hangUpClient();

    std::string received;
    TlsProgress last = TlsProgress::WantRead;
    pump(
        [&] {
            char buffer[100];
            const TlsTransfer got = stream.read(buffer, sizeof buffer);
            last = got.progress;
            received.append(buffer, got.bytes);
            return last == TlsProgress::Eof || last == TlsProgress::Failed;
        },
        {connection->server});
    EXPECT_EQ(received, "GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(last, TlsProgress::Eof) << stream.error();
    EXPECT_EQ(stream.error(), "");
    char more[10];
    EXPECT_EQ(stream.read(more, sizeof more).progress, TlsProgress::Eof) << "the end stays the end";
    // The client may be gone before our close_notify: either way nothing is left to do.
    const TlsProgress closing = stream.shutdown();
    EXPECT_TRUE(closing == TlsProgress::Done || closing == TlsProgress::Failed) << stream.error();
}

INSTANTIATE_TEST_SUITE_P(Endings, ClientEndings,
                         ::testing::Values(Ending{"WithCloseNotify", true}, Ending{"HangingUp", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TlsStreamTest, WritingToAClientThatHungUpFailsWithoutASignal) {
    const auto connection = loopback_.connect();
    TlsStream stream(*context_, connection->server);
    Client client(connection->client, certificateFile_, TLS1_3_VERSION, TLS1_3_VERSION);
    ASSERT_EQ(handshake(stream, client, *connection), TlsProgress::Done) << stream.error();
    // Closed with the session tickets unread, the client's socket resets the
    // connection. The platform's socket notice reads the pending error, as
    // it does for every notice, and from then on sending fails with EPIPE,
    // which would raise SIGPIPE and end this process.
    connection->hangUpClient();
    pollfd reset{connection->server, POLLIN, 0};
    ASSERT_EQ(poll(&reset, 1, 5000), 1);
    int pending = 0;
    socklen_t length = sizeof pending;
    getsockopt(connection->server, SOL_SOCKET, SO_ERROR, &pending, &length);
    EXPECT_EQ(pending, ECONNRESET);

    const std::string block = patterned(16 * 1024);
    EXPECT_EQ(stream.write(block.data(), block.size()).progress, TlsProgress::Failed);
    EXPECT_EQ(stream.error(), "TLS write failed: Broken pipe");
}

TEST_F(TlsStreamTest, BytesLeftInsideTheStreamAreReported) {
    const auto connection = loopback_.connect();
    TlsStream stream(*context_, connection->server);
    Client client(connection->client, certificateFile_, TLS1_2_VERSION, TLS1_3_VERSION);
    ASSERT_EQ(handshake(stream, client, *connection), TlsProgress::Done) << stream.error();

    std::string record = patterned(10'000);  // one TLS record
    ASSERT_TRUE(client.writeStep(record));
    char buffer[1000];
    TlsTransfer got;
    ASSERT_TRUE(pump(
        [&] {
            got = stream.read(buffer, sizeof buffer);
            return got.progress != TlsProgress::WantRead;
        },
        {connection->server}));
    ASSERT_EQ(got.progress, TlsProgress::Done);
    EXPECT_EQ(got.bytes, sizeof buffer);
    EXPECT_TRUE(stream.hasBufferedInput());
    std::size_t total = got.bytes;
    while (stream.hasBufferedInput()) {
        got = stream.read(buffer, sizeof buffer);
        ASSERT_EQ(got.progress, TlsProgress::Done);
        total += got.bytes;
    }
    EXPECT_EQ(total, 10'000u);
}

TEST(FirstBytes, TellTlsFromPlainHttp) {
    struct Case {
        std::string bytes;
        FirstBytes kind;
    };
    const std::vector<Case> cases = {
        {"", FirstBytes::Nothing},
        {"\x16", FirstBytes::TlsHandshake},
        {std::string("\x16\x03\x01\x02\x00", 5), FirstBytes::TlsHandshake},
        {"GET / HTTP/1.1\r\n", FirstBytes::PlainHttp},
        {"POST /x HTTP/1.0\r\n", FirstBytes::PlainHttp},
        {"H", FirstBytes::PlainHttp},
        {std::string("\x80\x2e\x01\x03\x01", 5), FirstBytes::Other},  // an SSL 2 hello
        {std::string(1, '\0'), FirstBytes::Other},
        {"get / HTTP/1.1\r\n", FirstBytes::Other},
        {"\x15\x03\x03", FirstBytes::Other},  // an alert
    };
    for (const Case& c : cases) EXPECT_EQ(classifyFirstBytes(c.bytes), c.kind) << ::testing::PrintToString(c.bytes);
}

TEST_F(TlsStreamTest, PeekingLeavesTheBytesForTheirReader) {
    const auto connection = loopback_.connect();
    EXPECT_EQ(peekFirstBytes(connection->server), FirstBytes::Nothing);

    const std::string request = "GET / HTTP/1.1\r\nHost: pc:8443\r\n\r\n";
    ::send(connection->client, request.data(), request.size(), 0);
    ASSERT_TRUE(pump([&] { return peekFirstBytes(connection->server) != FirstBytes::Nothing; }, {connection->server}));
    EXPECT_EQ(peekFirstBytes(connection->server), FirstBytes::PlainHttp);
    std::string kept(100, '\0');
    kept.resize(static_cast<std::size_t>(::recv(connection->server, kept.data(), kept.size(), 0)));
    EXPECT_EQ(kept, request);

    connection->hangUpClient();
    ASSERT_TRUE(pump([&] { return peekFirstBytes(connection->server) != FirstBytes::Nothing; }, {connection->server}));
    EXPECT_EQ(peekFirstBytes(connection->server), FirstBytes::Closed);
}

TEST_F(TlsStreamTest, AClientHelloOnTheSocketIsSeenAsTls) {
    const auto connection = loopback_.connect();
    Client client(connection->client, certificateFile_, TLS1_2_VERSION, TLS1_3_VERSION);
    client.handshakeStep();
    ASSERT_TRUE(pump([&] { return peekFirstBytes(connection->server) != FirstBytes::Nothing; }, {connection->server}));
    EXPECT_EQ(peekFirstBytes(connection->server), FirstBytes::TlsHandshake);
    // Nothing was taken: the session still starts from the whole hello.
    TlsStream stream(*context_, connection->server);
    EXPECT_EQ(handshake(stream, client, *connection), TlsProgress::Done) << stream.error();
}

TEST(PlainHttpRefusal, IsOneWholeHttpAnswer) {
    const std::string answer(plainHttpRefusal());
    ASSERT_EQ(answer.rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u);
    const std::size_t end = answer.find("\r\n\r\n");
    ASSERT_NE(end, std::string::npos);
    const std::string body = answer.substr(end + 4);
    EXPECT_NE(answer.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
    EXPECT_NE(answer.find("\r\nConnection: close\r\n"), std::string::npos);
    EXPECT_NE(body.find("https://"), std::string::npos);
}

// Files the listener cannot start with, and the reason it gives.
TEST(TlsServerContextFiles, ThatCannotServeAreNamedInTheReason) {
    TempFolder first;
    TempFolder second;
    const HttpsCertificate one = prepareHttpsCertificate(first.path().string(), "one", std::time(nullptr));
    const HttpsCertificate other = prepareHttpsCertificate(second.path().string(), "other", std::time(nullptr));
    ASSERT_TRUE(one.usable() && other.usable());
    corvane::testing::writeBytes(first.file("garbage.pem"), "not a key\n");
    struct Case {
        std::string certificate;
        std::string key;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {first.file("absent.crt"), one.KeyFile,
         "cannot use the certificate " + first.file("absent.crt") + ": No such file or directory"},
        {one.CertificateFile, first.file("garbage.pem"), "cannot use the key " + first.file("garbage.pem")},
        {one.CertificateFile, other.KeyFile,
         "the key " + other.KeyFile + " does not belong to the certificate " + one.CertificateFile},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(TlsServerContext::fromFiles(c.certificate, c.key, error), nullptr);
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace corvane::connection
