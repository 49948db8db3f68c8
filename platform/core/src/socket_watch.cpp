// Socket notices on the main thread through Qt's socket notifiers. Readiness
// is level-triggered underneath; a notifier is switched off while its notice
// is handled, and stays off where repeating it could only spin: after the
// hang-up notice, and after the one FD_WRITE of a watchSocket call.

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <unordered_map>

#include "platform/socket_watch.h"
#include "platform/window_registry.h"
#include "thread_queue.h"

namespace platform {

namespace {

struct SocketWatch {
    Hwnd hwnd = 0;
    UINT message = 0;
    long events = 0;
    std::uint64_t generation = 0;
    QSocketNotifier* readable = nullptr;
    QSocketNotifier* writable = nullptr;
};

std::unordered_map<int, SocketWatch> watches;  // main thread only
std::uint64_t nextGeneration = 1;
QSocketNotifier* delivering = nullptr;  // the notifier whose notice is being handled

void dispose(QSocketNotifier* notifier) {
    if (notifier == nullptr) return;
    notifier->setEnabled(false);
    // A notifier must not be deleted from within its own signal.
    if (notifier == delivering) {
        notifier->deleteLater();
    } else {
        delete notifier;
    }
}

void removeWatch(std::unordered_map<int, SocketWatch>::iterator watch) {
    dispose(watch->second.readable);
    dispose(watch->second.writable);
    watches.erase(watch);
}

int pendingError(int fd) {
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return 0;
    return error;
}

bool isListening(int fd) {
    int listening = 0;
    socklen_t length = sizeof listening;
    return getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) == 0 && listening != 0;
}

// Hands one notice to the window; false when the watch went away or was
// replaced meanwhile (its notifier then belongs to nobody).
bool deliver(int fd, QSocketNotifier* notifier, long event, int error) {
    auto watch = watches.find(fd);
    const Hwnd hwnd = watch->second.hwnd;
    const UINT message = watch->second.message;
    const std::uint64_t generation = watch->second.generation;
    delivering = notifier;
    detail::callWindowProcedure(hwnd, message, static_cast<WPARAM>(fd),
                                static_cast<LPARAM>((static_cast<std::uint32_t>(error & 0xFFFF) << 16) |
                                                    static_cast<std::uint32_t>(event)));
    delivering = nullptr;
    watch = watches.find(fd);
    return watch != watches.end() && watch->second.generation == generation;
}

void onReadable(int fd) {
    auto watch = watches.find(fd);
    if (watch == watches.end()) return;
    if (!isWindow(watch->second.hwnd)) {
        removeWatch(watch);
        return;
    }
    QSocketNotifier* notifier = watch->second.readable;
    const long events = watch->second.events;
    notifier->setEnabled(false);

    long event = FD_READ;
    bool hungUp = false;
    if ((events & FD_ACCEPT) != 0 && isListening(fd)) {
        event = FD_ACCEPT;
    } else {
        pollfd state{fd, POLLIN | POLLRDHUP, 0};
        int unread = 0;
        if (poll(&state, 1, 0) == 1 && (state.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0 &&
            (ioctl(fd, FIONREAD, &unread) != 0 || unread == 0)) {
            hungUp = true;
            event = (events & FD_CLOSE) != 0 ? FD_CLOSE : FD_READ;
        }
    }
    // A readiness the window did not ask for stays switched off rather than
    // waking us again and again.
    if ((events & event) == 0) return;
    const int error = pendingError(fd);
    if (deliver(fd, notifier, event, error) && !hungUp) notifier->setEnabled(true);
}

void onWritable(int fd) {
    auto watch = watches.find(fd);
    if (watch == watches.end()) return;
    if (!isWindow(watch->second.hwnd)) {
        removeWatch(watch);
        return;
    }
    QSocketNotifier* notifier = watch->second.writable;
    notifier->setEnabled(false);
    deliver(fd, notifier, FD_WRITE, pendingError(fd));
}

}  // namespace

bool watchSocket(int fd, Hwnd hwnd, UINT message, long events) {
    if (!detail::isMainThread() || fd < 0 || (events & ~(FD_READ | FD_WRITE | FD_ACCEPT | FD_CLOSE)) != 0 ||
        windowFromHandle(hwnd) == nullptr) {
        return false;
    }
    if (auto old = watches.find(fd); old != watches.end()) removeWatch(old);
    if (events == 0) return true;
    SocketWatch& watch = watches[fd];
    watch.hwnd = hwnd;
    watch.message = message;
    watch.events = events;
    watch.generation = nextGeneration++;
    if ((events & (FD_READ | FD_ACCEPT | FD_CLOSE)) != 0) {
        watch.readable = new QSocketNotifier(fd, QSocketNotifier::Read);
        QObject::connect(watch.readable, &QSocketNotifier::activated, [fd] { onReadable(fd); });
    }
    if ((events & FD_WRITE) != 0) {
        watch.writable = new QSocketNotifier(fd, QSocketNotifier::Write);
        QObject::connect(watch.writable, &QSocketNotifier::activated, [fd] { onWritable(fd); });
    }
    return true;
}

bool unwatchSocket(int fd) {
    if (!detail::isMainThread()) return false;
    const auto watch = watches.find(fd);
    if (watch == watches.end()) return false;
    removeWatch(watch);
    return true;
}

namespace detail {

void releaseSocketWatches(Hwnd hwnd) {
    for (auto watch = watches.begin(); watch != watches.end();) {
        if (watch->second.hwnd == hwnd) {
            auto next = std::next(watch);
            removeWatch(watch);
            watch = next;
        } else {
            ++watch;
        }
    }
}

}  // namespace detail

}  // namespace platform
