#include "app/server_app.h"

#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/instance_messages.h"
#include "app/server_dlg.h"
#include "app/termination_signals.h"
#include "platform/broadcast.h"
#include "platform/common_dialogs.h"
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

void CServerApp::reportCopyWithoutWindow(long holder) {
    // Ending in silence would leave the user starting it again and again.
    const std::string process = holder > 0 ? " (process " + std::to_string(holder) + ")" : "";
    const std::string text = "Corvane is already running" + process +
                             ", but without a window that could be brought to the front. End it" +
                             (holder > 0 ? " (kill " + std::to_string(holder) + ")" : "") + " and start Corvane again.";
    std::cerr << "Corvane: " << text << "\n";
    platform::initializeGui(argc_, argv_);
    if (platform::onScreen()) platform::messageBox(0, text, "", platform::MB_OK | platform::MB_ICONWARNING);
}

int CServerApp::InitInstance() {
    std::string why;
    singleInstance_ = platform::NamedMutex::create(kSingleInstanceMutexName, &why);
    if (singleInstance_.state() == platform::NamedMutex::State::AlreadyExisted) {
        // Another copy runs: it comes to the front, and this one ends at
        // once, before anything of it is shown.
        std::vector<long> late;
        if (platform::broadcastSystemMessage(wakeMessage(), 0, 0, nullptr, &late) > 0) return 0;
        const long holder = singleInstance_.holder();
        if (!late.empty()) {
            // Busy or hung: it takes the wake when it comes to it, and comes
            // to the front then; this start is not kept waiting for that.
            const long busy = holder > 0 ? holder : late.front();
            std::cerr << "Corvane: Corvane is already running (process " << busy
                      << ") and did not answer within half a second; it comes to the front once it can (if it never "
                         "does, end it with kill "
                      << busy << ")\n";
            return 0;
        }
        reportCopyWithoutWindow(holder);
        return 1;
    }
    const bool unguarded = singleInstance_.state() == platform::NamedMutex::State::Failed;
    if (unguarded) {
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
        // A copy that might run beside another must not save its older
        // settings over what the other one saved.
        if (unguarded) dialog.shareSettingsFileWithOtherCopies();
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
