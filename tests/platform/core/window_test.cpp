/*
 * Checks the life of a window handle: it is valid from creation to destruction, works fully only
 * on the thread that created the window, and dies with that thread. Handlers note what they
 * receive in storage that outlives the window, so the tests can still look at it afterwards. Sends
 * to a handle that is gone must return 0 without running a handler.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "corvane_abi.h"
#include "message_log.h"
#include "platform/message_loop.h"
#include "platform/thread.h"
#include "platform/timer.h"

namespace platform {
namespace {

// Plug-ins receive window handles as CvHandle; the two must be one type.
static_assert(std::is_same_v<Hwnd, CvHandle>);

// handleValid is taken inside the handler, because validity changes between the two notices of a
// destruction.
struct Notice {
    UINT message;
    bool handleValid;
};

TEST(Window, DestroySendsDestroyThenFinalNoticeAndInvalidatesHandle) {
    // Shared with the handler, so the list survives the window and can be read after it.
    auto notices = std::make_shared<std::vector<Notice>>();
    const Hwnd hwnd = createMessageWindow([notices](Hwnd self, UINT message, WPARAM, LPARAM) -> LRESULT {
        notices->push_back({message, isWindow(self)});
        return 0;
    });
    ASSERT_NE(hwnd, 0u);
    EXPECT_TRUE(isWindow(hwnd));
    EXPECT_EQ(windowThreadId(hwnd), currentThreadId());

    ASSERT_TRUE(destroyWindow(hwnd));
    ASSERT_EQ(notices->size(), 2u);
    EXPECT_EQ((*notices)[0].message, WM_DESTROY);
    EXPECT_TRUE((*notices)[0].handleValid);
    EXPECT_EQ((*notices)[1].message, WM_NCDESTROY);
    EXPECT_FALSE((*notices)[1].handleValid);

    EXPECT_FALSE(isWindow(hwnd));
    EXPECT_FALSE(destroyWindow(hwnd));
    EXPECT_EQ(sendMessage(hwnd, WM_USER, 0, 0), 0);
    // Still two: neither the second destroy nor the send reached the handler.
    EXPECT_EQ(notices->size(), 2u);
}

// A window object that owns itself, as framework windows do: it deletes
// itself on the last notice.
class SelfOwnedWindow : public Window {
public:
    // The flag lies outside the object, since it is read after the object is gone, and must
    // outlive it.
    explicit SelfOwnedWindow(bool* deleted) : deleted_(deleted) {}
    ~SelfOwnedWindow() override { *deleted_ = true; }

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM) override {
        if (message == WM_USER) return static_cast<LRESULT>(wParam) + 1;
        // Nothing after this may touch a member; returning 0 does not.
        if (message == WM_NCDESTROY) delete this;
        return 0;
    }

private:
    bool* deleted_;
};

TEST(Window, DerivedWindowGetsMessagesAndMayDeleteItselfOnFinalNotice) {
    bool deleted = false;
    auto* window = new SelfOwnedWindow(&deleted);
    const Hwnd hwnd = window->create();
    ASSERT_NE(hwnd, 0u);
    // A window can be created only once; the second try gives 0 and leaves the first handle
    // working.
    EXPECT_EQ(window->create(), 0u);
    EXPECT_EQ(windowFromHandle(hwnd), window);
    EXPECT_EQ(sendMessage(hwnd, WM_USER, 41, 0), 42);

    EXPECT_TRUE(window->destroy());
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(isWindow(hwnd));
    EXPECT_EQ(windowFromHandle(hwnd), nullptr);
}

// A window the thread has just sent to, destroyed or deleted: the next send
// reaches nothing, and a window made afterwards gets its own messages.
TEST(Window, ASendRightAfterAWindowWentReachesNothing) {
    for (const bool destroyFirst : {true, false}) {
        SCOPED_TRACE(destroyFirst ? "destroyed" : "deleted");
        bool deleted = false;
        auto* window = new SelfOwnedWindow(&deleted);
        const Hwnd hwnd = window->create();
        ASSERT_EQ(sendMessage(hwnd, WM_USER, 1, 0), 2);
        if (destroyFirst) {
            ASSERT_TRUE(window->destroy());
        } else {
            // No WM_NCDESTROY can reach handleMessage here, since the derived part is gone before
            // the base destructor runs. The handle must become invalid all the same.
            delete window;
        }
        ASSERT_TRUE(deleted);
        EXPECT_EQ(sendMessage(hwnd, WM_USER, 1, 0), 0);
        EXPECT_EQ(windowFromHandle(hwnd), nullptr);

        bool laterDeleted = false;
        auto* later = new SelfOwnedWindow(&laterDeleted);
        const Hwnd laterHandle = later->create();
        // A reused number would let the old handle reach the new window.
        EXPECT_NE(laterHandle, hwnd);
        EXPECT_EQ(sendMessage(laterHandle, WM_USER, 5, 0), 6);
        EXPECT_EQ(sendMessage(hwnd, WM_USER, 1, 0), 0);
        EXPECT_TRUE(later->destroy());
    }
}

TEST(Window, OnlyTheOwnerThreadReachesOrDestroysAWindow) {
    auto log = std::make_shared<testing::MessageLog>();
    const Hwnd hwnd = testing::createLoggingWindow(log);
    // All start as true, so each false below shows that the call was made and refused.
    bool destroyed = true, found = true, timerSet = true;
    Thread other([&] {
        destroyed = destroyWindow(hwnd);
        found = windowFromHandle(hwnd) != nullptr;
        timerSet = setTimer(hwnd, 1, 10);
        return 0;
    });
    ASSERT_TRUE(other.join(10000));
    EXPECT_FALSE(destroyed);
    EXPECT_FALSE(found);
    EXPECT_FALSE(timerSet);
    EXPECT_TRUE(isWindow(hwnd));
    EXPECT_EQ(log->count(WM_DESTROY), 0u);
    // The same call that failed on the other thread succeeds on the owner's.
    EXPECT_TRUE(destroyWindow(hwnd));
}

TEST(Window, WindowsOfAnEndedThreadAreGone) {
    Hwnd hwnd = 0;
    Thread worker([&] {
        // Answers 1, so the 0 from the send below shows that the handler did not run.
        hwnd = createMessageWindow([](Hwnd, UINT, WPARAM, LPARAM) -> LRESULT { return 1; });
        return 0;
    });
    ASSERT_TRUE(worker.join(10000));
    // Makes sure a window did exist; with a handle of 0 the checks below would prove nothing.
    ASSERT_NE(hwnd, 0u);
    EXPECT_FALSE(isWindow(hwnd));
    EXPECT_EQ(windowThreadId(hwnd), 0u);
    EXPECT_FALSE(postMessage(hwnd, WM_USER, 0, 0));
    EXPECT_EQ(sendMessage(hwnd, WM_USER, 0, 0), 0);
}

}  // namespace
}  // namespace platform
