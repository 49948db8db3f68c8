#pragma once
// CServerApp: the application object. It lets one copy of the program run
// per user: a second copy wakes the first and ends. The first runs the main
// window for the whole life of the process; when the window closes, the
// process ends.

#include <string>

#include "platform/named_mutex.h"

namespace corvane {

inline constexpr const char* kSingleInstanceMutexName = "{6B1F0C3E-52A7-4D19-9E84-C2A75D0F3B61}";

class CServerApp {
public:
    // argc and argv are main's: the GUI keeps them for the process's life.
    CServerApp(int& argc, char** argv);

    // The start-up: the single-instance mutex, then the main window until it
    // closes. Returns the process's exit code (0 for a second copy that
    // woke the first, or asked one that is busy; 1 when the first has no
    // window to wake).
    int InitInstance();

private:
    // A copy holds the lock but has no window that took the wake message:
    // said on stderr, and at a desktop in a box, with the holder's id.
    void reportCopyWithoutWindow(long holder);

    int& argc_;
    char** argv_;
    std::string commandLine_;
    platform::NamedMutex singleInstance_;
};

}  // namespace corvane
