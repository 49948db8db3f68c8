#pragma once
// The monitor thread: a worker with its own message queue beside the main
// window, which it only posts to. It will keep the window told of the PC's
// reachable address (WM_MONITOR_ADDRESS) and of newer versions
// (WM_NEWER_VERSION); until the version check is built it waits on its
// queue for the WM_CLOSE that ends it.

#include "platform/message_types.h"
#include "platform/thread.h"

namespace corvane {

// To the main window: wParam is the PC's usable IPv4 address in network
// byte order, or 0 when there is none; lParam 0.
inline constexpr platform::UINT WM_MONITOR_ADDRESS = platform::WM_APP + 0x42;
// To the main window: a newer version is offered.
inline constexpr platform::UINT WM_NEWER_VERSION = platform::WM_APP + 0x77;

// How long the main window's shut-down waits for the thread to end.
inline constexpr unsigned kMonitorStopTimeoutMs = 10'000;

class MonitorThread {
public:
    // Starts the thread for the main window it reports to.
    explicit MonitorThread(platform::Hwnd mainWindow);
    // A thread still running is left to end on its own.
    ~MonitorThread() = default;
    MonitorThread(const MonitorThread&) = delete;
    MonitorThread& operator=(const MonitorThread&) = delete;

    // Posts WM_CLOSE to the thread as a thread message and waits for it to
    // end, at most timeoutMs; true when it has ended.
    bool stop(unsigned timeoutMs = kMonitorStopTimeoutMs);

    platform::ThreadId id() const { return thread_.id(); }
    bool finished() const { return thread_.finished(); }

private:
    platform::Thread thread_;
};

}  // namespace corvane
