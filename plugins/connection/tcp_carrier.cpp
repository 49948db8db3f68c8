#include "plugins/connection/tcp_carrier.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/messaging.h"
#include "platform/socket_watch.h"
#include "platform/timer.h"

namespace corvane::connection {

namespace {

// Our own window's messages: socket events of listeners and connections, and
// the reports that must wait until the program has stored the handle or
// record it was just given.
constexpr platform::UINT kListenerEvent = platform::WM_APP + 1;
constexpr platform::UINT kConnectionEvent = platform::WM_APP + 2;
constexpr platform::UINT kListenReport = platform::WM_APP + 3;
constexpr platform::UINT kConnectFailed = platform::WM_APP + 4;
constexpr uintptr_t kSweepTimer = 1;

// How long a finished answer waits for the phone to close its side before we
// close ours; closing with unread bytes pending would reset the connection and
// could destroy the answer in flight.
constexpr int kDrainTimeoutMs = 2'000;
// An outgoing download may pause longer than a phone.
constexpr int kOutgoingIdleTimeoutMs = 60'000;
// Chunks delivered per wake-up, so one fast client cannot starve the others.
constexpr int kReadsPerWake = 4;
constexpr std::size_t kChunkBytes = 16 * 1024;  // fits the 16-bit count of WM_CONN_DATA

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Numeric text of an address; an IPv4 peer on the dual-stack socket shows as
// its plain dotted form.
std::string numericAddress(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) {
            inet_ntop(AF_INET, &v6.sin6_addr.s6_addr[12], text, sizeof text);
        } else {
            inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        }
    }
    return text;
}

int portOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return 0;
}

// A listening socket on every local address of the port: dual-stack IPv6
// where the system has it, IPv4 otherwise. -1 with errno set on failure.
int openListeningSocket(int32_t port) {
    if (port < 0 || port > 65535) {
        errno = EINVAL;
        return -1;
    }
    const int one = 1;
    const int zero = 0;
    int fd = socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_any;
        address.sin6_port = htons(static_cast<uint16_t>(port));
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, SOMAXCONN) == 0) {
            return fd;
        }
        const int error = errno;
        ::close(fd);
        if (error != EAFNOSUPPORT && error != EADDRNOTAVAIL) {
            errno = error;
            return -1;
        }
    }
    fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, SOMAXCONN) == 0) {
        return fd;
    }
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
}

void pointRecordAtTexts(Connection& connection) {
    connection.record.peerAddress = connection.peerAddress.c_str();
    connection.record.localAddress = connection.localAddress.c_str();
    connection.record.peerHost = connection.peerHost.c_str();
}

// Fills the texts of a connected socket. The peer host is the numeric
// address: a reverse lookup would stall the main thread, and with it every
// phone, on a slow resolver.
void describeEndpoints(Connection& connection) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (getpeername(connection.fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
        connection.peerAddress = numericAddress(peer);
        if (!connection.incoming) connection.record.port = portOf(peer);
    }
    sockaddr_storage local{};
    length = sizeof local;
    if (getsockname(connection.fd, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
        connection.localAddress = numericAddress(local);
        if (connection.incoming) connection.record.port = portOf(local);
    }
    connection.peerHost = connection.peerAddress;
    pointRecordAtTexts(connection);
}

}  // namespace

bool setLimit(Limits& limits, const std::string& name, const std::string& value) {
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || errno != 0 || number <= 0 || number > 1'000'000'000) return false;
    if (name == "Max request bytes") {
        limits.maxRequestBytes = static_cast<std::size_t>(number);
    } else if (name == "Idle timeout") {
        limits.idleTimeoutMs = static_cast<int>(number);
    } else if (name == "Request timeout") {
        limits.requestTimeoutMs = static_cast<int>(number);
    } else if (name == "Max connections") {
        limits.maxIncoming = static_cast<std::size_t>(number);
    } else {
        return false;
    }
    return true;
}

TcpCarrier::TcpCarrier() { create(); }

TcpCarrier::~TcpCarrier() {
    shutDown();
    destroy();
}

CvListenHandle TcpCarrier::listen(CvHandle mainWindow, int32_t port) {
    mainWindow_ = mainWindow;
    auto listener = std::make_unique<Listener>();
    listener->record.port = port;
    listener->fd = openListeningSocket(port);
    if (listener->fd >= 0) {
        sockaddr_storage local{};
        socklen_t length = sizeof local;
        if (getsockname(listener->fd, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
            listener->localAddress = numericAddress(local);
            listener->record.port = portOf(local);
        }
        platform::watchSocket(listener->fd, hwnd(), kListenerEvent, platform::FD_ACCEPT);
        lastError_.clear();
    } else {
        listener->record.closed = 1;
        lastError_ = "Port " + std::to_string(port) + ": " + std::strerror(errno);
    }
    listener->record.localAddress = listener->localAddress.c_str();
    listener->record.peerAddress = "";
    listener->record.peerHost = "";
    Listener* raw = listener.get();
    listeners_.push_back(std::move(listener));
    // The report goes out once the program has stored the handle, as a
    // notification of its own rather than from inside Listen.
    platform::postMessage(hwnd(), kListenReport, 0, reinterpret_cast<platform::LPARAM>(raw));
    return reinterpret_cast<CvListenHandle>(raw);
}

void TcpCarrier::disconnect(CvListenHandle* handle) {
    if (handle == nullptr || *handle == 0) return;
    auto* target = reinterpret_cast<Listener*>(*handle);
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
        if (it->get() != target) continue;
        if (target->fd >= 0) {
            platform::unwatchSocket(target->fd);
            ::close(target->fd);
        }
        listeners_.erase(it);
        break;
    }
    *handle = 0;
}

ConnectionRecord* TcpCarrier::connect(const char* host, int32_t port, CvHandle mainWindow) {
    mainWindow_ = mainWindow;
    auto connection = std::make_unique<Connection>();
    connection->incoming = false;
    connection->openedAtMs = connection->lastActivityMs = nowMs();
    connection->peerHost = host != nullptr ? host : "";
    pointRecordAtTexts(*connection);
    Connection* raw = connection.get();
    connections_.push_back(std::move(connection));

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    // The resolver may block; the self-update is the only outgoing traffic
    // and runs on the user's request, so a short wait here is acceptable.
    if (port < 0 || port > 65535 || getaddrinfo(raw->peerHost.c_str(), service.c_str(), &hints, &found) != 0) {
        reportConnectFailure(*raw);
        return &raw->record;
    }
    for (addrinfo* candidate = found; candidate != nullptr; candidate = candidate->ai_next) {
        const int fd = socket(candidate->ai_family, candidate->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                              candidate->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, candidate->ai_addr, candidate->ai_addrlen) == 0 || errno == EINPROGRESS) {
            raw->fd = fd;
            break;
        }
        ::close(fd);
    }
    freeaddrinfo(found);
    if (raw->fd < 0) {
        reportConnectFailure(*raw);
        return &raw->record;
    }
    raw->connecting = true;
    watch(*raw, platform::FD_WRITE);
    ensureSweep();
    return &raw->record;
}

void TcpCarrier::send(ConnectionRecord* record, const char* bytes, int32_t count, bool closeAfter) {
    Connection* connection = nullptr;
    for (auto& candidate : connections_) {
        if (&candidate->record == record) connection = candidate.get();
    }
    if (connection == nullptr || connection->finished || connection->fd < 0 || connection->closeAfterSend) return;
    if (bytes != nullptr && count > 0) connection->outgoing.append(bytes, static_cast<std::size_t>(count));
    connection->closeAfterSend = closeAfter;
    connection->lastActivityMs = nowMs();
    if (!connection->connecting) onWritable(*connection);
}

void TcpCarrier::shutDown() {
    for (auto& connection : connections_) close(*connection, false);
    connections_.clear();
    for (auto& listener : listeners_) {
        if (listener->fd >= 0) {
            platform::unwatchSocket(listener->fd);
            ::close(listener->fd);
        }
    }
    listeners_.clear();
    if (hwnd() != 0) platform::killTimer(hwnd(), kSweepTimer);
    sweepRunning_ = false;
}

platform::LRESULT TcpCarrier::handleMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
    const int fd = static_cast<int>(wParam);
    const long event = platform::selectEvent(lParam);
    switch (message) {
        case kListenerEvent:
            if (Listener* listener = listenerOfFd(fd)) onListenerReady(*listener);
            return 0;
        case kConnectionEvent: {
            Connection* connection = connectionOfFd(fd);
            if (connection == nullptr) return 0;
            if (connection->connecting) {
                // The platform has read the socket's pending error already
                // (reading it clears it): it comes with the notice.
                onConnected(*connection, platform::selectError(lParam));
            } else if (event & platform::FD_WRITE) {
                onWritable(*connection);
            } else {
                onReadable(*connection);
            }
            return 0;
        }
        case kListenReport: {
            auto* listener = reinterpret_cast<Listener*>(lParam);
            for (auto& candidate : listeners_) {
                if (candidate.get() == listener) tellMainWindow(WM_LISTEN_STATE, 0, &listener->record);
            }
            return 0;
        }
        case kConnectFailed: {
            auto* record = reinterpret_cast<ConnectionRecord*>(lParam);
            for (auto& connection : connections_) {
                if (&connection->record == record) close(*connection, true);
            }
            return 0;
        }
        case platform::WM_TIMER:
            if (wParam == kSweepTimer) sweep();
            return 0;
        default:
            return 0;
    }
}

void TcpCarrier::onListenerReady(Listener& listener) {
    // A bounded batch per wake-up; the watch fires again while more wait.
    for (int i = 0; i < 64; ++i) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int fd = accept4(listener.fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;  // EAGAIN, or the process is out of descriptors: try again later
        if (openIncoming() >= limits_.maxIncoming) {
            ::close(fd);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->openedAtMs = connection->lastActivityMs = nowMs();
        describeEndpoints(*connection);
        Connection* raw = connection.get();
        connections_.push_back(std::move(connection));
        watch(*raw, platform::FD_READ | platform::FD_CLOSE);
        ensureSweep();
        tellMainWindow(WM_CONN_ACCEPTED, 0, &raw->record);
        // A phone sends its request right after connecting: it is usually
        // there already, and reading it now saves a round through the loop.
        if (!raw->finished) onReadable(*raw);
    }
}

void TcpCarrier::onReadable(Connection& connection) {
    char block[sizeof(uint16_t) + kChunkBytes];
    for (int i = 0; i < kReadsPerWake && !connection.finished; ++i) {
        const ssize_t count = ::read(connection.fd, block + sizeof(uint16_t), kChunkBytes);
        if (count < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
            close(connection, true);
            return;
        }
        if (count == 0) {
            close(connection, true);
            return;
        }
        connection.lastActivityMs = nowMs();
        if (connection.closeAfterSend) continue;  // the answer is out: what follows is not ours to deliver
        connection.received += static_cast<std::size_t>(count);
        if (connection.incoming && connection.received > limits_.maxRequestBytes) {
            close(connection, false);
            return;
        }
        const auto length = static_cast<uint16_t>(count);
        std::memcpy(block, &length, sizeof length);
        tellMainWindow(WM_CONN_DATA, reinterpret_cast<platform::WPARAM>(block), &connection.record);
    }
}

void TcpCarrier::onWritable(Connection& connection) {
    while (!connection.outgoing.empty()) {
        const ssize_t written =
            ::send(connection.fd, connection.outgoing.data(), connection.outgoing.size(), MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                // FD_WRITE comes once per request for it: ask again.
                connection.watched = 0;
                watch(connection, platform::FD_READ | platform::FD_WRITE | platform::FD_CLOSE);
                return;
            }
            close(connection, true);
            return;
        }
        connection.outgoing.erase(0, static_cast<std::size_t>(written));
        connection.lastActivityMs = nowMs();
    }
    watch(connection, platform::FD_READ | platform::FD_CLOSE);
    if (connection.closeAfterSend) {
        // The whole answer is written: end our side and let the phone close
        // its side; reading on discards whatever it still sends.
        shutdown(connection.fd, SHUT_WR);
        connection.record.closed = 1;
        connection.openedAtMs = nowMs();
    }
}

void TcpCarrier::onConnected(Connection& connection, int noticeError) {
    int error = noticeError;
    if (error == 0) {
        socklen_t length = sizeof error;
        getsockopt(connection.fd, SOL_SOCKET, SO_ERROR, &error, &length);
    }
    if (error != 0) {
        close(connection, true);
        return;
    }
    connection.connecting = false;
    connection.lastActivityMs = nowMs();
    describeEndpoints(connection);
    watch(connection, platform::FD_READ | platform::FD_CLOSE);
    tellMainWindow(WM_CONN_OPENED, 0, &connection.record);
    if (!connection.finished && !connection.outgoing.empty()) onWritable(connection);
}

void TcpCarrier::sweep() {
    const int64_t now = nowMs();
    for (auto& connection : connections_) {
        if (connection->finished) continue;
        const int64_t idle = now - connection->lastActivityMs;
        const int64_t age = now - connection->openedAtMs;
        if (connection->closeAfterSend && connection->outgoing.empty()) {
            if (age > kDrainTimeoutMs) close(*connection, false);
        } else if (connection->incoming) {
            if (idle > limits_.idleTimeoutMs || age > limits_.requestTimeoutMs) close(*connection, false);
        } else if (idle > kOutgoingIdleTimeoutMs) {
            close(*connection, true);
        }
    }
    reap();
    if (connections_.empty()) {
        platform::killTimer(hwnd(), kSweepTimer);
        sweepRunning_ = false;
    }
}

void TcpCarrier::close(Connection& connection, bool notifyFinished) {
    if (connection.finished) return;
    if (notifyFinished && connection.record.closed == 0 && mainWindow_ != 0) {
        tellMainWindow(WM_CONN_FINISHED, 0, &connection.record);
        if (connection.finished) return;  // the handler may have sent and closed it
    }
    connection.finished = true;
    connection.record.closed = 1;
    if (connection.fd >= 0) {
        platform::unwatchSocket(connection.fd);
        ::close(connection.fd);
        connection.fd = -1;
    }
    if (connection.record.release != nullptr) {
        ConnectionReleaseProc release = connection.record.release;
        connection.record.release = nullptr;
        release(connection.record.userData);
    }
    connection.record.userData = nullptr;
    // Freed by the next sweep: the caller may be inside a notification about this record.
    ensureSweep();
}

// A connection that failed before it got anywhere is reported once the
// program has stored its user data in the record, so that the release
// function it stores is called too.
void TcpCarrier::reportConnectFailure(Connection& connection) {
    ensureSweep();
    if (!platform::postMessage(hwnd(), kConnectFailed, 0, reinterpret_cast<platform::LPARAM>(&connection.record))) {
        close(connection, false);
    }
}

void TcpCarrier::ensureSweep() {
    if (sweepRunning_ || hwnd() == 0) return;
    sweepRunning_ = platform::setTimer(hwnd(), kSweepTimer, kSweepIntervalMs);
}

// Changing a socket's events is not free: only a different set is passed on.
void TcpCarrier::watch(Connection& connection, long events) {
    if (connection.watched == events || connection.fd < 0) return;
    connection.watched = events;
    platform::watchSocket(connection.fd, hwnd(), kConnectionEvent, events);
}

void TcpCarrier::reap() {
    std::erase_if(connections_, [](const std::unique_ptr<Connection>& c) { return c->finished; });
}

void TcpCarrier::tellMainWindow(platform::UINT message, platform::WPARAM wParam, ConnectionRecord* record) {
    if (mainWindow_ == 0) return;
    platform::sendMessage(mainWindow_, message, wParam, reinterpret_cast<platform::LPARAM>(record));
}

Connection* TcpCarrier::connectionOfFd(int fd) {
    for (auto& connection : connections_) {
        if (connection->fd == fd && !connection->finished) return connection.get();
    }
    return nullptr;
}

Listener* TcpCarrier::listenerOfFd(int fd) {
    for (auto& listener : listeners_) {
        if (listener->fd == fd) return listener.get();
    }
    return nullptr;
}

std::size_t TcpCarrier::openIncoming() const {
    return static_cast<std::size_t>(std::count_if(connections_.begin(), connections_.end(), [](const auto& c) {
        return c->incoming && !c->finished;
    }));
}

}  // namespace corvane::connection
