#pragma once
// The monitor thread: a worker with its own message queue and hidden window
// beside the main window, which it only posts to. Every two seconds it tells
// the window the PC's reachable address (WM_MONITOR_ADDRESS); on the second
// tick and then every 20,000 ticks it asks the update host for the newest
// version and hands a newer one to the window (WM_NEWER_VERSION).

#include <memory>

#include "platform/message_types.h"
#include "platform/thread.h"
#include "update/update_host.h"
#include "update/version_check.h"

namespace corvane {

// To the main window: wParam is the PC's usable IPv4 address in network
// byte order, or 0 when there is none; lParam 0.
inline constexpr platform::UINT WM_MONITOR_ADDRESS = platform::WM_APP + 0x42;
// To the main window: wParam is a VersionRecord made with new, which the
// window now owns (take it with takeVersionRecord); lParam 0.
inline constexpr platform::UINT WM_NEWER_VERSION = platform::WM_APP + 0x77;

// The hidden window's timer and its period.
inline constexpr platform::TimerId kMonitorTimerId = 156123;
inline constexpr unsigned kMonitorTickMs = 2000;
// Ticks between two version checks (about 11 hours).
inline constexpr int kTicksBetweenChecks = 20'000;

// How long the main window's shut-down waits for the thread to end.
inline constexpr unsigned kMonitorStopTimeoutMs = 10'000;

// The record a WM_NEWER_VERSION carries, now owned by the caller.
std::unique_ptr<VersionRecord> takeVersionRecord(platform::WPARAM wParam);

class MonitorThread {
public:
    // Starts the thread for the main window it reports to. Until it is told
    // otherwise it checks the default update host.
    explicit MonitorThread(platform::Hwnd mainWindow);
    // A thread still running is left to end on its own.
    ~MonitorThread() = default;
    MonitorThread(const MonitorThread&) = delete;
    MonitorThread& operator=(const MonitorThread&) = delete;

    // Tells the thread the update host of later checks (through its queue,
    // as the thread shares nothing else with the window).
    void setUpdateHost(const HostAndPort& host);

    // Posts WM_CLOSE to the thread as a thread message and waits for it to
    // end, at most timeoutMs; true when it has ended.
    bool stop(unsigned timeoutMs = kMonitorStopTimeoutMs);

    platform::ThreadId id() const { return thread_.id(); }
    bool finished() const { return thread_.finished(); }

private:
    platform::Thread thread_;
};

}  // namespace corvane
