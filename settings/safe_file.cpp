#include "settings/safe_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace corvane {

namespace {

// More links than this in a row is a loop, as the system itself counts.
constexpr int kMaxLinks = 40;

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Makes a rename or a new name durable; a folder that cannot be synced still
// holds a complete file, so this is done on a best-effort basis.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string randomCharacters(std::size_t count) {
    static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += kAlphabet[pick(source)];
    return text;
}

// Fills fd with bytes in the given mode and flushes it to disk.
bool fill(int fd, std::string_view bytes, mode_t mode) {
    return writeAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
}

// Gives the unnamed file fd a fresh temporary name beside target. The
// /proc route needs no privilege; AT_EMPTY_PATH is the way where /proc is
// not mounted and the process may use it.
bool nameUnnamedFile(int fd, const std::string& target, std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + std::string(kTemporaryInfix) + randomCharacters(kTemporaryRandomLength);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno == EEXIST) continue;
        if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return true;
        if (errno != EEXIST) break;
    }
    name.clear();
    return false;
}

// The new contents under a temporary name beside target, complete and on
// disk; the file has no name at all while it is being written where the
// file system allows that. 0 with the name, or the errno of what failed.
int writeBeside(const std::string& target, std::string_view bytes, mode_t mode, std::string& name) {
    int fd = ::open(folderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (!fill(fd, bytes, mode)) {
            const int error = errno;
            ::close(fd);
            return error;
        }
        const bool named = nameUnnamedFile(fd, target, name);
        const bool closed = ::close(fd) == 0;
        const int closingError = errno;
        if (named && closed) return 0;
        if (named) {
            ::unlink(name.c_str());
            name.clear();
            return closingError;
        }
        // The file could not be named (no /proc and no privilege for the
        // other way): write it again under a name of its own.
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        // EISDIR and EINVAL come from a kernel or file system without unnamed files.
        return errno;
    }

    std::string pattern = target + std::string(kTemporaryInfix) + std::string(kTemporaryRandomLength, 'X');
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    int error = fill(fd, bytes, mode) ? 0 : errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(buffer.data());
        return error;
    }
    name = buffer.data();
    return 0;
}

}  // namespace

ReadResult readWholeFile(const std::string& path, std::string& bytes, std::string& error) {
    bytes.clear();
    // Not blocking: a FIFO in the file's place must not hang the program.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        error = std::strerror(errno);
        return ReadResult::Failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a plain file";
        ::close(fd);
        return ReadResult::Failed;
    }
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            ::close(fd);
            bytes.clear();
            return ReadResult::Failed;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return ReadResult::Read;
}

int writeNewFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    int failure = 0;
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) failure = errno;
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure != 0) {
        ::unlink(path.c_str());
        return failure;
    }
    syncFolder(folderOf(path));
    return 0;
}

int writeWholeNewFile(const std::string& path, std::string_view bytes, unsigned mode) {
    std::string temporary;
    if (const int error = writeBeside(path, bytes, static_cast<mode_t>(mode & 0777), temporary); error != 0) {
        return error;
    }
    // A hard link, unlike a rename, fails rather than replace what is there.
    const int error = ::link(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
    ::unlink(temporary.c_str());
    syncFolder(folderOf(path));
    return error;
}

std::string linkTarget(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target - 1);
        if (length < 0) return current;
        const std::string next(target, static_cast<std::size_t>(length));
        current = next.front() == '/' ? next : folderOf(current) + "/" + next;
    }
    return path;
}

// replaceFileContents with the errno of the step that failed; 0 on success.
static int replaceFile(const std::string& path, std::string_view bytes) {
    const std::string target = linkTarget(path);
    mode_t mode = 0600;
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        mode = info.st_mode & 0777;
    } else if (errno != ENOENT) {
        return errno;
    }

    std::string temporary;
    if (const int error = writeBeside(target, bytes, mode, temporary); error != 0) return error;
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return error;
    }
    syncFolder(folderOf(target));
    return 0;
}

bool replaceFileContents(const std::string& path, std::string_view bytes, int* error) {
    const int failure = replaceFile(path, bytes);
    if (error != nullptr) *error = failure;
    return failure == 0;
}

}  // namespace corvane
