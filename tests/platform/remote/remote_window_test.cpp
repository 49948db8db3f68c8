// Finding and messaging a window that another process owns, and the
// runtime folder the processes meet in.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/find_window.h"
#include "platform/message_loop.h"
#include "platform/runtime_folder.h"
#include "stand_in_process.h"

namespace {

using playdeck_test::PrivateRuntime;
using playdeck_test::Record;

// Each test gets its own runtime folder, a record file inside it, and a list of the processes it
// started. The owner process writes what it receives to the record, so a test sees both sides:
// return values here, and delivery through the record.
class RemoteWindow : public ::testing::Test {
protected:
    void SetUp() override {
        runtime = std::make_unique<PrivateRuntime>();
        record = std::make_unique<Record>(runtime->folder() + "/record.txt");
    }
    // Runs before the members are destroyed, so the children are waited for while the runtime
    // object still exists. A test that has already waited for a child must take it off the list.
    void TearDown() override {
        for (pid_t child : children) playdeck_test::waitForEnd(child, 5000);
    }
    // Returns once the owner has written "ready". The pid is stored before that check, so TearDown
    // waits for the child even when it did not come up. A failed assertion here leaves only this
    // helper, not the calling test.
    void startOwner(const std::string& title, const std::string& className) {
        children.push_back(playdeck_test::startProcess(
            WINDOW_OWNER, {},
            {{"PLAYDECK_STAND_IN_RECORD", record->path()}, {"PLAYDECK_STAND_IN_TITLE", title},
             {"PLAYDECK_STAND_IN_CLASS", className}, {"QT_QPA_PLATFORM", "offscreen"}}));
        ASSERT_TRUE(record->waitFor("ready")) << "the window owner did not come up";
    }

    // Declared before the record because members are destroyed in reverse order: the record, whose
    // path lies in this folder, goes first.
    std::unique_ptr<PrivateRuntime> runtime;
    std::unique_ptr<Record> record;
    std::vector<pid_t> children;
};

TEST_F(RemoteWindow, IsFoundByTitleByClassAndByBothAndAnswersMessages) {
    startOwner("Remote Title", "Remote Class");
    const platform::Hwnd byTitle = platform::findWindow(nullptr, "Remote Title");
    const platform::Hwnd byClass = platform::findWindow("Remote Class", nullptr);
    const platform::Hwnd byBoth = platform::findWindow("Remote Class", "Remote Title");
    ASSERT_NE(byTitle, 0u);
    EXPECT_TRUE(platform::isRemoteWindow(byTitle));
    EXPECT_EQ(byClass, byTitle);  // one window, one proxy
    EXPECT_EQ(byBoth, byTitle);
    EXPECT_EQ(platform::findWindow("Remote Class", "Other Title"), 0u);
    EXPECT_EQ(platform::findWindow(nullptr, "remote title"), 0u);  // exact case

    // The answer crosses back: the owner answers a command with wParam + 1.
    EXPECT_EQ(platform::sendWindowMessage(byTitle, platform::WM_COMMAND, 41, 7), 42);
    EXPECT_TRUE(platform::postWindowMessage(byTitle, platform::WM_COMMAND, 50, -3));
    // Pointer-carrying system messages never cross (WM_SETTEXT here).
    EXPECT_EQ(platform::sendWindowMessage(byTitle, 0x000C, 0, 12345), 0);
    // A posted message brings no answer to wait for, so the record has to show it before the whole
    // list is compared.
    ASSERT_TRUE(record->waitFor("command 50"));
    // Exactly two entries: the message 0x000C sent in between left no trace at the owner.
    EXPECT_EQ(record->messages(), (std::vector<std::string>{"command 41 7", "command 50 -3"}));

    EXPECT_EQ(platform::sendWindowMessage(byTitle, platform::WM_CLOSE, 0, 0), 0);
    ASSERT_EQ(playdeck_test::waitForEnd(children.back()), 0);
    // The owner has already been waited for, so TearDown must not wait on the same pid again.
    children.clear();
    // The window and its process are gone: nothing found, nothing delivered.
    EXPECT_EQ(platform::findWindow(nullptr, "Remote Title"), 0u);
    EXPECT_EQ(platform::sendWindowMessage(byTitle, platform::WM_COMMAND, 1, 0), 0);
    EXPECT_FALSE(platform::postWindowMessage(byTitle, platform::WM_COMMAND, 1, 0));
}

TEST_F(RemoteWindow, AStaleSocketIsSkippedAndRemoved) {
    const std::string folder = platform::runtimeFolder();
    // With an empty folder name the path below would become "/1.sock" in the root folder.
    ASSERT_FALSE(folder.empty());
    // A socket bound and then abandoned, as a crashed process leaves it.
    const std::string stale = folder + "/1.sock";
    {
        // A separate process does the binding, so that its end closes the descriptor while the
        // file stays: closing a Unix socket does not unlink its path.
        const pid_t child = fork();
        if (child == 0) {
            std::string error;
            // The child binds a socket file and ends at once without removing it.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::snprintf(address.sun_path, sizeof address.sun_path, "%s", stale.c_str());
            ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            // Unlike exit, this skips exit handlers and does not flush the stdio buffers copied
            // from the parent, so no test output appears twice.
            _exit(0);
        }
        playdeck_test::waitForEnd(child);
    }
    // The child reports no failure of its own; this is where a failed bind or a path cut short by
    // snprintf shows up.
    ASSERT_TRUE(std::filesystem::exists(stale));
    startOwner("Behind A Stale One", "");
    EXPECT_NE(platform::findWindow(nullptr, "Behind A Stale One"), 0u);
    EXPECT_FALSE(std::filesystem::exists(stale));
    // Asks the owner to end, so that the wait in TearDown, which still has it on the list, can
    // finish.
    platform::sendWindowMessage(platform::findWindow(nullptr, "Behind A Stale One"), platform::WM_CLOSE, 0, 0);
}

TEST(RuntimeFolder, IsRefusedWhenOpenToOthersAndUsedWhenPrivate) {
    PrivateRuntime runtime;
    const std::string folder = runtime.folder() + "/corvane";
    ASSERT_EQ(platform::runtimeFolder(), folder);
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // st_mode also holds the file type, so the mask keeps just the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Each mode opens the folder in a different way: 0755 to group and others, 0770 to the group
    // alone, and 0701 by a single search bit for others (0701 & 077 leaves 01). One extra bit is
    // enough for a refusal.
    for (mode_t mode : {0755, 0770, 0701}) {
        ASSERT_EQ(chmod(folder.c_str(), mode), 0);
        std::string error;
        EXPECT_EQ(platform::runtimeFolder(&error), "") << std::oct << mode;
        EXPECT_NE(error.find("0700"), std::string::npos) << error;
        // Nothing is served from it, and nothing is looked up in it.
        EXPECT_FALSE(platform::startWindowService(&error));
        EXPECT_EQ(platform::findWindow(nullptr, "Anything"), 0u);
    }
    // The folder works again as soon as its mode is back, so an earlier refusal is not remembered.
    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
    EXPECT_EQ(platform::runtimeFolder(), folder);
}

TEST(RuntimeFolder, ASymbolicLinkInItsPlaceIsRefused) {
    PrivateRuntime runtime;
    std::filesystem::create_directory(runtime.folder() + "/elsewhere");
    // The link's target has the accepted mode, so the refusal can only come from the link itself
    // and not from the permissions.
    chmod((runtime.folder() + "/elsewhere").c_str(), 0700);
    std::filesystem::create_directory_symlink(runtime.folder() + "/elsewhere", runtime.folder() + "/corvane");
    std::string error;
    EXPECT_EQ(platform::runtimeFolder(&error), "");
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
}

}  // namespace
