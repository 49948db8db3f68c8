// findWindow's remote half, the asking side: one short connection per
// question to each peer's socket in the runtime folder. A lookup, and a
// broadcast, asks every peer at once and waits for them together, within
// one bounded wait.

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "find_window_remote.h"
#include "platform/broadcast.h"
#include "platform/find_window.h"
#include "platform/runtime_folder.h"

namespace platform {

namespace detail::remote {

namespace {

using Clock = std::chrono::steady_clock;

// Less than this left of a wait is not worth asking with: a live peer needs
// a scheduling round or two, and one that misses a wait this short has not
// shown that it stalls.
constexpr auto kLeastWait = std::chrono::milliseconds(10);

int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The open RemoteCallScope of this thread: its shared deadline and the
// lookups answered within it.
struct CallScope {
    int depth = 0;
    Clock::time_point deadline;
    std::map<std::string, std::optional<RemoteWindow>> lookups;
};

thread_local CallScope callScope;

// The deadline of one remote call: its own wait, or what is left of the
// open scope's when that ends sooner.
Clock::time_point callDeadline(int waitMs = kRemoteWaitMs) {
    const Clock::time_point own = Clock::now() + std::chrono::milliseconds(waitMs);
    return callScope.depth > 0 ? std::min(own, callScope.deadline) : own;
}

// Peers that let a lookup's wait run out, and until when they are left out.
struct SkippedPeers {
    std::mutex mutex;
    std::map<pid_t, Clock::time_point> until;

    bool skipped(pid_t pid) {
        std::lock_guard lock(mutex);
        const auto found = until.find(pid);
        if (found == until.end()) return false;
        if (found->second > Clock::now()) return true;
        until.erase(found);
        return false;
    }
    void skip(pid_t pid) {
        std::lock_guard lock(mutex);
        until[pid] = Clock::now() + std::chrono::milliseconds(kRemoteSkipMs);
    }
};

SkippedPeers& skippedPeers() {
    static auto* instance = new SkippedPeers;
    return *instance;
}

// One question to one peer, in flight: the request goes out, the fixed-size
// answer comes back, all without blocking.
class Question {
public:
    enum class State { Writing, Reading, Answered, Failed };

    Question(pid_t pid, const std::string& path, const std::string& bytes) : pid_(pid), out_(bytes) {
        open(path);
        if (state_ == State::Writing) write();
    }
    Question(const Question&) = delete;
    Question& operator=(const Question&) = delete;
    Question(Question&& other) noexcept
        : pid_(other.pid_), fd_(std::exchange(other.fd_, -1)), state_(other.state_), out_(std::move(other.out_)),
          sent_(other.sent_), answer_(other.answer_), received_(other.received_) {}
    ~Question() {
        if (fd_ >= 0) ::close(fd_);
    }

    pid_t pid() const { return pid_; }
    int fd() const { return fd_; }
    State state() const { return state_; }
    bool pending() const { return state_ == State::Writing || state_ == State::Reading; }
    const Answer& answer() const { return answer_; }
    short events() const { return state_ == State::Writing ? POLLOUT : POLLIN; }

    void onReady() {
        if (state_ == State::Writing) write();
        if (state_ == State::Reading) read();
    }

private:
    // A Unix socket connects at once or not at all: a listener whose backlog
    // is full takes no questions now. One nobody listens on any more is the
    // leftover of a process that ended without removing it.
    void open(const std::string& path) {
        state_ = State::Failed;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) return;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return;
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            if (errno == ECONNREFUSED) ::unlink(path.c_str());
            return;
        }
        if (peerIsSameUser()) state_ = State::Writing;
    }

    // The folder is private already; the peer's credentials are checked as
    // well, so that a socket planted by anyone else is never believed.
    bool peerIsSameUser() const {
        ucred credentials{};
        socklen_t length = sizeof credentials;
        if (getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
        return credentials.uid == geteuid();
    }

    void write() {
        const Progress progress = transfer(out_.size(), sent_, [this] {
            return ::send(fd_, out_.data() + sent_, out_.size() - sent_, MSG_NOSIGNAL);
        });
        if (progress == Progress::Done) state_ = State::Reading;
        if (progress == Progress::Failed) state_ = State::Failed;
    }

    void read() {
        const Progress progress = transfer(sizeof answer_, received_, [this] {
            return ::recv(fd_, reinterpret_cast<char*>(&answer_) + received_, sizeof answer_ - received_, 0);
        });
        if (progress == Progress::Done) state_ = answer_.magic == kMagic ? State::Answered : State::Failed;
        if (progress == Progress::Failed) state_ = State::Failed;
    }

    enum class Progress { Done, Blocked, Failed };

    // Repeats step (a send or recv of what is left) until size bytes are
    // done or the socket would block. An end of the stream is a failure: the
    // other side owes us the rest.
    template <typename Step>
    static Progress transfer(std::size_t size, std::size_t& done, Step step) {
        while (done < size) {
            const ssize_t n = step();
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return Progress::Blocked;
            } else {
                return Progress::Failed;
            }
        }
        return Progress::Done;
    }

    pid_t pid_;
    int fd_ = -1;
    State state_ = State::Failed;
    std::string out_;
    std::size_t sent_ = 0;
    Answer answer_;
    std::size_t received_ = 0;
};

// The first question, in order, answered with decides(answer) true; while
// waitForEarlier, only when every question before it has settled.
int firstDecided(const std::vector<Question>& questions, bool (*decides)(const Answer&), bool waitForEarlier,
                 bool& undecided) {
    undecided = false;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        if (questions[i].pending()) {
            undecided = true;
            if (waitForEarlier) return -1;
        } else if (questions[i].state() == Question::State::Answered && decides(questions[i].answer())) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Waits until the questions settle the matter: the first one in their order
// answered with decides(answer) true. An earlier question is waited for as
// long as the deadline allows; at the deadline the first one answered so far
// wins, and the questions still pending are the ones that missed it. -1 when
// none decides.
int settle(std::vector<Question>& questions, Clock::time_point deadline, bool (*decides)(const Answer&)) {
    for (;;) {
        bool undecided = false;
        const int decided = firstDecided(questions, decides, true, undecided);
        if (decided >= 0 || !undecided) return decided;

        std::vector<pollfd> waiting;
        std::vector<Question*> asked;
        for (Question& question : questions) {
            if (!question.pending()) continue;
            waiting.push_back(pollfd{question.fd(), question.events(), 0});
            asked.push_back(&question);
        }
        const int ready = ::poll(waiting.data(), waiting.size(), remainingMs(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return firstDecided(questions, decides, false, undecided);
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            if (waiting[i].revents != 0) asked[i]->onReady();
        }
    }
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

bool foundWindow(const Answer& answer) { return answer.status == kOk && answer.value != 0; }
bool anyAnswer(const Answer&) { return true; }
// Nothing settles a broadcast early: every peer is waited for.
bool noAnswer(const Answer&) { return false; }

std::string lookupKey(const Request& request, const std::string& texts) {
    return std::to_string(request.flags) + ":" + std::to_string(request.classLength) + ":" + texts;
}

std::optional<RemoteWindow> lookUp(const Request& request, const std::string& texts) {
    const std::string folder = runtimeFolder();
    if (folder.empty()) return std::nullopt;
    const Clock::time_point deadline = callDeadline();
    if (deadline - Clock::now() < kLeastWait) return std::nullopt;
    std::string bytes(reinterpret_cast<const char*>(&request), sizeof request);
    bytes += texts;
    std::vector<Question> questions;
    for (pid_t pid : peers(folder)) {
        if (!skippedPeers().skipped(pid)) questions.emplace_back(pid, socketPath(folder, pid), bytes);
    }
    const int found = settle(questions, deadline, foundWindow);
    for (const Question& question : questions) {
        if (question.pending()) skippedPeers().skip(question.pid());
    }
    if (found < 0) return std::nullopt;
    const Question& answered = questions[static_cast<std::size_t>(found)];
    return RemoteWindow{answered.pid(), answered.answer().token, answered.answer().value};
}

}  // namespace

std::string socketPath(const std::string& folder, pid_t pid) { return folder + "/" + std::to_string(pid) + ".sock"; }

std::optional<RemoteWindow> findRemoteWindow(const char* className, const char* windowName) {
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
    if (callScope.depth == 0) return lookUp(request, texts);
    const std::string key = lookupKey(request, texts);
    const auto known = callScope.lookups.find(key);
    if (known != callScope.lookups.end()) return known->second;
    const std::optional<RemoteWindow> window = lookUp(request, texts);
    callScope.lookups.emplace(key, window);
    return window;
}

bool callRemoteWindow(const RemoteWindow& window, Kind kind, UINT message, WPARAM wParam, LPARAM lParam,
                      LRESULT* result) {
    *result = 0;
    const std::string folder = runtimeFolder();
    if (folder.empty()) return false;
    const Clock::time_point deadline = callDeadline();
    if (deadline - Clock::now() < kLeastWait) return false;
    Request request;
    request.kind = kind;
    request.token = window.token;
    request.hwnd = window.hwnd;
    request.message = message;
    request.wParam = static_cast<std::uint64_t>(wParam);
    request.lParam = static_cast<std::int64_t>(lParam);
    std::vector<Question> questions;
    questions.emplace_back(window.pid, socketPath(folder, window.pid),
                           std::string(reinterpret_cast<const char*>(&request), sizeof request));
    // A peer that is slow to answer a message is not left out of lookups: its
    // window is there, and the message may well be carried out.
    if (settle(questions, deadline, anyAnswer) != 0) return false;
    const Answer& answer = questions.front().answer();
    if (answer.status != kOk || answer.token != window.token) return false;
    *result = static_cast<LRESULT>(answer.value);
    return true;
}

bool broadcastToPeers(UINT message, WPARAM wParam, LPARAM lParam, int* reached, std::string* error,
                      std::vector<long>* late) {
    *reached = 0;
    const std::string folder = runtimeFolder(error);
    if (folder.empty()) return false;
    const Clock::time_point deadline = callDeadline(kBroadcastWaitMs);
    if (deadline - Clock::now() < kLeastWait) return true;
    Request request;
    request.kind = kBroadcast;
    request.message = message;
    request.wParam = static_cast<std::uint64_t>(wParam);
    request.lParam = static_cast<std::int64_t>(lParam);
    const std::string bytes(reinterpret_cast<const char*>(&request), sizeof request);
    std::vector<Question> questions;
    for (pid_t pid : peers(folder)) questions.emplace_back(pid, socketPath(folder, pid), bytes);
    settle(questions, deadline, noAnswer);
    // A count beyond any real number of windows is cut, so the sum stays an int.
    for (const Question& question : questions) {
        if (question.state() == Question::State::Answered && question.answer().status == kOk) {
            *reached += static_cast<int>(std::min<std::uint64_t>(question.answer().value, 1u << 16));
        } else if (late != nullptr && question.pending()) {
            late->push_back(static_cast<long>(question.pid()));
        }
    }
    return true;
}

}  // namespace detail::remote

RemoteCallScope::RemoteCallScope() {
    auto& scope = detail::remote::callScope;
    outermost_ = scope.depth++ == 0;
    if (outermost_) {
        scope.deadline = detail::remote::Clock::now() + std::chrono::milliseconds(kRemoteWaitMs);
        scope.lookups.clear();
    }
}

RemoteCallScope::~RemoteCallScope() {
    auto& scope = detail::remote::callScope;
    --scope.depth;
    if (outermost_) scope.lookups.clear();
}

}  // namespace platform
