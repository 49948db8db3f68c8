#pragma once
// The Options dialog's tests: a main window built from the program's real
// parts (users, the program's group, saveSettings into a temporary program
// folder, the connection plug-in listening on loopback ports and the request
// cycle answering phones), VetchDraw drawing and placing everything, and
// the dialog created without a modal loop and driven by real input. The
// modal seams answer every message box and file dialog and keep what they
// were asked.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/options_dlg.h"
#include "app/dialogs/options_host.h"
#include "app/skin/graphics_host.h"
#include "app/skin/skin_registry.h"
#include "menu/plugin_loader.h"
#include "platform/common_dialogs.h"
#include "platform/gui.h"
#include "platform/messaging.h"
#include "tests/settings/temp_folder.h"
#include "tests/support/gui_input.h"

namespace corvane::options_test {

using namespace platform;
using gui_input::centreOf;
using gui_input::pump;

// The program's plug-ins, bound once for the whole test program as the
// program binds them (a library is initialised once per process).
LoadedPlugins& programPlugins();

// A loopback port nobody listens on now.
int freePort();

// Runs the message loop until done() or ten seconds are up; whether done() came.
bool pumpUntil(const std::function<bool()>& done);

// A listening socket of another program on a loopback port, for as long as it lives.
class TakenPort {
public:
    TakenPort();
    ~TakenPort();
    TakenPort(const TakenPort&) = delete;
    TakenPort& operator=(const TakenPort&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// What a phone got back, split up.
struct PhoneAnswer {
    std::string raw;
    std::string statusLine;
    std::string location;
    std::string body;
};

// The main window as far as the Options dialog sees it, made of the real
// parts; its window handles the open-dialog list and the connection
// plug-in's notifications the way the main window does.
class ServerSideHost : public OptionsHost {
public:
    ServerSideHost();
    ~ServerSideHost() override;
    ServerSideHost(const ServerSideHost&) = delete;
    ServerSideHost& operator=(const ServerSideHost&) = delete;

    Hwnd mainWindowHandle() const override { return window_; }
    const std::string& programFolder() const { return folderPath_; }
    const std::string& logFolder() const override { return folderPath_; }
    std::vector<UserRecord>& users() override { return users_; }
    UserRecord& singleUser() override { return single_; }
    PreferenceGroup& programGroup() override { return group_; }
    SaveOutcome trySaveSettings() override;
    bool serverActive() const override { return serverActive_; }
    bool serverStartFailed() const override { return startFailed_; }
    int32_t defaultPort() const override { return defaultPortNumber; }
    // This main window runs no HTTPS listener; a test may say one serves.
    int32_t securePort() const override { return securePortNumber; }
    std::string certificateFingerprint() const override { return fingerprint; }
    void restartServer() override;
    void watchServerReports(ServerReportWatcher watcher) override { watcher_ = std::move(watcher); }
    const GraphicsHost& graphics() const override { return graphics_; }
    SkinRegistry* skinRegistry() override { return &skins_; }

    // The main window's server toggle: stop when listening, else listen on
    // "Port" (or the default port without one).
    void toggleServer();
    // Switches the server on and waits for the plug-in's report; true when it listens.
    bool startServer();
    // Waits (running the message loop) until the plug-in reported n times in all.
    bool waitForReports(std::size_t n);

    // The Bookmarks menu of the program's plug-ins is served and saved
    // with this main window until it goes.
    MenuPlugin& useBookmarks();

    // A phone's request over TCP to a loopback port, answered while this
    // thread runs the message loop the plug-in's notifications come on.
    // Empty raw text when nothing answered.
    PhoneAnswer phoneGet(int port, const std::string& target, const std::string& userAgent = "TestPhone/1.0");

    std::string settingsPath() const;
    const std::string& executablePath() const { return executable_; }

    std::vector<WPARAM> opened;  // WM_DIALOG_OPENED, in order
    std::vector<WPARAM> closed;  // WM_DIALOG_CLOSED, in order
    std::vector<ServerReport> reports;
    int restarts = 0;
    int saves = 0;
    // Whether Preferences.xml was there at each restart.
    std::vector<bool> fileThereAtRestart;
    Hicon smallIcon = 0;  // what the main window answers to WM_GETICON
    int32_t defaultPortNumber = 80;  // the port without a stored "Port"
    int32_t securePortNumber = 0;
    std::string fingerprint;

private:
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    SettingsHost settingsHost();

    testing::TempFolder folder_;
    std::string folderPath_;
    std::string executable_;
    std::vector<UserRecord> users_;
    UserRecord single_;
    PreferenceGroup group_;
    MenuList menus_;
    GraphicsPlugin plugin_;
    GraphicsHost graphics_;
    SkinRegistry skins_;
    GraphicsHost* previousGraphics_;
    SkinRegistry* previousSkins_;
    Hwnd window_ = 0;
    bool serverActive_ = false;
    bool startFailed_ = false;
    CvListenHandle listenHandle_ = 0;
    ServerReportWatcher watcher_;
};

struct ShownBox {
    Hwnd owner = 0;
    std::string text;
    std::string caption;
    UINT type = 0;
};

// Each test: a fresh main window, the modal seams answering, the
// autostart entry in the test's own folder, and the dialog made on demand.
class OptionsTest : public ::testing::Test {
protected:
    OptionsTest();
    ~OptionsTest() override;

    // Creates and shows the dialog (no modal loop); the first start's check runs here.
    COptionsDlg& open(COptionsDlg::Page firstPage = COptionsDlg::MainPage);
    // Closes the dialog window if it is still there.
    void close();

    // The dialog's own button, and a control of a page.
    Hwnd button(int id) const { return getDlgItem(dialog_->hwnd(), id); }
    Hwnd mainControl(int id) const { return getDlgItem(dialog_->mainPage().hwnd(), id); }
    Hwnd usersControl(int id) const { return getDlgItem(dialog_->usersPage().hwnd(), id); }
    Hwnd phonesControl(int id) const { return getDlgItem(dialog_->phonesPage().hwnd(), id); }
    void showPage(int index) {
        dialog_->sheet().setActivePage(index);
        pump();
    }

    // Real input: a click in the middle of a control, text typed into a
    // field (its old text selected first and replaced), keys.
    void click(Hwnd control);
    void typeInto(Hwnd field, const std::string& text);
    void key(Qt::Key key);
    bool isChecked(Hwnd checkBox) const;

    // The answers the next message boxes get, in order; after them every box gets OK or Yes.
    void answerNextBoxes(std::vector<int> answers) { answers_.assign(answers.begin(), answers.end()); }
    // The answers of the next file dialogs (nothing: Cancel).
    void chooseNextFile(std::optional<std::string> path) { files_.push_back(std::move(path)); }
    std::vector<std::string> boxTexts() const;
    // Whether the dialog is still open (a modeless dialog that ended is hidden).
    bool dialogOpen() const { return dialog_ && isWindowVisible(dialog_->hwnd()); }

    ServerSideHost host_;
    std::unique_ptr<COptionsDlg> dialog_;
    std::vector<ShownBox> boxes_;
    std::vector<FileDialogRequest> fileDialogs_;
    std::vector<std::size_t> openedCountAtFileDialog_;

private:
    std::deque<int> answers_;
    std::deque<std::optional<std::string>> files_;
    testing::TempFolder configHome_;
    std::optional<std::string> oldConfigHome_;
};

}  // namespace corvane::options_test
