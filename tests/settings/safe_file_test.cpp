// Writing a new file that must appear whole or not at all.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/safe_file.h"
#include "temp_folder.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// A mask of 0077 would turn a requested 0644 into 0600 if the file were merely opened with that
// mode. The umask belongs to the whole process, so it is put back before the first assertion can
// leave the test.
TEST(WholeNewFile, IsWrittenWithItsModeWhateverTheUmask) {
    TempFolder folder;
    const mode_t old = ::umask(0077);
    const int written = writeWholeNewFile(folder.file("public.crt"), "certificate", 0644);
    ::umask(old);
    ASSERT_EQ(written, 0);
    EXPECT_EQ(testing::readBytes(folder.file("public.crt")), "certificate");
    struct stat info {};
    ASSERT_EQ(::stat(folder.file("public.crt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(folder.listing(), std::vector<std::string>{"public.crt"});
}

TEST(WholeNewFile, NeverReplacesWhatIsThere) {
    TempFolder folder;
    testing::writeBytes(folder.file("file"), "kept");
    // A check that follows links would take the dangling one for a free name, and a write through
    // it would create "nowhere". Both links must count as taken names themselves.
    ASSERT_EQ(::symlink(folder.file("nowhere").c_str(), folder.file("dangling").c_str()), 0);
    ASSERT_EQ(::symlink(folder.file("file").c_str(), folder.file("link").c_str()), 0);
    fs::create_directory(folder.file("folder"));

    for (const char* name : {"file", "dangling", "link", "folder"}) {
        EXPECT_EQ(writeWholeNewFile(folder.file(name), "new", 0600), EEXIST) << name;
    }
    EXPECT_EQ(testing::readBytes(folder.file("file")), "kept");
    EXPECT_FALSE(fs::exists(folder.file("nowhere")));
    EXPECT_EQ(folder.listing(), (std::vector<std::string>{"dangling", "file", "folder", "link"}))
        << "a temporary file was left";
}

TEST(WholeNewFile, InAFolderThatIsNotThereSaysSo) {
    TempFolder folder;
    // The error number is the return value, so the missing parent folder is told apart from a name
    // already taken.
    EXPECT_EQ(writeWholeNewFile(folder.file("missing/file"), "bytes", 0600), ENOENT);
}

}  // namespace
}  // namespace corvane
