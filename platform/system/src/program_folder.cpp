/*
 * Locates the running program through /proc/self/exe and derives its folder, falling back to the
 * current directory when the link cannot be read.
 */
#include "platform/program_folder.h"

#include <unistd.h>

#include <climits>

namespace platform {

std::string executablePath() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return {};
    // readlink adds no terminator, so the returned length bounds the copy.
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::string executableFolder() {
    const std::string path = executablePath();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace platform
