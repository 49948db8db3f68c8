#include "app/server_app.h"

#include <iostream>

#include "app/command_line.h"
#include "app/instance_messages.h"
#include "app/server_dlg.h"
#include "app/termination_signals.h"
#include "platform/broadcast.h"
#include "platform/find_window.h"
#include "platform/gui.h"

namespace corvane {

CServerApp::CServerApp(int& argc, char** argv)
    : argc_(argc), argv_(argv), commandLine_(joinCommandLine(argc, argv)) {
    // Numbers of registered messages follow the order of registration when
    // two names collide: registered first, these two always get the number
    // every other process registers for their names.
    wakeMessage();
    closeMessage();
}

int CServerApp::InitInstance() {
    std::string why;
    singleInstance_ = platform::NamedMutex::create(kSingleInstanceMutexName, &why);
    if (singleInstance_.state() == platform::NamedMutex::State::AlreadyExisted) {
        // Another copy runs: it comes to the front, and this one ends at
        // once, before anything of it is shown.
        platform::broadcastSystemMessage(wakeMessage(), 0, 0);
        return 0;
    }
    if (singleInstance_.state() == platform::NamedMutex::State::Failed) {
        std::cerr << "Corvane: cannot tell whether Corvane runs already (" << why << "); starting anyway\n";
    }

    // Without a screen this chooses Qt's offscreen platform, so the phone
    // server also works on a machine without a desktop.
    platform::initializeGui(argc_, argv_);

    // Windows sockets had to be initialised here, and the program ended with
    // "Windows sockets initialization failed." when that failed. The sockets
    // of this system need no initialisation, so nothing can fail at this step.

    if (!platform::startWindowService(&why)) {
        std::cerr << "Corvane: other programs cannot reach Corvane's window (" << why
                  << "); a second start will not find this one\n";
    }
    int code = 1;
    {
        CServerDlg dialog;
        dialog.setCommandLine(commandLine_);
        if (dialog.create() != 0) {
            closeWindowOnTerminationSignals(dialog.hwnd());
            code = dialog.runModal();
        }
        platform::stopWindowService();
        singleInstance_.close();
    }
    return code;
}

}  // namespace corvane
