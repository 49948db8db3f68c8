/*
 * Turns SIGINT and SIGTERM into a WM_CLOSE message by way of a pipe. The handler writes a byte,
 * the watched read end brings kSignalArrived to a message window, and that window's procedure
 * posts the close. Pipe, target and watch are set up before the handlers, so a signal caught by
 * them finds the path ready.
 */
#include "app/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "platform/messaging.h"
#include "platform/socket_watch.h"
#include "platform/window.h"

namespace corvane {

namespace {

// A signal handler may do almost nothing: it writes one byte into a pipe,
// and the main thread, woken by the pipe, does the rest.
int wakePipe[2] = {-1, -1};
platform::Hwnd windowToClose = 0;
constexpr platform::UINT kSignalArrived = platform::WM_APP + 1;

extern "C" void onTerminationSignal(int) {
    const char byte = 1;
    // The pipe is nonblocking, so a full one cannot stall the handler; the bytes already waiting
    // in it still wake the main thread.
    [[maybe_unused]] const ssize_t written = write(wakePipe[1], &byte, 1);
}

}  // namespace

bool closeWindowOnTerminationSignals(platform::Hwnd window) {
    if (pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    windowToClose = window;
    const platform::Hwnd listener = platform::createMessageWindow(
        [](platform::Hwnd, platform::UINT message, platform::WPARAM, platform::LPARAM) -> platform::LRESULT {
            if (message != kSignalArrived) return 0;
            char bytes[16];
            // Empties the pipe, so signals that piled up lead to one WM_CLOSE.
            while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
            }
            platform::postMessage(windowToClose, platform::WM_CLOSE, 0, 0);
            return 0;
        });
    if (listener == 0 || !platform::watchSocket(wakePipe[0], listener, kSignalArrived, platform::FD_READ)) return false;

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0;
}

}  // namespace corvane
