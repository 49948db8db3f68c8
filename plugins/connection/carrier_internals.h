#pragma once
// What the carrier's rooms share: the messages of its own window, the
// timings its rooms hand one another, and the texts of an address.

#include <sys/socket.h>

#include <array>
#include <cstdint>

#include "platform/window.h"
#include "plugins/connection/tcp_carrier.h"

namespace corvane::connection {

// Our own window's messages: socket events of listeners and connections, the
// reports that must wait until the program has stored the handle or record it
// was just given, and freeing what was closed outside our own handlers.
inline constexpr platform::UINT kListenerEvent = platform::WM_APP + 1;
inline constexpr platform::UINT kConnectionEvent = platform::WM_APP + 2;
inline constexpr platform::UINT kListenReport = platform::WM_APP + 3;
inline constexpr platform::UINT kConnectFailed = platform::WM_APP + 4;
inline constexpr platform::UINT kReap = platform::WM_APP + 5;
inline constexpr platform::UINT kLookupDone = platform::WM_APP + 6;
inline constexpr uintptr_t kSweepTimer = 1;

// Chunks delivered per wake-up, so one fast client cannot starve the others.
inline constexpr int kReadsPerWake = 4;
inline constexpr std::size_t kChunkBytes = 16 * 1024;  // fits the 16-bit count of WM_CONN_DATA
// Connections accepted per wake-up of a listener; the watch fires again while more wait.
inline constexpr int kAcceptsPerWake = 64;

int64_t nowMs();

// Numeric text of an address; an IPv4 peer on the dual-stack socket shows as
// its plain dotted form.
void formatAddress(const sockaddr_storage& address, std::array<char, INET6_ADDRSTRLEN>& text);
int portOf(const sockaddr_storage& address);

void pointRecordAtTexts(Connection& connection);
// The local end of a connection; the listener is bound to every address, so
// only the socket knows which one the phone reached.
void describeLocalEnd(Connection& connection, bool takePort);

}  // namespace corvane::connection
