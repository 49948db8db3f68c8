// Outgoing connections, for the self-update download: the host's name
// looked up off the main thread, its addresses tried in turn.

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/messaging.h"
#include "platform/socket_watch.h"
#include "plugins/connection/carrier_internals.h"
#include "plugins/connection/tcp_carrier.h"

namespace corvane::connection {

ConnectionRecord* TcpCarrier::connect(const char* host, int32_t port, CvHandle mainWindow) {
    mainWindow_ = mainWindow;
    auto created = freshConnection();
    created->incoming = false;
    created->openedAtMs = created->lastActivityMs = nowMs();
    created->hostName = host != nullptr ? host : "";
    created->announced = true;  // the program holds the record from here on
    pointRecordAtTexts(*created);
    created->record.peerHost = created->hostName.c_str();
    Connection& connection = adopt(std::move(created));
    outgoing_.pushBack(connection);
    ensureSweep();

    // Bytes given to Send wait until the connection is up.
    connection.connecting = true;
    if (port < 0 || port > 65535) {
        reportConnectFailure(connection);
        return &connection.record;
    }
    if (const auto numeric = numericAddresses(connection.hostName, port)) {
        if (!startConnecting(connection, *numeric)) reportConnectFailure(connection);
        return &connection.record;
    }
    // A name is looked up on a thread of its own; its outcome is the
    // connect's, told when the answer comes (onNameResolved).
    connection.lookup = NameLookup::start(connection.hostName, port);
    if (!connection.lookup) {
        reportConnectFailure(connection);
        return &connection.record;
    }
    const int lookupFd = connection.lookup->fd();
    if (byFd_.size() <= static_cast<std::size_t>(lookupFd)) byFd_.resize(lookupFd + 1, nullptr);
    byFd_[lookupFd] = &connection;
    platform::watchSocket(lookupFd, hwnd(), kLookupDone, platform::FD_READ);
    return &connection.record;
}

// Starts a non-blocking connect to the first of the addresses that takes
// one, keeping the rest in case it fails on the way; false when none does.
bool TcpCarrier::startConnecting(Connection& connection, const std::vector<FoundAddress>& addresses) {
    for (auto candidate = addresses.begin(); candidate != addresses.end(); ++candidate) {
        const int fd = socket(candidate->family, candidate->socketType | SOCK_NONBLOCK | SOCK_CLOEXEC,
                              candidate->protocol);
        if (fd < 0) continue;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&candidate->address), candidate->length) == 0 ||
            errno == EINPROGRESS) {
            connection.fd = fd;
            connection.untried.assign(candidate + 1, addresses.end());
            break;
        }
        ::close(fd);
    }
    if (connection.fd < 0) return false;
    if (byFd_.size() <= static_cast<std::size_t>(connection.fd)) byFd_.resize(connection.fd + 1, nullptr);
    byFd_[connection.fd] = &connection;
    watch(connection, platform::FD_WRITE);
    return true;
}

// The lookup's answer is there: the connection goes on to connect, or ends
// as a connect that failed when the name did not resolve.
void TcpCarrier::onNameResolved(Connection& connection) {
    const std::vector<FoundAddress> addresses = connection.lookup->take();
    dropLookup(connection);
    connection.lastActivityMs = clock();
    if (!startConnecting(connection, addresses)) close(connection, true);
}

void TcpCarrier::dropLookup(Connection& connection) {
    if (!connection.lookup) return;
    const int fd = connection.lookup->fd();
    platform::unwatchSocket(fd);
    byFd_[fd] = nullptr;
    connection.lookup.reset();
}

void TcpCarrier::onConnected(Connection& connection, int noticeError) {
    int error = noticeError;
    if (error == 0) {
        socklen_t length = sizeof error;
        getsockopt(connection.fd, SOL_SOCKET, SO_ERROR, &error, &length);
    }
    if (error != 0) {
        // A name may stand for several addresses (IPv6 and IPv4 of one
        // host): the next is tried before the connect counts as failed.
        const std::vector<FoundAddress> untried = std::move(connection.untried);
        connection.untried.clear();
        platform::unwatchSocket(connection.fd);
        connection.watched = 0;
        ::close(connection.fd);
        byFd_[connection.fd] = nullptr;
        connection.fd = -1;
        if (!startConnecting(connection, untried)) close(connection, true);
        return;
    }
    connection.connecting = false;
    connection.untried.clear();
    connection.lastActivityMs = clock();
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (getpeername(connection.fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
        formatAddress(peer, connection.peerText);
        connection.record.port = portOf(peer);
    }
    describeLocalEnd(connection, false);
    connection.record.peerHost = connection.peerText.data();
    watch(connection, platform::FD_READ | platform::FD_CLOSE);
    tellMainWindow(WM_CONN_OPENED, 0, &connection.record);
    if (!connection.finished && !connection.outgoing.empty()) onWritable(connection);
}

// A connection that failed before it got anywhere is reported once the
// program has stored its user data in the record, so that the release
// function it stores is called too.
void TcpCarrier::reportConnectFailure(Connection& connection) {
    if (!platform::postMessage(hwnd(), kConnectFailed, 0, reinterpret_cast<platform::LPARAM>(&connection.record))) {
        close(connection, false);
    }
}

}  // namespace corvane::connection
