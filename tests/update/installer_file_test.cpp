// Where a downloaded installer is kept: a new "imb….exe" file in the
// temporary folder, executable by its owner only when it is to run.
#include "update/installer_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Gives each test a temporary folder of its own by pointing TMPDIR at it. The variable belongs to
// the whole process, so the destructor has to put it back for the tests that follow.
class InstallerFile : public ::testing::Test {
protected:
    InstallerFile() {
        // The path is worked out while TMPDIR still has its old value; mkdtemp then replaces the
        // X's in place, which is why the string must be writable.
        std::string pattern = (fs::temp_directory_path() / "corvane-tmp-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        // Copied into a string, since setenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("TMPDIR")) saved_ = old;
        setenv("TMPDIR", folder_.c_str(), 1);
    }
    ~InstallerFile() override {
        // A variable that was not set before is removed again, not left empty.
        if (saved_) setenv("TMPDIR", saved_->c_str(), 1);
        else unsetenv("TMPDIR");
        fs::remove_all(folder_);
    }
    std::string folder_;
    std::optional<std::string> saved_;
};

TEST_F(InstallerFile, ANewFileInTheTemporaryFolderWithTheWholeBytes) {
    // The explicit length keeps the zero byte and what follows it, so a store that stopped there
    // would be noticed.
    const std::string bytes("#!/bin/sh\n\0\xff tail", 17);
    const auto first = storeInstaller(bytes, true);
    const auto second = storeInstaller(bytes, true);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // The folder's special characters are escaped first, so that its path is matched literally.
    EXPECT_TRUE(std::regex_match(*first, std::regex(std::regex_replace(folder_, std::regex(R"([.^$|()\[\]{}*+?\\])"),
                                                                       R"(\$&)") +
                                                    "/imb[A-Za-z0-9]{6}\\.exe")))
        << *first;
    std::ifstream in(*first, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), bytes);
}

TEST_F(InstallerFile, OnlyWhatIsToRunIsExecutableAndOnlyByItsOwner) {
    struct stat about {};
    const auto runnable = storeInstaller("x", true);
    ASSERT_TRUE(runnable);
    ASSERT_EQ(stat(runnable->c_str(), &about), 0);
    // The mask keeps the permission bits and drops the file type.
    EXPECT_EQ(about.st_mode & 07777, 0700u);
    const auto kept = storeInstaller("x", false);
    ASSERT_TRUE(kept);
    ASSERT_EQ(stat(kept->c_str(), &about), 0);
    EXPECT_EQ(about.st_mode & 07777, 0600u);
}

TEST_F(InstallerFile, ATemporaryFolderThatIsNoneFallsBackAndOneThatCannotBeWrittenGivesNothing) {
    setenv("TMPDIR", (folder_ + "/missing").c_str(), 1);
    EXPECT_EQ(temporaryFolder(), "/tmp");
    setenv("TMPDIR", "relative", 1);
    EXPECT_EQ(temporaryFolder(), "/tmp");
    // Trailing slashes are taken off.
    setenv("TMPDIR", (folder_ + "//").c_str(), 1);
    EXPECT_EQ(temporaryFolder(), folder_);

    // A folder nobody may create files in, root included.
    setenv("TMPDIR", "/proc", 1);
    // Makes sure that the failure below comes from the folder itself and not from a fallback to
    // /tmp.
    ASSERT_EQ(temporaryFolder(), "/proc");
    EXPECT_FALSE(storeInstaller("x", true));
}

}  // namespace
}  // namespace corvane
