// Socket notices on the main thread through one epoll set, itself watched by
// a single Qt socket notifier: a wake-up costs the same however many sockets
// sit idle, where a notifier per socket made Qt poll every one of them on
// every turn of the loop. Readiness is level-triggered underneath; a socket
// is taken out of the set where repeating its notice could only spin: after
// the hang-up notice, after the one FD_WRITE of a watchSocket call, and while
// a loop nested in its own notice would hear of it again.

#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <unordered_map>

#include "platform/socket_watch.h"
#include "platform/window_registry.h"
#include "thread_queue.h"

namespace platform {

namespace {

constexpr uint32_t kReadable = EPOLLIN | EPOLLRDHUP;
constexpr uint32_t kHangUp = EPOLLRDHUP | EPOLLHUP | EPOLLERR;
// Notices handed out per wake-up; the set stays ready while more wait.
constexpr int kNoticesPerWake = 128;

struct SocketWatch {
    Hwnd hwnd = 0;
    UINT message = 0;
    long events = 0;
    uint32_t generation = 0;
    bool listening = false;   // FD_ACCEPT is asked of a listening socket
    uint32_t armed = 0;       // what the epoll set holds for the socket now
    bool delivering = false;  // its notice is being handled
    uint32_t parked = 0;      // taken out while delivering; put back after
};

std::unordered_map<int, SocketWatch> watches;  // main thread only
uint32_t nextGeneration = 1;
int epollFd = -1;
QSocketNotifier* epollNotifier = nullptr;

void dispatchReady();

bool ensureEpollSet() {
    if (epollFd >= 0) return true;
    epollFd = epoll_create1(EPOLL_CLOEXEC);
    if (epollFd < 0) return false;
    // Lives as long as the process, like the main thread's queue.
    epollNotifier = new QSocketNotifier(epollFd, QSocketNotifier::Read);
    QObject::connect(epollNotifier, &QSocketNotifier::activated, [] { dispatchReady(); });
    return true;
}

// Puts the socket in the set with mask, or takes it out for 0 (even an empty
// mask would still report hang-ups and errors); renew also passes on a new
// generation with the same mask. False when the system refuses.
bool arm(int fd, SocketWatch& watch, uint32_t mask, bool renew = false) {
    if (mask == watch.armed && !(renew && mask != 0)) return true;
    if (mask == 0) {
        epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
        watch.armed = 0;
        return true;
    }
    epoll_event event{};
    event.events = mask;
    event.data.u64 = static_cast<uint32_t>(fd) | static_cast<uint64_t>(watch.generation) << 32;
    int done = epoll_ctl(epollFd, watch.armed != 0 ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &event);
    if (done != 0 && errno == EEXIST) done = epoll_ctl(epollFd, EPOLL_CTL_MOD, fd, &event);
    if (done != 0 && errno == ENOENT) done = epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event);
    watch.armed = done == 0 ? mask : 0;
    return done == 0;
}

void removeWatch(std::unordered_map<int, SocketWatch>::iterator watch) {
    arm(watch->first, watch->second, 0);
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
// replaced meanwhile.
bool deliver(int fd, long event, int error) {
    auto watch = watches.find(fd);
    const Hwnd hwnd = watch->second.hwnd;
    const UINT message = watch->second.message;
    const uint32_t generation = watch->second.generation;
    watch->second.delivering = true;
    detail::callWindowProcedure(hwnd, message, static_cast<WPARAM>(fd),
                                static_cast<LPARAM>((static_cast<std::uint32_t>(error & 0xFFFF) << 16) |
                                                    static_cast<std::uint32_t>(event)));
    watch = watches.find(fd);
    if (watch == watches.end() || watch->second.generation != generation) return false;
    watch->second.delivering = false;
    if (watch->second.parked != 0) {
        const uint32_t parked = watch->second.parked;
        watch->second.parked = 0;
        arm(fd, watch->second, parked);
    }
    return true;
}

// One socket's readiness as epoll reported it: FD_WRITE first (a connect has
// completed), then the readable side.
void onReady(int fd, uint32_t generation, uint32_t ready) {
    auto watch = watches.find(fd);
    if (watch == watches.end()) {
        // Closed without being unwatched while another process still holds
        // the socket: its entry would keep the set ready for nothing.
        epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
        return;
    }
    if (watch->second.generation != generation) return;  // replaced since epoll spoke
    if (!isWindow(watch->second.hwnd)) {
        removeWatch(watch);
        return;
    }
    SocketWatch& state = watch->second;
    if (state.delivering) {
        // A loop run from inside this socket's own notice: quiet until it returns.
        if (state.parked == 0) state.parked = state.armed;
        arm(fd, state, 0);
        return;
    }
    const int error = (ready & EPOLLERR) != 0 ? pendingError(fd) : 0;
    if ((state.armed & EPOLLOUT) != 0 && (ready & (EPOLLOUT | EPOLLERR | EPOLLHUP)) != 0) {
        arm(fd, state, state.armed & ~EPOLLOUT);
        if (!deliver(fd, FD_WRITE, error)) return;
        watch = watches.find(fd);
    }
    SocketWatch& after = watch->second;
    if ((after.armed & EPOLLIN) == 0 || (ready & (EPOLLIN | kHangUp)) == 0) return;

    long event = FD_READ;
    bool hungUp = false;
    if ((after.events & FD_ACCEPT) != 0 && after.listening) {
        event = FD_ACCEPT;
    } else if ((ready & kHangUp) != 0) {
        int unread = 0;
        if (ioctl(fd, FIONREAD, &unread) != 0 || unread == 0) {
            hungUp = true;
            event = (after.events & FD_CLOSE) != 0 ? FD_CLOSE : FD_READ;
        }
    }
    // A readiness the window did not ask for stays switched off rather than
    // waking us again and again; so does the hang-up once told.
    if ((after.events & event) == 0 || hungUp) arm(fd, after, after.armed & ~kReadable);
    if ((after.events & event) == 0) return;
    deliver(fd, event, error);
}

void dispatchReady() {
    epoll_event ready[kNoticesPerWake];
    const int count = epoll_wait(epollFd, ready, kNoticesPerWake, 0);
    for (int i = 0; i < count; ++i) {
        const auto fd = static_cast<int>(ready[i].data.u64 & 0xFFFFFFFFu);
        const auto generation = static_cast<uint32_t>(ready[i].data.u64 >> 32);
        onReady(fd, generation, ready[i].events);
    }
}

}  // namespace

bool watchSocket(int fd, Hwnd hwnd, UINT message, long events) {
    if (!detail::isMainThread() || fd < 0 || (events & ~(FD_READ | FD_WRITE | FD_ACCEPT | FD_CLOSE)) != 0 ||
        windowFromHandle(hwnd) == nullptr || !ensureEpollSet()) {
        return false;
    }
    if (auto old = watches.find(fd); old != watches.end()) {
        if (events == 0) {
            removeWatch(old);
            return true;
        }
    } else if (events == 0) {
        return true;
    }
    SocketWatch& watch = watches[fd];
    const uint32_t armed = watch.armed;
    watch = SocketWatch{};
    watch.armed = armed;  // still in the set: a change, not an addition
    watch.hwnd = hwnd;
    watch.message = message;
    watch.events = events;
    watch.generation = nextGeneration++;
    watch.listening = (events & FD_ACCEPT) != 0 && isListening(fd);
    uint32_t mask = 0;
    if ((events & (FD_READ | FD_ACCEPT | FD_CLOSE)) != 0) mask |= kReadable;
    if ((events & FD_WRITE) != 0) mask |= EPOLLOUT;
    if (!arm(fd, watch, mask, true)) {
        watches.erase(fd);
        return false;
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
