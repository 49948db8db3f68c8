/*
 * Gives each thread a message queue on first use and moves posted messages, cross-thread sends,
 * quit requests and worker timers through it. A directory maps ids to weak references, while a
 * thread-local holder keeps the queue alive and shuts it down when the thread ends. Senders append
 * under the queue's mutex and wake its owner; the owner drains it with takeMessage and sleeps in
 * waitForWork. Replies to sends are guarded by the sender's queue mutex, not the receiver's.
 */
#include "thread_queue.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace platform::detail {

namespace {

struct QueueDirectory {
    std::mutex mutex;
    std::unordered_map<ThreadId, std::weak_ptr<ThreadQueue>> queues;
    ThreadId nextId = 1;
};

// Never destroyed: threads may end (and look here) while statics are torn down.
QueueDirectory& directory() {
    static QueueDirectory* instance = new QueueDirectory;
    return *instance;
}

// Clearing alive under the queue's mutex comes first: later enqueues are refused, and sends
// already queued are in the swapped list. Those senders get 0 only after the windows are released.
// No two queue mutexes are held at once here.
void shutDown(const std::shared_ptr<ThreadQueue>& queue) {
    std::deque<std::shared_ptr<SendRequest>> abandoned;
    {
        std::lock_guard lock(queue->mutex);
        queue->alive = false;
        abandoned.swap(queue->sends);
        queue->posted.clear();
        queue->timers.clear();
    }
    {
        std::lock_guard lock(directory().mutex);
        directory().queues.erase(queue->id);
    }
    releaseThreadWindows(*queue);
    for (auto& request : abandoned) {
        std::lock_guard lock(request->replyTo->mutex);
        request->result = 0;
        request->done = true;
        request->replyTo->wake.notify_all();
    }
}

// The holder's queue, read without the holder's construction check.
thread_local ThreadQueue* ownQueue = nullptr;

// Ends the queue when its thread ends, however the thread was started.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder() {
        if (queue) shutDown(queue);
        ownQueue = nullptr;
    }
};

thread_local QueueHolder holder;

void complete(SendRequest& request, LRESULT result) {
    std::lock_guard lock(request.replyTo->mutex);
    request.result = result;
    request.done = true;
    // Result and done change under the mutex the sender sleeps with, so it cannot miss the wake
    // between its check and its wait.
    request.replyTo->wake.notify_all();
}

}  // namespace

std::shared_ptr<ThreadQueue> currentQueue() {
    if (!holder.queue) {
        auto queue = std::make_shared<ThreadQueue>();
        std::lock_guard lock(directory().mutex);
        queue->id = directory().nextId++;
        directory().queues.emplace(queue->id, queue);
        holder.queue = std::move(queue);
        ownQueue = holder.queue.get();
    }
    return holder.queue;
}

ThreadQueue& currentQueueRef() {
    // currentQueue is called for its side effect of setting ownQueue; the holder's share keeps the
    // reference valid until the queue ends.
    if (ownQueue == nullptr) currentQueue();
    return *ownQueue;
}

std::shared_ptr<ThreadQueue> queueById(ThreadId id) {
    std::lock_guard lock(directory().mutex);
    const auto found = directory().queues.find(id);
    // An entry whose queue has already died also gives nullptr, since lock() then yields nothing.
    return found == directory().queues.end() ? nullptr : found->second.lock();
}

void endCurrentThreadQueue() {
    ownQueue = nullptr;
    // The holder is emptied before the shutdown, so its destructor does not shut the same queue
    // down again at thread exit.
    if (holder.queue) shutDown(std::exchange(holder.queue, nullptr));
}

bool enqueuePost(ThreadQueue& queue, const Msg& message) {
    QObject* qtTarget = nullptr;
    {
        std::lock_guard lock(queue.mutex);
        if (!queue.alive) return false;
        queue.posted.push_back(message);
        qtTarget = queue.qtWakeTarget;
        queue.wake.notify_all();
    }
    // The target is copied under the lock but the Qt event is posted after it, so no Qt code runs
    // while the queue is locked.
    if (qtTarget != nullptr) postQtWake(qtTarget);
    return true;
}

bool enqueueSend(ThreadQueue& queue, std::shared_ptr<SendRequest> request) {
    QObject* qtTarget = nullptr;
    {
        std::lock_guard lock(queue.mutex);
        if (!queue.alive) return false;
        queue.sends.push_back(std::move(request));
        qtTarget = queue.qtWakeTarget;
        queue.wake.notify_all();
    }
    if (qtTarget != nullptr) postQtWake(qtTarget);
    return true;
}

void processIncomingSends(ThreadQueue& queue) {
    for (;;) {
        std::shared_ptr<SendRequest> request;
        {
            std::lock_guard lock(queue.mutex);
            if (queue.sends.empty()) return;
            request = std::move(queue.sends.front());
            // The request leaves the queue before it is handled and the lock is dropped, so the
            // window's code can send, post or process sends itself without deadlock or a second
            // delivery.
            queue.sends.pop_front();
        }
        // callWindowProcedure answers 0 when the window went away meanwhile.
        complete(*request, callWindowProcedure(request->hwnd, request->message, request->wParam,
                                               request->lParam));
    }
}

bool takeMessage(ThreadQueue& queue, Msg& message) {
    processIncomingSends(queue);
    std::lock_guard lock(queue.mutex);
    if (!queue.posted.empty()) {
        message = queue.posted.front();
        queue.posted.pop_front();
        return true;
    }
    // Quit is reported only once the posted messages are used up, and clearing the flag makes it a
    // single WM_QUIT.
    if (queue.quitPending) {
        queue.quitPending = false;
        message = Msg{0, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0};
        return true;
    }
    // As on Windows, a timer message is made only when nothing is posted, and
    // a late timer fires once, not once per missed period.
    const auto now = Clock::now();
    auto due = queue.timers.end();
    for (auto it = queue.timers.begin(); it != queue.timers.end(); ++it) {
        // Picks the timer that has been due longest; on a tie the first in key order stays chosen.
        if (it->second.due <= now && (due == queue.timers.end() || it->second.due < due->second.due)) due = it;
    }
    if (due == queue.timers.end()) return false;
    // Counted from now, not from the old due time: a 100 ms timer due at 1000 and taken at 1350 is
    // next due at 1450.
    due->second.due = now + due->second.interval;
    message = Msg{due->first.first, WM_TIMER, due->first.second, 0};
    return true;
}

void waitForWork(ThreadQueue& queue, const Clock::time_point* deadline) {
    std::unique_lock lock(queue.mutex);
    for (;;) {
        // Checked again after each wake-up, so a spurious one or a changed timer only leads to a
        // new calculation of the sleep.
        if (!queue.posted.empty() || !queue.sends.empty() || queue.quitPending || !queue.alive) return;
        const auto now = Clock::now();
        if (deadline != nullptr && now >= *deadline) return;
        auto until = Clock::time_point::max();
        for (const auto& entry : queue.timers) until = std::min(until, entry.second.due);
        if (until <= now) return;
        if (deadline != nullptr) until = std::min(until, *deadline);
        // With neither timer nor deadline there is no time to wait for, so only a notification
        // ends the sleep.
        if (until == Clock::time_point::max()) {
            queue.wake.wait(lock);
        } else {
            queue.wake.wait_until(lock, until);
        }
    }
}

}  // namespace platform::detail
