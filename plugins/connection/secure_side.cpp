// The secure listener's side of a connection: telling TLS from plain HTTP,
// the handshake, and reads and writes through the session.

#include "platform/socket_watch.h"
#include "plugins/connection/carrier_internals.h"
#include "plugins/connection/tcp_carrier.h"

namespace corvane::connection {

CvListenHandle TcpCarrier::listenSecure(CvHandle mainWindow, int32_t port, const std::string& certificateFile,
                                        const std::string& keyFile) {
    auto listener = std::make_unique<Listener>();
    listener->record.port = port;
    std::string error;
    listener->tls = TlsServerContext::fromFiles(certificateFile, keyFile, error);
    if (!listener->tls) listener->error = "Port " + std::to_string(port) + ": " + error;
    return startListener(mainWindow, std::move(listener));
}

// What a client of the secure listener sends first: one peeked byte tells a
// TLS handshake from a plain HTTP request, which is refused in plain HTTP.
void TcpCarrier::onFirstBytes(Connection& connection) {
    switch (peekFirstBytes(connection.fd)) {
        case FirstBytes::Nothing:
            return;
        case FirstBytes::TlsHandshake:
            connection.secure = Secure::Handshaking;
            onHandshake(connection);
            return;
        case FirstBytes::PlainHttp: {
            logProblem(connection, "plain HTTP on the HTTPS port");
            connection.secure = Secure::Closed;
            const std::string_view refusal = plainHttpRefusal();
            // Answered like a phone's request: what it sends is read away
            // before the end, so that the refusal is not lost to a reset.
            queue(connection, refusal.data(), refusal.size(), SendEnd::Close);
            return;
        }
        case FirstBytes::Other:
            logProblem(connection, "neither TLS nor HTTP on the HTTPS port");
            close(connection, false);
            return;
        case FirstBytes::Closed:
            // Gone before saying anything, as a port check does: nothing to tell.
            close(connection, false);
            return;
    }
}

void TcpCarrier::onHandshake(Connection& connection) {
    touch(connection);
    switch (connection.tls->handshake()) {
        case TlsProgress::Done:
            connection.secure = Secure::Open;
            watch(connection, platform::FD_READ | platform::FD_CLOSE);
            announce(connection);
            // The request often came with the end of the handshake.
            if (!connection.finished) onReadable(connection);
            return;
        case TlsProgress::WantRead:
            watch(connection, platform::FD_READ | platform::FD_CLOSE);
            return;
        case TlsProgress::WantWrite:
            // FD_WRITE comes once per request for it: ask again.
            connection.watched = 0;
            watch(connection, platform::FD_READ | platform::FD_WRITE | platform::FD_CLOSE);
            return;
        case TlsProgress::Eof:
        case TlsProgress::Failed:
            logProblem(connection, connection.tls->error());
            close(connection, false);
            return;
    }
}

// Decrypted bytes into buffer; false when there are none now (the session
// waits, or has ended and the connection with it).
bool TcpCarrier::readTls(Connection& connection, char* buffer, std::size_t& count) {
    const TlsTransfer got = connection.tls->read(buffer, kChunkBytes);
    connection.readWantsWrite = false;
    switch (got.progress) {
        case TlsProgress::Done:
            count = got.bytes;
            return count > 0;
        case TlsProgress::WantRead:
            return false;
        case TlsProgress::WantWrite:
            connection.readWantsWrite = true;
            connection.watched = 0;
            watch(connection, platform::FD_READ | platform::FD_WRITE | platform::FD_CLOSE);
            return false;
        case TlsProgress::Eof:
        case TlsProgress::Failed:
            // As a reset or a hang-up of a phone: not worth a line in the log.
            close(connection, true);
            return false;
    }
    return false;
}

// Writes what waits through the TLS session; true once all of it went.
bool TcpCarrier::writeTls(Connection& connection) {
    connection.writeWantsRead = false;
    while (connection.outgoingSent < connection.outgoing.size()) {
        const TlsTransfer put = connection.tls->write(connection.outgoing.data() + connection.outgoingSent,
                                                      connection.outgoing.size() - connection.outgoingSent);
        if (put.progress == TlsProgress::Done && put.bytes > 0) {
            connection.outgoingSent += put.bytes;
            touch(connection);
        } else if (put.progress == TlsProgress::Done || put.progress == TlsProgress::WantWrite) {
            // FD_WRITE comes once per request for it: ask again.
            connection.watched = 0;
            watch(connection, platform::FD_READ | platform::FD_WRITE | platform::FD_CLOSE);
            return false;
        } else if (put.progress == TlsProgress::WantRead) {
            connection.writeWantsRead = true;
            watch(connection, platform::FD_READ | platform::FD_CLOSE);
            return false;
        } else {
            close(connection, true);
            return false;
        }
    }
    return true;
}

// The answer is out: our close_notify follows it, then the end as for plain HTTP.
void TcpCarrier::onTlsClosing(Connection& connection) {
    connection.secure = Secure::Closing;
    if (connection.tls->shutdown() == TlsProgress::WantWrite) {
        connection.watched = 0;
        watch(connection, platform::FD_READ | platform::FD_WRITE | platform::FD_CLOSE);
        return;
    }
    connection.secure = Secure::Closed;
    onAnswerWritten(connection);
}

}  // namespace corvane::connection
