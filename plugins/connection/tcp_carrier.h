#pragma once
// The connection plug-in's inside: a non-blocking TCP server and client on
// the main thread. Sockets are watched by the platform layer, which wakes us
// with a message on our own hidden window; we then tell the program's main
// window with the WM_CONN_* notifications, as direct sends on the same thread.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "connection_plugin_abi.h"
#include "platform/window.h"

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
    // A request must be complete within this time even if it trickles in.
    int requestTimeoutMs = 30'000;
    // Incoming connections open at once; further ones are accepted and closed
    // at once, so the listen queue never fills and descriptors stay free.
    std::size_t maxIncoming = 512;
};

// Sets one limit by its preference name ("Max request bytes", "Idle timeout",
// "Request timeout", "Max connections"); false for an unknown name or a value
// that is not a positive number.
bool setLimit(Limits& limits, const std::string& name, const std::string& value);

// How often the timeouts are checked.
inline constexpr int kSweepIntervalMs = 250;

class TcpCarrier;

// One connection: the record the program sees, and our side of it.
struct Connection {
    ConnectionRecord record{};  // first: the program holds its address
    int fd = -1;
    bool incoming = true;
    bool connecting = false;    // an outgoing connect still in progress
    bool closeAfterSend = false;
    bool finished = false;      // released and waiting to be freed
    std::string peerAddress;
    std::string localAddress;
    std::string peerHost;
    std::string outgoing;       // bytes still to write
    long watched = 0;           // the socket events asked of the platform now
    std::size_t received = 0;
    int64_t openedAtMs = 0;
    int64_t lastActivityMs = 0;
};

// A listening endpoint: its record is what WM_LISTEN_STATE reports.
struct Listener {
    ConnectionRecord record{};
    int fd = -1;
    std::string localAddress;
};

class TcpCarrier : public platform::Window {
public:
    TcpCarrier();
    ~TcpCarrier() override;

    Limits& limits() { return limits_; }

    CvListenHandle listen(CvHandle mainWindow, int32_t port);
    void disconnect(CvListenHandle* handle);
    ConnectionRecord* connect(const char* host, int32_t port, CvHandle mainWindow);
    void send(ConnectionRecord* record, const char* bytes, int32_t count, bool closeAfter);
    // Closes everything, releasing every record's user data.
    void shutDown();

    // Why the last Listen failed, empty when it did not.
    const std::string& lastError() const { return lastError_; }

    platform::LRESULT handleMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;

private:
    void onListenerReady(Listener& listener);
    void onReadable(Connection& connection);
    void onWritable(Connection& connection);
    void onConnected(Connection& connection, int noticeError);
    void sweep();
    void close(Connection& connection, bool notifyFinished);
    void reap();
    void ensureSweep();
    void reportConnectFailure(Connection& connection);
    void watch(Connection& connection, long events);
    void tellMainWindow(platform::UINT message, platform::WPARAM wParam, ConnectionRecord* record);
    Connection* connectionOfFd(int fd);
    Listener* listenerOfFd(int fd);
    std::size_t openIncoming() const;

    CvHandle mainWindow_ = 0;
    std::vector<std::unique_ptr<Listener>> listeners_;
    std::vector<std::unique_ptr<Connection>> connections_;
    Limits limits_;
    std::string lastError_;
    bool sweepRunning_ = false;  // the sweep timer runs while there are connections
};

}  // namespace corvane::connection
