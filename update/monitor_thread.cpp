/*
 * Runs a message loop on a worker thread that reports the usable address and looks for newer
 * versions, both paced by one timer. The loop's state belongs to the worker alone: a changed host
 * comes in, and addresses and version records go out, as posted messages. A heap object sent this
 * way belongs to the receiver once the post succeeds and stays with the sender if it fails. The
 * loop ends on a close or quit message, or once the main window no longer exists.
 */
#include "update/monitor_thread.h"

#include "platform/message_loop.h"
#include "platform/messaging.h"
#include "platform/timer.h"
#include "platform/window_registry.h"
#include "update/usable_address.h"

namespace corvane {

namespace {

// To the thread, as a thread message: lParam is a HostAndPort made with new,
// which the thread now owns.
constexpr platform::UINT WM_MONITOR_UPDATE_HOST = platform::WM_APP + 0x200;

// The host a WM_MONITOR_UPDATE_HOST carries; null for any other message.
std::unique_ptr<HostAndPort> takeUpdateHost(const platform::Msg& message) {
    // A thread message has no window, so the same number sent to a window is not mistaken for a
    // pointer to own.
    if (message.hwnd != 0 || message.message != WM_MONITOR_UPDATE_HOST) return nullptr;
    return std::unique_ptr<HostAndPort>(reinterpret_cast<HostAndPort*>(message.lParam));
}

class Monitor {
public:
    explicit Monitor(platform::Hwnd mainWindow) : mainWindow_(mainWindow), host_(splitHostAndPort(kDefaultUpdateHost)) {}

    int run() {
        // The timer needs a window; the thread handles its messages itself.
        hidden_ = platform::createMessageWindow(
            [](platform::Hwnd, platform::UINT, platform::WPARAM, platform::LPARAM) -> platform::LRESULT { return 0; });
        // Reported before the timer starts, so the main window need not wait two seconds for its
        // first address.
        reportAddress();
        platform::setTimer(hidden_, kMonitorTimerId, kMonitorTickMs);
        for (;;) {
            platform::Msg message;
            bool wait = false;
            bool stop = false;
            if (!platform::peekMessage(message)) {
                wait = true;
            } else if (message.message == platform::WM_CLOSE || message.message == platform::WM_QUIT) {
                stop = true;
            } else if (message.message == platform::WM_TIMER && message.hwnd == hidden_ &&
                       message.wParam == kMonitorTimerId) {
                tick();
            } else if (std::unique_ptr<HostAndPort> host = takeUpdateHost(message)) {
                // Only the stored host changes; the new one is used when the next check falls due,
                // not at once.
                host_ = *host;
            } else {
                platform::dispatchMessage(message);
            }
            // Tested on every pass, and the timer wakes the loop every two seconds, so a vanished
            // main window is noticed even when no other message comes.
            if (!platform::isWindow(mainWindow_)) break;
            if (stop) break;
            if (wait) platform::waitMessage();
        }
        platform::killTimer(hidden_, kMonitorTimerId);
        if (platform::isWindow(hidden_)) platform::destroyWindow(hidden_);
        // A host told too late is still the thread's to free.
        for (platform::Msg left; platform::peekMessage(left);) takeUpdateHost(left);
        return 0;
    }

private:
    void tick() {
        // The count runs -1, 0, 1 and so on: the first tick skips the check, the second finds 0
        // and checks. At 20,000 it returns to 0 and is then raised to 1, which keeps the checks
        // exactly 20,000 ticks apart.
        if (ticks_ == 0 || ticks_ == kTicksBetweenChecks) {
            ticks_ = 0;
            if (std::optional<VersionRecord> newer = checkForNewerVersion(host_)) {
                auto* record = new VersionRecord(std::move(*newer));
                if (!platform::postMessage(mainWindow_, WM_NEWER_VERSION, reinterpret_cast<platform::WPARAM>(record), 0)) {
                    delete record;
                }
            }
        }
        ++ticks_;
        reportAddress();
    }

    void reportAddress() { platform::postMessage(mainWindow_, WM_MONITOR_ADDRESS, currentUsableAddress(), 0); }

    platform::Hwnd mainWindow_;
    platform::Hwnd hidden_ = 0;
    HostAndPort host_;
    // Starts below 0 so that the first check comes on the second tick.
    int ticks_ = -1;
};

}  // namespace

std::unique_ptr<VersionRecord> takeVersionRecord(platform::WPARAM wParam) {
    return std::unique_ptr<VersionRecord>(reinterpret_cast<VersionRecord*>(wParam));
}

MonitorThread::MonitorThread(platform::Hwnd mainWindow)
    : thread_([mainWindow] { return Monitor(mainWindow).run(); }) {}

void MonitorThread::setUpdateHost(const HostAndPort& host) {
    auto* copy = new HostAndPort(host);
    if (!platform::postThreadMessage(thread_.id(), WM_MONITOR_UPDATE_HOST, 0, reinterpret_cast<platform::LPARAM>(copy))) {
        delete copy;
    }
}

bool MonitorThread::stop(unsigned timeoutMs) {
    // A finished thread has no use for the message, so this returns without posting or waiting.
    if (thread_.finished()) return true;
    platform::postThreadMessage(thread_.id(), platform::WM_CLOSE, 0, 0);
    return thread_.join(timeoutMs);
}

}  // namespace corvane
