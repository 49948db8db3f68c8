#pragma once
// Worker threads with a message queue (the framework's worker thread).

#include <functional>
#include <memory>
#include <thread>

#include "platform/message_types.h"

namespace platform {

class Thread {
public:
    // The thread's function; its result is the thread's exit code. It may run
    // a message loop (runMessageLoop or getMessage/dispatchMessage).
    using Body = std::function<int()>;

    // CreateThread: starts the thread; its id() is valid when this returns.
    explicit Thread(Body body);
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    // Joins a finished thread; one still running is left to end on its own.
    ~Thread();

    // The thread's id, for postThreadMessage.
    ThreadId id() const;

    // WaitForSingleObject on the thread handle: true when the thread has ended
    // within timeoutMs (0 only asks).
    bool join(unsigned timeoutMs);

    // Whether the thread's function has returned.
    bool finished() const;

    // GetExitCodeThread: the function's result; meaningful once finished().
    int exitCode() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace platform
