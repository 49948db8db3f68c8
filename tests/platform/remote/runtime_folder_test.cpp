// Where the user's processes meet: the usual runtime folder when it is ours,
// one in the user's cache folder when another user has the usual one or
// could change it, and none when no place is only ours. A folder that is
// ours but open to others is refused, not passed over.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/runtime_folder.h"

namespace {

namespace fs = std::filesystem;

// The unprivileged user of Debian, standing for another user of the machine.
constexpr uid_t kNobody = 65534;

// The variables that choose the folder, set for one test and put back after it.
class ChoosingEnvironment {
public:
    explicit ChoosingEnvironment(const std::map<std::string, std::string>& values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            previous_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~ChoosingEnvironment() {
        for (const auto& [name, value] : previous_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    ChoosingEnvironment(const ChoosingEnvironment&) = delete;
    ChoosingEnvironment& operator=(const ChoosingEnvironment&) = delete;

private:
    std::map<std::string, std::optional<std::string>> previous_;
};

struct Place {
    const char* what;
    bool runtimeVariable;  // XDG_RUNTIME_DIR names <sandbox>/run; otherwise it is empty
    bool cacheVariable;    // XDG_CACHE_HOME names <sandbox>/cache; otherwise HOME's .cache is used
    std::function<void(const std::string& sandbox)> prepare;
    const char* chosen;  // under the sandbox; "" when none may be used
    const char* why;     // a piece of the reason when none may be used
};

void giveAway(const std::string& path) { ASSERT_EQ(lchown(path.c_str(), kNobody, kNobody), 0) << path; }

std::string squatted(const std::string& sandbox) { return sandbox + "/tmp/corvane-" + std::to_string(geteuid()); }

void squat(const std::string& sandbox) {
    fs::create_directory(squatted(sandbox));
    chmod(squatted(sandbox).c_str(), 0700);
    giveAway(squatted(sandbox));
}

TEST(RuntimeFolder, IsTheUsualOneWhenOursAndOtherwiseOneOnlyWeCanHaveInTheCacheFolder) {
    // Root's folder in the temporary one is corvane-0.
    if (geteuid() != 0) GTEST_SKIP() << "giving a folder to another user takes root";
    const Place places[] = {
        {"XDG_RUNTIME_DIR names it", true, true, nullptr, "/run/corvane", ""},
        {"without XDG_RUNTIME_DIR, the temporary folder", false, true, nullptr, "/tmp/corvane-0", ""},
        {"a sticky temporary folder open to all", false, true,
         [](const std::string& sandbox) { chmod((sandbox + "/tmp").c_str(), 01777); }, "/tmp/corvane-0", ""},
        {"another user made the temporary one first", false, true, squat, "/cache/corvane-runtime", ""},
        {"another user made it in XDG_RUNTIME_DIR first", true, true,
         [](const std::string& sandbox) {
             fs::create_directory(sandbox + "/run/corvane");
             giveAway(sandbox + "/run/corvane");
         },
         "/cache/corvane-runtime", ""},
        {"another user's link in its place", false, true,
         [](const std::string& sandbox) {
             fs::create_directory_symlink(sandbox + "/home", squatted(sandbox));
             giveAway(squatted(sandbox));
         },
         "/cache/corvane-runtime", ""},
        {"a temporary folder anyone can change", false, true,
         [](const std::string& sandbox) { chmod((sandbox + "/tmp").c_str(), 0777); }, "/cache/corvane-runtime", ""},
        {"a temporary folder of another user", false, true,
         [](const std::string& sandbox) { giveAway(sandbox + "/tmp"); }, "/cache/corvane-runtime", ""},
        {"without XDG_CACHE_HOME, the home folder's .cache, made", false, false, squat, "/home/.cache/corvane-runtime",
         ""},
        {"a cache folder of another user as well", false, true,
         [](const std::string& sandbox) {
             squat(sandbox);
             giveAway(sandbox + "/cache");
         },
         "", "cache can be changed by other users"},
        {"ours but open to others: refused, not passed over", false, true,
         [](const std::string& sandbox) {
             fs::create_directory(squatted(sandbox));
             chmod(squatted(sandbox).c_str(), 0755);
         },
         "", "its mode must be 0700"},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.what);
        char pattern[] = "/tmp/corvane-places-XXXXXX";
        const std::string sandbox = mkdtemp(pattern);
        for (const char* folder : {"/run", "/tmp", "/cache", "/home"}) {
            fs::create_directory(sandbox + folder);
            chmod((sandbox + folder).c_str(), 0700);
        }
        if (place.prepare) place.prepare(sandbox);
        const ChoosingEnvironment environment({{"XDG_RUNTIME_DIR", place.runtimeVariable ? sandbox + "/run" : ""},
                                               {"TMPDIR", sandbox + "/tmp"},
                                               {"XDG_CACHE_HOME", place.cacheVariable ? sandbox + "/cache" : ""},
                                               {"HOME", sandbox + "/home"}});
        std::string error;
        const std::string folder = platform::runtimeFolder(&error);
        if (place.chosen[0] == '\0') {
            EXPECT_EQ(folder, "");
            EXPECT_NE(error.find(place.why), std::string::npos) << error;
            EXPECT_FALSE(fs::exists(sandbox + "/cache/corvane-runtime")) << "nothing was made in its stead";
        } else {
            EXPECT_EQ(folder, sandbox + place.chosen) << error;
            struct stat info {};
            ASSERT_EQ(lstat(folder.c_str(), &info), 0);
            EXPECT_EQ(info.st_uid, geteuid());
            EXPECT_EQ(info.st_mode & 07777, 0700u);
            // The same answer for every later asker, as for every process of the user.
            EXPECT_EQ(platform::runtimeFolder(), folder);
        }
        // Whatever another user made is left as it is, with nothing of ours in it.
        struct stat theirs {};
        if (lstat(squatted(sandbox).c_str(), &theirs) == 0 && S_ISDIR(theirs.st_mode) && theirs.st_uid == kNobody) {
            EXPECT_TRUE(fs::is_empty(squatted(sandbox)));
        }
        fs::remove_all(sandbox);
    }
}

}  // namespace
