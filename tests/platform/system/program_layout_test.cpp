// Where the program's files lie: the layout of the folders around the
// executable decides, never whether a folder can be written.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/program_layout.h"

namespace {

namespace fs = std::filesystem;
using platform::BaseDirectories;
using platform::ProgramLayout;
using platform::programLayoutFor;

class TemporaryFolder {
public:
    TemporaryFolder() {
        char pattern[] = "/tmp/corvane-layout-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A layout of folders below the temporary folder, "" for none; the
// executable's folder is named, and what lies around it.
struct LayoutCase {
    const char* name;
    std::vector<const char*> folders;  // made below the temporary folder
    const char* executableFolder;
    bool installed;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class LayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, TheFoldersAroundTheExecutableDecide) {
    const LayoutCase& c = GetParam();
    TemporaryFolder root;
    for (const char* folder : c.folders) fs::create_directories(root.path() + "/" + folder);
    const std::string executable = root.path() + "/" + c.executableFolder;
    const BaseDirectories home{"/home/ann", "", ""};

    const ProgramLayout layout = programLayoutFor(executable, home);

    EXPECT_EQ(layout.Installed, c.installed);
    EXPECT_EQ(layout.ProgramFolder, executable);
    if (c.installed) {
        const std::string prefix = fs::path(executable).parent_path().string();
        EXPECT_EQ(layout.LibraryFolder, prefix + "/lib/corvane");
        EXPECT_EQ(layout.DataFolder, prefix + "/share/corvane");
        EXPECT_EQ(layout.SettingsFolder, "/home/ann/.config/corvane");
        EXPECT_EQ(layout.LogFolder, "/home/ann/.local/state/corvane");
    } else {
        for (const std::string& folder :
             {layout.LibraryFolder, layout.DataFolder, layout.SettingsFolder, layout.LogFolder}) {
            EXPECT_EQ(folder, executable);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutTest,
    testing::Values(
        LayoutCase{"build folder: Plugins beside the executable", {"build/bin/Plugins"}, "build/bin", false},
        LayoutCase{"portable copy in any folder", {"Corvane/Plugins"}, "Corvane", false},
        LayoutCase{"installed: bin with lib/corvane/Plugins", {"usr/bin", "usr/lib/corvane/Plugins"}, "usr/bin", true},
        LayoutCase{"a Plugins folder beside wins over an installed one",
                   {"usr/bin/Plugins", "usr/lib/corvane/Plugins"},
                   "usr/bin",
                   false},
        LayoutCase{"lib/corvane without Plugins", {"usr/bin", "usr/lib/corvane"}, "usr/bin", false},
        LayoutCase{"lib/corvane/Plugins beside a folder not named bin",
                   {"opt/corvane/programs", "opt/corvane/lib/corvane/Plugins"},
                   "opt/corvane/programs",
                   false},
        LayoutCase{"no plug-ins anywhere", {"empty"}, "empty", false}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return "layout" + std::to_string(info.index); });

// The folder's trailing slash and the base directories' values, as the XDG
// base directories read them.
struct DirectoriesCase {
    BaseDirectories directories;
    const char* settings;
    const char* log;
};

void PrintTo(const DirectoriesCase& c, std::ostream* out) {
    *out << "HOME=" << c.directories.Home << " XDG_CONFIG_HOME=" << c.directories.ConfigHome
         << " XDG_STATE_HOME=" << c.directories.StateHome;
}

class BaseDirectoriesTest : public testing::TestWithParam<DirectoriesCase> {};

TEST_P(BaseDirectoriesTest, AreReadAsTheBaseDirectoriesSay) {
    const DirectoriesCase& c = GetParam();
    TemporaryFolder root;
    fs::create_directories(root.path() + "/bin");
    fs::create_directories(root.path() + "/lib/corvane/Plugins");
    const ProgramLayout layout = programLayoutFor(root.path() + "/bin/", c.directories);
    ASSERT_TRUE(layout.Installed);
    EXPECT_EQ(layout.ProgramFolder, root.path() + "/bin");
    EXPECT_EQ(layout.SettingsFolder, c.settings);
    EXPECT_EQ(layout.LogFolder, c.log);
}

INSTANTIATE_TEST_SUITE_P(
    Variables, BaseDirectoriesTest,
    testing::Values(DirectoriesCase{{"/home/ann", "", ""}, "/home/ann/.config/corvane", "/home/ann/.local/state/corvane"},
                    DirectoriesCase{{"/home/ann/", "/cfg/", "/st"}, "/cfg/corvane", "/st/corvane"},
                    // Relative paths are invalid there and ignored.
                    DirectoriesCase{{"/home/ann", "cfg", "./st"},
                                    "/home/ann/.config/corvane",
                                    "/home/ann/.local/state/corvane"}),
    [](const testing::TestParamInfo<DirectoriesCase>& info) { return "variables" + std::to_string(info.index); });

TEST(ProgramLayout, WithoutHomeThePasswordDatabasesHomeFolderStandsIn) {
    TemporaryFolder root;
    fs::create_directories(root.path() + "/bin");
    fs::create_directories(root.path() + "/lib/corvane/Plugins");
    const ProgramLayout unset = programLayoutFor(root.path() + "/bin", BaseDirectories{"", "", ""});
    const ProgramLayout relative = programLayoutFor(root.path() + "/bin", BaseDirectories{"home", "", ""});
    ASSERT_TRUE(unset.Installed);
    EXPECT_EQ(unset.SettingsFolder.front(), '/');
    EXPECT_TRUE(unset.SettingsFolder.ends_with("/.config/corvane")) << unset.SettingsFolder;
    EXPECT_NE(unset.SettingsFolder, "/.config/corvane");
    EXPECT_EQ(relative.SettingsFolder, unset.SettingsFolder);
}

// The installed layout in a prefix nobody may write, as installed programs
// are: the user's folders are made under the home, each new one 0700, and a
// folder that was there keeps its mode.
TEST(ProgramLayout, TheUserFoldersAreMadeOwnerOnly) {
    TemporaryFolder root;
    fs::create_directories(root.path() + "/usr/bin");
    fs::create_directories(root.path() + "/usr/lib/corvane/Plugins");
    fs::create_directories(root.path() + "/home/.local");
    ::chmod((root.path() + "/home/.local").c_str(), 0755);
    ::chmod((root.path() + "/usr").c_str(), 0555);
    const ProgramLayout layout = programLayoutFor(root.path() + "/usr/bin", BaseDirectories{root.path() + "/home", "", ""});

    EXPECT_EQ(platform::makeUserFolders(layout), "");

    auto mode = [](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
    };
    EXPECT_EQ(mode(root.path() + "/home/.config"), 0700);
    EXPECT_EQ(mode(layout.SettingsFolder), 0700);
    EXPECT_EQ(mode(root.path() + "/home/.local"), 0755);
    EXPECT_EQ(mode(root.path() + "/home/.local/state"), 0700);
    EXPECT_EQ(mode(layout.LogFolder), 0700);
    EXPECT_EQ(platform::makeUserFolders(layout), "") << "folders that are there are no problem";
    ::chmod((root.path() + "/usr").c_str(), 0755);
}

TEST(ProgramLayout, AUserFolderThatCannotBeMadeIsSaidWithWhy) {
    TemporaryFolder root;
    fs::create_directories(root.path() + "/bin");
    fs::create_directories(root.path() + "/lib/corvane/Plugins");
    // A file where the folder should be stops even root.
    std::ofstream(root.path() + "/config") << "not a folder";
    const ProgramLayout layout = programLayoutFor(
        root.path() + "/bin", BaseDirectories{root.path(), root.path() + "/config", root.path() + "/state"});

    const std::string problem = platform::makeUserFolders(layout);

    EXPECT_EQ(problem, "cannot make the folder " + root.path() + "/config: Not a directory");
    EXPECT_TRUE(fs::is_directory(layout.LogFolder)) << "the other folder is still made";
}

TEST(ProgramLayout, BesideTheExecutableNothingIsMade) {
    TemporaryFolder root;
    const ProgramLayout layout = ProgramLayout::beside(root.path() + "/missing");
    EXPECT_EQ(platform::makeUserFolders(layout), "");
    EXPECT_FALSE(fs::exists(root.path() + "/missing"));
}

TEST(ProgramLayout, TheStartUpLineNamesTheFolders) {
    ProgramLayout installed;
    installed.Installed = true;
    installed.ProgramFolder = "/usr/bin";
    installed.SettingsFolder = "/home/ann/.config/corvane";
    installed.LogFolder = "/home/ann/.local/state/corvane";
    EXPECT_EQ(platform::describeLayout(installed),
              "keeps its settings and certificate in /home/ann/.config/corvane and its log in "
              "/home/ann/.local/state/corvane (installed in /usr)");
    EXPECT_EQ(platform::describeLayout(ProgramLayout::beside("/opt/Corvane")),
              "keeps its settings, certificate and log in its program folder /opt/Corvane");
}

}  // namespace
