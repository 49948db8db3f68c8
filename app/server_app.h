#pragma once
// CServerApp: the application object. It runs the main window for the whole
// life of the process; when the window closes, the process ends.

namespace corvane {

class CServerApp {
public:
    // The start-up: runs the main window until it closes. Returns the
    // process's exit code.
    int InitInstance();
};

}  // namespace corvane
