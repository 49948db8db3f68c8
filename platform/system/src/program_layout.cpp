#include "platform/program_layout.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/program_folder.h"

namespace platform {

namespace {

constexpr const char* kUserFolderName = "corvane";

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The folder above path ("/usr/bin" gives "/usr", "/bin" gives "/").
std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The base directories take absolute paths only; anything else is ignored.
std::string baseDirectory(const std::string& variable, const std::string& home, const char* underHome) {
    if (!variable.empty() && variable.front() == '/') return withoutTrailingSlashes(variable);
    return joined(home, underHome);
}

std::string passwordHome() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// mkdir -p with mode 0700 for every folder it makes; an existing folder is
// left with the mode its owner gave it.
std::string makeFolder(const std::string& path) {
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        const std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0700) == 0 || (errno == EEXIST && isFolder(part))) continue;
        const int error = errno == EEXIST ? ENOTDIR : errno;
        return "cannot make the folder " + part + ": " + std::strerror(error);
    }
    return "";
}

}  // namespace

ProgramLayout ProgramLayout::beside(const std::string& folder) {
    ProgramLayout layout;
    layout.ProgramFolder = layout.LibraryFolder = layout.DataFolder = layout.SettingsFolder = layout.LogFolder =
        folder;
    return layout;
}

ProgramLayout programLayoutFor(const std::string& executableFolder, const BaseDirectories& directories) {
    const std::string folder = withoutTrailingSlashes(executableFolder);
    const std::string prefix = parentOf(folder);
    const std::string library = joined(prefix, "lib/corvane");
    const bool installed =
        !isFolder(joined(folder, "Plugins")) && nameOf(folder) == "bin" && isFolder(joined(library, "Plugins"));
    if (!installed) return ProgramLayout::beside(folder);

    ProgramLayout layout;
    layout.Installed = true;
    layout.ProgramFolder = folder;
    layout.LibraryFolder = library;
    layout.DataFolder = joined(prefix, "share/corvane");
    const std::string home =
        withoutTrailingSlashes(directories.Home.empty() || directories.Home.front() != '/' ? passwordHome()
                                                                                            : directories.Home);
    layout.SettingsFolder = joined(baseDirectory(directories.ConfigHome, home, ".config"), kUserFolderName);
    layout.LogFolder = joined(baseDirectory(directories.StateHome, home, ".local/state"), kUserFolderName);
    return layout;
}

ProgramLayout programLayout() {
    return programLayoutFor(executableFolder(),
                            BaseDirectories{variable("HOME"), variable("XDG_CONFIG_HOME"), variable("XDG_STATE_HOME")});
}

std::string makeUserFolders(const ProgramLayout& layout) {
    if (!layout.Installed) return "";
    std::string problem = makeFolder(layout.SettingsFolder);
    const std::string log = makeFolder(layout.LogFolder);
    if (!log.empty()) problem += (problem.empty() ? "" : "; ") + log;
    return problem;
}

std::string describeLayout(const ProgramLayout& layout) {
    if (!layout.Installed) return "keeps its settings, certificate and log in its program folder " + layout.ProgramFolder;
    return "keeps its settings and certificate in " + layout.SettingsFolder + " and its log in " + layout.LogFolder +
           " (installed in " + parentOf(layout.ProgramFolder) + ")";
}

}  // namespace platform
