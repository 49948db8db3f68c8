/*
 * Turns a name into a lock with one holder at a time, by taking an exclusive flock on a file of
 * that name in the runtime folder. The lock counts, not the file, which stays behind after close.
 * The object that gets the lock owns the descriptor, and a move hands both on.
 */
#include "platform/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/runtime_folder.h"

namespace platform {

namespace {

NamedMutex::State fail(std::string* error, std::string why) {
    if (error != nullptr) *error = std::move(why);
    return NamedMutex::State::Failed;
}

}  // namespace

NamedMutex NamedMutex::create(const std::string& name, std::string* error) {
    NamedMutex mutex;
    // The name becomes a file name: a slash would lead out of the folder, and a zero byte would
    // cut the path short at c_str().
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
    // The lock belongs to the open file, so a second create of the same name within this process
    // finds it taken too.
    while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked == 0) {
        mutex.fd_ = fd;
        mutex.state_ = State::Created;
        return mutex;
    }
    const int why = errno;
    ::close(fd);
    mutex.state_ = why == EWOULDBLOCK ? State::AlreadyExisted
                                      : fail(error, "cannot lock " + path + ": " + std::strerror(why));
    return mutex;
}

NamedMutex::NamedMutex(NamedMutex&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), state_(std::exchange(other.state_, State::Failed)) {}

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept {
    if (this != &other) {
        // The lock held so far is released first; overwriting fd_ would leave it held until the
        // process ends.
        close();
        fd_ = std::exchange(other.fd_, -1);
        state_ = std::exchange(other.state_, State::Failed);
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
