#include "platform/runtime_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace platform {

namespace {

std::string environmentFolder(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

std::string firstChoice() {
    if (const std::string runtime = environmentFolder("XDG_RUNTIME_DIR"); !runtime.empty()) return runtime + "/corvane";
    std::string temporary = environmentFolder("TMPDIR");
    if (temporary.empty()) temporary = "/tmp";
    return temporary + "/corvane-" + std::to_string(geteuid());
}

std::string homeFolder() {
    if (std::string home = environmentFolder("HOME"); !home.empty()) return home;
    std::vector<char> buffer(16'384);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return {};
    return found->pw_dir != nullptr && found->pw_dir[0] == '/' ? std::string(found->pw_dir) : std::string();
}

std::string cacheFolder() {
    if (std::string cache = environmentFolder("XDG_CACHE_HOME"); !cache.empty()) return cache;
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/.cache";
}

std::string parentOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

// Why someone other than us or root could rename, remove or replace what
// lies in place; empty when nobody can. Every folder on the way up counts:
// whoever may rename one of them may put a whole tree of their own there.
std::string placeProblem(const std::string& place) {
    char* resolved = realpath(place.c_str(), nullptr);
    if (resolved == nullptr) return "cannot examine " + place + ": " + std::strerror(errno);
    std::string path = resolved;
    std::free(resolved);
    for (;;) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) return "cannot examine " + path + ": " + std::strerror(errno);
        const bool trustedOwner = info.st_uid == geteuid() || info.st_uid == 0;
        const bool othersMayWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0;
        if (!trustedOwner || othersMayWrite) {
            return place + " can be changed by other users" + (path == place ? "" : " (through " + path + ")");
        }
        if (path == "/") return {};
        path = parentOf(path);
    }
}

struct Verdict {
    enum Kind { Usable, Refused, NotOurs } kind;
    std::string why;
};

Verdict examine(const std::string& folder) {
    if (std::string problem = placeProblem(parentOf(folder)); !problem.empty()) {
        return {Verdict::NotOurs, std::move(problem)};
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return {Verdict::NotOurs, "cannot create " + folder + ": " + std::strerror(errno)};
    }
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0) {
        return {Verdict::NotOurs, "cannot examine " + folder + ": " + std::strerror(errno)};
    }
    if (info.st_uid != geteuid()) return {Verdict::NotOurs, folder + " belongs to another user"};
    if (!S_ISDIR(info.st_mode)) return {Verdict::Refused, folder + " is not a folder"};
    if ((info.st_mode & 077) != 0) {
        return {Verdict::Refused, folder + " is open to other users (its mode must be 0700)"};
    }
    return {Verdict::Usable, {}};
}

// The second choice, in the user's cache folder: made (private, as the
// cache folder's rules want it) when it is missing and its place is safe.
std::string secondChoice() {
    const std::string cache = cacheFolder();
    if (cache.empty()) return {};
    if (placeProblem(parentOf(cache)).empty()) mkdir(cache.c_str(), 0700);
    return cache + "/corvane-runtime";
}

std::string fail(std::string* error, std::string why) {
    if (error != nullptr) *error = std::move(why);
    return {};
}

}  // namespace

std::string runtimeFolder(std::string* error) {
    const std::string first = firstChoice();
    const Verdict verdict = examine(first);
    if (verdict.kind == Verdict::Usable) return first;
    if (verdict.kind == Verdict::Refused) return fail(error, verdict.why);
    // Someone else has the usual place: meet in one only we can have.
    const std::string second = secondChoice();
    if (second.empty()) return fail(error, verdict.why + "; and the user has no home folder for a cache folder");
    const Verdict instead = examine(second);
    if (instead.kind == Verdict::Usable) return second;
    return fail(error, verdict.why + "; " + instead.why);
}

}  // namespace platform
