// The HTTP GET on a worker thread, whose outcome is posted to a window.

#include <chrono>
#include <memory>
#include <utility>

#include "http_transfer.h"
#include "platform/http_get.h"
#include "platform/messaging.h"
#include "platform/thread.h"

namespace platform {

// What the worker thread and its owner share; the thread keeps it alive
// for as long as it runs, also past its owner.
struct BackgroundHttpGet::Worker {
    HttpGetRequest request;
    Hwnd window = 0;
    UINT message = 0;
    detail::Multi multi;
    std::atomic<bool> abandoned{false};
    HttpGetResult result;  // written by the thread before it posts
};

BackgroundHttpGet::BackgroundHttpGet(HttpGetRequest request, Hwnd window, UINT message)
    : worker_(std::make_shared<Worker>()) {
    detail::initialiseOnce();
    worker_->request = std::move(request);
    worker_->window = window;
    worker_->message = message;
    worker_->multi.reset(curl_multi_init());
    thread_ = std::make_unique<Thread>([worker = worker_] {
        worker->result = detail::perform(worker->request, worker->multi.get(), worker->abandoned);
        if (!worker->abandoned.load()) {
            postMessage(worker->window, worker->message, worker->result.answered ? 1 : 0, 0);
        }
        return 0;
    });
}

BackgroundHttpGet::~BackgroundHttpGet() {
    worker_->abandoned.store(true);
    if (worker_->multi) curl_multi_wakeup(worker_->multi.get());
    // Woken, the worker ends at once; should curl still be busy letting go,
    // the thread finishes on its own with its share of the state.
    thread_->join(detail::kPollMs);
}

HttpGetResult BackgroundHttpGet::result() {
    const auto bound = std::chrono::milliseconds(worker_->request.timeoutMs) + detail::kDeadlineSlack + std::chrono::seconds(1);
    if (!thread_->join(static_cast<unsigned>(bound.count()))) {
        HttpGetResult unfinished;
        unfinished.error = "still running";
        return unfinished;
    }
    return worker_->result;
}

}  // namespace platform
