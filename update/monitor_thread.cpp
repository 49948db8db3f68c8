#include "update/monitor_thread.h"

#include "platform/message_loop.h"
#include "platform/messaging.h"

namespace corvane {

namespace {

// The thread's loop: its messages until a WM_CLOSE for the thread itself
// (or WM_QUIT) ends it. Its argument is the main window it reports to.
int runMonitor(platform::Hwnd /*mainWindow*/) {
    platform::Msg message;
    while (platform::getMessage(message)) {
        if (message.hwnd == 0 && message.message == platform::WM_CLOSE) return 0;
        platform::dispatchMessage(message);
    }
    return static_cast<int>(message.wParam);
}

}  // namespace

MonitorThread::MonitorThread(platform::Hwnd mainWindow) : thread_([mainWindow] { return runMonitor(mainWindow); }) {}

bool MonitorThread::stop(unsigned timeoutMs) {
    if (thread_.finished()) return true;
    platform::postThreadMessage(thread_.id(), platform::WM_CLOSE, 0, 0);
    return thread_.join(timeoutMs);
}

}  // namespace corvane
