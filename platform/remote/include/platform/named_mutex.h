#pragma once
// Named mutexes (CreateMutex with a name), as the program uses them: to tell
// whether another copy of it already runs for this user.
//
// A named mutex is a lock on a file named after it in the per-user runtime
// folder (runtime_folder.h), taken when the mutex is created and held until
// it is closed or the process ends. The system drops the lock of a process
// that ends in any way, so a copy that crashed never keeps a later one from
// starting; programs this process starts do not inherit it. The file itself
// stays: removing it could let two processes lock two different files of
// the same name. The holder writes its process id into it, so that a later
// creator can name the process that has it.

#include <string>

namespace platform {

class NamedMutex {
public:
    enum class State {
        Failed,         // no mutex: the runtime folder is refused, or the name makes no file name
        Created,        // this object made it and holds it
        AlreadyExisted  // ERROR_ALREADY_EXISTS: another holder has it, in this process or another
    };

    // CreateMutex(default security, not initially owned, name). Names are
    // compared exactly, letter case included; a name must not hold '/' and
    // may be at most kMaxNameLength bytes long. On Windows a mutex that
    // already existed still gives a handle to it; here it gives nothing to
    // hold, which is all a caller that only asks whether it existed needs.
    // error (when given) says why when the result is Failed.
    static NamedMutex create(const std::string& name, std::string* error = nullptr);

    NamedMutex() = default;
    ~NamedMutex() { close(); }
    NamedMutex(NamedMutex&& other) noexcept;
    NamedMutex& operator=(NamedMutex&& other) noexcept;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // What create found; it stays so after close.
    State state() const { return state_; }

    // The process that holds it when it AlreadyExisted, as that holder
    // wrote it into the file; 0 when unknown.
    long holder() const { return holder_; }

    // CloseHandle: lets the next creator have it. Nothing happens for a
    // mutex that is not held.
    void close();

    static constexpr std::size_t kMaxNameLength = 200;

private:
    int fd_ = -1;
    State state_ = State::Failed;
    long holder_ = 0;
};

}  // namespace platform
