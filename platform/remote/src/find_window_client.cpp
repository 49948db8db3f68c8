// findWindow's remote half, the asking side: one short connection per
// question to each peer's socket in the runtime folder, bounded in time.

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "find_window_remote.h"
#include "platform/find_window.h"
#include "platform/runtime_folder.h"

namespace platform::detail::remote {

namespace {

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd waiting{fd, events, 0};
        const int ready = poll(&waiting, 1, remainingMs(deadline));
        if (ready > 0) return (waiting.revents & (events | POLLHUP | POLLERR)) != 0;
        if (ready == 0) return false;
        if (errno != EINTR) return false;
    }
}

bool writeAll(int fd, const std::string& bytes, Clock::time_point deadline) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLOUT, deadline)) return false;
        } else {
            return false;
        }
    }
    return true;
}

bool readAll(int fd, void* into, std::size_t size, Clock::time_point deadline) {
    auto* bytes = static_cast<char*>(into);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::recv(fd, bytes + done, size - done, 0);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n == 0) {
            return false;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitFor(fd, POLLIN, deadline)) return false;
        } else {
            return false;
        }
    }
    return true;
}

class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }

    // Connects to a peer's socket; a socket nobody listens on any more is
    // the leftover of a process that ended without removing it.
    bool open(const std::string& path, Clock::time_point deadline) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) return false;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return false;
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            if (errno == ECONNREFUSED) {
                ::unlink(path.c_str());
                return false;
            }
            // A listener whose backlog is full: the connection completes
            // once it accepts, or the wait runs out.
            if (errno != EAGAIN && errno != EINPROGRESS) return false;
            if (!waitFor(fd_, POLLOUT, deadline)) return false;
            int error = 0;
            socklen_t length = sizeof error;
            if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return false;
        }
        return peerIsSameUser();
    }

private:
    // The folder is private already; the peer's credentials are checked as
    // well, so that a socket planted by anyone else is never believed.
    bool peerIsSameUser() const {
        ucred credentials{};
        socklen_t length = sizeof credentials;
        if (getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
        return credentials.uid == geteuid();
    }

    int fd_ = -1;
};

// One question to one peer; false when it could not be asked or answered in time.
bool ask(const std::string& path, const Request& request, const std::string& texts, int waitMs, Answer& answer) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    Connection connection;
    if (!connection.open(path, deadline)) return false;
    std::string bytes(reinterpret_cast<const char*>(&request), sizeof request);
    bytes += texts;
    if (!writeAll(connection.fd(), bytes, deadline)) return false;
    if (!readAll(connection.fd(), &answer, sizeof answer, deadline)) return false;
    return answer.magic == kMagic;
}

// The peers' process ids in ascending order, from the socket names.
std::vector<pid_t> peers(const std::string& folder) {
    std::vector<pid_t> found;
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return found;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() <= 5 || name.compare(name.size() - 5, 5, ".sock") != 0) continue;
        const std::string digits = name.substr(0, name.size() - 5);
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        if (digits.size() > 9) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (pid > 0 && pid != getpid()) found.push_back(pid);
    }
    closedir(listing);
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

std::string socketPath(const std::string& folder, pid_t pid) { return folder + "/" + std::to_string(pid) + ".sock"; }

std::optional<RemoteWindow> findRemoteWindow(const char* className, const char* windowName) {
    const std::string folder = runtimeFolder();
    if (folder.empty()) return std::nullopt;
    Request request;
    request.kind = kFind;
    std::string texts;
    if (className != nullptr) {
        request.flags |= kHasClass;
        request.classLength = static_cast<std::uint32_t>(std::strlen(className));
        texts += className;
    }
    if (windowName != nullptr) {
        request.flags |= kHasTitle;
        request.titleLength = static_cast<std::uint32_t>(std::strlen(windowName));
        texts += windowName;
    }
    if (request.classLength > kMaxText || request.titleLength > kMaxText) return std::nullopt;
    for (pid_t pid : peers(folder)) {
        Answer answer;
        if (!ask(socketPath(folder, pid), request, texts, kRemoteLookupWaitMs, answer)) continue;
        if (answer.status == kOk && answer.value != 0) return RemoteWindow{pid, answer.token, answer.value};
    }
    return std::nullopt;
}

bool callRemoteWindow(const RemoteWindow& window, Kind kind, UINT message, WPARAM wParam, LPARAM lParam,
                      LRESULT* result) {
    *result = 0;
    const std::string folder = runtimeFolder();
    if (folder.empty()) return false;
    Request request;
    request.kind = kind;
    request.token = window.token;
    request.hwnd = window.hwnd;
    request.message = message;
    request.wParam = static_cast<std::uint64_t>(wParam);
    request.lParam = static_cast<std::int64_t>(lParam);
    Answer answer;
    const int waitMs = kind == kSend ? kRemoteSendWaitMs : kRemoteLookupWaitMs;
    if (!ask(socketPath(folder, window.pid), request, {}, waitMs, answer)) return false;
    if (answer.status != kOk || answer.token != window.token) return false;
    *result = static_cast<LRESULT>(answer.value);
    return true;
}

}  // namespace platform::detail::remote
