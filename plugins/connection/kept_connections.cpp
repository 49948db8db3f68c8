// A browser's connection kept after an answer, on the secure listener: it
// waits for the next request of the same browser, so that a page and its
// logo, and the page after, cost no new handshake. Kept connections count
// towards the limits like any other, wait no longer than their own idle
// limit, and are the first to give way when room runs short.

#include "platform/socket_watch.h"
#include "plugins/connection/carrier_internals.h"
#include "plugins/connection/tcp_carrier.h"

namespace corvane::connection {

bool TcpCarrier::canKeep(const ConnectionRecord* record) const {
    const Connection* connection = connectionOfRecord(record);
    if (connection == nullptr || !connection->incoming || connection->secure != Secure::Open ||
        connection->closeAfterSend || connection->phase == Phase::Receiving) {
        return false;
    }
    // The answer about to be sent counts: it keeps the connection only when
    // another may follow it.
    return connection->answers + 1 < limits_.maxRequestsPerConnection && !underPressure();
}

bool TcpCarrier::mayKeep(const Connection& connection) const {
    return connection.answers < limits_.maxRequestsPerConnection && !underPressure();
}

// The answer is out: the connection waits for the browser's next request,
// which is read from its first byte like the first one.
void TcpCarrier::keepForNextRequest(Connection& connection) {
    connection.phase = Phase::Kept;
    connection.received = 0;
    connection.lastBytes = 0;
    connection.bodyless = false;
    connection.lateBytes = false;
    connection.lastActivityMs = clock();
    kept_.pushBack(connection);
    if (connection.peer != nullptr) connection.peer->kept.pushBack(connection);
    watch(connection, platform::FD_READ | platform::FD_CLOSE);
}

// The first bytes of the next request on a kept connection: it is a
// request under way again, and its request timeout runs from now.
void TcpCarrier::startNextRequest(Connection& connection) {
    ConnectionList<&Connection::activityLink>::unlink(connection);
    ConnectionList<&Connection::peerLink>::unlink(connection);
    connection.phase = Phase::Receiving;
    connection.openedAtMs = clock();
    receiving_.pushBack(connection);
    unanswered_.pushBack(connection);
    if (connection.peer != nullptr) connection.peer->receiving.pushBack(connection);
}

// Kept connections that waited too long. While room runs short they wait no
// longer than a slow request may: the browser comes back for its logo within
// moments, and the room is for phones that are sending.
void TcpCarrier::closeIdleKept(int64_t now) {
    const int allowed = underPressure() ? limits_.pressedRequestTimeoutMs : limits_.keptIdleTimeoutMs;
    while (Connection* longest = kept_.front()) {
        if (now - longest->lastActivityMs <= allowed) break;
        giveWay(*longest);
    }
}

// A connection closed to make room. A kept one has nothing under way: our
// close_notify tells its browser that the session is over, so that it opens
// a new connection for its next request rather than trying this one.
void TcpCarrier::giveWay(Connection& connection) {
    if (connection.phase == Phase::Kept && connection.tls) connection.tls->shutdown();
    close(connection, false);
}

}  // namespace corvane::connection
