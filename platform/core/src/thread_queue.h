#pragma once
// The per-thread message queue behind sendMessage, postMessage, timers and
// the message loops. Internal to the message core; the library's other parts
// use what core_internal.h offers.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "core_internal.h"
#include "platform/message_types.h"

class QObject;

namespace platform::detail {

using Clock = std::chrono::steady_clock;

struct ThreadQueue;

// A message sent from one thread to another thread's window; the sender
// sleeps on its own queue until done (guarded by replyTo's mutex).
struct SendRequest {
    Hwnd hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::shared_ptr<ThreadQueue> replyTo;
    LRESULT result = 0;
    bool done = false;
};

struct WorkerTimer {
    std::chrono::milliseconds interval;
    Clock::time_point due;
};

struct ThreadQueue {
    ThreadId id = 0;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Msg> posted;
    std::deque<std::shared_ptr<SendRequest>> sends;
    // Timers of a worker thread's windows; the main thread's run on Qt timers.
    std::map<std::pair<Hwnd, TimerId>, WorkerTimer> timers;
    bool quitPending = false;
    int quitCode = 0;
    bool alive = true;
    // Set on the main thread: each posted or sent message also posts a wake
    // event here, so that Qt's event loop delivers it.
    QObject* qtWakeTarget = nullptr;
};

// The calling thread's queue, created on first use.
std::shared_ptr<ThreadQueue> currentQueue();
// The same queue without a share in it, for what ends before the thread
// does: comparing owners and calling on the spot cost no reference counting.
ThreadQueue& currentQueueRef();

// A live thread's queue by id; nullptr when unknown or ended.
std::shared_ptr<ThreadQueue> queueById(ThreadId id);

// Queues a posted message; false when the thread has ended.
bool enqueuePost(ThreadQueue& queue, const Msg& message);

// Queues a sent message; false when the thread has ended.
bool enqueueSend(ThreadQueue& queue, std::shared_ptr<SendRequest> request);

// Handles every message sent to the calling thread's windows that waits.
void processIncomingSends(ThreadQueue& queue);

// Takes the next posted message, pending quit or due timer of a worker
// queue after handling incoming sends; false when there is none.
bool takeMessage(ThreadQueue& queue, Msg& message);

// Sleeps until the queue has work, a timer is due or the deadline passes.
void waitForWork(ThreadQueue& queue, const Clock::time_point* deadline);

// Ends the calling thread's queue: pending senders get 0, its windows become
// invalid. Called when a thread ends.
void endCurrentThreadQueue();

// Window registry hooks (window_registry.cpp).
std::shared_ptr<ThreadQueue> windowOwner(Hwnd hwnd);
void releaseThreadWindows(const ThreadQueue& queue);

// Main-thread hooks (main_thread.cpp, socket_watch.cpp).
void postQtWake(QObject* target);
bool setMainThreadTimer(Hwnd hwnd, TimerId id, unsigned intervalMs);
bool killMainThreadTimer(Hwnd hwnd, TimerId id);
void releaseMainThreadResources(Hwnd hwnd);
void releaseSocketWatches(Hwnd hwnd);
int runMainThreadLoop(ThreadQueue& queue);
bool processMainThreadUntil(const std::function<bool()>& predicate, int timeoutMs);

// The hooks the GUI half installed (core_internal.h); all empty until then.
const GuiHooks& guiHooks();

}  // namespace platform::detail
