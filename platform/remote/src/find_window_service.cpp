// findWindow's and broadcastSystemMessage's remote half, the answering side:
// this process's socket in the runtime folder, served on the main thread
// through socket notices.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "find_window_remote.h"
#include "platform/find_window.h"
#include "platform/messaging.h"
#include "platform/runtime_folder.h"
#include "platform/socket_watch.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace platform {

namespace {

using namespace detail::remote;

using Clock = std::chrono::steady_clock;

constexpr UINT kListenNotice = WM_USER + 1;
constexpr UINT kClientNotice = WM_USER + 2;
// Questions are answered at once, so more than a few open connections mean
// clients that connect and say nothing. Beyond this many, the one that has
// waited longest without asking makes room for the newcomer: turning the
// newcomer away instead would let a crowd of silent ones keep out every
// honest asker, who writes its question the moment it connects.
constexpr std::size_t kMaxClients = 32;
// An asker writes its whole question right after connecting; one that has
// not within this time never will, and would keep its place from those
// that do.
constexpr auto kSilentClientLimit = std::chrono::milliseconds(1000);
// How often the open connections are checked for that, while there are any.
constexpr TimerId kSilentClientTimer = 1;
constexpr unsigned kSilentClientCheckMs = 200;
constexpr std::size_t kMaxRequestBytes = sizeof(Request) + 2 * kMaxText;

std::uint64_t randomToken() {
    std::random_device source;
    std::uint64_t token = 0;
    while (token == 0) token = (static_cast<std::uint64_t>(source()) << 32) ^ source();
    return token;
}

class WindowService {
public:
    bool start(std::string* error);
    void stop();
    bool serving() const { return listener_ >= 0; }
    // At process exit only the socket file matters: remove it.
    // Only by the process that made it: a forked child that exits normally
    // must not take its parent's socket away.
    void removeSocketFile() const {
        if (!path_.empty() && owner_ == getpid()) ::unlink(path_.c_str());
    }

private:
    // A connection whose question is still coming in.
    struct Client {
        std::string bytes;
        Clock::time_point connected;
    };

    LRESULT onNotice(UINT message, WPARAM wParam, LPARAM lParam);
    void accept();
    void read(int fd);
    void drop(int fd);
    void dropSilentClients();
    void dropLongestWaiting();
    Answer answer(const Request& request, const std::string& texts);

    Hwnd window_ = 0;
    int listener_ = -1;
    std::string path_;
    std::uint64_t token_ = 0;
    pid_t owner_ = 0;
    std::unordered_map<int, Client> clients_;
};

bool fail(std::string* error, const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
}

bool WindowService::start(std::string* error) {
    if (serving()) return true;
    const std::string folder = runtimeFolder(error);
    if (folder.empty()) return false;
    const std::string path = socketPath(folder, getpid());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return fail(error, "socket path too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(error, std::string("cannot make a socket: ") + std::strerror(errno));
    // A socket of an earlier process with our process id is a leftover.
    ::unlink(path.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
        const std::string why = std::string("cannot serve ") + path + ": " + std::strerror(errno);
        ::close(fd);
        return fail(error, why);
    }
    ::chmod(path.c_str(), 0600);
    const Hwnd window = createMessageWindow(
        [this](Hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return onNotice(message, wParam, lParam); });
    if (window == 0 || !watchSocket(fd, window, kListenNotice, FD_ACCEPT)) {
        if (window != 0) destroyWindow(window);
        ::close(fd);
        ::unlink(path.c_str());
        return fail(error, "the window service runs on the main thread only");
    }
    window_ = window;
    listener_ = fd;
    path_ = path;
    owner_ = getpid();
    token_ = randomToken();
    return true;
}

void WindowService::stop() {
    if (!serving()) return;
    for (const auto& [fd, client] : clients_) {
        unwatchSocket(fd);
        ::close(fd);
    }
    clients_.clear();
    killTimer(window_, kSilentClientTimer);
    unwatchSocket(listener_);
    ::close(listener_);
    listener_ = -1;
    removeSocketFile();
    path_.clear();
    destroyWindow(window_);
    window_ = 0;
}

LRESULT WindowService::onNotice(UINT message, WPARAM wParam, LPARAM lParam) {
    const int fd = static_cast<int>(wParam);
    if (message == kListenNotice) {
        accept();
    } else if (message == WM_TIMER && wParam == kSilentClientTimer) {
        dropSilentClients();
    } else if (message == kClientNotice) {
        if (selectEvent(lParam) == FD_CLOSE) {
            drop(fd);
        } else {
            read(fd);
        }
    }
    return 0;
}

void WindowService::accept() {
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        ucred credentials{};
        socklen_t length = sizeof credentials;
        const bool sameUser = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
                              credentials.uid == geteuid();
        if (!sameUser) {
            ::close(fd);
            continue;
        }
        if (clients_.size() >= kMaxClients) dropLongestWaiting();
        if (!watchSocket(fd, window_, kClientNotice, FD_READ | FD_CLOSE)) {
            ::close(fd);
            continue;
        }
        clients_.emplace(fd, Client{std::string(), Clock::now()});
        // The check runs while connections are open; an idle service sleeps.
        if (clients_.size() == 1) setTimer(window_, kSilentClientTimer, kSilentClientCheckMs);
        // An asker's question is usually there already: answered now, it
        // cannot be made to give way to a crowd that keeps connecting.
        read(fd);
        // Its message may have ended the service (a close message).
        if (!serving()) return;
    }
}

void WindowService::dropLongestWaiting() {
    auto longest = clients_.begin();
    for (auto client = clients_.begin(); client != clients_.end(); ++client) {
        if (client->second.connected < longest->second.connected) longest = client;
    }
    if (longest != clients_.end()) drop(longest->first);
}

void WindowService::drop(int fd) {
    if (clients_.erase(fd) == 0) return;
    unwatchSocket(fd);
    ::close(fd);
}

void WindowService::dropSilentClients() {
    const Clock::time_point now = Clock::now();
    std::vector<int> silent;
    for (const auto& [fd, client] : clients_) {
        if (now - client.connected >= kSilentClientLimit) silent.push_back(fd);
    }
    for (int fd : silent) drop(fd);
    if (clients_.empty()) killTimer(window_, kSilentClientTimer);
}

void WindowService::read(int fd) {
    auto client = clients_.find(fd);
    if (client == clients_.end()) return;
    char buffer[4096];
    bool askerGone = false;
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            client->second.bytes.append(buffer, static_cast<std::size_t>(n));
            if (client->second.bytes.size() > kMaxRequestBytes) return drop(fd);
            continue;
        }
        if (n == 0) {
            askerGone = true;
            break;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        return drop(fd);
    }
    const std::string& bytes = client->second.bytes;
    if (bytes.size() < sizeof(Request)) {
        if (askerGone) drop(fd);
        return;
    }
    Request request;
    std::memcpy(&request, bytes.data(), sizeof request);
    if (request.magic != kMagic || request.classLength > kMaxText || request.titleLength > kMaxText) return drop(fd);
    const std::size_t total = sizeof request + request.classLength + request.titleLength;
    if (bytes.size() < total) {
        if (askerGone) drop(fd);
        return;
    }
    // An asker that stopped waiting before this process took its question
    // in (this process was busy or stopped) gets nothing done, except a
    // broadcast: its windows get that late rather than never, just as if
    // the broadcaster had waited for them.
    if (askerGone && request.kind != kBroadcast) return drop(fd);
    const std::string texts = bytes.substr(sizeof request, total - sizeof request);
    // The connection leaves the table before the window gets the message:
    // its procedure may stop the service (a WM_CLOSE that ends the program),
    // which closes every connection still listed.
    clients_.erase(client);
    unwatchSocket(fd);
    const Answer reply = answer(request, texts);
    ::send(fd, &reply, sizeof reply, MSG_NOSIGNAL);
    ::close(fd);
}

Answer WindowService::answer(const Request& request, const std::string& texts) {
    Answer reply;
    reply.token = token_;
    if (request.kind == kFind) {
        const std::string className = texts.substr(0, request.classLength);
        const std::string title = texts.substr(request.classLength);
        const Hwnd found = findLocalWindow((request.flags & kHasClass) ? className.c_str() : nullptr,
                                           (request.flags & kHasTitle) ? title.c_str() : nullptr);
        reply.status = found != 0 ? kOk : kNotFound;
        reply.value = found;
        return reply;
    }
    const auto wParam = static_cast<WPARAM>(request.wParam);
    const auto lParam = static_cast<LPARAM>(request.lParam);
    if (request.kind == kBroadcast) {
        if (!crossesProcesses(request.message)) {
            reply.status = kRefused;
            return reply;
        }
        // A window's procedure may destroy others (or itself) meanwhile:
        // each is asked for as it comes.
        std::uint64_t reached = 0;
        for (Hwnd window : findableLocalWindows()) {
            if (!isFindableLocalWindow(window)) continue;
            sendMessage(window, request.message, wParam, lParam);
            ++reached;
        }
        reply.status = kOk;
        reply.value = reached;
        return reply;
    }
    const auto hwnd = static_cast<Hwnd>(request.hwnd);
    if (request.token != token_ || !isFindableLocalWindow(hwnd)) {
        reply.status = kGone;
        return reply;
    }
    if (!crossesProcesses(request.message)) {
        reply.status = kRefused;
        return reply;
    }
    if (request.kind == kSend) {
        reply.value = static_cast<std::uint64_t>(sendMessage(hwnd, request.message, wParam, lParam));
        reply.status = kOk;
    } else if (request.kind == kPost) {
        reply.status = postMessage(hwnd, request.message, wParam, lParam) ? kOk : kGone;
    } else {
        reply.status = kRefused;
    }
    return reply;
}

WindowService& service() {
    static auto* instance = new WindowService;
    return *instance;
}

// A process that ends without stopping the service still takes its socket
// file along; a crash leaves it for the next asker to remove.
struct SocketFileRemover {
    ~SocketFileRemover() { service().removeSocketFile(); }
} remover;

}  // namespace

bool startWindowService(std::string* error) { return service().start(error); }

void stopWindowService() { service().stop(); }

}  // namespace platform
