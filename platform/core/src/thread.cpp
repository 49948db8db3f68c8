/*
 * Runs a body on its own std::thread and reports its id, end and exit code through a State that
 * both sides share. The constructor returns once the new thread has published its id; the end is
 * published after the body and the thread's message queue are done.
 */
#include "platform/thread.h"

#include <condition_variable>
#include <mutex>

#include "platform/messaging.h"
#include "thread_queue.h"

namespace platform {

struct Thread::State {
    std::mutex mutex;
    std::condition_variable changed;
    ThreadId id = 0;
    bool finished = false;
    int exitCode = 0;
};

Thread::Thread(Body body) : state_(std::make_shared<State>()) {
    // The lambda holds its own share of State, so a detached thread can still write its result
    // after the Thread object is gone.
    thread_ = std::thread([state = state_, body = std::move(body)] {
        {
            std::lock_guard lock(state->mutex);
            state->id = currentThreadId();
        }
        state->changed.notify_all();
        const int code = body();
        // End the queue before telling anyone: once join says the thread has
        // ended, its windows are gone and sends to it return at once.
        detail::endCurrentThreadQueue();
        {
            std::lock_guard lock(state->mutex);
            state->exitCode = code;
            state->finished = true;
        }
        state->changed.notify_all();
    });
    std::unique_lock lock(state_->mutex);
    // Queue ids start at 1, so 0 means not yet published.
    state_->changed.wait(lock, [this] { return state_->id != 0; });
}

Thread::~Thread() {
    if (!thread_.joinable()) return;
    if (finished()) {
        thread_.join();
    } else {
        thread_.detach();
    }
}

ThreadId Thread::id() const {
    std::lock_guard lock(state_->mutex);
    return state_->id;
}

bool Thread::join(unsigned timeoutMs) {
    {
        std::unique_lock lock(state_->mutex);
        if (!state_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                      [this] { return state_->finished; })) {
            return false;
        }
    }
    // A repeated join finds the thread no longer joinable and just returns true.
    if (thread_.joinable()) thread_.join();
    return true;
}

bool Thread::finished() const {
    std::lock_guard lock(state_->mutex);
    return state_->finished;
}

int Thread::exitCode() const {
    std::lock_guard lock(state_->mutex);
    // Reads 0 until the body has returned, so check finished first.
    return state_->exitCode;
}

}  // namespace platform
