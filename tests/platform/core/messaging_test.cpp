/*
 * Exercises sends and posts that cross threads. A window lives on one thread, another thread calls
 * sendMessage or postMessage on it, and the test compares what the caller got back with what the
 * window's handler recorded. Sends must block until the answer is there, must be answered by a
 * receiver that is itself waiting in a send, and must return when the receiver goes away. Posts
 * must keep their order and fail once their target is gone. Handlers and thread bodies use locals
 * of the test by reference, so the threads are joined or stopped before results are read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <numeric>
#include <thread>

#include "message_log.h"
#include "platform/message_loop.h"
#include "platform/thread.h"
#include "worker_window.h"

namespace platform {
namespace {

using testing::MessageLog;
using testing::WorkerWindow;

constexpr UINT kAsk = WM_APP + 1;
constexpr UINT kAskBack = WM_APP + 2;

TEST(SendMessage, ToAnotherThreadsWindowWaitsForItsHandlerAndReturnsItsResult) {
    std::atomic<bool> handled{false};
    WorkerWindow worker([&](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message != kAsk) return 0;
        // Slow on purpose: a send that did not wait would come back first.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Set only after the sleep, so finding it true right after the send proves that the send
        // waited.
        handled = true;
        return static_cast<LRESULT>(wParam) * 3 + lParam;
    });

    // 14 * 3 + 1 = 43. Both parameters count: swapped, they would give 1 * 3 + 14 = 17.
    EXPECT_EQ(sendMessage(worker.hwnd(), kAsk, 14, 1), 43);
    EXPECT_TRUE(handled);
    const auto entries = worker.log().entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].thread, worker.threadId());
    EXPECT_NE(entries[0].thread, currentThreadId());
}

TEST(SendMessage, FromAWorkerIsHandledOnTheMainThreadsLoop) {
    auto log = std::make_shared<MessageLog>();
    const Hwnd mainWindow = testing::createLoggingWindow(log, [](UINT, WPARAM wParam, LPARAM) {
        return static_cast<LRESULT>(wParam) + 100;
    });
    // The handler answers 105 here, so -1 can only mean that the send never returned.
    std::atomic<LRESULT> result{-1};
    Thread worker([&] {
        result = sendMessage(mainWindow, kAsk, 5, 0);
        return 0;
    });
    // The worker stays blocked in its send until this thread handles the message, so the loop has
    // to run before the join.
    EXPECT_TRUE(processMessagesUntil([&] { return log->count(kAsk) == 1; }, 10000));
    EXPECT_TRUE(worker.join(10000));
    EXPECT_EQ(result, 105);
    ASSERT_EQ(log->entries().size(), 1u);
    EXPECT_EQ(log->entries()[0].thread, currentThreadId());
    destroyWindow(mainWindow);
}

TEST(SendMessage, SendBackToTheWaitingSenderDoesNotDeadlock) {
    auto log = std::make_shared<MessageLog>();
    const Hwnd mainWindow = testing::createLoggingWindow(log, [](UINT, WPARAM, LPARAM) -> LRESULT { return 100; });
    // The worker's handler asks the main window while the main thread still
    // waits for the worker's answer.
    WorkerWindow worker([&](UINT message, WPARAM, LPARAM) -> LRESULT {
        return message == kAsk ? sendMessage(mainWindow, kAskBack, 0, 0) + 1 : 0;
    });

    // No message loop runs on this thread, so the wait inside this call must itself serve the
    // kAskBack send. The main window answers 100, the worker's handler adds 1, and 101 comes back.
    EXPECT_EQ(sendMessage(worker.hwnd(), kAsk, 0, 0), 101);
    ASSERT_EQ(log->entries().size(), 1u);
    EXPECT_EQ(log->entries()[0].message, kAskBack);
    EXPECT_EQ(log->entries()[0].thread, currentThreadId());
    destroyWindow(mainWindow);
}

// Each thread's sends can be answered only by the other one, which is busy sending too, so both
// must serve incoming sends while they wait for their own answer.
TEST(SendMessage, TwoThreadsSendingToEachOtherAtOnceBothComplete) {
    constexpr int kRounds = 200;
    std::atomic<Hwnd> windows[2] = {0, 0};
    std::atomic<int> wrongAnswers{0};
    constexpr UINT kFinished = WM_APP + 4;
    std::atomic<int> done{0};
    std::latch ready(2);
    auto body = [&](int self) {
        // self is copied because the parameter is gone once body returns, while the thread runs
        // on. The other locals outlive both threads through the joins below and are shared by
        // reference.
        return [&, self] {
            windows[self] = createMessageWindow([](Hwnd, UINT message, WPARAM wParam, LPARAM) {
                return message == kAsk ? static_cast<LRESULT>(wParam) * 2 : 0;
            });
            // Neither slot may be read before both are filled, or a thread would send to window 0.
            ready.arrive_and_wait();
            const Hwnd other = windows[1 - self];
            for (int i = 0; i < kRounds; ++i) {
                // Round 7 must give 14. Round 0 expects 0, which a send to a window that is gone
                // returns as well, so the later rounds carry the proof.
                if (sendMessage(other, kAsk, static_cast<WPARAM>(i), 0) != 2 * i) ++wrongAnswers;
            }
            // Counted after the last send, because 2 tells both threads that nobody needs their
            // windows any more. A thread that left sooner would take its window with it, and the
            // other's remaining sends would return 0.
            ++done;
            // Posted after the increment, so that the other thread's loop has a message to wake
            // for once done has changed.
            postMessage(other, kFinished, 0, 0);
            // Keep answering until the other side has finished its sends too.
            processMessagesUntil([&] { return done == 2; }, 10000);
            return 0;
        };
    };
    Thread first(body(0));
    Thread second(body(1));
    ASSERT_TRUE(first.join(20000));
    ASSERT_TRUE(second.join(20000));
    EXPECT_EQ(done, 2);
    EXPECT_EQ(wrongAnswers, 0);
}

enum class Fate { Handled, WindowDestroyed, ThreadEnded };

// Each parameter pairs what the owner thread does to its window with the result the waiting sender
// must get.
class SendToAWindowThatGoesAway : public ::testing::TestWithParam<std::pair<Fate, LRESULT>> {};

// The owner wakes because the send is queued (waitMessage returns), then
// decides the window's fate before it gets to the message.
TEST_P(SendToAWindowThatGoesAway, ReturnsWithoutHanging) {
    const auto [fate, expected] = GetParam();
    auto log = std::make_shared<MessageLog>();
    // Carries the handle out of the owner thread and holds the test back until the window exists.
    std::promise<Hwnd> created;
    auto handle = created.get_future();
    Thread owner([&, fate = fate] {
        const Hwnd hwnd = testing::createLoggingWindow(log, [](UINT, WPARAM, LPARAM) -> LRESULT { return 77; });
        created.set_value(hwnd);
        waitMessage();
        // Ends the thread with the send still unanswered; the sender must then get 0 instead of
        // waiting on.
        if (fate == Fate::ThreadEnded) return 0;
        if (fate == Fate::WindowDestroyed) destroyWindow(hwnd);
        Msg message;
        peekMessage(message);  // answers the waiting send
        return 0;
    });
    const Hwnd hwnd = handle.get();
    EXPECT_EQ(sendMessage(hwnd, kAsk, 0, 0), expected);
    EXPECT_TRUE(owner.join(10000));
    // Tells a handled send from an abandoned one independently of the result: the handler logs
    // before it answers, so an abandoned send leaves no entry.
    EXPECT_EQ(log->count(kAsk), fate == Fate::Handled ? 1u : 0u);
}

// 77 is the logging window's own answer; 0 is what a sender gets when no handler ran.
INSTANTIATE_TEST_SUITE_P(Fates, SendToAWindowThatGoesAway,
                         ::testing::Values(std::pair{Fate::Handled, LRESULT{77}},
                                           std::pair{Fate::WindowDestroyed, LRESULT{0}},
                                           std::pair{Fate::ThreadEnded, LRESULT{0}}),
                         [](const auto& info) {
                             switch (info.param.first) {
                             case Fate::Handled: return "Handled";
                             case Fate::WindowDestroyed: return "WindowDestroyed";
                             case Fate::ThreadEnded: return "ThreadEnded";
                             }
                             return "";
                         });

constexpr int kPosts = 2000;

// Keeps only the kAsk entries, since the log takes whatever else the window receives.
std::vector<WPARAM> postedNumbers(const MessageLog& log) {
    std::vector<WPARAM> numbers;
    for (const auto& entry : log.entries()) {
        if (entry.message == kAsk) numbers.push_back(entry.wParam);
    }
    return numbers;
}

// The numbers 0 to 1999 in posting order; comparing whole vectors catches a lost, doubled or
// swapped post alike.
std::vector<WPARAM> expectedNumbers() {
    std::vector<WPARAM> numbers(kPosts);
    std::iota(numbers.begin(), numbers.end(), WPARAM{0});
    return numbers;
}

TEST(PostMessage, PostsFromAWorkerArriveOnTheMainThreadInOrder) {
    auto log = std::make_shared<MessageLog>();
    const Hwnd mainWindow = testing::createLoggingWindow(log);
    // A refused post would also leave the count short and end the loop below by its timeout; this
    // flag tells that case from a post that was accepted and then lost.
    std::atomic<bool> allPosted{true};
    Thread poster([&] {
        for (int i = 0; i < kPosts; ++i) {
            if (!postMessage(mainWindow, kAsk, static_cast<WPARAM>(i), 0)) allPosted = false;
        }
        return 0;
    });
    EXPECT_TRUE(processMessagesUntil([&] { return log->count(kAsk) == kPosts; }, 10000));
    EXPECT_TRUE(allPosted);
    EXPECT_EQ(postedNumbers(*log), expectedNumbers());
    for (const auto& entry : log->entries()) EXPECT_EQ(entry.thread, currentThreadId());
    poster.join(10000);
    destroyWindow(mainWindow);
}

TEST(PostMessage, PostsToAWorkerArriveInOrderBeforeAQuitPostedAfterThem) {
    WorkerWindow worker;
    for (int i = 0; i < kPosts; ++i) ASSERT_TRUE(postMessage(worker.hwnd(), kAsk, static_cast<WPARAM>(i), 0));
    // Asked for right behind the posts, many of which may still be queued. The log is complete
    // only if the worker handles everything posted before its quit.
    ASSERT_TRUE(worker.stop());
    EXPECT_EQ(postedNumbers(worker.log()), expectedNumbers());
}

TEST(PostMessage, PostsToWindowsAndThreadsThatAreGoneFail) {
    const Hwnd destroyed = createMessageWindow([](Hwnd, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    destroyWindow(destroyed);
    ThreadId endedThread = 0;
    Hwnd endedThreadsWindow = 0;
    Thread ended([&] {
        endedThread = currentThreadId();
        endedThreadsWindow = createMessageWindow([](Hwnd, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
        return 0;
    });
    // The thread and its window count as gone only after it has ended, and the join also makes the
    // two values it wrote readable here.
    ASSERT_TRUE(ended.join(10000));

    for (const Hwnd hwnd : {Hwnd{0}, destroyed, endedThreadsWindow}) {
        EXPECT_FALSE(postMessage(hwnd, kAsk, 0, 0)) << hwnd;
    }
    for (const ThreadId thread : {ThreadId{0}, endedThread}) {
        EXPECT_FALSE(postThreadMessage(thread, kAsk, 0, 0)) << thread;
    }

    // The counterpart: the same calls succeed on a live target, so the failures above come from
    // the targets.
    WorkerWindow live;
    EXPECT_TRUE(postMessage(live.hwnd(), kAsk, 0, 0));
    EXPECT_TRUE(postThreadMessage(live.threadId(), kAsk, 0, 0));
}

}  // namespace
}  // namespace platform
