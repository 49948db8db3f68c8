#pragma once
// The connection plug-in's inside: a non-blocking TCP server and client on
// the main thread. Sockets are watched by the platform layer, which wakes us
// with a message on our own hidden window; we then tell the program's main
// window with the WM_CONN_* notifications, as direct sends on the same thread.
// A secure listener's connections carry TLS (TlsStream) under the same
// bookkeeping: the program hears of one once its handshake is done, and only
// ever sees the decrypted bytes.

#include <netinet/in.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "connection_plugin_abi.h"
#include "platform/window.h"
#include "plugins/connection/name_lookup.h"
#include "plugins/connection/problem_log.h"
#include "plugins/connection/tls_stream.h"

namespace corvane::connection {

// Bounds that keep a misbehaving client from holding the process hostage.
// The defaults suit phones and gateways; SetPreference can change them.
struct Limits {
    // A phone's request is a request line and a few header lines: gateways
    // send at most a few kilobytes, so anything past 64 KiB is not a phone.
    std::size_t maxRequestBytes = 64 * 1024;
    // A phone that has sent nothing for this long has gone away; gateways
    // answer within seconds.
    int idleTimeoutMs = 15'000;
    // A request must be answered within this time of its connection, even
    // if it trickles in: its head and the body it announces, and the program's
    // answer to it, which keeps an answer back for seconds at most.
    int requestTimeoutMs = 30'000;
    // While more than three quarters of maxIncoming are in use when the
    // timeouts are checked, every request not answered this soon after its
    // connection was accepted is closed: a phone sends its request at once,
    // so what is slower then only holds a place another phone needs.
    int pressedRequestTimeoutMs = 2'000;
    // Incoming connections open at once, not counting those whose answer is
    // out and that only wait for the phone to close. The carrier sets it from
    // the process's descriptor limit when it starts.
    std::size_t maxIncoming = 0;
    // Incoming connections open at once from one peer address (one /64 for
    // IPv6, which a single host may fill), except from trusted gateways,
    // behind which every phone of an operator shares one address.
    std::size_t maxPerPeer = 128;
    // A browser's connection kept after an answer waits this long for its
    // next request: a person reads a page and taps on within seconds, the
    // page's logo follows at once, and a page opened after a longer pause
    // costs only a resumed handshake. Waiting longer would hold descriptors
    // and TLS sessions for browsers that have moved on.
    int keptIdleTimeoutMs = 20'000;
    // Answers on one kept connection before it ends: a browser opens the next
    // one with a resumed handshake, so a session cannot hold its place, nor
    // encrypt under one key, for ever; a visit of many pages still pays one
    // handshake per hundred requests.
    std::size_t maxRequestsPerConnection = 100;
};

// Sets one limit by its preference name ("Max request bytes", "Idle timeout",
// "Request timeout", "Max connections", "Max connections per address",
// "Kept idle timeout", "Max requests per connection");
// false for an unknown name or a value that is not a positive number.
bool setLimit(Limits& limits, const std::string& name, const std::string& value);

// How often the timeouts are checked.
inline constexpr int kSweepIntervalMs = 250;

struct Connection;
struct Peer;

// Membership of a connection in one ConnectionList.
struct ListLink {
    Connection* prev = nullptr;
    Connection* next = nullptr;
    void* list = nullptr;  // the list it is in, or null
};

// Where an incoming connection stands.
enum class Phase : uint8_t {
    Receiving,  // the request has not ended yet (no blank line)
    Awaiting,   // the request has ended; the program has not answered
    Answering,  // the answer is being written
    Draining,   // the answer is out; the phone still sends, and we read it away
    Kept,       // a browser's answer is out; the connection waits for its next request
};

// What follows the bytes given to Send (the Send flag's values).
enum class SendEnd : uint8_t {
    Open,   // a request on an outgoing connection: its answer comes back
    Close,  // an answer; the connection ends once it is written
    Keep,   // an answer; the connection stays for the browser's next request
};

// Where a connection of the secure listener stands with TLS.
enum class Secure : uint8_t {
    No,           // plain TCP: the phone's listener, or an outgoing connection
    Sniffing,     // nothing has come yet that tells TLS from plain HTTP
    Handshaking,  // the TLS handshake is under way; the program has not heard of it
    Open,         // the program has it; bytes go through the TLS session
    Closing,      // the answer is out; our close_notify waits for room in the socket
    Closed,       // our close_notify is out; what still comes is read away unread
};

// One connection: the record the program sees, and our side of it.
struct Connection {
    ConnectionRecord record{};  // first: the program holds its address
    int fd = -1;
    bool incoming = true;
    bool connecting = false;    // an outgoing connect still in progress
    bool closeAfterSend = false;
    bool keepAfterSend = false;  // the answer being written keeps the connection for the next request
    bool finished = false;      // closed; released and freed at the next safe point
    bool counted = false;       // counts towards the incoming limits
    bool exempt = false;        // from a trusted gateway: no per-peer limit
    bool bodyless = false;      // a GET or HEAD: nothing follows its blank line
    bool lateBytes = false;     // bytes came after the request: drain before closing
    bool announced = false;     // the program was told of it (WM_CONN_ACCEPTED or Connect)
    bool readWantsWrite = false;  // the TLS session must write before it can read on
    bool writeWantsRead = false;  // ... or read before it can write on
    Secure secure = Secure::No;
    Phase phase = Phase::Receiving;
    uint32_t lastBytes = 0;     // the last three request bytes, for a blank line across reads
    Peer* peer = nullptr;       // counted towards this peer's limit
    std::array<char, INET6_ADDRSTRLEN> peerText{};
    std::array<char, INET6_ADDRSTRLEN> localText{};
    std::string hostName;       // an outgoing connection's host, as asked for
    std::unique_ptr<NameLookup> lookup;  // while an outgoing connection's host name is looked up
    std::vector<FoundAddress> untried;   // the host's addresses after the one being connected to
    std::unique_ptr<TlsStream> tls;  // from the handshake on
    std::string outgoing;       // bytes still to write, from outgoingSent on
    std::size_t outgoingSent = 0;
    long watched = 0;           // the socket events asked of the platform now
    std::size_t received = 0;   // bytes of the request under way
    std::size_t answers = 0;    // answers given on the connection
    int64_t openedAtMs = 0;     // accepted; for a draining one, when the answer was out
    int64_t lastActivityMs = 0;
    ListLink orderLink;         // the carrier's Receiving or Awaiting list
    ListLink unansweredLink;    // the carrier's list of those not answered yet
    ListLink peerLink;          // its peer's Receiving, Awaiting or Kept list
    ListLink activityLink;      // by last activity; the draining, kept or outgoing list
};

// Connections in the order they were added, for the oldest first: linked
// through one ListLink of each, so adding, removing and the front cost the
// same whatever the number of connections.
template <ListLink Connection::*Link>
class ConnectionList {
public:
    ConnectionList() = default;
    ConnectionList(const ConnectionList&) = delete;
    ConnectionList& operator=(const ConnectionList&) = delete;

    Connection* front() const { return head_; }
    bool empty() const { return head_ == nullptr; }
    std::size_t size() const { return size_; }

    void pushBack(Connection& connection) {
        ListLink& link = connection.*Link;
        unlink(connection);
        link.prev = tail_;
        link.next = nullptr;
        link.list = this;
        if (tail_ != nullptr) {
            (tail_->*Link).next = &connection;
        } else {
            head_ = &connection;
        }
        tail_ = &connection;
        ++size_;
    }

    // Takes the connection out of whichever list of this kind holds it.
    static void unlink(Connection& connection) {
        ListLink& link = connection.*Link;
        if (link.list != nullptr) static_cast<ConnectionList*>(link.list)->remove(connection);
    }

private:
    void remove(Connection& connection) {
        ListLink& link = connection.*Link;
        if (link.prev != nullptr) {
            (link.prev->*Link).next = link.next;
        } else {
            head_ = link.next;
        }
        if (link.next != nullptr) {
            (link.next->*Link).prev = link.prev;
        } else {
            tail_ = link.prev;
        }
        link = ListLink{};
        --size_;
    }

    Connection* head_ = nullptr;
    Connection* tail_ = nullptr;
    std::size_t size_ = 0;
};

// A peer address as the limits count it: an IPv4 address (IPv4-mapped IPv6
// included), or the /64 an IPv6 address lies in.
struct PeerKey {
    std::array<uint8_t, 16> bytes{};
    bool v6 = false;
    bool operator==(const PeerKey&) const = default;
};

struct PeerKeyHash {
    std::size_t operator()(const PeerKey& key) const;
};

// The counted connections of one peer, and those of them not yet answered.
struct Peer {
    PeerKey key;
    std::size_t count = 0;
    ConnectionList<&Connection::peerLink> receiving;
    ConnectionList<&Connection::peerLink> awaiting;
    ConnectionList<&Connection::peerLink> kept;
};

// A listening endpoint: its record is what WM_LISTEN_STATE reports.
struct Listener {
    ConnectionRecord record{};
    int fd = -1;
    bool paused = false;   // out of descriptors: accepting again at the next sweep
    std::string localAddress;
    std::string error;     // why it could not start; GetErrorMessage says it with the report
    std::unique_ptr<TlsServerContext> tls;  // a secure listener's certificate and settings
};

class TcpCarrier : public platform::Window {
public:
    TcpCarrier();
    ~TcpCarrier() override;

    Limits& limits() { return limits_; }

    // SetPreference: a limit (setLimit), or "Trusted gateways", the addresses
    // (separated by blanks or commas) exempt from the per-peer limit.
    bool setPreference(const std::string& name, const std::string& value);

    CvListenHandle listen(CvHandle mainWindow, int32_t port);
    // A listener whose connections speak TLS with the certificate and key
    // in these PEM files; reported like listen, also when the files cannot
    // be used.
    CvListenHandle listenSecure(CvHandle mainWindow, int32_t port, const std::string& certificateFile,
                                const std::string& keyFile);
    void disconnect(CvListenHandle* handle);
    ConnectionRecord* connect(const char* host, int32_t port, CvHandle mainWindow);
    void send(ConnectionRecord* record, const char* bytes, int32_t count, SendEnd end);
    // Whether an answer sent now with SendEnd::Keep would keep the connection.
    bool canKeep(const ConnectionRecord* record) const;
    // Closes everything, releasing every record's user data.
    void shutDown();

    // Why the last Listen failed, empty when it did not.
    const std::string& lastError() const { return lastError_; }

    platform::LRESULT handleMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;

private:
    CvListenHandle startListener(CvHandle mainWindow, std::unique_ptr<Listener> listener);
    void onListenerReady(Listener& listener);
    Connection* admit(int fd, const sockaddr_storage& peer, const Listener& listener);
    bool makeRoomFor(const PeerKey& key, bool exempt);
    void announce(Connection& connection);
    void onFirstBytes(Connection& connection);
    void onHandshake(Connection& connection);
    void onReadable(Connection& connection);
    bool readTls(Connection& connection, char* buffer, std::size_t& count);
    void queue(Connection& connection, const char* bytes, std::size_t count, SendEnd end);
    bool mayKeep(const Connection& connection) const;
    void keepForNextRequest(Connection& connection);
    void startNextRequest(Connection& connection);
    void closeIdleKept(int64_t now);
    void giveWay(Connection& connection);
    bool writeTls(Connection& connection);
    void onTlsClosing(Connection& connection);
    void logProblem(const Connection& connection, const std::string& what);
    void noteRequestBytes(Connection& connection, const char* bytes, std::size_t count);
    void onWritable(Connection& connection);
    void onAnswerWritten(Connection& connection);
    bool startConnecting(Connection& connection, const std::vector<FoundAddress>& addresses);
    void onNameResolved(Connection& connection);
    void dropLookup(Connection& connection);
    void onConnected(Connection& connection, int noticeError);
    void sweep();
    void close(Connection& connection, bool notifyFinished);
    void uncount(Connection& connection);
    void touch(Connection& connection);
    void reap();
    void reapSoon();
    void ensureSweep();
    void reportConnectFailure(Connection& connection);
    void watch(Connection& connection, long events);
    void tellMainWindow(platform::UINT message, platform::WPARAM wParam, ConnectionRecord* record);
    Connection* connectionOfFd(int fd) const;
    Connection* connectionOfRecord(const ConnectionRecord* record) const;
    Listener* listenerOfFd(int fd);
    std::unique_ptr<Connection> freshConnection();
    Connection& adopt(std::unique_ptr<Connection> connection);
    bool underPressure() const;
    int64_t clock() const;

    CvHandle mainWindow_ = 0;
    std::vector<std::unique_ptr<Listener>> listeners_;
    std::unordered_map<const ConnectionRecord*, std::unique_ptr<Connection>> connections_;
    // Freed connections and entries of connections_, kept for the next ones.
    std::vector<std::unique_ptr<Connection>> spareConnections_;
    std::vector<decltype(connections_)::node_type> spareEntries_;
    std::vector<Connection*> byFd_;       // the open connection of each descriptor
    std::vector<Connection*> finished_;   // closed, waiting for a safe point to be freed
    std::unordered_map<PeerKey, Peer, PeerKeyHash> peers_;
    std::vector<PeerKey> trustedGateways_;
    ConnectionList<&Connection::orderLink> receiving_;     // oldest accepted first
    ConnectionList<&Connection::orderLink> awaiting_;      // oldest request first
    ConnectionList<&Connection::unansweredLink> unanswered_;  // Receiving or Awaiting, oldest accepted first
    ConnectionList<&Connection::activityLink> activity_;   // counted ones, least recently active first
    ConnectionList<&Connection::activityLink> draining_;   // oldest answer first
    ConnectionList<&Connection::activityLink> kept_;       // kept for a next request, longest waiting first
    ConnectionList<&Connection::activityLink> outgoing_;
    std::size_t openIncoming_ = 0;        // counted incoming connections
    std::size_t descriptorBudget_ = 0;    // descriptors our connections may use
    Limits limits_;
    std::string lastError_;
    ProblemLog problems_;
    int depth_ = 0;                       // our message handlers on the stack
    int64_t clockMs_ = 0;                 // see clock()
    bool reapPosted_ = false;
    bool sweepRunning_ = false;           // the sweep timer runs while there are connections
};

}  // namespace corvane::connection
