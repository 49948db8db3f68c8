#include "platform/program_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace platform {

namespace {

bool isFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder above folder, by its name alone: "/usr" for "/usr/bin", so
// that messages show the plain path; "/" stays "/".
std::string parentFolder(const std::string& folder) {
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos) return folder + "/..";
    if (slash == 0) return "/";
    return folder.substr(0, slash);
}

std::string joined(const std::string& folder, const char* name) {
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::string executablePath() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::string executableFolder() {
    const std::string path = executablePath();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

ProgramFiles programFilesOf(const std::string& executableFolder) {
    const std::string beside = executableFolder.empty() ? std::string(".") : executableFolder;
    if (!isFolder(joined(beside, "Plugins"))) {
        const std::string prefix = parentFolder(beside);
        const std::string libraries = joined(prefix, "lib/corvane");
        if (isFolder(joined(libraries, "Plugins"))) return ProgramFiles{true, libraries, joined(prefix, "share/corvane")};
    }
    return ProgramFiles{false, beside, beside};
}

ProgramFiles programFiles() { return programFilesOf(executableFolder()); }

}  // namespace platform
