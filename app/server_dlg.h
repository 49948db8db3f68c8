#pragma once
// CServerDlg: the program's main window and owner of everything that runs:
// the plug-ins, the users, the program's settings and the server state. All
// work happens on its thread; the connection plug-in talks to it with
// window messages.
//
// This is the window's non-visual half. Its buttons, skin, notification icon
// and dialogs join it on the desktop; without them it serves phones headless.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/skin/graphics_host.h"
#include "menu/plugin_loader.h"
#include "platform/window.h"
#include "server/request_cycle.h"
#include "settings/preferences.h"
#include "settings/settings_file.h"
#include "settings/user_record.h"

namespace corvane {

// Commands of the main window (WM_COMMAND identifiers).
namespace Command {
enum : uint32_t { ServerToggle = 2005 };
}

// The port used when the settings name none, or none that is a port.
inline constexpr int32_t kDefaultPort = 80;

// Posted to itself at start-up when the settings file did not load
// completely: the desktop user is told once the window runs, while the
// server already serves.
inline constexpr platform::UINT WM_SETTINGS_DAMAGED = platform::WM_APP + 0x103;

class CServerDlg : public platform::Window {
public:
    CServerDlg();
    ~CServerDlg() override;

    // Runs the window until it closes: creation unless done already,
    // start-up, then the main thread's message loop, at whose end the
    // shut-down has run. Returns the loop's exit code.
    int runModal();

    // Start-up: plug-ins, settings, sorting, and the server switched on as
    // soon as the window runs.
    bool OnInitDialog();

    // The program's whole command line (see command_line.h), before runModal.
    void setCommandLine(std::string commandLine) { commandLine_ = std::move(commandLine); }

    // Saves Preferences.xml and the autostart entry; false when the file
    // could not be written. Never writes while the settings in memory are
    // what was left of a damaged file: the file stays as it is for the user
    // to repair.
    bool saveSettings();

    platform::LRESULT handleMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;

    // Read access for the window's owners and tests.
    bool serverActive() const { return serverActive_; }
    const std::string& portText() const { return portText_; }
    const std::string& programFolder() const { return programFolder_; }
    const MenuList& menus() const { return plugins_.Menus; }
    const PreferenceGroup& programGroup() const { return programGroup_; }
    // The forwarding operations to the graphics plug-in in use.
    const GraphicsHost& graphics() const { return graphics_; }

private:
    void onCommand(uint32_t id);
    void toggleServer();
    void onListenState(const ConnectionRecord& listener);
    void sendDueAnswers();
    void applyLoadedGroups(std::vector<PreferenceGroup>& groups);
    void mirrorAutostart();
    void reportDamagedSettings(const SettingsDamage& damage);
    void showSettingsDamage();
    int32_t listeningPort() const;
    void shutDown();
    ServerContext serverContext();
    SettingsHost settingsHost();

    std::string programFolder_;
    LoadedPlugins plugins_;
    GraphicsHost graphics_{this};
    std::vector<UserRecord> users_;
    UserRecord singleUser_;
    PreferenceGroup programGroup_;
    std::optional<SettingsDamage> settingsDamage_;
    HeldAnswers heldAnswers_;
    LoginThrottle loginThrottle_;

    bool serverActive_ = false;
    CvListenHandle listenHandle_ = 0;
    std::string portText_;  // " (Port n)" while listening, else empty
    bool shutDownDone_ = false;
    std::string commandLine_;
};

}  // namespace corvane
