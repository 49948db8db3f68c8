#include "app/server_app.h"

#include "app/server_dlg.h"
#include "app/termination_signals.h"

namespace corvane {

int CServerApp::InitInstance() {
    CServerDlg dialog;
    if (dialog.create() == 0) return 1;
    closeWindowOnTerminationSignals(dialog.hwnd());
    return dialog.runModal();
}

}  // namespace corvane
