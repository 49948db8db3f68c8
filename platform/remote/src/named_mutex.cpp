#include "platform/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/runtime_folder.h"

namespace platform {

namespace {

NamedMutex::State fail(std::string* error, std::string why) {
    if (error != nullptr) *error = std::move(why);
    return NamedMutex::State::Failed;
}

// The lock's file holds the decimal process id of its holder; only the
// holder writes it, and only while it holds the lock.
void writeHolder(int fd) {
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0) return;
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
}

long readHolder(int fd) {
    char text[32] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return end != text && pid > 0 ? pid : 0;
}

}  // namespace

NamedMutex NamedMutex::create(const std::string& name, std::string* error) {
    NamedMutex mutex;
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos || name.size() > kMaxNameLength) {
        mutex.state_ = fail(error, "\"" + name + "\" cannot name a mutex");
        return mutex;
    }
    const std::string folder = runtimeFolder(error);
    if (folder.empty()) return mutex;
    const std::string path = folder + "/" + name + ".lock";
    // Close-on-exec: a program started from here that inherited the
    // descriptor would share the lock and hold it after this process ends.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        mutex.state_ = fail(error, "cannot open " + path + ": " + std::strerror(errno));
        return mutex;
    }
    int locked = 0;
    while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked == 0) {
        mutex.fd_ = fd;
        mutex.state_ = State::Created;
        writeHolder(fd);
        return mutex;
    }
    const int why = errno;
    if (why == EWOULDBLOCK) mutex.holder_ = readHolder(fd);
    ::close(fd);
    mutex.state_ = why == EWOULDBLOCK ? State::AlreadyExisted
                                      : fail(error, "cannot lock " + path + ": " + std::strerror(why));
    return mutex;
}

NamedMutex::NamedMutex(NamedMutex&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), state_(std::exchange(other.state_, State::Failed)),
      holder_(std::exchange(other.holder_, 0)) {}

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        state_ = std::exchange(other.state_, State::Failed);
        holder_ = std::exchange(other.holder_, 0);
    }
    return *this;
}

void NamedMutex::close() {
    if (fd_ < 0) return;
    // Closing the only descriptor of the open file drops its lock.
    ::close(fd_);
    fd_ = -1;
}

}  // namespace platform
