/*
 * Checks that autostart entries survive being written, read back and deleted, and that plugin
 * files are picked out by their ending. Every test works in a fresh temporary folder that is
 * removed afterwards. The autostart tests also point XDG_CONFIG_HOME at that folder, so the base
 * set-up has to run first, and the old value is put back before the folder goes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/autostart.h"
#include "platform/dynamic_library.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "corvane-platform-XXXXXX").string();
        // mkdtemp fills in the name inside the string's own buffer, so the folder is taken from
        // the pattern afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

class Autostart : public TempFolder, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // An unset variable stays apart from an empty one: without a saved value, TearDown unsets
        // it again.
        if (old != nullptr) saved_ = old;
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    }
    void TearDown() override {
        if (saved_) {
            setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        TempFolder::TearDown();
    }

private:
    std::optional<std::string> saved_;
};

TEST_P(Autostart, EntryIsWrittenReadBackAndDeleted) {
    const std::string program = GetParam();
    EXPECT_FALSE(readAutostart("Corvane").has_value());

    ASSERT_TRUE(setAutostart("Corvane", program));
    EXPECT_EQ(autostartEntryPath("Corvane"), (folder_ / "autostart" / "Corvane.desktop").string());
    EXPECT_TRUE(fs::exists(folder_ / "autostart" / "Corvane.desktop"));
    EXPECT_EQ(readAutostart("Corvane"), program);

    EXPECT_TRUE(deleteAutostart("Corvane"));
    EXPECT_FALSE(readAutostart("Corvane").has_value());
    // Deleting an entry that is already gone also succeeds.
    EXPECT_TRUE(deleteAutostart("Corvane"));
}

TEST_F(Autostart, AFileInTheFoldersPlaceMeansNoEntryAndNoWay) {
    // A plain file takes the name of the folder that the entry would go into, so no entry can be
    // created there.
    std::ofstream(folder_ / "autostart") << "";
    EXPECT_FALSE(setAutostart("Corvane", "/opt/Corvane/Corvane"));
    EXPECT_FALSE(readAutostart("Corvane").has_value());
    EXPECT_TRUE(deleteAutostart("Corvane")) << "there is none afterwards";
}

// Spaces, quotes, dollar signs, backticks and backslashes must all come back unchanged from the
// entry file.
INSTANTIATE_TEST_SUITE_P(Paths, Autostart,
                         ::testing::Values("/opt/Corvane/Corvane", "/home/a user/My Programs/Corvane",
                                           "/home/o\"brien/Corvane", "/tmp/$HOME/`x`/back\\slash/Corvane"),
                         [](const auto& info) { return "Path" + std::to_string(info.index); });

using PluginFiles = TempFolder;

TEST_F(PluginFiles, OnlyFilesEndingInDotSoAreFound) {
    // ".so" fails for having no name in front of the ending, "old.so.bak" for having the ending in
    // the middle.
    for (const char* name : {"VetchDraw.so", "Playdeck.so", "notes.txt", "old.so.bak", ".so", "so"}) {
        std::ofstream(folder_ / name) << "x";
    }
    auto found = findPluginFiles(folder_.string());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"Playdeck.so", "VetchDraw.so"}));
    EXPECT_TRUE(findPluginFiles((folder_ / "missing").string()).empty());
}

}  // namespace
}  // namespace platform
