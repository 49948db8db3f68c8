// Which layout a program's own files are found in: the folder of the
// executable decides by what lies around it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/program_folder.h"

namespace {

namespace fs = std::filesystem;

struct LayoutCase {
    const char* Name;
    std::vector<const char*> Folders;  // made under the root; "f:" names a plain file
    const char* Executable;            // the executable's folder, under the root
    bool Installed;
    const char* Libraries;  // under the root
    const char* Data;
};

const LayoutCase kLayouts[] = {
    {"BuildFolder", {"bin/Plugins"}, "bin", false, "bin", "bin"},
    {"Installed", {"usr/bin", "usr/lib/corvane/Plugins", "usr/share/corvane"}, "usr/bin", true,
     "usr/lib/corvane", "usr/share/corvane"},
    // A copy of the build folder inside some prefix stays a program folder.
    {"PluginsBesideWin", {"opt/bin/Plugins", "opt/lib/corvane/Plugins"}, "opt/bin", false, "opt/bin", "opt/bin"},
    {"NeitherLooksBeside", {"x/bin"}, "x/bin", false, "x/bin", "x/bin"},
    {"LibraryFolderWithoutPlugins", {"x/bin", "x/lib/corvane"}, "x/bin", false, "x/bin", "x/bin"},
    {"AFileIsNoPluginsFolder", {"x/bin", "f:x/bin/Plugins", "x/lib/corvane/Plugins"}, "x/bin", true,
     "x/lib/corvane", "x/share/corvane"},
};

class ProgramLayout : public ::testing::TestWithParam<LayoutCase> {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("corvane-layout-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        for (const std::string entry : GetParam().Folders) {
            if (entry.rfind("f:", 0) == 0) {
                fs::create_directories((root_ / entry.substr(2)).parent_path());
                std::ofstream(root_ / entry.substr(2)) << "not a folder";
            } else {
                fs::create_directories(root_ / entry);
            }
        }
    }
    void TearDown() override { fs::remove_all(root_); }
    std::string under(const char* path) const { return (root_ / path).string(); }

    fs::path root_;
};

TEST_P(ProgramLayout, FindsThePluginsAndTheDataWhereTheLayoutKeepsThem) {
    const LayoutCase& c = GetParam();
    const platform::ProgramFiles files = platform::programFilesOf(under(c.Executable));
    EXPECT_EQ(files.Installed, c.Installed);
    EXPECT_EQ(files.Libraries, under(c.Libraries));
    EXPECT_EQ(files.Data, under(c.Data));
}

INSTANTIATE_TEST_SUITE_P(Layouts, ProgramLayout, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.Name); });

}  // namespace
