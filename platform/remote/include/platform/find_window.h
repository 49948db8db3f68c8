#pragma once
// Finding top-level windows by title or class and messaging them, in this
// process and in the other processes of the same user (FindWindow,
// SendMessage and PostMessage to another program's window).
//
// Which windows can be found: top-level widget-backed windows (made with
// Window::create(WindowSpec) or createWindow), hidden ones included, as on
// Windows. Message-only windows and child windows are never found. A
// window's title is its window text; its class name is what
// setWindowClassName gave it (empty until then).
//
// Across processes: a process makes its windows findable by calling
// startWindowService() on its main thread. It then serves one Unix stream
// socket, named by its process id, in the per-user runtime folder
// (runtime_folder.h). A lookup or message for another process connects to
// every peer socket there, refuses a peer of another user (checked with the
// socket's peer credentials), and waits for each answer a bounded time. A
// socket whose process has gone is removed. Only integer arguments cross:
// the system messages whose arguments are pointers are refused there.
//
// A window found in another process is named here by a proxy handle: a
// handle of this process that no local window ever has (isRemoteWindow),
// valid for sendWindowMessage and postWindowMessage. The plain
// sendMessage/postMessage of messaging.h know local windows only.

#include <string>

#include "platform/message_types.h"

namespace platform {

// The class name a window was created with (the lpClassName of
// CreateWindowEx, which WindowSpec does not carry): kept by this layer for
// the window's lifetime. False for an invalid handle.
bool setWindowClassName(Hwnd hwnd, const std::string& className);
// The class name given by setWindowClassName; empty for none or an invalid handle.
std::string windowClassName(Hwnd hwnd);

// FindWindowA: the first top-level window whose class name equals className
// and whose title equals windowName (both exact and case-sensitive; a null
// argument matches every window). This process's windows are searched first
// (on the main thread only: other threads own no widget windows), then the
// other processes of the user in the order of their process ids. 0 when
// nothing matches.
Hwnd findWindow(const char* className, const char* windowName);

// Whether hwnd is a proxy handle for a window in another process.
bool isRemoteWindow(Hwnd hwnd);

// SendMessage to a window findWindow returned, local or remote. A remote
// send waits until the other process has handled the message and returns
// its answer; 0 when the window or its process is gone, the message is
// refused, or no answer came within the wait (kRemoteSendWaitMs).
LRESULT sendWindowMessage(Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// PostMessage to a window findWindow returned; a remote post returns once
// the other process has queued it. False when it could not be delivered.
bool postWindowMessage(Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// How long a remote lookup waits for one peer, and a remote send for the
// window's answer. A peer that takes longer counts as not answering.
inline constexpr int kRemoteLookupWaitMs = 2000;
inline constexpr int kRemoteSendWaitMs = 10000;

// Starts answering other processes' lookups and messages for this process's
// windows (on the main thread, after initialize or initializeGui). True when
// serving (also when already serving); false with the reason in error when
// the runtime folder is refused or the socket cannot be made.
bool startWindowService(std::string* error = nullptr);
// Stops answering and removes this process's socket; call before exiting
// (a socket left behind is removed by the next process that looks).
void stopWindowService();

}  // namespace platform
