// Admission and limits: the listeners, who may come in, and the timeouts
// that end what takes too long.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/messaging.h"
#include "platform/socket_watch.h"
#include "platform/timer.h"
#include "plugins/connection/carrier_internals.h"
#include "plugins/connection/tcp_carrier.h"

namespace corvane::connection {

namespace {

// How long a finished answer waits for a phone that still sends to close its
// side before we close ours; closing with unread bytes pending would reset
// the connection and could destroy the answer in flight.
constexpr int kDrainTimeoutMs = 2'000;
// An outgoing download may pause longer than a phone.
constexpr int kOutgoingIdleTimeoutMs = 60'000;
// A TLS handshake costs far more than answering a request: the secure
// listener takes one connection per turn of the loop, so that the requests of
// browsers already connected are not kept waiting behind a queue of handshakes.
constexpr int kSecureAcceptsPerWake = 1;

PeerKey ipv4Key(const uint8_t* bytes) {
    PeerKey key;
    std::copy_n(bytes, 4, key.bytes.begin());
    return key;
}

// The exact address of a peer, an IPv4-mapped one as the IPv4 address.
PeerKey addressOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        return ipv4Key(reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in&>(address).sin_addr));
    }
    PeerKey key;
    if (address.ss_family != AF_INET6) return key;
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) return ipv4Key(&v6.sin6_addr.s6_addr[12]);
    std::copy_n(v6.sin6_addr.s6_addr, 16, key.bytes.begin());
    key.v6 = true;
    return key;
}

// What the per-peer limit counts by: an IPv6 host may use any address of its /64.
PeerKey countedKey(PeerKey exact) {
    if (exact.v6) std::fill(exact.bytes.begin() + 8, exact.bytes.end(), 0);
    return exact;
}

// The addresses of a "Trusted gateways" text: separated by blanks or commas;
// what is not a numeric address names nobody.
std::vector<PeerKey> readAddressList(const std::string& text) {
    std::vector<PeerKey> addresses;
    constexpr const char* kSeparators = " \t\r\n,";
    std::size_t start = 0;
    while ((start = text.find_first_not_of(kSeparators, start)) != std::string::npos) {
        std::size_t end = text.find_first_of(kSeparators, start);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(start, end - start);
        sockaddr_storage address{};
        if (inet_pton(AF_INET, item.c_str(), &reinterpret_cast<sockaddr_in&>(address).sin_addr) == 1) {
            address.ss_family = AF_INET;
            addresses.push_back(addressOf(address));
        } else if (inet_pton(AF_INET6, item.c_str(), &reinterpret_cast<sockaddr_in6&>(address).sin6_addr) == 1) {
            address.ss_family = AF_INET6;
            addresses.push_back(addressOf(address));
        }
        start = end;
    }
    return addresses;
}

// Where the blank line that ends a request's head ("\r\n\r\n" or "\n\n", as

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

// Who gives way at a limit: a kept connection first, the one that has
// waited longest for its browser's next request, since nothing is lost with
// it; else the oldest unanswered one.
Connection* firstToGo(const ConnectionList<&Connection::activityLink>& kept,
                      const ConnectionList<&Connection::orderLink>& receiving,
                      const ConnectionList<&Connection::orderLink>& awaiting) {
    if (kept.front() != nullptr) return kept.front();
    return receiving.front() != nullptr ? receiving.front() : awaiting.front();
}

Connection* firstToGo(const Peer& peer) {
    if (peer.kept.front() != nullptr) return peer.kept.front();
    return peer.receiving.front() != nullptr ? peer.receiving.front() : peer.awaiting.front();
}

}  // namespace

std::size_t PeerKeyHash::operator()(const PeerKey& key) const {
    uint64_t high = 0;
    uint64_t low = 0;
    std::memcpy(&high, key.bytes.data(), sizeof high);
    std::memcpy(&low, key.bytes.data() + sizeof high, sizeof low);
    return std::hash<uint64_t>{}(high * 0x9E3779B97F4A7C15ull ^ low ^ (key.v6 ? 1 : 0));
}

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
    } else if (name == "Max connections per address") {
        limits.maxPerPeer = static_cast<std::size_t>(number);
    } else if (name == "Kept idle timeout") {
        limits.keptIdleTimeoutMs = static_cast<int>(number);
    } else if (name == "Max requests per connection") {
        limits.maxRequestsPerConnection = static_cast<std::size_t>(number);
    } else {
        return false;
    }
    return true;
}

bool TcpCarrier::setPreference(const std::string& name, const std::string& value) {
    if (name == "Trusted gateways") {
        trustedGateways_ = readAddressList(value);
        return true;
    }
    return setLimit(limits_, name, value);
}

CvListenHandle TcpCarrier::listen(CvHandle mainWindow, int32_t port) {
    auto listener = std::make_unique<Listener>();
    listener->record.port = port;
    return startListener(mainWindow, std::move(listener));
}

CvListenHandle TcpCarrier::startListener(CvHandle mainWindow, std::unique_ptr<Listener> listener) {
    mainWindow_ = mainWindow;
    const int32_t port = listener->record.port;
    if (listener->error.empty()) listener->fd = openListeningSocket(port);
    if (listener->fd >= 0) {
        sockaddr_storage local{};
        socklen_t length = sizeof local;
        if (getsockname(listener->fd, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
            std::array<char, INET6_ADDRSTRLEN> text{};
            formatAddress(local, text);
            listener->localAddress = text.data();
            listener->record.port = portOf(local);
        }
        platform::watchSocket(listener->fd, hwnd(), kListenerEvent, platform::FD_ACCEPT);
    } else {
        listener->record.closed = 1;
        if (listener->error.empty()) listener->error = "Port " + std::to_string(port) + ": " + std::strerror(errno);
    }
    lastError_ = listener->error;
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

void TcpCarrier::onListenerReady(Listener& listener) {
    const int accepts = listener.tls ? kSecureAcceptsPerWake : kAcceptsPerWake;
    for (int i = 0; i < accepts; ++i) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int fd = accept4(listener.fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno != EMFILE && errno != ENFILE) return;  // EAGAIN: all taken
            // Out of descriptors: an answer still draining gives its own up;
            // with none, the listener rests until the next sweep rather than
            // waking us again and again for a connection we cannot take.
            if (Connection* draining = draining_.front()) {
                close(*draining, false);
                continue;
            }
            platform::unwatchSocket(listener.fd);
            listener.paused = true;
            ensureSweep();
            return;
        }
        Connection* connection = admit(fd, peer, listener);
        if (connection == nullptr) continue;
        if (listener.tls) {
            // The program hears of it once its handshake is done. Made now,
            // the session keeps the listener's settings even if the
            // listener goes first.
            connection->tls = std::make_unique<TlsStream>(*listener.tls, fd);
            connection->secure = Secure::Sniffing;
            onFirstBytes(*connection);
        } else {
            announce(*connection);
            // A phone sends its request right after connecting: it is usually
            // there already, and reading it now saves a round through the loop.
            // A connection answered by then is never watched at all.
            if (!connection->finished) onReadable(*connection);
        }
        if (!connection->finished && connection->watched == 0) {
            watch(*connection, platform::FD_READ | platform::FD_CLOSE);
        }
        if (depth_ == 1) reap();
    }
}

// Makes room under the limits for a connection from key, closing a kept
// one, or else the oldest unanswered one, of the peer or of all where a
// limit is reached. False when every counted connection there has its
// request answered already.
bool TcpCarrier::makeRoomFor(const PeerKey& key, bool exempt) {
    if (!exempt) {
        if (const auto found = peers_.find(key); found != peers_.end()) {
            while (found->second.count >= limits_.maxPerPeer) {
                Connection* oldest = firstToGo(found->second);
                if (oldest == nullptr) return false;
                const bool last = found->second.count == 1;
                giveWay(*oldest);
                if (last) break;  // the peer's entry is gone with it
            }
        }
    }
    while (openIncoming_ >= limits_.maxIncoming) {
        Connection* oldest = firstToGo(kept_, receiving_, awaiting_);
        if (oldest == nullptr) return false;
        giveWay(*oldest);
    }
    // Answers still draining use descriptors too: within the budget they give way.
    while (!draining_.empty() && openIncoming_ + draining_.size() + outgoing_.size() >= descriptorBudget_) {
        close(*draining_.front(), false);
    }
    return true;
}

Connection* TcpCarrier::admit(int fd, const sockaddr_storage& peer, const Listener& listener) {
    const PeerKey address = addressOf(peer);
    const bool exempt = std::find(trustedGateways_.begin(), trustedGateways_.end(), address) != trustedGateways_.end();
    const PeerKey key = countedKey(address);
    if (!makeRoomFor(key, exempt)) {
        ::close(fd);
        return nullptr;
    }
    auto created = freshConnection();
    created->fd = fd;
    created->exempt = exempt;
    clockMs_ = nowMs();
    created->openedAtMs = created->lastActivityMs = clockMs_;
    // The peer host is the numeric address: a reverse lookup would stall the
    // main thread, and with it every phone, on a slow resolver.
    formatAddress(peer, created->peerText);
    describeLocalEnd(*created, false);
    created->record.port = listener.record.port;
    pointRecordAtTexts(*created);
    created->record.peerHost = created->peerText.data();
    Connection& connection = adopt(std::move(created));
    byFd_[fd] = &connection;

    connection.counted = true;
    ++openIncoming_;
    if (!exempt) {
        Peer& counted = peers_[key];
        counted.key = key;
        ++counted.count;
        connection.peer = &counted;
        counted.receiving.pushBack(connection);
    }
    receiving_.pushBack(connection);
    unanswered_.pushBack(connection);
    activity_.pushBack(connection);
    ensureSweep();
    return &connection;
}

void TcpCarrier::announce(Connection& connection) {
    connection.announced = true;
    tellMainWindow(WM_CONN_ACCEPTED, 0, &connection.record);
}

bool TcpCarrier::underPressure() const { return openIncoming_ * 4 > limits_.maxIncoming * 3; }

// The timeouts. Each list is in the order its time runs out, so only what is
// due is looked at.
void TcpCarrier::sweep() {
    const int64_t now = clock();
    while (Connection* oldest = draining_.front()) {
        if (now - oldest->openedAtMs <= kDrainTimeoutMs) break;
        close(*oldest, false);
    }
    // Kept connections first: under pressure they make room before any
    // request is cut short.
    closeIdleKept(now);
    // Under pressure every slow request goes, not just enough of them to
    // get below the mark: the room is for phones that send at once. A
    // request past its blank line counts too: a body announced and sent
    // byte by byte, or a request the program cannot read, holds its place
    // as long as one that never ends its head.
    const int allowed = underPressure() ? limits_.pressedRequestTimeoutMs : limits_.requestTimeoutMs;
    while (Connection* oldest = unanswered_.front()) {
        if (now - oldest->openedAtMs <= allowed) break;
        if (oldest->secure == Secure::Handshaking) logProblem(*oldest, "TLS handshake not finished in time");
        close(*oldest, false);
    }
    while (Connection* quietest = activity_.front()) {
        if (now - quietest->lastActivityMs <= limits_.idleTimeoutMs) break;
        if (quietest->secure == Secure::Handshaking) logProblem(*quietest, "TLS handshake not finished in time");
        close(*quietest, false);
    }
    problems_.flush(now);
    for (Connection* connection = outgoing_.front(); connection != nullptr;) {
        Connection* next = connection->activityLink.next;
        if (now - connection->lastActivityMs > kOutgoingIdleTimeoutMs) close(*connection, true);
        connection = next;
    }
    bool paused = false;
    for (auto& listener : listeners_) {
        if (!listener->paused) continue;
        listener->paused = false;
        platform::watchSocket(listener->fd, hwnd(), kListenerEvent, platform::FD_ACCEPT);
        paused = true;
    }
    if (connections_.size() == finished_.size() && !paused && !problems_.waiting()) {
        platform::killTimer(hwnd(), kSweepTimer);
        sweepRunning_ = false;
    }
}

}  // namespace corvane::connection
