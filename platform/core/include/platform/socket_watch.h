#pragma once
// Socket readiness delivered as window messages (WSAAsyncSelect).

#include "platform/message_types.h"

namespace platform {

inline constexpr long FD_READ = 0x01;
inline constexpr long FD_WRITE = 0x02;
inline constexpr long FD_ACCEPT = 0x08;
inline constexpr long FD_CLOSE = 0x20;

// The event and error of a socket notice in lParam (WSAGETSELECTEVENT / WSAGETSELECTERROR).
inline constexpr long selectEvent(LPARAM lParam) { return static_cast<long>(lParam & 0xFFFF); }
inline constexpr int selectError(LPARAM lParam) { return static_cast<int>((lParam >> 16) & 0xFFFF); }

// WSAAsyncSelect for a window of the main thread, called on the main thread:
// whenever the non-blocking socket fd is ready for one of events, the window
// gets message with wParam = fd and lParam = (error << 16) | event, error
// being the socket's pending errno value (0 when none).
// - FD_READ: data can be read; repeated after each handling while unread data
//   remains, so the handler reads (as recv re-enables it on Windows).
// - FD_ACCEPT: a listening socket has a connection to accept.
// - FD_CLOSE: the peer has hung up (or the connection failed) and all data
//   has been read; given once. Without FD_CLOSE in events, the hang-up comes
//   as one more FD_READ whose read returns 0.
// - FD_WRITE: once the socket can be written (a connect has completed, or
//   failed with the error); once per call: after a write would block, call
//   watchSocket again to hear when writing can go on.
// Readiness of a kind the window did not ask for is not reported, and the
// fd's readable notices stay off from then on rather than waking the thread
// in vain. A new call for the same fd replaces the previous one; events 0
// stops watching. Unwatch before closing the fd. False when not called on the main
// thread, hwnd is not a main-thread window, fd is negative or events holds
// other bits.
bool watchSocket(int fd, Hwnd hwnd, UINT message, long events);

// WSAAsyncSelect(fd, hwnd, 0, 0): stops the notices for fd; false when it was not watched.
bool unwatchSocket(int fd);

}  // namespace platform
