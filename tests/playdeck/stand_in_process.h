#pragma once
// Tests' side of the stand-in player: a private runtime folder (so parallel
// tests and a real player on the desktop never meet), the stand-in started
// as a separate process, and what it recorded.

#include <sys/types.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace playdeck_test {

// A temporary folder made private to the test process: XDG_RUNTIME_DIR
// points into it for this process and every process started from it.
class PrivateRuntime {
public:
    PrivateRuntime();
    ~PrivateRuntime();
    PrivateRuntime(const PrivateRuntime&) = delete;
    PrivateRuntime& operator=(const PrivateRuntime&) = delete;
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    std::string previous_;
    bool hadPrevious_ = false;
};

// The stand-in's record file: its lines, and the processes that wrote them.
class Record {
public:
    explicit Record(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }
    std::vector<std::string> lines() const;
    // The lines without "start" and "ready": the messages received.
    std::vector<std::string> messages() const;
    // Waits (bounded) until some line equals or starts with text.
    bool waitFor(const std::string& text, int timeoutMs = 15000) const;
    // The process ids of every "start" line.
    std::vector<pid_t> starters() const;
    // Ends every process that wrote a "start" line and still runs, by its id.
    void endStarters() const;

private:
    std::string path_;
};

// A peer in a runtime folder that accepts every connection and never
// answers, as a process does that hangs with its socket open. It keeps
// what it accepted until it ends.
class SilentPeer {
public:
    // socketFolder: the folder holding the peers' sockets (the runtime
    // folder's "corvane"), made private when it is missing. The socket is
    // named by the process id namedAs (an asker never asks itself).
    SilentPeer(const std::string& socketFolder, pid_t namedAs);
    ~SilentPeer();
    SilentPeer(const SilentPeer&) = delete;
    SilentPeer& operator=(const SilentPeer&) = delete;

    bool listening() const { return fd_ >= 0; }
    // How many connections it has taken so far.
    int accepted() const { return accepted_.load(); }

private:
    void serve();

    std::string path_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::vector<int> held_;
    std::thread thread_;
};

// Starts program with argv and extra environment, as a child; returns its pid.
pid_t startProcess(const std::string& program, const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment);
// Waits (bounded) for a child to end; its exit status, or -1 when it did not end (it is then killed).
int waitForEnd(pid_t pid, int timeoutMs = 15000);

}  // namespace playdeck_test
