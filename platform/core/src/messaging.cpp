/*
 * Carries window and thread messages to the queue of the owning thread and runs the loops that
 * empty those queues. A post is queued and forgotten, while a send across threads queues a shared
 * request and sleeps on the sender's own queue until the request is marked done. Worker loops take
 * messages and dispatch them here; on the main thread the loop and timer functions hand over to
 * the Qt side or return at once.
 */
#include "platform/messaging.h"

#include "platform/message_loop.h"
#include "platform/timer.h"
#include "platform/window_registry.h"
#include "thread_queue.h"

namespace platform {

ThreadId currentThreadId() { return detail::currentQueue()->id; }

LRESULT sendMessage(Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A send to a window of the calling thread is a direct call, and the
    // common case (a plug-in telling the main window of a phone's bytes):
    // one look in the registry, no share taken in either queue.
    if (Window* own = windowFromHandle(hwnd)) return own->handleMessage(message, wParam, lParam);
    // windowFromHandle also gives null for a live window of another thread, so this lookup tells
    // that case from an invalid handle.
    const auto owner = detail::windowOwner(hwnd);
    if (!owner) return 0;
    const auto self = detail::currentQueue();

    auto request = std::make_shared<detail::SendRequest>();
    *request = detail::SendRequest{hwnd, message, wParam, lParam, self, 0, false};
    if (!detail::enqueueSend(*owner, request)) return 0;
    for (;;) {
        {
            // The lock ends with this block, because processIncomingSends runs window procedures
            // that may post to this same thread and need the mutex.
            std::unique_lock lock(self->mutex);
            self->wake.wait(lock, [&] { return request->done || !self->sends.empty(); });
            if (request->done) return request->result;
        }
        // Someone sends to us while we wait (perhaps the very thread we wait
        // for): answer it, or both would wait forever.
        detail::processIncomingSends(*self);
    }
}

bool postMessage(Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto owner = detail::windowOwner(hwnd);
    return owner && detail::enqueuePost(*owner, Msg{hwnd, message, wParam, lParam});
}

bool postThreadMessage(ThreadId thread, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto queue = detail::queueById(thread);
    return queue && detail::enqueuePost(*queue, Msg{0, message, wParam, lParam});
}

void postQuitMessage(int exitCode) {
    detail::enqueuePost(*detail::currentQueue(), Msg{0, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
}

bool getMessage(Msg& message) {
    const auto queue = detail::currentQueue();
    if (detail::isMainThread()) return false;
    while (!detail::takeMessage(*queue, message)) detail::waitForWork(*queue, nullptr);
    // Only a WM_QUIT without a window ends the loop. message is filled in even then, and
    // runMessageLoop reads the exit code from it: -1 goes into wParam as all ones and casts back
    // to -1.
    return !(message.hwnd == 0 && message.message == WM_QUIT);
}

bool peekMessage(Msg& message) {
    if (detail::isMainThread()) return false;
    return detail::takeMessage(*detail::currentQueue(), message);
}

void waitMessage() {
    if (detail::isMainThread()) return;
    detail::waitForWork(*detail::currentQueue(), nullptr);
}

LRESULT dispatchMessage(const Msg& message) {
    if (message.hwnd == 0) return 0;
    return detail::callWindowProcedure(message.hwnd, message.message, message.wParam, message.lParam);
}

int runMessageLoop() {
    const auto queue = detail::currentQueue();
    if (detail::isMainThread()) return detail::runMainThreadLoop(*queue);
    Msg message;
    while (getMessage(message)) dispatchMessage(message);
    return static_cast<int>(message.wParam);
}

bool processMessagesUntil(const std::function<bool()>& predicate, int timeoutMs) {
    if (detail::isMainThread()) return detail::processMainThreadUntil(predicate, timeoutMs);
    const auto queue = detail::currentQueue();
    const auto deadline = detail::Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (predicate()) return true;
        Msg message;
        if (detail::takeMessage(*queue, message)) {
            if (message.hwnd == 0 && message.message == WM_QUIT) {
                // WM_QUIT has already left the queue, so it is recorded as pending for the
                // thread's message loop to end on later.
                std::lock_guard lock(queue->mutex);
                queue->quitPending = true;
                queue->quitCode = static_cast<int>(message.wParam);
                return predicate();
            }
            dispatchMessage(message);
            continue;
        }
        // The deadline counts only once the queue is empty: with timeoutMs 0, messages already
        // waiting are still handled before the last look at predicate.
        if (detail::Clock::now() >= deadline) return predicate();
        detail::waitForWork(*queue, &deadline);
    }
}

bool setTimer(Hwnd hwnd, TimerId id, unsigned intervalMs) {
    const auto owner = detail::windowOwner(hwnd);
    // Each thread has its own queue, so comparing addresses tells whether the caller owns the
    // window.
    if (!owner || owner.get() != &detail::currentQueueRef()) return false;
    // Windows raises shorter intervals to 10 ms; so do we, so that a zero
    // interval cannot turn a thread into a spinning one.
    intervalMs = std::max(intervalMs, 10u);
    if (detail::isMainThread()) return detail::setMainThreadTimer(hwnd, id, intervalMs);
    const auto interval = std::chrono::milliseconds(intervalMs);
    std::lock_guard lock(owner->mutex);
    // The same window and id overwrite the entry and restart its count: an interval of 3 was
    // raised to 10, so the first tick is due 10 ms from now.
    owner->timers[{hwnd, id}] = detail::WorkerTimer{interval, detail::Clock::now() + interval};
    return true;
}

bool killTimer(Hwnd hwnd, TimerId id) {
    const auto owner = detail::windowOwner(hwnd);
    if (!owner || owner.get() != &detail::currentQueueRef()) return false;
    if (detail::isMainThread()) return detail::killMainThreadTimer(hwnd, id);
    std::lock_guard lock(owner->mutex);
    return owner->timers.erase({hwnd, id}) != 0;
}

}  // namespace platform
