#pragma once
// The main window as the program runs it, in a program folder of the
// test's own: links to the plug-ins the test is about in its Plugins
// folder, a settings file when the test gives one, and the autostart
// entry's folder beside it. Real mouse and key input reach the window on
// Qt's offscreen platform; the notification area is stood in for through
// the platform's seam.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/server_dlg.h"
#include "platform/gui.h"
#include "platform/menus.h"
#include "platform/messaging.h"
#include "platform/notify_icon.h"
#include "tests/app/plugins/recorder_log.h"
#include "tests/dialogs/controls_fixture.h"
#include "tests/support/gui_input.h"

namespace corvane::app_test {

using namespace platform;

using gui_input::centreOf;
using gui_input::offset;
using gui_input::pump;
using gui_input::typeKey;

// The plug-ins a program folder can hold, by file name.
namespace Plugin {
inline constexpr const char* Recorder = "RecordingVetchDraw";  // VetchDraw with a memory
inline constexpr const char* VetchDraw = "VetchDraw";
inline constexpr const char* Connection = "Connection";
inline constexpr const char* Bookmarks = "Bookmarks";
inline constexpr const char* Playdeck = "Playdeck";
inline constexpr const char* Alpha = "RowAlpha";        // "Alpha", two options
inline constexpr const char* Bravo = "RowBravo";        // "Bravo", two options
inline constexpr const char* Charlie = "RowCharlie";    // "Charlie", one option
inline constexpr const char* Empty = "RowEmpty";        // "Hollow", no options
inline constexpr const char* AllOff = "RowAllOff";      // "Dormant", both options off
inline constexpr const char* Long = "RowLong";          // 255 letters
inline constexpr const char* Nameless = "RowNameless";  // an empty name
}  // namespace Plugin

// A settings file's text with the program's group holding these
// preference lines and, after it, the given groups and users.
std::string settingsText(const std::string& programPreferences, const std::string& rest = "");

// Handles messages until the predicate holds or timeoutMs passed.
bool pumpUntil(const std::function<bool()>& predicate, int timeoutMs = 5000);

// The text the window gives a tooltip for a control, asked as the tooltip control asks.
std::string askTip(Hwnd window, Hwnd tool);

// A loopback port nobody listens on now.
int freePort();
// A loopback port held by a listening socket of the test's (its descriptor
// is returned, to close when done), so that the server cannot take it.
int holdLoopbackPort(int& port);
// The same on every address, as another program holding the port does.
int holdPortOnEveryAddress(int& port);
// Whether a program could listen on the port now.
bool portFree(int port);

// A phone on the real server: the answer to GET target, from a thread of
// its own while this thread serves; empty when nothing answered.
std::string phoneGet(int port, const std::string& target);

// What the recording plug-in was asked since the last clear; null when it is not loaded.
RecorderLog* recorderLog();

// The mouse as a user moves it: it gets to a point before it clicks there.
using dialogs_test::Mouse;

// The main window that notes every message taken from its queue for it
// (what it posted itself), as its pre-translation sees them.
class ObservedServerDlg : public CServerDlg {
public:
    using CServerDlg::CServerDlg;
    bool PreTranslateMessage(Msg& message) override {
        if (message.hwnd == hwnd()) queued.push_back(message);
        return CServerDlg::PreTranslateMessage(message);
    }
    std::vector<Msg> queued;
};

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest();
    ~MainWindowTest() override;

    // Lays out the program folder with these plug-ins and, unless settings
    // is empty, Preferences.xml ("@PORT@" becomes port()); then makes the
    // window and runs its start-up, and lets what it posted itself run.
    ObservedServerDlg& start(const std::vector<std::string>& plugins, const std::string& settings = {},
                             const std::string& commandLine = {});
    // Closes the window as the user does and lets it end.
    void close();
    // What the next start's window takes to be this process's privileges
    // (by default the system's own).
    void assumePortPrivileges(const platform::PortPrivilegeFacts& facts) { privileges_ = facts; }

    ObservedServerDlg& window() { return *window_; }
    Hwnd hwnd() const { return window_ ? window_->hwnd() : 0; }
    Hwnd control(int id) const { return getDlgItem(hwnd(), id); }
    Mouse mouse() const { return Mouse(hwnd()); }
    const std::string& folder() const { return folder_; }
    std::string file(const std::string& name) const { return folder_ + "/" + name; }
    // A free loopback port, for the settings' "Port".
    int port() const { return port_; }

    // Paints the control now and returns what the graphics plug-in was
    // asked to draw for it (the last record).
    RecordedButton paintNow(Hwnd control);
    // Answers popup menus with the id of the item with this text (0: dismissed), noting what they showed.
    void answerMenus(const std::string& choice);
    std::vector<PopupMenuRequest> menusShown;

    bool inNotificationArea() const;
    bool onTaskbar() const;

private:
    std::string folder_;
    std::string savedConfigHome_;
    bool hadConfigHome_ = false;
    int port_ = 0;
    std::optional<platform::PortPrivilegeFacts> privileges_;
    std::unique_ptr<ObservedServerDlg> window_;
};

}  // namespace corvane::app_test
