// The main thread's queue is Qt's event loop: every message posted or sent
// to a main-thread window also posts one wake event to a dispatcher object,
// and each wake event answers the waiting sends and delivers the oldest
// posted message. The queue itself keeps the order; the events only say
// "there is work". Window timers of the main thread are Qt timers.

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>

#include <atomic>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "platform/message_loop.h"
#include "platform/window_registry.h"
#include "thread_queue.h"

namespace platform {

namespace detail {

namespace {

thread_local bool onMainThread = false;

QEvent::Type wakeEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class MainThreadDispatcher final : public QObject {
public:
    explicit MainThreadDispatcher(std::shared_ptr<ThreadQueue> queue) : queue_(std::move(queue)) {}

    ThreadQueue& queue() { return *queue_; }

    int runLoop() {
        {
            std::lock_guard lock(queue_->mutex);
            if (queue_->quitPending) {
                queue_->quitPending = false;
                return queue_->quitCode;
            }
        }
        QEventLoop loop;
        loops_.push_back(&loop);
        const int code = loop.exec();
        loops_.pop_back();
        return code;
    }

    bool setTimer(Hwnd hwnd, TimerId id, unsigned intervalMs) {
        killWindowTimer(hwnd, id);
        const int qtId = startTimer(static_cast<int>(std::min(intervalMs, 0x7FFFFFFFu)));
        if (qtId == 0) return false;
        timerIds_[{hwnd, id}] = qtId;
        timerKeys_[qtId] = {hwnd, id};
        return true;
    }

    bool killWindowTimer(Hwnd hwnd, TimerId id) {
        const auto found = timerIds_.find({hwnd, id});
        if (found == timerIds_.end()) return false;
        killTimer(found->second);
        timerKeys_.erase(found->second);
        timerIds_.erase(found);
        return true;
    }

    void killWindowTimers(Hwnd hwnd) {
        for (auto it = timerIds_.lower_bound({hwnd, 0}); it != timerIds_.end() && it->first.first == hwnd;) {
            killTimer(it->second);
            timerKeys_.erase(it->second);
            it = timerIds_.erase(it);
        }
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() != wakeEventType()) return QObject::event(event);
        deliverOne();
        return true;
    }

    void timerEvent(QTimerEvent* event) override {
        const auto found = timerKeys_.find(event->timerId());
        if (found == timerKeys_.end()) return;
        const auto [hwnd, id] = found->second;
        if (!isWindow(hwnd)) {
            killWindowTimer(hwnd, id);
            return;
        }
        callWindowProcedure(hwnd, WM_TIMER, id, 0);
    }

private:
    void deliverOne() {
        processIncomingSends(*queue_);
        Msg message;
        {
            std::lock_guard lock(queue_->mutex);
            if (queue_->posted.empty()) return;
            message = queue_->posted.front();
            queue_->posted.pop_front();
        }
        if (message.hwnd != 0) {
            // The main thread's pump offers each queued message for pre-translation first.
            if (guiHooks().preTranslate != nullptr && guiHooks().preTranslate(message)) return;
            callWindowProcedure(message.hwnd, message.message, message.wParam, message.lParam);
        } else if (message.message == WM_QUIT) {
            quit(static_cast<int>(message.wParam));
        }
        // Other thread messages have no loop of ours to read them on this thread.
    }

    // WM_QUIT ends the innermost runMessageLoop, or the program's own
    // exec() of the application; with no loop running it waits for the next.
    void quit(int code) {
        if (!loops_.empty()) {
            loops_.back()->exit(code);
        } else if (QThread::currentThread()->loopLevel() > 0) {
            QCoreApplication::exit(code);
        } else {
            std::lock_guard lock(queue_->mutex);
            queue_->quitPending = true;
            queue_->quitCode = code;
        }
    }

    std::shared_ptr<ThreadQueue> queue_;
    std::vector<QEventLoop*> loops_;
    std::map<std::pair<Hwnd, TimerId>, int> timerIds_;
    std::unordered_map<int, std::pair<Hwnd, TimerId>> timerKeys_;
};

MainThreadDispatcher* dispatcher = nullptr;  // touched on the main thread only
std::atomic<bool> initialized{false};

}  // namespace

void postQtWake(QObject* target) { QCoreApplication::postEvent(target, new QEvent(wakeEventType())); }

bool isMainThread() { return onMainThread; }

bool setMainThreadTimer(Hwnd hwnd, TimerId id, unsigned intervalMs) {
    return dispatcher->setTimer(hwnd, id, intervalMs);
}

bool killMainThreadTimer(Hwnd hwnd, TimerId id) { return dispatcher->killWindowTimer(hwnd, id); }

void releaseMainThreadResources(Hwnd hwnd) {
    dispatcher->killWindowTimers(hwnd);
    releaseSocketWatches(hwnd);
}

int runMainThreadLoop(ThreadQueue&) { return dispatcher->runLoop(); }

bool processMainThreadUntil(const std::function<bool()>& predicate, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The guard timer only wakes the wait at the deadline.
    QTimer guard;
    guard.setSingleShot(true);
    for (;;) {
        if (predicate()) return true;
        {
            std::lock_guard lock(dispatcher->queue().mutex);
            if (dispatcher->queue().quitPending) return false;
        }
        const auto remaining =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (remaining <= 0) return predicate();
        guard.start(static_cast<int>(remaining));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

}  // namespace detail

void initialize() {
    if (detail::initialized.load()) return;
    if (QCoreApplication::instance() == nullptr) {
        // Lives as long as the process: a headless program and the tests
        // need nothing more of Qt than its event loop.
        static int argc = 1;
        static char name[] = "corvane";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    } else if (QCoreApplication::instance()->thread() != QThread::currentThread()) {
        throw std::logic_error("platform::initialize must run on the thread of the Qt application object");
    }
    const auto queue = detail::currentQueue();
    detail::dispatcher = new detail::MainThreadDispatcher(queue);
    detail::onMainThread = true;
    std::size_t waiting = 0;
    {
        std::lock_guard lock(queue->mutex);
        queue->qtWakeTarget = detail::dispatcher;
        waiting = queue->posted.size() + queue->sends.size();
    }
    // Messages that came before the loop existed still get their wake events.
    for (std::size_t i = 0; i < waiting; ++i) detail::postQtWake(detail::dispatcher);
    detail::initialized.store(true);
}

}  // namespace platform
