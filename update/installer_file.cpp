/*
 * Puts an installer's bytes on disk by creating a uniquely named file, writing until nothing is
 * left and only then setting the execute permission, so a path is returned only once all of these
 * steps and the close have succeeded.
 */
#include "update/installer_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace corvane {

std::string temporaryFolder() {
    const char* configured = std::getenv("TMPDIR");
    struct stat about {};
    if (configured != nullptr && configured[0] == '/' && ::stat(configured, &about) == 0 && S_ISDIR(about.st_mode)) {
        std::string folder = configured;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        return folder;
    }
    return "/tmp";
}

std::optional<std::string> storeInstaller(std::string_view bytes, bool executable) {
    const std::string pattern = temporaryFolder() + "/imbXXXXXX.exe";
    std::vector<char> path(pattern.begin(), pattern.end());
    // mkstemps replaces the six X's in place, so it needs a writable, zero-terminated copy; its 4
    // is the length of ".exe".
    path.push_back('\0');
    // mkstemps opens with O_EXCL and mode 0600: the name is new and ours.
    const int fd = mkstemps(path.data(), 4);
    if (fd < 0) return std::nullopt;
    bool whole = true;
    for (std::size_t done = 0; whole && done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        // A write may take only part of the bytes, which the loop continues from; one that takes
        // none counts as failure, so the loop cannot spin.
        if (written <= 0) whole = false;
        else done += static_cast<std::size_t>(written);
    }
    if (whole && executable) whole = fchmod(fd, S_IRWXU) == 0;
    if (::close(fd) != 0) whole = false;
    if (!whole) {
        ::unlink(path.data());
        return std::nullopt;
    }
    return std::string(path.data());
}

}  // namespace corvane
