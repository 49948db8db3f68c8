// Broadcasting a registered message to the top-level windows of the user's
// other processes: sent (handled before the call returns), once to each
// window, never to the caller's own windows, and within a bounded wait when
// a process hangs.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/broadcast.h"
#include "platform/find_window.h"
#include "platform/gui.h"
#include "platform/message_loop.h"
#include "platform/registered_message.h"
#include "platform/runtime_folder.h"
#include "platform/window.h"
#include "stand_in_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using playdeck_test::PrivateRuntime;
using playdeck_test::Record;

// A window owner in a process of its own, with a record of its own.
struct Owner {
    std::unique_ptr<Record> record;
    pid_t pid = -1;
};

class Broadcast : public ::testing::Test {
protected:
    void SetUp() override {
        runtime = std::make_unique<PrivateRuntime>();
        message = platform::registerWindowMessage("Corvane Broadcast Test");
    }
    void TearDown() override {
        for (const Owner& owner : owners) {
            kill(owner.pid, SIGCONT);
            kill(owner.pid, SIGTERM);
            playdeck_test::waitForEnd(owner.pid, 5000);
        }
    }
    Owner& startOwner(const std::string& title) {
        Owner owner;
        owner.record = std::make_unique<Record>(runtime->folder() + "/" + title + ".txt");
        owner.pid = playdeck_test::startProcess(
            WINDOW_OWNER, {},
            {{"PLAYDECK_STAND_IN_RECORD", owner.record->path()}, {"PLAYDECK_STAND_IN_TITLE", title},
             {"QT_QPA_PLATFORM", "offscreen"}});
        EXPECT_TRUE(owner.record->waitFor("ready")) << title << " did not come up";
        owners.push_back(std::move(owner));
        return owners.back();
    }
    std::string line(platform::WPARAM wParam, platform::LPARAM lParam) const {
        return "registered " + std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam);
    }

    std::unique_ptr<PrivateRuntime> runtime;
    platform::UINT message = 0;
    std::deque<Owner> owners;  // references stay valid as owners are added
};

TEST_F(Broadcast, EveryOtherProcessesTopLevelWindowHasHandledItWhenTheCallReturnsButNotTheCallersOwn) {
    const Owner& first = startOwner("First Owner");
    const Owner& second = startOwner("Second Owner");

    // This process serves a window of its own too.
    int ownReceived = 0;
    platform::WindowSpec spec;
    spec.text = "Broadcaster";
    const platform::Hwnd own = platform::createWindow(
        spec, [&](platform::Hwnd hwnd, platform::UINT got, platform::WPARAM wParam, platform::LPARAM lParam) {
            if (got == message) ++ownReceived;
            return platform::defWindowProc(hwnd, got, wParam, lParam);
        });
    ASSERT_NE(own, 0u);
    ASSERT_TRUE(platform::startWindowService());

    // One window each: the owners' hidden top-level windows, not the
    // message-only window behind their window service.
    EXPECT_EQ(platform::broadcastSystemMessage(message, 5, -7), 2);
    // Sent, not posted: each owner recorded it before it answered.
    EXPECT_EQ(first.record->messages(), std::vector<std::string>{line(5, -7)});
    EXPECT_EQ(second.record->messages(), std::vector<std::string>{line(5, -7)});

    platform::processMessagesUntil([] { return false; }, 200);
    EXPECT_EQ(ownReceived, 0);
    platform::stopWindowService();
    platform::destroyWindow(own);
}

TEST_F(Broadcast, AHangingPeerAndAStoppedOwnerCostOneBoundedWaitAndTheOthersStillGetIt) {
    const Owner& live = startOwner("Live Owner");
    const Owner& stopped = startOwner("Stopped Owner");
    playdeck_test::SilentPeer hanging(platform::runtimeFolder(), 1);
    ASSERT_TRUE(hanging.listening());
    ASSERT_EQ(kill(stopped.pid, SIGSTOP), 0);

    const auto start = Clock::now();
    EXPECT_EQ(platform::broadcastSystemMessage(message, 1, 2), 1);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(live.record->messages(), std::vector<std::string>{line(1, 2)});
    EXPECT_EQ(hanging.accepted(), 1);

    // It was delivered all the same: running again, the stopped owner handles it.
    ASSERT_EQ(kill(stopped.pid, SIGCONT), 0);
    EXPECT_TRUE(stopped.record->waitFor(line(1, 2)));
}

TEST_F(Broadcast, WithoutOtherProcessesNoWindowGetsIt) {
    std::string error;
    EXPECT_EQ(platform::broadcastSystemMessage(message, 0, 0, &error), 0);
    EXPECT_EQ(error, "");
}

TEST_F(Broadcast, AMessageThatCarriesPointersIsRefusedAndReachesNobody) {
    const Owner& owner = startOwner("Owner Of A Title");
    constexpr platform::UINT kSetText = 0x000C;
    std::string error;
    EXPECT_EQ(platform::broadcastSystemMessage(kSetText, 0, 12345, &error), -1);
    EXPECT_NE(error.find("pointers"), std::string::npos) << error;
    // Had the text's address crossed, the owner would have read it in its
    // own memory. It is there, and has got the next broadcast only.
    EXPECT_EQ(platform::broadcastSystemMessage(message, 3, 4), 1);
    EXPECT_EQ(owner.record->messages(), std::vector<std::string>{line(3, 4)});
}

TEST_F(Broadcast, IsRefusedWhenTheRuntimeFolderIsOpenToOthers) {
    const std::string folder = platform::runtimeFolder();
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    std::string error;
    EXPECT_EQ(platform::broadcastSystemMessage(message, 0, 0, &error), -1);
    EXPECT_NE(error.find("0700"), std::string::npos) << error;
}

}  // namespace
