#pragma once
// What the Options dialog needs of the main window, and the messages around
// it. The dialog edits copies and hands them back through this interface;
// the main window (CServerDlg) implements it.

#include "app/dialogs/dialog_messages.h"
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui_types.h"
#include "settings/preferences.h"
#include "settings/settings_file.h"
#include "settings/user_record.h"

namespace corvane {

class GraphicsHost;
class SkinRegistry;

// Posted by the main window to itself at a first start without a settings
// file: it opens the Options dialog as soon as the window runs.
inline constexpr platform::UINT WM_OPEN_OPTIONS = platform::WM_APP + 0x102;

// What the connection plug-in reported after the server was switched on.
struct ServerReport {
    bool Listening = false;
    int32_t Port = 0;
    // Why it does not listen: the plug-in's GetErrorMessage ("Port 80:
    // Address already in use"), or a text of the main window's own.
    std::string Failure;
    // The report is the HTTPS listener's, which starts after the phones'.
    bool Secure = false;
};
using ServerReportWatcher = std::function<void(const ServerReport& report)>;

class OptionsHost {
public:
    virtual ~OptionsHost() = default;

    // The main window's handle: the open-dialog list's messages go there,
    // and the dialog borrows its small icon. 0 when there is none.
    virtual platform::Hwnd mainWindowHandle() const = 0;
    // Where the default log file lies (the program folder, or the user's
    // state folder when installed).
    virtual const std::string& logFolder() const = 0;

    // The state the dialog copies when it opens and writes back on OK and Apply.
    virtual std::vector<UserRecord>& users() = 0;
    virtual UserRecord& singleUser() = 0;
    // The program's own group, "Vetch Corvane".
    virtual PreferenceGroup& programGroup() = 0;

    // Writes Preferences.xml and the autostart entry from the state above,
    // now; says why when the file could not be written.
    virtual SaveOutcome trySaveSettings() = 0;

    // Whether the server listens now.
    virtual bool serverActive() const = 0;
    // Whether it is off because its last start failed, rather than switched
    // off by the user: OK and Apply start it again with the new settings.
    virtual bool serverStartFailed() const = 0;
    // The port the server listens on while the settings name none.
    virtual int32_t defaultPort() const = 0;
    // The HTTPS listener's port while it listens, 0 while it does not.
    virtual int32_t securePort() const = 0;
    // The SHA-256 fingerprint ("AB:12:...") of the certificate the HTTPS
    // listener serves, or of the one it will serve; empty while none was
    // made yet.
    virtual std::string certificateFingerprint() const = 0;
    // Stops the server if it runs, then starts it on the configured port
    // (the server toggle twice, or once after a failed start); its outcome
    // reaches the watcher.
    virtual void restartServer() = 0;
    // Called with every report of the connection plug-in after the server
    // was switched on, until replaced; an empty function stops the calls.
    virtual void watchServerReports(ServerReportWatcher watcher) = 0;

    // The graphics plug-in in use, and the skin state of the program's dialogs.
    virtual const GraphicsHost& graphics() const = 0;
    virtual SkinRegistry* skinRegistry() = 0;
};

}  // namespace corvane
