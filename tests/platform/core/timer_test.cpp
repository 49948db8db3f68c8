#include <gtest/gtest.h>

#include "message_log.h"
#include "platform/message_loop.h"
#include "platform/thread.h"
#include "platform/timer.h"

namespace platform {
namespace {

using testing::MessageLog;

// Long enough for a 10 ms timer that should be dead to show it is not.
constexpr int kQuietSpell = 150;

std::size_t timerTicks(const MessageLog& log, TimerId id) {
    std::size_t ticks = 0;
    for (const auto& entry : log.entries()) {
        if (entry.message == WM_TIMER && entry.wParam == id) ++ticks;
    }
    return ticks;
}

void idle() { processMessagesUntil([] { return false; }, kQuietSpell); }

// The whole life of a window's timers, run on the window's own thread.
void exerciseTimers() {
    auto log = std::make_shared<MessageLog>();
    const Hwnd hwnd = testing::createLoggingWindow(log);

    // Fires again and again, on this thread, until killed.
    ASSERT_TRUE(setTimer(hwnd, 5, 10));
    EXPECT_TRUE(processMessagesUntil([&] { return timerTicks(*log, 5) >= 3; }, 10000));
    EXPECT_TRUE(killTimer(hwnd, 5));
    const std::size_t ticksWhenKilled = timerTicks(*log, 5);
    idle();
    EXPECT_EQ(timerTicks(*log, 5), ticksWhenKilled);
    EXPECT_FALSE(killTimer(hwnd, 5));

    // Setting the same id again replaces the fast timer with a slow one.
    ASSERT_TRUE(setTimer(hwnd, 6, 10));
    ASSERT_TRUE(setTimer(hwnd, 6, 3600 * 1000));
    idle();
    EXPECT_EQ(timerTicks(*log, 6), 0u);

    // A destroyed window's timer stops with it.
    ASSERT_TRUE(setTimer(hwnd, 7, 10));
    EXPECT_TRUE(processMessagesUntil([&] { return timerTicks(*log, 7) >= 1; }, 10000));
    ASSERT_TRUE(destroyWindow(hwnd));
    const std::size_t ticksWhenDestroyed = timerTicks(*log, 7);
    idle();
    EXPECT_EQ(timerTicks(*log, 7), ticksWhenDestroyed);
    EXPECT_FALSE(setTimer(hwnd, 8, 10));

    for (const auto& entry : log->entries()) EXPECT_EQ(entry.thread, currentThreadId());
}

TEST(Timer, OnTheMainThread) { exerciseTimers(); }

TEST(Timer, OnAWorkerThread) {
    Thread worker([] {
        exerciseTimers();
        return 0;
    });
    EXPECT_TRUE(worker.join(60000));
}

}  // namespace
}  // namespace platform
