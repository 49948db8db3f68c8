/*
 * Checks how threads with a message loop end and what they hand back. A quit posted to a worker
 * must become its exit code, messages to a thread and to its window must be taken in posting
 * order, and the main loop must return the quit code wherever the quit came from. Workers are
 * joined before their exit codes are read.
 */
#include <gtest/gtest.h>

#include <future>

#include "message_log.h"
#include "platform/message_loop.h"
#include "platform/thread.h"
#include "platform/timer.h"

namespace platform {
namespace {

TEST(Thread, QuitEndsItsLoopWithTheCodeAndJoinWaitsOnlyAsLongAsAsked) {
    Thread worker([] { return runMessageLoop(); });
    ASSERT_NE(worker.id(), 0u);
    EXPECT_NE(worker.id(), currentThreadId());
    // Idle in its loop, it cannot end on its own.
    EXPECT_FALSE(worker.join(50));
    EXPECT_FALSE(worker.finished());

    // wParam carries the quit code: 7 ends the loop, is returned by the thread's function and
    // becomes its exit code.
    ASSERT_TRUE(postThreadMessage(worker.id(), WM_QUIT, 7, 0));
    EXPECT_TRUE(worker.join(10000));
    EXPECT_TRUE(worker.finished());
    EXPECT_EQ(worker.exitCode(), 7);
    // The id of a thread that has ended no longer takes messages.
    EXPECT_FALSE(postThreadMessage(worker.id(), WM_QUIT, 0, 0));
}

// The loop of a thread that stops on a WM_CLOSE thread message and sleeps in
// waitMessage between messages.
int peekAndWaitLoop(testing::MessageLog& log) {
    for (;;) {
        Msg message;
        // Peeks again after each wake, because waitMessage only reports that something came and
        // hands over no message.
        if (!peekMessage(message)) {
            waitMessage();
            continue;
        }
        // A thread message has no window to be dispatched to, so it is logged here. Window
        // messages reach the same log through their handler, which lets the test compare the order
        // of both kinds.
        if (message.hwnd == 0) {
            log.add(message.message, message.wParam, message.lParam);
            if (message.message == WM_CLOSE) return static_cast<int>(message.wParam);
            continue;
        }
        dispatchMessage(message);
    }
}

TEST(Thread, ThreadMessagesAndWindowMessagesReachAPeekAndWaitLoopInOrder) {
    auto log = std::make_shared<testing::MessageLog>();
    std::promise<Hwnd> created;
    auto handle = created.get_future();
    Thread worker([&] {
        // Created on the worker, which thereby owns the window; the test posts only once it has
        // the handle.
        created.set_value(testing::createLoggingWindow(log));
        return peekAndWaitLoop(*log);
    });
    const Hwnd hwnd = handle.get();
    ASSERT_TRUE(postMessage(hwnd, WM_USER, 1, 0));
    ASSERT_TRUE(postThreadMessage(worker.id(), WM_USER, 2, 0));
    ASSERT_TRUE(postThreadMessage(worker.id(), WM_CLOSE, 9, 0));
    ASSERT_TRUE(worker.join(10000));
    EXPECT_EQ(worker.exitCode(), 9);
    const auto entries = log->entries();
    // Exactly three: the window still open when the thread ends logs no WM_DESTROY.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].message, WM_USER);
    EXPECT_EQ(entries[0].wParam, 1u);
    EXPECT_EQ(entries[1].message, WM_USER);
    EXPECT_EQ(entries[1].wParam, 2u);
    EXPECT_EQ(entries[2].message, WM_CLOSE);
    for (const auto& entry : entries) EXPECT_EQ(entry.thread, worker.id());
}

enum class QuitFrom { HandlerOnMainThread, WorkerThread, BeforeTheLoopRuns };

class MainLoopQuit : public ::testing::TestWithParam<QuitFrom> {};

TEST_P(MainLoopQuit, RunMessageLoopReturnsTheQuitCode) {
    constexpr UINT kQuitNow = WM_APP + 3;
    constexpr int kCode = 5;
    // Ends a broken loop with another code instead of hanging the test.
    const Hwnd guard = createMessageWindow([](Hwnd, UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == WM_TIMER) postQuitMessage(-1);
        return 0;
    });
    ASSERT_TRUE(setTimer(guard, 1, 10000));
    const Hwnd hwnd = createMessageWindow([](Hwnd, UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == kQuitNow) postQuitMessage(kCode);
        return 0;
    });
    std::unique_ptr<Thread> poster;
    switch (GetParam()) {
    case QuitFrom::HandlerOnMainThread:
        // Posted, not sent, so the handler runs inside the loop started below.
        ASSERT_TRUE(postMessage(hwnd, kQuitNow, 0, 0));
        break;
    case QuitFrom::WorkerThread: {
        // Taken here because inside the lambda it would be the poster's own id.
        const ThreadId mainThread = currentThreadId();
        poster = std::make_unique<Thread>([mainThread] {
            return postThreadMessage(mainThread, WM_QUIT, kCode, 0) ? 0 : 1;
        });
        break;
    }
    case QuitFrom::BeforeTheLoopRuns:
        // The quit has to be kept until the loop starts and finds it.
        postQuitMessage(kCode);
        break;
    }
    EXPECT_EQ(runMessageLoop(), kCode);
    if (poster) {
        EXPECT_TRUE(poster->join(10000));
        EXPECT_EQ(poster->exitCode(), 0);
    }
    destroyWindow(hwnd);
    // Takes the guard's timer along; left running, it could post its quit into a later test's
    // loop.
    destroyWindow(guard);
}

INSTANTIATE_TEST_SUITE_P(Sources, MainLoopQuit,
                         ::testing::Values(QuitFrom::HandlerOnMainThread, QuitFrom::WorkerThread,
                                           QuitFrom::BeforeTheLoopRuns),
                         [](const auto& info) {
                             switch (info.param) {
                             case QuitFrom::HandlerOnMainThread: return "HandlerOnMainThread";
                             case QuitFrom::WorkerThread: return "WorkerThread";
                             case QuitFrom::BeforeTheLoopRuns: return "BeforeTheLoopRuns";
                             }
                             return "";
                         });

}  // namespace
}  // namespace platform
