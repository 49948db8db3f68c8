/*
 * Gives a test its own runtime folder, starts and reaps child processes, and reads back the text
 * file they append to. A PrivateRuntime has to exist before a child is started, because the child
 * inherits XDG_RUNTIME_DIR. Record holds nothing but a path and reads the file anew for each
 * query, so lines from other processes show up at the next call and waiting is plain polling.
 * SilentPeer works on a thread of its own, which its destructor stops and joins.
 */
#include "stand_in_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace playdeck_test {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

PrivateRuntime::PrivateRuntime() {
    // mkdtemp writes the final name into this buffer, so it must be a writable array.
    char pattern[] = "/tmp/pdrt-XXXXXX";
    folder_ = mkdtemp(pattern);
    if (const char* previous = std::getenv("XDG_RUNTIME_DIR")) {
        hadPrevious_ = true;
        previous_ = previous;
    }
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
}

PrivateRuntime::~PrivateRuntime() {
    if (hadPrevious_) {
        setenv("XDG_RUNTIME_DIR", previous_.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::string> Record::lines() const {
    std::vector<std::string> result;
    std::ifstream in(path_);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

std::vector<std::string> Record::messages() const {
    std::vector<std::string> result;
    for (const std::string& line : lines()) {
        if (line.rfind("start ", 0) != 0 && line != "ready") result.push_back(line);
    }
    return result;
}

bool Record::waitFor(const std::string& text, int timeoutMs) const {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        for (const std::string& line : lines()) {
            if (line.rfind(text, 0) == 0) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::vector<pid_t> Record::starters() const {
    std::vector<pid_t> result;
    for (const std::string& line : lines()) {
        // Skips the six characters of "start "; atoi then stops at the next space, so "start 4711
        // 1 [a]" gives 4711.
        if (line.rfind("start ", 0) == 0) result.push_back(static_cast<pid_t>(std::atoi(line.c_str() + 6)));
    }
    return result;
}

void Record::endStarters() const {
    for (pid_t pid : starters()) {
        // Signal 0 only probes whether the process exists. The test for a positive id matters,
        // because kill takes 0 and negative ids as process groups.
        if (pid > 0 && kill(pid, 0) == 0) kill(pid, SIGTERM);
    }
}

SilentPeer::SilentPeer(const std::string& socketFolder, pid_t namedAs)
    : path_(socketFolder + "/" + std::to_string(namedAs) + ".sock") {
    mkdir(socketFolder.c_str(), 0700);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 64) != 0) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return;
    }
    // The socket is already listening, so a client may connect as soon as the constructor returns.
    // After a failure no thread is started and fd_ stays -1.
    thread_ = std::thread([this] { serve(); });
}

SilentPeer::~SilentPeer() {
    stop_ = true;
    // Must come before held_ is read: the thread fills that list without a lock.
    if (thread_.joinable()) thread_.join();
    for (int fd : held_) ::close(fd);
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
}

void SilentPeer::serve() {
    while (!stop_) {
        pollfd waiting{fd_, POLLIN, 0};
        // The 20 ms limit lets the loop notice stop_ even when nobody connects.
        if (poll(&waiting, 1, 20) <= 0) continue;
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        held_.push_back(client);
        ++accepted_;
    }
}

pid_t startProcess(const std::string& program, const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment) {
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Runs after the fork, so the extra variables reach the child and leave the test's own
        // environment unchanged.
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        execv(program.c_str(), argv.data());
        // Reached when execv fails; _exit skips the exit handlers copied from the test process.
        _exit(127);
    }
    return pid;
}

// Returns the raw waitpid status: 0 for a normal exit with code 0, but 256 for exit code 1.
int waitForEnd(pid_t pid, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (Clock::now() < deadline) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if (done < 0) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    // Blocks until the killed child is reaped, so no zombie remains.
    waitpid(pid, &status, 0);
    return -1;
}

}  // namespace playdeck_test
