/*
 * Picks a per-user folder, creates it when needed and returns its path only after checking what
 * really lies there. An empty result means refusal, with the reason in error.
 */
#include "platform/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

std::string chosenFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/corvane";
    return "/tmp/corvane-" + std::to_string(geteuid());
}

std::string fail(std::string* error, std::string why) {
    if (error != nullptr) *error = std::move(why);
    return {};
}

}  // namespace

std::string runtimeFolder(std::string* error) {
    const std::string folder = chosenFolder();
    // EEXIST is no failure here, but the folder found must then pass the checks below.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return fail(error, "cannot create " + folder + ": " + std::strerror(errno));
    }
    struct stat info {};
    // lstat does not follow a symbolic link, so a link in this place is refused even when it leads
    // to a folder.
    if (lstat(folder.c_str(), &info) != 0) return fail(error, "cannot examine " + folder + ": " + std::strerror(errno));
    if (!S_ISDIR(info.st_mode)) return fail(error, folder + " is not a folder");
    if (info.st_uid != geteuid()) return fail(error, folder + " belongs to another user");
    // A mode of 0750 leaves 050 here and is refused.
    if ((info.st_mode & 077) != 0) return fail(error, folder + " is open to other users (its mode must be 0700)");
    return folder;
}

}  // namespace platform
