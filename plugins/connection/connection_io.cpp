// A connection's reads and writes: the request's bytes to the program, and
// the answer back, straight to the socket or through its TLS session.

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/messaging.h"
#include "platform/socket_watch.h"
#include "plugins/connection/carrier_internals.h"
#include "plugins/connection/tcp_carrier.h"

namespace corvane::connection {

namespace {

// Where the blank line that ends a request's head ("\r\n\r\n" or "\n\n", as
// the program reads it) ends in bytes, or npos. lastBytes carries the last
// three bytes of what came before (the latest in the lowest byte) and is
// updated for the next call.
std::size_t endOfHead(uint32_t& lastBytes, const char* bytes, std::size_t count) {
    const auto before = [&](std::size_t at, std::size_t back) -> unsigned char {
        if (at >= back) return static_cast<unsigned char>(bytes[at - back]);
        return static_cast<unsigned char>(lastBytes >> (8 * (back - at - 1)));
    };
    std::size_t end = std::string::npos;
    for (const char* found = static_cast<const char*>(std::memchr(bytes, '\n', count)); found != nullptr;) {
        const auto at = static_cast<std::size_t>(found - bytes);
        if (before(at, 1) == '\n' || (before(at, 1) == '\r' && before(at, 2) == '\n' && before(at, 3) == '\r')) {
            end = at + 1;
            break;
        }
        found = static_cast<const char*>(std::memchr(found + 1, '\n', count - at - 1));
    }
    for (std::size_t i = 0; i < std::min<std::size_t>(count, 3); ++i) {
        lastBytes = (lastBytes << 8 | static_cast<unsigned char>(bytes[count - std::min<std::size_t>(count, 3) + i])) &
                    0xFFFFFF;
    }
    return end;
}

// An answer is followed at once by our close or half-close, which sends
// what is held back together with the end: the phone gets answer and end in
// one segment instead of two.
int sendFlags(const Connection& connection) {
    return MSG_NOSIGNAL | (connection.incoming && connection.closeAfterSend ? MSG_MORE : 0);
}

bool startsWith(const char* bytes, std::size_t count, std::string_view prefix) {
    return count >= prefix.size() && std::memcmp(bytes, prefix.data(), prefix.size()) == 0;
}

// Every TLS connection opens with a handshake record, and no HTTP request
// does: a first byte that is one is a browser sent to the wrong port.
constexpr unsigned char kTlsHandshakeRecord = 0x16;

}  // namespace

void TcpCarrier::send(ConnectionRecord* record, const char* bytes, int32_t count, SendEnd end) {
    Connection* found = connectionOfRecord(record);
    if (found == nullptr || found->finished || (found->fd < 0 && !found->lookup) || found->closeAfterSend) return;
    queue(*found, bytes, bytes != nullptr && count > 0 ? static_cast<std::size_t>(count) : 0, end);
}

void TcpCarrier::queue(Connection& connection, const char* bytes, std::size_t count, SendEnd end) {
    // Only a browser's connection is kept, and only once we have seen where
    // its request ends: what comes next is then its next request.
    if (end == SendEnd::Keep && (connection.secure != Secure::Open || connection.phase == Phase::Receiving)) {
        end = SendEnd::Close;
    }
    const bool closeAfter = end == SendEnd::Close;
    if (connection.incoming && end != SendEnd::Open) ++connection.answers;
    if (connection.incoming && end != SendEnd::Open &&
        (connection.phase == Phase::Receiving || connection.phase == Phase::Awaiting)) {
        // Answered before its blank line: the phone may still be sending.
        if (connection.phase == Phase::Receiving) connection.lateBytes = true;
        ConnectionList<&Connection::orderLink>::unlink(connection);
        ConnectionList<&Connection::peerLink>::unlink(connection);
        ConnectionList<&Connection::unansweredLink>::unlink(connection);
        connection.phase = Phase::Answering;
    }
    connection.closeAfterSend = closeAfter;
    connection.keepAfterSend = end == SendEnd::Keep;
    touch(connection);
    if (connection.secure == Secure::Open) {
        // TLS takes what it is offered into records: whatever it does not
        // send now must be offered again as it was, so it waits in outgoing.
        if (count > 0) connection.outgoing.append(bytes, count);
        onWritable(connection);
        return;
    }
    std::size_t left = count;
    // Straight from the caller's bytes while nothing waits before them; only
    // what the socket does not take now is copied.
    if (!connection.connecting && connection.outgoing.empty()) {
        while (left > 0) {
            const ssize_t written = ::send(connection.fd, bytes, left, sendFlags(connection));
            if (written < 0) {
                if (errno == EINTR) continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK) break;
                close(connection, true);
                return;
            }
            bytes += written;
            left -= static_cast<std::size_t>(written);
        }
    }
    if (left > 0) {
        connection.outgoing.append(bytes, left);
        if (!connection.connecting) {
            // FD_WRITE comes once per request for it: ask again.
            connection.watched = 0;
            watch(connection, platform::FD_READ | platform::FD_WRITE | platform::FD_CLOSE);
        }
        return;
    }
    if (!connection.connecting && connection.outgoing.empty()) onAnswerWritten(connection);
}

void TcpCarrier::onReadable(Connection& connection) {
    if (connection.writeWantsRead) {
        onWritable(connection);
        if (connection.finished) return;
    }
    char block[sizeof(uint16_t) + kChunkBytes];
    for (int i = 0; i < kReadsPerWake && !connection.finished; ++i) {
        // An answer sent from a notice below ends the session: what comes
        // after our close_notify is read away as it is.
        const bool throughTls = connection.secure == Secure::Open;
        std::size_t size = 0;
        if (throughTls) {
            if (!readTls(connection, block + sizeof(uint16_t), size)) return;
        } else {
            // recv rather than read: a socket needs none of the file layer's checks.
            const ssize_t count = ::recv(connection.fd, block + sizeof(uint16_t), kChunkBytes, 0);
            if (count < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
                close(connection, true);
                return;
            }
            if (count == 0) {
                close(connection, true);
                return;
            }
            size = static_cast<std::size_t>(count);
        }
        if (connection.phase == Phase::Kept) startNextRequest(connection);
        touch(connection);
        if (connection.closeAfterSend) {
            // The answer is out or on its way: what follows is not ours to
            // deliver, but it must be read away before we close.
            connection.lateBytes = true;
        } else {
            if (connection.incoming && connection.received == 0 && connection.secure == Secure::No &&
                static_cast<unsigned char>(block[sizeof(uint16_t)]) == kTlsHandshakeRecord) {
                // A browser that was sent to the phones' port with https://:
                // the request cycle has nothing to say to it.
                logProblem(connection, "a TLS handshake on the plain HTTP port " + std::to_string(connection.record.port));
                close(connection, false);
                return;
            }
            connection.received += size;
            if (connection.incoming && connection.received > limits_.maxRequestBytes) {
                close(connection, false);
                return;
            }
            if (connection.incoming) noteRequestBytes(connection, block + sizeof(uint16_t), size);
            const auto length = static_cast<uint16_t>(size);
            std::memcpy(block, &length, sizeof length);
            tellMainWindow(WM_CONN_DATA, reinterpret_cast<platform::WPARAM>(block), &connection.record);
        }
        if (throughTls) {
            // TLS hands out one record at a time; what it holds decrypted
            // or half-read, the socket no longer reports as readable.
            if (connection.finished || connection.secure != Secure::Open || !connection.tls->hasBufferedInput()) return;
        } else if (size < kChunkBytes) {
            return;  // that was all there was
        }
    }
    if (!connection.finished && connection.secure == Secure::Open && connection.tls->hasBufferedInput()) {
        // Our turn is over; a reminder brings us back after the others'.
        platform::postMessage(hwnd(), kConnectionEvent, static_cast<platform::WPARAM>(connection.fd), platform::FD_READ);
    }
}

// Follows an incoming request up to its blank line, before the program sees
// the bytes (it may answer at once): from then on the connection is no
// longer receiving, and what comes after the line is late.
void TcpCarrier::noteRequestBytes(Connection& connection, const char* bytes, std::size_t count) {
    if (connection.received == count) {
        // Only these methods send nothing after the blank line.
        connection.bodyless = startsWith(bytes, count, "GET ") || startsWith(bytes, count, "HEAD ");
    }
    if (connection.phase != Phase::Receiving) {
        connection.lateBytes = true;
        return;
    }
    const std::size_t end = endOfHead(connection.lastBytes, bytes, count);
    if (end == std::string::npos) return;
    if (end < count) connection.lateBytes = true;
    connection.phase = Phase::Awaiting;
    awaiting_.pushBack(connection);
    if (connection.peer != nullptr) connection.peer->awaiting.pushBack(connection);
}

void TcpCarrier::onWritable(Connection& connection) {
    if (connection.secure == Secure::Closing) {
        onTlsClosing(connection);
        return;
    }
    if (connection.secure == Secure::Open) {
        // Nothing to send: the notice was for a read that had to write first.
        if (connection.outgoingSent == connection.outgoing.size() && !connection.closeAfterSend) return;
        if (!writeTls(connection)) return;
        connection.outgoing.clear();
        connection.outgoingSent = 0;
        onAnswerWritten(connection);
        return;
    }
    while (connection.outgoingSent < connection.outgoing.size()) {
        const ssize_t written = ::send(connection.fd, connection.outgoing.data() + connection.outgoingSent,
                                       connection.outgoing.size() - connection.outgoingSent, sendFlags(connection));
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // FD_WRITE comes once per request for it: ask again.
                connection.watched = 0;
                watch(connection, platform::FD_READ | platform::FD_WRITE | platform::FD_CLOSE);
                return;
            }
            close(connection, true);
            return;
        }
        connection.outgoingSent += static_cast<std::size_t>(written);
        touch(connection);
    }
    connection.outgoing.clear();
    connection.outgoingSent = 0;
    onAnswerWritten(connection);
}

// Everything given to Send is written. A browser's kept connection waits for
// its next request, unless the limits no longer allow it. An answer ends the connection: at once
// when nothing came after the request, so that the phone sees the end right
// after the answer; otherwise our side is ended and what the phone still
// sends is read away for a while, since closing on unread bytes would reset
// the connection and could destroy the answer on its way.
void TcpCarrier::onAnswerWritten(Connection& connection) {
    if (connection.keepAfterSend) {
        connection.keepAfterSend = false;
        if (mayKeep(connection)) {
            keepForNextRequest(connection);
            return;
        }
        // Its cap was reached, or the room ran short, while it went out.
        connection.closeAfterSend = true;
    }
    if (!connection.closeAfterSend) {
        if (connection.watched != 0) watch(connection, platform::FD_READ | platform::FD_CLOSE);
        return;
    }
    if (connection.secure == Secure::Open) {
        onTlsClosing(connection);
        return;
    }
    // A browser answers our close_notify with its own, and may send it
    // before it has read everything: a secure connection always drains.
    if (connection.incoming && connection.bodyless && !connection.lateBytes && connection.secure == Secure::No) {
        close(connection, false);
        return;
    }
    shutdown(connection.fd, SHUT_WR);
    connection.record.closed = 1;
    uncount(connection);
    connection.phase = Phase::Draining;
    connection.openedAtMs = clock();
    draining_.pushBack(connection);
    watch(connection, platform::FD_READ | platform::FD_CLOSE);
}

}  // namespace corvane::connection
