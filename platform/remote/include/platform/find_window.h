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
// Across processes: a process makes its windows findable, and reachable by
// broadcasts (broadcast.h), by calling startWindowService() on its main
// thread. It then serves one Unix stream socket, named by its process id,
// in the per-user runtime folder
// (runtime_folder.h). A lookup or message for another process connects to
// every peer socket there, refuses a peer of another user (checked with the
// socket's peer credentials), and waits a bounded time for the answers. A
// socket whose process has gone is removed. Only integer arguments cross:
// the system messages whose arguments are pointers are refused there.
//
// Waiting on other processes is bounded because the caller is usually the
// main thread, which every phone and window waits on in turn: a lookup asks
// all peers at once and waits at most kRemoteWaitMs for all of them
// together; a peer that has not answered by then is left out of the lookup
// and of every lookup for the next kRemoteSkipMs (a stopped process, or one
// whose socket accepts and never answers). A send waits at most
// kRemoteWaitMs for its answer. Inside a RemoteCallScope the whole of one
// unit of work (one phone's request) shares one such budget.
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
// refused, or no answer came within the wait (kRemoteWaitMs). A send that
// ran out of time is not tried again; the other process carries it out
// when it had taken the message in before the sender gave up.
LRESULT sendWindowMessage(Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// PostMessage to a window findWindow returned; a remote post returns once
// the other process has queued it. False when it could not be delivered.
bool postWindowMessage(Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// How long a remote lookup waits for all peers together, and a remote send
// or post for its answer: far longer than a live process needs on the same
// machine (well under a millisecond), short enough that the phones waiting
// on the main thread do not notice.
inline constexpr int kRemoteWaitMs = 100;
// How long a peer that let a lookup's wait run out is left out of lookups:
// one that only was busy (a loaded machine) is asked again soon, one that
// hangs costs a request a tenth of a second every few seconds at most.
inline constexpr int kRemoteSkipMs = 3'000;

// One unit of work's dealings with other processes (the program opens one
// around each phone request, on the thread that handles it): while it is
// open, every remote lookup, send and post of the calling thread shares one
// wait of kRemoteWaitMs counted from its opening, and a remote lookup
// repeated inside it (the same class and title) gets the first one's answer,
// so that one request sees one state of the other processes however often
// its plug-ins look. A scope opened inside another joins the outer one.
class RemoteCallScope {
public:
    RemoteCallScope();
    ~RemoteCallScope();
    RemoteCallScope(const RemoteCallScope&) = delete;
    RemoteCallScope& operator=(const RemoteCallScope&) = delete;

private:
    bool outermost_ = false;
};

// Starts answering other processes' lookups, messages and broadcasts for
// this process's windows (on the main thread, after initialize or
// initializeGui). Serving never blocks: a connection that has not sent its
// whole question within a second of connecting is closed, and when too many
// such connections are open the oldest of them makes room for a new one, so
// that askers which connect and say nothing cannot keep the others out. True when
// serving (also when already serving); false with the reason in error when
// the runtime folder is refused or the socket cannot be made.
bool startWindowService(std::string* error = nullptr);
// Stops answering and removes this process's socket; call before exiting
// (a socket left behind is removed by the next process that looks).
void stopWindowService();

}  // namespace platform
