#pragma once
// CServerDlg: the program's main window and owner of everything that runs:
// the plug-ins, the users, the program's settings, the server state and the
// notification icon. All work happens on its thread; the connection plug-in,
// the monitor thread and the program's dialogs talk to it with window
// messages.
//
// At a desktop it is the skinned Corvane window: a title bar, the server
// button, one row per menu plug-in, Options and Help, and an icon in the
// notification area. Without a display the same window lives on Qt's
// offscreen platform and the program is a headless server.
//
// It is the host of the program's configuration dialogs: the Options
// dialog edits its users and settings, and the menu editors edit its menu
// plug-ins' records in place.

#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/dialogs/custom_button.h"
#include "app/dialogs/menu_editing_host.h"
#include "app/dialogs/options_host.h"
#include "app/main_window_buttons.h"
#include "app/server_failure.h"
#include "app/server_port.h"
#include "app/skin/graphics_host.h"
#include "app/skin/skin_registry.h"
#include "app/skin/skinned_dialog.h"
#include "app/tray_icon.h"
#include "menu/plugin_loader.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/port_privileges.h"
#include "platform/program_layout.h"
#include "server/request_cycle.h"
#include "settings/preferences.h"
#include "settings/settings_file.h"
#include "settings/user_record.h"
#include "update/monitor_thread.h"
#include "update/self_update.h"
#include "update/update_signature.h"

namespace corvane {

class COptionsDlg;

// Posted to itself after a minimize: hides the window in the notification area.
inline constexpr platform::UINT WM_HIDE_MINIMIZED = platform::WM_APP + 0x49;
// Posted to itself at start-up when the settings file did not load
// completely: the desktop user is told once the window runs, while the
// server already serves.
inline constexpr platform::UINT WM_SETTINGS_DAMAGED = platform::WM_APP + 0x103;
// Posted to itself when the access log first cannot be written: the desktop
// user is told in a box, outside the request that found it.
inline constexpr platform::UINT WM_ACCESS_LOG_FAILED = platform::WM_APP + 0x104;

// The main window's size at 96 dpi: 338 x 202 dialog units of its 8-point
// dialog font (6 x 13 pixels per 4 x 8 units). Start-up sets its height
// again from the rows.
inline constexpr int kMainWindowWidth = 338 * 6 / 4;
inline constexpr int kMainWindowTemplateHeight = 202 * 13 / 8;
// Each plug-in row, and the server button and bottom row together.
inline constexpr int kRowHeight = 40;
inline constexpr int kFixedRowsHeight = 60;

// Timer of the main window that removes the installer a self-update left.
inline constexpr platform::TimerId kRemoveInstallerTimer = 116;

class CServerDlg : public platform::Dialog, public OptionsHost, public MenuEditingHost {
public:
    // programFolder: the one folder all the program's files lie in (Plugins,
    // Preferences.xml, the help pages); empty for the running program's
    // layout (platform/program_layout.h).
    explicit CServerDlg(std::string programFolder = {});
    ~CServerDlg() override;

    // The whole command line as the application was started with it;
    // "/Minimized", exactly, starts the window in the notification area.
    void setCommandLine(std::string commandLine) { commandLine_ = std::move(commandLine); }
    // Another copy of the program may run beside this one unseen (whether
    // one runs could not be told): every save leaves the settings file to
    // that copy once it has written the file since this one read it. Before
    // the start-up, which reads the file.
    void shareSettingsFileWithOtherCopies() { sharesSettingsFile_ = true; }

    // Makes the window, hidden and without its start-up (so that others may
    // learn its handle first); 0 on failure.
    platform::Hwnd create();
    // The start-up (WM_INITDIALOG, making the window first when needed),
    // then shows the window. False when the window could not be made.
    bool startUp();
    // The modal run for the life of the program: start-up, then the main
    // thread's message loop until the window has ended and shut down.
    // Returns the loop's exit code.
    int runModal();

    bool OnInitDialog() override;
    bool OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;
    bool PreTranslateMessage(platform::Msg& message) override;
    // Ending the dialog ends the window, and with it the program.
    void OnCancel() override;
    platform::LRESULT handleMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;

    // Brings the window back from the notification area (or from being
    // minimized) to the front.
    void RestoreFromTray();
    // Places the buttons where the graphics plug-in says.
    void LayoutControls();

    // The key a downloaded installer's signature must verify against: the
    // vendor's, unless a test trusts a key of its own.
    void trustUpdateKey(const UpdateKey& key) { updateKey_ = key; }
    // Which ports this process may listen on: the system's answer, unless
    // a test decides (before the start-up, whose server start asks).
    void assumePortPrivileges(const platform::PortPrivilegeFacts& facts) { portPrivileges_ = facts; }

    // What the Options dialog and the menu editors edit.
    platform::Hwnd mainWindowHandle() const override { return hwnd(); }
    std::vector<UserRecord>& users() override { return users_; }
    UserRecord& singleUser() override { return singleUser_; }
    PreferenceGroup& programGroup() override { return programGroup_; }
    SaveOutcome trySaveSettings() override;
    // Stops the server and starts it again on the configured port; a
    // Listen not reported on yet is given up rather than waited for.
    void restartServer() override;
    void watchServerReports(ServerReportWatcher watcher) override { serverWatcher_ = std::move(watcher); }
    SkinRegistry* skinRegistry() override { return &skins_; }
    MenuList& menuPlugins() override { return plugins_.Menus; }
    bool singleUserMode() const override { return programGroup_.lookup("Single user").Bool; }
    SkinRegistry& skins() override { return skins_; }

    // Read access for the window's owners and tests.
    bool serverActive() const override { return serverActive_; }
    bool serverStartFailed() const override { return serverFailure_.has_value(); }
    int32_t defaultPort() const override { return defaultPortFor(portPrivileges_); }
    // Why the last start failed, until the next start or a stop.
    const std::optional<ServerFailure>& serverFailure() const { return serverFailure_; }
    const std::string& portText() const { return portText_; }
    // The HTTPS listener's port while it listens (0: none) and its certificate's fingerprint.
    int32_t securePort() const override { return httpsFingerprint_.empty() ? 0 : securePort_; }
    std::string certificateFingerprint() const override;
    const std::string& httpsFingerprint() const { return httpsFingerprint_; }
    const std::string& logFolder() const override { return layout_.LogFolder; }
    const platform::ProgramLayout& layout() const { return layout_; }
    const MenuList& menus() const { return plugins_.Menus; }
    const PreferenceGroup& programGroup() const { return programGroup_; }
    const GraphicsHost& graphics() const override { return graphics_; }
    const PluginRows& rows() const { return rows_; }
    bool active() const { return skin_.active(); }
    bool startedMinimized() const { return startedMinimized_; }
    const MonitorThread* monitor() const { return monitor_.get(); }
    platform::ToolTip& toolTip() { return toolTip_; }
    // The open dialogs, oldest first.
    std::vector<platform::Window*> openDialogs() const;
    // The text of a control's tooltip now; empty for controls without one.
    std::string toolTipTextFor(int controlId) const;

private:
    struct OpenDialog {
        platform::Window* object = nullptr;
        platform::Hwnd hwnd = 0;  // as it registered, so that a gone dialog is never touched
    };

    void createButtons();
    void openOptions(int firstPage = 0);
    void connectPhone();
    void toggleServer();
    void onListenState(const ConnectionRecord& listener);
    void startSecureListener(int32_t phonesPort);
    void onSecureListenState(const ConnectionRecord& listener);
    void stopSecureListener();
    int32_t httpsPort(int32_t phonesPort) const;
    void onAddressReport(platform::WPARAM address);
    // Offers the newer version the monitor thread found.
    void onNewerVersion(std::unique_ptr<VersionRecord> newer);
    void onTrayNotify(platform::WPARAM id, platform::LPARAM mouseMessage);
    void onTrayMenu();
    void bringNewestToFront();
    void onHelp();
    void onSwitch(std::size_t row);
    void openSystemMenu(platform::WPARAM wParam);
    platform::LRESULT onActivate(platform::WPARAM wParam, platform::LPARAM lParam);
    platform::LRESULT onPaint(platform::WPARAM wParam, platform::LPARAM lParam);
    bool onDrawItem(const platform::DrawItemInfo& item);
    platform::LRESULT onNotify(platform::LPARAM lParam);
    void onRemoveInstallerTimer();
    void hideInTray();
    bool inTaskbar() const;
    void setTaskbarStyle(bool appWindow);
    CTitleBar* titleBar() const;
    std::optional<ButtonLook> lookOf(int controlId, bool hot) const;

    void sendDueAnswers();
    void applyLoadedGroups(std::vector<PreferenceGroup>& groups);
    void mirrorAutostart();
    void reportDamagedSettings(const SettingsDamage& damage);
    void showSettingsDamage();
    void showAccessLogFailure();
    int32_t listeningPort() const;
    void shutDown();
    const ServerContext& serverContext();
    SelfUpdateContext selfUpdateContext();
    SettingsHost settingsHost();

    platform::ProgramLayout layout_;
    std::string commandLine_;
    std::unique_ptr<MonitorThread> monitor_;
    TrayIcon tray_;
    LoadedPlugins plugins_;
    GraphicsHost graphics_{this};
    SkinRegistry skins_{graphics_};
    SkinnedDialogProtocol skin_;
    std::vector<UserRecord> users_;
    UserRecord singleUser_;
    PreferenceGroup programGroup_;
    std::optional<SettingsDamage> settingsDamage_;
    bool sharesSettingsFile_ = false;
    std::optional<SharedFileGuard> sharedFileGuard_;  // from the start-up on, when the file is shared
    HeldAnswers heldAnswers_;
    bool heldAnswerTimerSet_ = false;
    LoginThrottle loginThrottle_;
    AccessLogFailures accessLogFailures_{std::cerr};
    std::string accessLogNotice_;  // the box's text, from the failure until it is shown
    ServerContext serverContext_;  // what serverContext() lends, kept between requests
    UpdateKey updateKey_ = vendorUpdateKey();

    PluginRows rows_;
    CCustomButton serverButton_;
    CCustomButton helpButton_;
    CCustomButton optionsButton_;
    platform::ToolTip toolTip_;
    std::string toolTipText_;  // the text handed to the tooltip, until its next request
    std::vector<OpenDialog> openDialogs_;
    ServerReportWatcher serverWatcher_;
    COptionsDlg* optionsDialog_ = nullptr;  // while the Options dialog runs

    bool serverActive_ = false;
    bool startedMinimized_ = false;
    bool rightButtonDown_ = false;  // a right press on the notification icon, awaiting its release
    CvListenHandle listenHandle_ = 0;
    bool listenPending_ = false;  // Listen was called and has not been reported on yet
    std::string portText_;  // " (Port n)" while listening, else empty
    std::optional<ServerFailure> serverFailure_;  // why the last start failed, until the next one
    std::string tipFailureNote_;  // the failure's note the notification tip shows
    platform::PortPrivilegeFacts portPrivileges_ = platform::portPrivilegeFacts();
    uint32_t address_ = 0;  // the PC's address as last reported, in network order
    // The HTTPS listener, started once the phones' listener listens.
    CvListenHandle secureHandle_ = 0;
    bool securePending_ = false;   // ListenSecure was called and has not been reported on yet
    int32_t securePort_ = 0;       // its port from ListenSecure until it stops or fails, else 0
    std::string httpsFingerprint_; // of its certificate while it listens, else empty
    std::string pendingFingerprint_;  // of the certificate ListenSecure was given
    bool running_ = false;  // inside runModal: the window's end ends the loop
    bool shutDownDone_ = false;
};

}  // namespace corvane
