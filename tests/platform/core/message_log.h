#pragma once
// A thread-safe record of the messages a test window received.

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/messaging.h"
#include "platform/window_registry.h"

namespace platform::testing {

struct LoggedMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    ThreadId thread = 0;
};

class MessageLog {
public:
    void add(UINT message, WPARAM wParam, LPARAM lParam) {
        std::lock_guard lock(mutex_);
        entries_.push_back({message, wParam, lParam, currentThreadId()});
    }

    std::vector<LoggedMessage> entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }

    std::size_t count(UINT message) const {
        std::lock_guard lock(mutex_);
        return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                      [&](const auto& entry) { return entry.message == message; }));
    }

private:
    mutable std::mutex mutex_;
    std::vector<LoggedMessage> entries_;
};

// A window on the calling thread that logs every message and answers with
// answer(message, wParam, lParam) (0 when none is given).
inline Hwnd createLoggingWindow(std::shared_ptr<MessageLog> log,
                                std::function<LRESULT(UINT, WPARAM, LPARAM)> answer = nullptr) {
    return createMessageWindow([log, answer](Hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        log->add(message, wParam, lParam);
        return answer ? answer(message, wParam, lParam) : 0;
    });
}

}  // namespace platform::testing
