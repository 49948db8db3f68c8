#include "plugins/connection/tcp_carrier.h"

#include <arpa/inet.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "platform/messaging.h"
#include "platform/socket_watch.h"
#include "platform/timer.h"
#include "plugins/connection/carrier_internals.h"

namespace corvane::connection {

namespace {

// Closed connections kept for reuse: enough for a wake-up's accepts, so
// that a phone's connection costs no allocation under load.
constexpr std::size_t kSpareConnections = kAcceptsPerWake;
// Descriptors left to the rest of the process (settings and log files,
// plug-ins, the display connection, the self-update) when the connection
// limit is derived from the descriptor limit.
constexpr std::size_t kReservedDescriptors = 256;

// Raises the soft descriptor limit to the hard one, so that many idle
// phones do not starve the server of sockets; the soft limit in force after.
std::size_t raiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    constexpr rlim_t kAtMost = 1 << 24;  // the kernel allows no more, whatever the hard limit says
    return static_cast<std::size_t>(std::min<rlim_t>(limit.rlim_cur, kAtMost));
}

// Writes the dotted form of an IPv4 address (at most 16 bytes with the NUL).
void formatIpv4(const uint8_t* bytes, char* out) {
    for (int i = 0; i < 4; ++i) {
        unsigned value = bytes[i];
        if (value >= 100) *out++ = static_cast<char>('0' + value / 100);
        if (value >= 10) *out++ = static_cast<char>('0' + value / 10 % 10);
        *out++ = static_cast<char>('0' + value % 10);
        *out++ = i < 3 ? '.' : '\0';
    }
}

}  // namespace

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void formatAddress(const sockaddr_storage& address, std::array<char, INET6_ADDRSTRLEN>& text) {
    text[0] = '\0';
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        formatIpv4(reinterpret_cast<const uint8_t*>(&v4.sin_addr), text.data());
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) {
            formatIpv4(&v6.sin6_addr.s6_addr[12], text.data());
        } else {
            inet_ntop(AF_INET6, &v6.sin6_addr, text.data(), text.size());
        }
    }
}

int portOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return 0;
}

void pointRecordAtTexts(Connection& connection) {
    connection.record.peerAddress = connection.peerText.data();
    connection.record.localAddress = connection.localText.data();
}

void describeLocalEnd(Connection& connection, bool takePort) {
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (getsockname(connection.fd, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
        formatAddress(local, connection.localText);
        if (takePort) connection.record.port = portOf(local);
    }
}

TcpCarrier::TcpCarrier() {
    const std::size_t descriptors = raiseDescriptorLimit();
    descriptorBudget_ = descriptors > 2 * kReservedDescriptors ? descriptors - kReservedDescriptors : descriptors / 2;
    limits_.maxIncoming = descriptorBudget_;
    create();
}

TcpCarrier::~TcpCarrier() {
    shutDown();
    destroy();
}

void TcpCarrier::shutDown() {
    ++depth_;
    for (auto& [record, connection] : connections_) close(*connection, false);
    --depth_;
    reap();
    connections_.clear();
    spareEntries_.clear();
    spareConnections_.clear();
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
    ++depth_;
    clockMs_ = nowMs();
    switch (message) {
        case kListenerEvent:
            if (Listener* listener = listenerOfFd(fd)) onListenerReady(*listener);
            break;
        case kConnectionEvent: {
            Connection* connection = connectionOfFd(fd);
            if (connection == nullptr) break;
            if (connection->connecting) {
                // The platform has read the socket's pending error already
                // (reading it clears it): it comes with the notice.
                onConnected(*connection, platform::selectError(lParam));
            } else if (connection->secure == Secure::Sniffing) {
                onFirstBytes(*connection);
            } else if (connection->secure == Secure::Handshaking) {
                onHandshake(*connection);
            } else if (event & platform::FD_WRITE) {
                onWritable(*connection);
                if (!connection->finished && connection->readWantsWrite) onReadable(*connection);
            } else {
                onReadable(*connection);
            }
            break;
        }
        case kListenReport: {
            auto* listener = reinterpret_cast<Listener*>(lParam);
            for (auto& candidate : listeners_) {
                if (candidate.get() != listener) continue;
                // GetErrorMessage, asked during the report, speaks of this listener.
                lastError_ = listener->error;
                tellMainWindow(WM_LISTEN_STATE, 0, &listener->record);
            }
            break;
        }
        case kLookupDone: {
            Connection* connection = connectionOfFd(fd);
            if (connection != nullptr && connection->lookup && connection->lookup->fd() == fd) {
                onNameResolved(*connection);
            }
            break;
        }
        case kConnectFailed:
            if (Connection* connection = connectionOfRecord(reinterpret_cast<ConnectionRecord*>(lParam))) {
                close(*connection, true);
            }
            break;
        case kReap:
            reapPosted_ = false;
            break;
        case platform::WM_TIMER:
            if (wParam == kSweepTimer) sweep();
            break;
        default:
            break;
    }
    // No notification about any of our records is under way any more.
    if (--depth_ == 0) reap();
    return 0;
}

// Inside our handlers, the time taken when the notice came or the connection
// was accepted: what is done for one phone within them takes microseconds,
// and the times it feeds are counted in seconds. A nested loop refreshes it
// with every notice of ours, the sweep's at the latest.
int64_t TcpCarrier::clock() const { return depth_ > 0 ? clockMs_ : nowMs(); }

// Ends a connection at once. Its record is released and freed at the next
// safe point (reap), since the caller may be inside a notification about it.
void TcpCarrier::close(Connection& connection, bool notifyFinished) {
    if (connection.finished) return;
    if (notifyFinished && connection.announced && connection.record.closed == 0 && mainWindow_ != 0) {
        tellMainWindow(WM_CONN_FINISHED, 0, &connection.record);
        if (connection.finished) return;  // the handler may have sent and closed it
    }
    connection.finished = true;
    connection.record.closed = 1;
    uncount(connection);
    ConnectionList<&Connection::orderLink>::unlink(connection);
    ConnectionList<&Connection::unansweredLink>::unlink(connection);
    ConnectionList<&Connection::activityLink>::unlink(connection);
    dropLookup(connection);
    if (connection.fd >= 0) {
        if (connection.watched != 0) platform::unwatchSocket(connection.fd);
        ::close(connection.fd);
        byFd_[connection.fd] = nullptr;
        connection.fd = -1;
    }
    finished_.push_back(&connection);
    if (depth_ == 0) reapSoon();
}

// The connection no longer counts towards the limits: it is only draining, or gone.
void TcpCarrier::uncount(Connection& connection) {
    if (!connection.counted) return;
    connection.counted = false;
    --openIncoming_;
    ConnectionList<&Connection::activityLink>::unlink(connection);
    if (Peer* peer = connection.peer) {
        connection.peer = nullptr;
        ConnectionList<&Connection::peerLink>::unlink(connection);
        if (--peer->count == 0) peers_.erase(peer->key);
    }
}

void TcpCarrier::logProblem(const Connection& connection, const std::string& what) {
    problems_.note(what, connection.peerText.data(), nowMs());
    // Its count is told at a later sweep.
    ensureSweep();
}

void TcpCarrier::touch(Connection& connection) {
    connection.lastActivityMs = clock();
    // A kept connection waits in its own list, with its own idle limit.
    if (connection.counted && connection.phase != Phase::Kept) activity_.pushBack(connection);
}

// Releases and frees the closed connections; only where no notification
// about them can be under way.
void TcpCarrier::reap() {
    while (!finished_.empty()) {
        Connection* connection = finished_.back();
        finished_.pop_back();
        if (connection->record.release != nullptr) {
            ConnectionReleaseProc release = connection->record.release;
            connection->record.release = nullptr;
            release(connection->record.userData);
        }
        connection->record.userData = nullptr;
        auto entry = connections_.extract(&connection->record);
        if (!entry.empty() && spareEntries_.size() < kSpareConnections) {
            spareConnections_.push_back(std::move(entry.mapped()));
            spareEntries_.push_back(std::move(entry));
        }
    }
}

// Closed from outside our handlers (a kept answer sent from the program's
// own timer): freed once the program's call has returned.
void TcpCarrier::reapSoon() {
    if (reapPosted_ || hwnd() == 0) return;
    reapPosted_ = platform::postMessage(hwnd(), kReap, 0, 0);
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

void TcpCarrier::tellMainWindow(platform::UINT message, platform::WPARAM wParam, ConnectionRecord* record) {
    if (mainWindow_ == 0) return;
    platform::sendMessage(mainWindow_, message, wParam, reinterpret_cast<platform::LPARAM>(record));
}

// A connection as new, from those closed before when there are any.
std::unique_ptr<Connection> TcpCarrier::freshConnection() {
    if (spareConnections_.empty()) return std::make_unique<Connection>();
    std::unique_ptr<Connection> connection = std::move(spareConnections_.back());
    spareConnections_.pop_back();
    *connection = Connection{};
    return connection;
}

Connection& TcpCarrier::adopt(std::unique_ptr<Connection> connection) {
    Connection& adopted = *connection;
    if (connection->fd >= 0 && byFd_.size() <= static_cast<std::size_t>(connection->fd)) {
        byFd_.resize(static_cast<std::size_t>(connection->fd) + 1, nullptr);
    }
    if (spareEntries_.empty()) {
        connections_.emplace(&adopted.record, std::move(connection));
        return adopted;
    }
    auto entry = std::move(spareEntries_.back());
    spareEntries_.pop_back();
    entry.key() = &adopted.record;
    entry.mapped() = std::move(connection);
    connections_.insert(std::move(entry));
    return adopted;
}

Connection* TcpCarrier::connectionOfFd(int fd) const {
    if (fd < 0 || static_cast<std::size_t>(fd) >= byFd_.size()) return nullptr;
    return byFd_[static_cast<std::size_t>(fd)];
}

Connection* TcpCarrier::connectionOfRecord(const ConnectionRecord* record) const {
    const auto found = connections_.find(record);
    return found != connections_.end() && !found->second->finished ? found->second.get() : nullptr;
}

Listener* TcpCarrier::listenerOfFd(int fd) {
    for (auto& listener : listeners_) {
        if (listener->fd == fd) return listener.get();
    }
    return nullptr;
}

}  // namespace corvane::connection
