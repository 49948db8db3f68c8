#include "plugins/connection/tcp_carrier.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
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

// Our own window's messages: socket events of listeners and connections, the
// reports that must wait until the program has stored the handle or record it
// was just given, and freeing what was closed outside our own handlers.
constexpr platform::UINT kListenerEvent = platform::WM_APP + 1;
constexpr platform::UINT kConnectionEvent = platform::WM_APP + 2;
constexpr platform::UINT kListenReport = platform::WM_APP + 3;
constexpr platform::UINT kConnectFailed = platform::WM_APP + 4;
constexpr platform::UINT kReap = platform::WM_APP + 5;
constexpr platform::UINT kLookupDone = platform::WM_APP + 6;
constexpr uintptr_t kSweepTimer = 1;

// How long a finished answer waits for a phone that still sends to close its
// side before we close ours; closing with unread bytes pending would reset
// the connection and could destroy the answer in flight.
constexpr int kDrainTimeoutMs = 2'000;
// An outgoing download may pause longer than a phone.
constexpr int kOutgoingIdleTimeoutMs = 60'000;
// Chunks delivered per wake-up, so one fast client cannot starve the others.
constexpr int kReadsPerWake = 4;
constexpr std::size_t kChunkBytes = 16 * 1024;  // fits the 16-bit count of WM_CONN_DATA
// Connections accepted per wake-up of a listener; the watch fires again while more wait.
constexpr int kAcceptsPerWake = 64;
// A TLS handshake costs far more than answering a request: the secure
// listener takes one connection per turn of the loop, so that the requests of
// browsers already connected are not kept waiting behind a queue of handshakes.
constexpr int kSecureAcceptsPerWake = 1;
// Closed connections kept for reuse: enough for a wake-up's accepts, so
// that a phone's connection costs no allocation under load.
constexpr std::size_t kSpareConnections = kAcceptsPerWake;
// Descriptors left to the rest of the process (settings and log files,
// plug-ins, the display connection, the self-update) when the connection
// limit is derived from the descriptor limit.
constexpr std::size_t kReservedDescriptors = 256;

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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

// Numeric text of an address; an IPv4 peer on the dual-stack socket shows as
// its plain dotted form.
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
    connection.record.peerAddress = connection.peerText.data();
    connection.record.localAddress = connection.localText.data();
}

// The local end of a connection; the listener is bound to every address, so
// only the socket knows which one the phone reached.
void describeLocalEnd(Connection& connection, bool takePort) {
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (getsockname(connection.fd, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
        formatAddress(local, connection.localText);
        if (takePort) connection.record.port = portOf(local);
    }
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

Connection* oldestUnanswered(const ConnectionList<&Connection::orderLink>& receiving,
                             const ConnectionList<&Connection::orderLink>& awaiting) {
    return receiving.front() != nullptr ? receiving.front() : awaiting.front();
}

Connection* oldestUnanswered(const Peer& peer) {
    return peer.receiving.front() != nullptr ? peer.receiving.front() : peer.awaiting.front();
}

// Every TLS connection opens with a handshake record, and no HTTP request
// does: a first byte that is one is a browser sent to the wrong port.
constexpr unsigned char kTlsHandshakeRecord = 0x16;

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
    } else {
        return false;
    }
    return true;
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

CvListenHandle TcpCarrier::listenSecure(CvHandle mainWindow, int32_t port, const std::string& certificateFile,
                                        const std::string& keyFile) {
    auto listener = std::make_unique<Listener>();
    listener->record.port = port;
    std::string error;
    listener->tls = TlsServerContext::fromFiles(certificateFile, keyFile, error);
    if (!listener->tls) listener->error = "Port " + std::to_string(port) + ": " + error;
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

void TcpCarrier::send(ConnectionRecord* record, const char* bytes, int32_t count, bool closeAfter) {
    Connection* found = connectionOfRecord(record);
    if (found == nullptr || found->finished || (found->fd < 0 && !found->lookup) || found->closeAfterSend) return;
    queue(*found, bytes, bytes != nullptr && count > 0 ? static_cast<std::size_t>(count) : 0, closeAfter);
}

void TcpCarrier::queue(Connection& connection, const char* bytes, std::size_t count, bool closeAfter) {
    if (connection.incoming && closeAfter &&
        (connection.phase == Phase::Receiving || connection.phase == Phase::Awaiting)) {
        // Answered before its blank line: the phone may still be sending.
        if (connection.phase == Phase::Receiving) connection.lateBytes = true;
        ConnectionList<&Connection::orderLink>::unlink(connection);
        ConnectionList<&Connection::peerLink>::unlink(connection);
        ConnectionList<&Connection::unansweredLink>::unlink(connection);
        connection.phase = Phase::Answering;
    }
    connection.closeAfterSend = closeAfter;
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

// Makes room under the limits for a connection from key, closing the oldest
// unanswered one of the peer, or of all, where a limit is reached. False when
// every counted connection there has its request answered already.
bool TcpCarrier::makeRoomFor(const PeerKey& key, bool exempt) {
    if (!exempt) {
        if (const auto found = peers_.find(key); found != peers_.end()) {
            while (found->second.count >= limits_.maxPerPeer) {
                Connection* oldest = oldestUnanswered(found->second);
                if (oldest == nullptr) return false;
                const bool last = found->second.count == 1;
                close(*oldest, false);
                if (last) break;  // the peer's entry is gone with it
            }
        }
    }
    while (openIncoming_ >= limits_.maxIncoming) {
        Connection* oldest = oldestUnanswered(receiving_, awaiting_);
        if (oldest == nullptr) return false;
        close(*oldest, false);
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
            queue(connection, refusal.data(), refusal.size(), true);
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

// Everything given to Send is written. An answer ends the connection: at once
// when nothing came after the request, so that the phone sees the end right
// after the answer; otherwise our side is ended and what the phone still
// sends is read away for a while, since closing on unread bytes would reset
// the connection and could destroy the answer on its way.
void TcpCarrier::onAnswerWritten(Connection& connection) {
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

// Inside our handlers, the time taken when the notice came or the connection
// was accepted: what is done for one phone within them takes microseconds,
// and the times it feeds are counted in seconds. A nested loop refreshes it
// with every notice of ours, the sweep's at the latest.
int64_t TcpCarrier::clock() const { return depth_ > 0 ? clockMs_ : nowMs(); }

bool TcpCarrier::underPressure() const { return openIncoming_ * 4 > limits_.maxIncoming * 3; }

// The timeouts. Each list is in the order its time runs out, so only what is
// due is looked at.
void TcpCarrier::sweep() {
    const int64_t now = clock();
    while (Connection* oldest = draining_.front()) {
        if (now - oldest->openedAtMs <= kDrainTimeoutMs) break;
        close(*oldest, false);
    }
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
    if (connection.counted) activity_.pushBack(connection);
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

// A connection that failed before it got anywhere is reported once the
// program has stored its user data in the record, so that the release
// function it stores is called too.
void TcpCarrier::reportConnectFailure(Connection& connection) {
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
