#pragma once
// A worker thread that owns one window and runs its message loop until told
// to quit.

#include <future>
#include <memory>

#include "message_log.h"
#include "platform/message_loop.h"
#include "platform/thread.h"

namespace platform::testing {

class WorkerWindow {
public:
    explicit WorkerWindow(std::function<LRESULT(UINT, WPARAM, LPARAM)> answer = nullptr)
        : log_(std::make_shared<MessageLog>()) {
        std::promise<Hwnd> created;
        auto handle = created.get_future();
        thread_ = std::make_unique<Thread>([this, answer, &created] {
            created.set_value(createLoggingWindow(log_, answer));
            return runMessageLoop();
        });
        hwnd_ = handle.get();
    }

    ~WorkerWindow() { stop(); }

    // Ends the loop; true when the thread ended in time.
    bool stop() {
        postThreadMessage(thread_->id(), WM_QUIT, 0, 0);
        return thread_->join(10000);
    }

    Hwnd hwnd() const { return hwnd_; }
    ThreadId threadId() const { return thread_->id(); }
    MessageLog& log() { return *log_; }

private:
    std::shared_ptr<MessageLog> log_;
    std::unique_ptr<Thread> thread_;
    Hwnd hwnd_ = 0;
};

}  // namespace platform::testing
