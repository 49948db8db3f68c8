// Named mutexes: one holder per name among the user's processes, released
// when the holder closes it or ends in any way, and never passed on to the
// programs a holder starts.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/named_mutex.h"
#include "platform/runtime_folder.h"
#include "stand_in_process.h"

namespace {

using platform::NamedMutex;
using State = platform::NamedMutex::State;
using playdeck_test::PrivateRuntime;

constexpr const char* kName = "{6B1F0C3E-52A7-4D19-9E84-C2A75D0F3B61}";

State stateOf(const std::string& name) { return NamedMutex::create(name).state(); }

// A process of its own that creates the mutex, reports what it found and
// then waits to be ended.
class OtherHolder {
public:
    explicit OtherHolder(const std::string& name) {
        int report[2];
        if (pipe(report) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            ::close(report[0]);
            NamedMutex mutex = NamedMutex::create(name);
            const char found = static_cast<char>(mutex.state());
            [[maybe_unused]] const ssize_t written = ::write(report[1], &found, 1);
            // Ended by the test; by itself after a while, so it is never left behind.
            sleep(60);
            _exit(0);
        }
        ::close(report[1]);
        char found = -1;
        if (::read(report[0], &found, 1) == 1) found_ = static_cast<State>(found);
        ::close(report[0]);
    }
    ~OtherHolder() { kill(SIGKILL); }
    OtherHolder(const OtherHolder&) = delete;
    OtherHolder& operator=(const OtherHolder&) = delete;

    std::optional<State> found() const { return found_; }
    pid_t pid() const { return pid_; }
    void kill(int signal) {
        if (pid_ <= 0) return;
        ::kill(pid_, signal);
        if (signal == SIGKILL) {
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    std::optional<State> found_;
};

TEST(NamedMutex, IsCreatedOnceAndExistsForEveryLaterCreatorUntilItsHolderClosesIt) {
    PrivateRuntime runtime;
    NamedMutex held = NamedMutex::create(kName);
    ASSERT_EQ(held.state(), State::Created);
    EXPECT_EQ(stateOf(kName), State::AlreadyExisted);  // in the same process too, as on Windows
    // Names are exact: other names, and other letter case, are other mutexes.
    EXPECT_EQ(stateOf("{6b1f0c3e-52a7-4d19-9e84-c2a75d0f3b61}"), State::Created);
    EXPECT_EQ(stateOf("Another name"), State::Created);

    // Moved, it is still held; closed, the next creator makes it anew.
    NamedMutex moved = std::move(held);
    EXPECT_EQ(stateOf(kName), State::AlreadyExisted);
    moved.close();
    NamedMutex again = NamedMutex::create(kName);
    EXPECT_EQ(again.state(), State::Created);

    struct stat info {};
    ASSERT_EQ(stat((platform::runtimeFolder() + "/" + kName + ".lock").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(NamedMutex, AnotherProcessHoldsItUntilItEndsAlsoWhenItIsKilled) {
    PrivateRuntime runtime;
    OtherHolder other(kName);
    ASSERT_EQ(other.found(), State::Created);
    const NamedMutex later = NamedMutex::create(kName);
    EXPECT_EQ(later.state(), State::AlreadyExisted);
    EXPECT_EQ(later.holder(), other.pid()) << "a later creator can name the process that holds it";
    other.kill(SIGSTOP);  // a holder that hangs still holds it
    EXPECT_EQ(stateOf(kName), State::AlreadyExisted);
    other.kill(SIGKILL);  // a crash leaves nothing that keeps the next one out
    NamedMutex next = NamedMutex::create(kName);
    EXPECT_EQ(next.state(), State::Created);
    EXPECT_EQ(next.holder(), 0) << "its own creator names no other holder";
    // The next holder's id replaces the crashed one's.
    EXPECT_EQ(NamedMutex::create(kName).holder(), getpid());
}

TEST(NamedMutex, AProgramItsHolderStartedDoesNotKeepIt) {
    PrivateRuntime runtime;
    NamedMutex held = NamedMutex::create(kName);
    ASSERT_EQ(held.state(), State::Created);
    const pid_t started = playdeck_test::startProcess("/bin/sleep", {"30"}, {});
    ASSERT_GT(started, 0);
    // Until the child has become the program, it is this process's copy.
    std::error_code ignored;
    const std::string exe = "/proc/" + std::to_string(started) + "/exe";
    for (int look = 0; look < 500 && std::filesystem::read_symlink(exe, ignored).filename() != "sleep"; ++look) {
        usleep(10'000);
    }
    ASSERT_EQ(std::filesystem::read_symlink(exe, ignored).filename(), "sleep");
    held.close();
    EXPECT_EQ(stateOf(kName), State::Created);
    kill(started, SIGKILL);
    playdeck_test::waitForEnd(started);
}

TEST(NamedMutex, FailsWithAReasonForANameThatMakesNoFileAndForARefusedRuntimeFolder) {
    PrivateRuntime runtime;
    for (const std::string& name : std::vector<std::string>{"", ".", "..", "a/b", "/", std::string(201, 'm')}) {
        std::string error;
        EXPECT_EQ(NamedMutex::create(name, &error).state(), State::Failed) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    EXPECT_EQ(stateOf(std::string(200, 'm')), State::Created);

    const std::string folder = platform::runtimeFolder();
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    std::string error;
    EXPECT_EQ(NamedMutex::create(kName, &error).state(), State::Failed);
    EXPECT_NE(error.find("0700"), std::string::npos) << error;
}

}  // namespace
