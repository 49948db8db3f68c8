#include "app/server_dlg.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iostream>

#include "app/dialogs/control_messages.h"
#include "app/dialogs/dialog_messages.h"
#include "app/dialogs/message_sender_dlg.h"
#include "app/dialogs/options_dlg.h"
#include "app/dialogs/remote_prop_dlg.h"
#include "app/help_menu.h"
#include "app/instance_messages.h"
#include "app/skin/gradient_fill.h"
#include "app/skin/program_icon.h"
#include "app/skin/skin_messages.h"
#include "app/skin/system_menu_popup.h"
#include "app/status_texts.h"
#include "platform/autostart.h"
#include "platform/common_dialogs.h"
#include "platform/gui.h"
#include "platform/host_addresses.h"
#include "platform/menus.h"
#include "platform/message_loop.h"
#include "platform/messaging.h"
#include "platform/modal_loops.h"
#include "platform/notify_icon.h"
#include "platform/program_folder.h"
#include "platform/reply_hold.h"
#include "platform/shell_execute.h"
#include "platform/timer.h"
#include "settings/https_certificate.h"
#include "update/update_host.h"

namespace corvane {

using namespace platform;

namespace {

// Armed for the earliest kept answer (timer 116 belongs to the self-update).
constexpr TimerId kHeldAnswerTimer = 117;

// The connection plug-in's notifications the window has no use for.
constexpr UINT WM_CONN_UNUSED_83 = WM_APP + 0x83;
constexpr UINT WM_CONN_UNUSED_85 = WM_APP + 0x85;
constexpr UINT WM_CONN_UNUSED_86 = WM_APP + 0x86;

// The dialog template: an empty popup with a taskbar button, centred on the screen.
WindowSpec mainWindowTemplate() {
    WindowSpec params;
    params.style = WS_POPUP;
    params.exStyle = WS_EX_APPWINDOW;
    params.width = kMainWindowWidth;
    params.height = kMainWindowTemplateHeight;
    params.x = std::max(0, (getSystemMetrics(SM_CXSCREEN) - params.width) / 2);
    params.y = std::max(0, (getSystemMetrics(SM_CYSCREEN) - params.height) / 2);
    return params;
}

CvRect clientRectOf(Hwnd hwnd) {
    const RECT client = getClientRect(hwnd);
    return CvRect{client.left, client.top, client.right, client.bottom};
}

void moveTo(Hwnd hwnd, const CvRect& rect) {
    moveWindow(hwnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, true);
}

// The program's preferences the connection plug-in reads: its connection
// limits, and the gateways behind which many phones share one address.
constexpr const char* kCarrierPreferences[] = {"Max connections",     "Max connections per address",
                                               "Max request bytes",   "Idle timeout",
                                               "Request timeout",     "Kept idle timeout",
                                               "Max requests per connection"};

// Hands the connection plug-in what the program's group sets of its limits,
// and the trusted gateways always (an empty list: none).
void passCarrierPreferences(const ConnectionPlugin& connection, const PreferenceGroup& program) {
    if (connection.SetPreference == nullptr) return;
    for (const char* name : kCarrierPreferences) {
        const Preference* preference = program.find(name);
        if (preference == nullptr) continue;
        if (preference->Type == PreferenceType::Integer) {
            connection.SetPreference(name, std::to_string(preference->Integer).c_str());
        } else if (preference->Type == PreferenceType::Text) {
            connection.SetPreference(name, preference->Text.c_str());
        }
    }
    const Preference* gateways = program.find("Trusted gateways");
    connection.SetPreference("Trusted gateways", gateways != nullptr ? gateways->Text.c_str() : "");
}

}  // namespace

CServerDlg::CServerDlg(std::string programFolder)
    : Dialog(mainWindowTemplate()) {
    if (!programFolder.empty()) layout_ = ProgramLayout::beside(programFolder);
    programGroup_.ID = kProgramGroupId;
    setMainGraphicsHost(&graphics_);
    setMainSkinRegistry(&skins_);
}

CServerDlg::~CServerDlg() {
    // The window's end runs the shut-down; a window never made has none to run.
    if (hwnd() != 0) destroy();
    shutDown();
    if (mainSkinRegistry() == &skins_) setMainSkinRegistry(nullptr);
    if (mainGraphicsHost() == &graphics_) setMainGraphicsHost(nullptr);
}

Hwnd CServerDlg::create() {
    if (hwnd() != 0) return hwnd();
    WindowSpec params = mainWindowTemplate();
    params.style &= ~WS_VISIBLE;
    return Window::create(params);
}

bool CServerDlg::startUp() {
    if (create() == 0) return false;
    const Hwnd self = hwnd();
    const bool focusFirst = handleMessage(WM_INITDIALOG, getNextDlgTabItem(self, 0, false), 0) != 0;
    if (!isWindow(self)) return false;
    if (focusFirst) {
        if (const Hwnd first = getNextDlgTabItem(self, 0, false)) setFocus(first);
    }
    showWindow(self, SW_SHOWNORMAL);
    return true;
}

int CServerDlg::runModal() {
    if (!startUp()) return 1;
    running_ = true;
    const int code = runMessageLoop();
    running_ = false;
    return code;
}

// ------------------------------------------------------------------ start-up

bool CServerDlg::OnInitDialog() {
    const Hwnd self = hwnd();
    // 1. The monitor thread, which reports to this window.
    monitor_ = std::make_unique<MonitorThread>(self);
    // 2, 3. The window's icons, and the one in the notification area.
    sendMessage(self, WM_SETICON, ICON_SMALL, static_cast<LPARAM>(programIcon()));
    sendMessage(self, WM_SETICON, ICON_BIG, static_cast<LPARAM>(programIcon()));
    tray_.add(self, programIcon());
    // At a desktop the user may never see the terminal the failure is said on.
    accessLogFailures_.setNotice([this](const std::string& text) {
        if (!onScreen()) return;
        const bool posted = !accessLogNotice_.empty();
        accessLogNotice_ = text;
        if (!posted) postMessage(hwnd(), WM_ACCESS_LOG_FAILED, 0, 0);
    });
    // 4, 5. The plug-ins beside the program; every menu plug-in gets its row.
    if (layout_.ProgramFolder.empty()) layout_ = programLayout();
    std::cerr << "Corvane: " << describeLayout(layout_) << "\n";
    if (const std::string problem = makeUserFolders(layout_); !problem.empty()) {
        std::cerr << "Corvane: " << problem << "; the settings, the certificate or the log cannot be written there\n";
    }
    plugins_ = loadPlugins(layout_.LibraryFolder, PluginHost{hostGradientFill, [this](MenuPlugin& menu) {
                                                          rows_.add(hwnd(), menu);
                                                      }});
    if (plugins_.ActiveGraphics >= 0) {
        graphics_.use(plugins_.Graphics[static_cast<std::size_t>(plugins_.ActiveGraphics)].get());
    } else {
        std::cerr << "Corvane: no graphics plug-in in " << layout_.LibraryFolder
                  << "/Plugins; the window has no skin and no visible buttons\n";
    }

    // 6. The settings.
    if (const int removed = removeInterruptedSaves(layout_.SettingsFolder); removed > 0) {
        std::cerr << "Corvane: removed " << removed << " temporary file" << (removed == 1 ? "" : "s")
                  << " that interrupted saves had left beside " << kSettingsFileName << "\n";
    }
    std::optional<LoadedSettings> loaded = loadSettings(settingsHost());
    if (!loaded) {
        std::cerr << "Corvane: no " << kSettingsFileName << " in " << layout_.SettingsFolder << "; starting with defaults\n";
        // A first start: the Options dialog opens as soon as the window runs.
        postMessage(self, WM_OPEN_OPTIONS, 0, 0);
    } else {
        if (loaded->Damage) reportDamagedSettings(*loaded->Damage);
        // 7. The program's own group and each plug-in's.
        applyLoadedGroups(loaded->Groups);
    }
    // The monitor thread's checks go to the update host the settings name.
    monitor_->setUpdateHost(updateHost(programGroup_));
    // 8. The autostart entry decides "Autorun".
    mirrorAutostart();
    // 9, 10. Options and menus in their order.
    for (auto& menu : plugins_.Menus) sortOptions(*menu);
    sortMenus(plugins_.Menus);
    // What this copy read, and its settings as they stand now that they are
    // applied: a save tells by them whether there is anything to write, and
    // whether another copy wrote the file in the meantime.
    if (sharesSettingsFile_) {
        sharedFileGuard_ = SharedFileGuard{loaded ? std::optional(loaded->Bytes) : std::nullopt,
                                           settingsFileText(settingsHost())};
    }
    loaded.reset();

    // 11. As tall as the skin and the rows need.
    const RECT outer = getWindowRect(self);
    setWindowPos(self, 0, 0, 0, outer.right - outer.left,
                 graphics_.borderHeight() + kRowHeight * static_cast<int>(rows_.size()) + kFixedRowsHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    // 12. The skin.
    skins_.SkinDialog(self, "Corvane", true);
    setWindowText(self, "Corvane");
    // 13, 14. The fixed buttons, the server switched on as soon as the window runs, and the layout.
    createButtons();
    LayoutControls();

    // A plug-in releases the reply it held from its own timer on this thread.
    setReplyReleaseHandler([this](ReplyHold hold) {
        heldAnswers_.release(hold);
        sendDueAnswers();
    });

    // 15. Tooltips for the window's controls.
    if (toolTip_.create(self) != 0) {
        for (const Hwnd control : childWindows(self)) toolTip_.addTool(control);
    }

    // 16. "/Minimized" sends the window to the notification area once it is active.
    if (commandLine_ == "/Minimized") {
        startedMinimized_ = true;
        return false;
    }
    return true;
}

void CServerDlg::createButtons() {
    const Hwnd self = hwnd();
    const RECT empty{};
    serverButton_.create("Server active", CCustomButton::kDialogStyle, empty, self, Command::ServerToggle);
    helpButton_.create("&Help", CCustomButton::kDialogStyle, empty, self, Command::Help);
    graphics_.setWindowFont(static_cast<CvHandle>(helpButton_.hwnd()));
    postMessage(self, WM_COMMAND, Command::ServerToggle, 0);
    optionsButton_.create("&Options", CCustomButton::kDialogStyle, empty, self, Command::Options);
}

void CServerDlg::openOptions(int firstPage) {
    // The dialog is owned by this window, which takes no input while it
    // runs; a second request (the first start's, a tray double click)
    // brings the open one to the front instead of another.
    if (optionsDialog_ != nullptr) {
        if (const Hwnd open = optionsDialog_->hwnd(); isWindow(open)) {
            showWindow(open, SW_SHOW);
            setForegroundWindow(open);
            setActiveWindow(open);
        }
        return;
    }
    COptionsDlg dialog(*this, static_cast<COptionsDlg::Page>(firstPage));
    optionsDialog_ = &dialog;
    dialog.Run();
    optionsDialog_ = nullptr;
    // Its watcher points into the dialog that is now gone.
    serverWatcher_ = nullptr;
}

void CServerDlg::applyLoadedGroups(std::vector<PreferenceGroup>& groups) {
    for (PreferenceGroup& group : groups) {
        if (group.ID == kProgramGroupId) {
            programGroup_.Preferences = group.Preferences;
            // Left by a self-update: its installer goes once the program has settled.
            if (programGroup_.contains(kDeleteTempFilePreference)) setTimer(hwnd(), kRemoveInstallerTimer, 10'000);
            if (!programGroup_.contains("Single user")) programGroup_.setBool("Single user", users_.empty());
            continue;
        }
        for (auto& menu : plugins_.Menus) {
            if (menu->Name == group.ID) {
                applyMenuGroup(group, *menu);
                break;
            }
        }
    }
}

void CServerDlg::reportDamagedSettings(const SettingsDamage& damage) {
    settingsDamage_ = damage;
    std::string copy;
    if (damage.CopyExisted) {
        copy = "; its copy from an earlier start is kept as " + damage.CopyPath;
    } else if (!damage.CopyPath.empty()) {
        copy = "; a copy is kept as " + damage.CopyPath;
    } else if (!damage.CopyError.empty()) {
        copy = "; no copy could be made (" + damage.CopyError + ")";
    }
    std::cerr << "Corvane: " << settingsFilePath(layout_.SettingsFolder)
              << " did not load completely: " << describeDamage(damage) << copy << "; starting with "
              << (damage.Line == 0 ? "defaults" : "what loaded before that line")
              << ", and this run leaves the file as it is\n";
    // At a desktop the user may never see the terminal.
    if (onScreen()) postMessage(hwnd(), WM_SETTINGS_DAMAGED, 0, 0);
}

void CServerDlg::showSettingsDamage() {
    if (!settingsDamage_) return;
    const SettingsDamage& damage = *settingsDamage_;
    std::string text = "The settings file did not load completely:\n\n" + settingsFilePath(layout_.SettingsFolder) + "\n" +
                       describeDamage(damage) + "\n\n";
    if (!damage.CopyPath.empty()) {
        text += "A copy of it is kept as " + damage.CopyPath + ".\n\n";
    } else if (!damage.CopyError.empty()) {
        text += "No copy of it could be made (" + damage.CopyError + ").\n\n";
    }
    text += std::string("Corvane runs with ") +
            (damage.Line == 0 ? "its defaults" : "what loaded before that line") +
            " and does not write the file while it runs, so nothing in it is lost. "
            "Repair or remove the file, then start Corvane again.";
    messageBox(hwnd(), text, "", MB_OK | MB_ICONWARNING);
}

void CServerDlg::showAccessLogFailure() {
    if (accessLogNotice_.empty()) return;
    // Taken first: the box's own loop serves phones, whose lines may fail again.
    const std::string text = std::move(accessLogNotice_);
    accessLogNotice_.clear();
    messageBox(hwnd(), text, "", MB_OK | MB_ICONWARNING);
}

void CServerDlg::mirrorAutostart() { programGroup_.setBool("Autorun", readAutostart(kAutostartEntryName).has_value()); }

// ------------------------------------------------------------------ messages

LRESULT CServerDlg::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The registered messages of other copies and programs.
    if (message != 0 && message == wakeMessage()) {
        std::cerr << "Corvane: a second start found this copy running and ended\n";
        RestoreFromTray();
        return 0;
    }
    if (message != 0 && message == closeMessage()) {
        postMessage(hwnd(), WM_CLOSE, 0, 0);
        return 0;
    }
    auto* record = reinterpret_cast<ConnectionRecord*>(lParam);
    switch (message) {
    case WM_PAINT: return onPaint(wParam, lParam);
    case WM_QUERYDRAGICON: return static_cast<LRESULT>(programIcon());
    case WM_ACTIVATE: return onActivate(wParam, lParam);
    case WM_SIZE: {
        const LRESULT result = Dialog::handleMessage(message, wParam, lParam);
        if (serverButton_.hwnd() != 0) LayoutControls();
        return result;
    }
    case WM_DRAWITEM:
        if (onDrawItem(*reinterpret_cast<const DrawItemInfo*>(lParam))) return 1;
        return Dialog::handleMessage(message, wParam, lParam);
    case WM_TIMER:
        if (wParam == kRemoveInstallerTimer) onRemoveInstallerTimer();
        if (wParam == kHeldAnswerTimer) sendDueAnswers();
        return 0;
    case WM_NOTIFY: return onNotify(lParam);
    case WM_CLOSE:
        // Every path that ends the program comes here. A dialog's modal loop
        // would keep the process waiting for ever after the window went:
        // they all end first, and the close comes back once they have.
        if (endModalLoops(hwnd(), WM_CLOSE)) return 0;
        return Dialog::handleMessage(message, wParam, lParam);
    case WM_DESTROY: {
        const LRESULT result = Dialog::handleMessage(message, wParam, lParam);
        shutDown();
        if (running_) postQuitMessage(0);
        return result;
    }
    case WM_SKIN_ACTIVE_QUERY: return skin_.active() ? 1 : 0;
    case WM_MONITOR_ADDRESS:
        onAddressReport(wParam);
        return 0;
    case WM_TRAY_NOTIFY:
        onTrayNotify(wParam, lParam);
        return 0;
    case WM_BUTTON_DRAGGED:
        if (wParam != 0) {
            rows_.drag(plugins_.Menus, reinterpret_cast<const CCustomButton*>(lParam),
                       *reinterpret_cast<const POINT*>(wParam));
        }
        return 0;
    case WM_DIALOG_OPENED:
        if (auto* dialog = reinterpret_cast<Window*>(wParam)) openDialogs_.push_back({dialog, dialog->hwnd()});
        return 0;
    case WM_DIALOG_CLOSED:
        std::erase_if(openDialogs_, [wParam](const OpenDialog& open) {
            return open.object == reinterpret_cast<Window*>(wParam);
        });
        return 0;
    case WM_OPEN_SYSTEM_MENU:
        openSystemMenu(wParam);
        return 0;
    case WM_HIDE_MINIMIZED: return 0;  // its work is done in PreTranslateMessage
    case WM_NEWER_VERSION:
        onNewerVersion(takeVersionRecord(wParam));
        return 0;
    case WM_CONN_DATA:
        if (isUpdateDownload(record)) {
            onDownloadData(selfUpdateContext(), reinterpret_cast<const void*>(wParam), record);
            return 0;
        }
        onConnectionData(serverContext(), reinterpret_cast<const void*>(wParam), record);
        sendDueAnswers();
        return 0;
    case WM_CONN_FINISHED:  // only the self-update's connections are told when they end
        if (isUpdateDownload(record)) onDownloadFinished(selfUpdateContext(), record);
        return 0;
    case WM_CONN_OPENED:
        if (isUpdateDownload(record)) onDownloadOpened(selfUpdateContext(), record);
        return 0;
    case WM_CONN_UNUSED_83:
    case WM_CONN_UNUSED_85:
    case WM_CONN_UNUSED_86:
    case WM_FIELD_RETURN:
        return 0;
    case WM_CONN_ACCEPTED:
        onConnectionAccepted(record);
        return 0;
    case WM_LISTEN_STATE:
        onListenState(*record);
        return 0;
    case WM_OPEN_OPTIONS:
        // Headless nobody could answer the dialog, and the server has to
        // start as it always does; there a first settings file comes from
        // the first-user tool.
        if (onScreen()) openOptions();
        return 0;
    case WM_SETTINGS_DAMAGED:
        showSettingsDamage();
        return 0;
    case WM_ACCESS_LOG_FAILED:
        showAccessLogFailure();
        return 0;
    default: return Dialog::handleMessage(message, wParam, lParam);
    }
}

bool CServerDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = loWord(wParam);
    // Return never closes the window: its command goes nowhere.
    if (id == IDOK) return true;
    switch (id) {
    case Command::Options: openOptions(); break;
    case Command::Help: onHelp(); break;
    case Command::ServerToggle: toggleServer(); break;
    case SC_MINIMIZE: showWindow(hwnd(), SW_MINIMIZE); break;
    case SC_CLOSE: postMessage(hwnd(), WM_CLOSE, 0, 0); break;
    default:
        if (const auto row = rows_.rowOfSwitch(id); row && *row < plugins_.Menus.size()) onSwitch(*row);
        if (const auto row = rows_.rowOfName(id); row && *row < plugins_.Menus.size()) {
            // The menu editor, over the window, edits the plug-in's records in place.
            CRemotePropDlg::run(*this, static_cast<int>(*row), "", hwnd());
            if (*row < rows_.size()) rows_.repaintRow(*row);
        }
        break;
    }
    return Dialog::OnCommand(wParam, lParam);
}

void CServerDlg::OnCancel() {
    // The dialog ends, and with it the program: the window goes, and its
    // shut-down runs as it goes.
    destroy();
}

bool CServerDlg::PreTranslateMessage(Msg& message) {
    const Hwnd self = hwnd();
    if (message.hwnd == self && self != 0) {
        if (message.message == WM_SYSCOMMAND && (message.wParam & 0xFFF0) == SC_MINIMIZE) {
            showWindow(self, SW_MINIMIZE);
            postMessage(self, WM_HIDE_MINIMIZED, 0, 0);
            return true;
        }
        if (message.message == WM_HIDE_MINIMIZED && inTaskbar()) hideInTray();
    }
    // Escape never closes the window.
    if (message.message == WM_KEYDOWN && message.wParam == static_cast<WPARAM>(VK_ESCAPE)) return true;
    return Dialog::PreTranslateMessage(message);
}

LRESULT CServerDlg::onActivate(WPARAM wParam, LPARAM lParam) {
    const LRESULT result = Dialog::handleMessage(WM_ACTIVATE, wParam, lParam);
    if (startedMinimized_) {
        startedMinimized_ = false;
        // The title bar's minimize button, as if pressed; a window without
        // a skin has no title bar and minimizes itself.
        if (const Hwnd bar = getDlgItem(hwnd(), kTitleBarId)) {
            postMessage(bar, WM_COMMAND, kMinimizeButtonId, 0);
        } else {
            postMessage(hwnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        }
    }
    LRESULT ignored = 0;
    skin_.handle(hwnd(), WM_ACTIVATE, wParam, lParam, ignored);
    return result;
}

LRESULT CServerDlg::onPaint(WPARAM wParam, LPARAM lParam) {
    const Hwnd self = hwnd();
    if (!isIconic(self)) return Dialog::handleMessage(WM_PAINT, wParam, lParam);
    PaintInfo paint;
    const Hdc dc = beginPaint(self, paint);
    sendMessage(self, WM_ICONERASEBKGND, static_cast<WPARAM>(dc), 0);
    const RECT client = getClientRect(self);
    const int x = (client.right - client.left - getSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - getSystemMetrics(SM_CYICON) + 1) / 2;
    drawIcon(dc, x, y, programIcon());
    endPaint(self, paint);
    return 0;
}

// ------------------------------------------------------------- window states

bool CServerDlg::inTaskbar() const { return (getWindowLong(hwnd(), GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0; }

void CServerDlg::setTaskbarStyle(bool appWindow) {
    const auto style = static_cast<DWORD>(getWindowLong(hwnd(), GWL_EXSTYLE));
    const DWORD swapped = appWindow ? (style & ~WS_EX_TOOLWINDOW) | WS_EX_APPWINDOW
                                    : (style & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW;
    setWindowLong(hwnd(), GWL_EXSTYLE, static_cast<std::intptr_t>(swapped));
}

void CServerDlg::hideInTray() {
    // A desktop without a notification area would lose a hidden window:
    // there it stays minimized, with its taskbar button.
    if (!notificationAreaAvailable()) return;
    showWindow(hwnd(), SW_HIDE);
    setTaskbarStyle(false);
}

void CServerDlg::RestoreFromTray() {
    const Hwnd self = hwnd();
    if (self == 0) return;
    if (getWindowLong(self, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) {
        showWindow(self, SW_HIDE);
        setTaskbarStyle(true);
        showWindow(self, SW_SHOWNORMAL);
    }
    showWindow(self, SW_SHOWNORMAL);
    setForegroundWindow(self);
    setActiveWindow(self);
}

void CServerDlg::openSystemMenu(WPARAM wParam) {
    const auto* point = reinterpret_cast<const POINT*>(wParam);
    if (point == nullptr) return;
    static constexpr SystemMenuItemSetting kMainWindowItems[] = {
        {SC_MAXIMIZE, false}, {SC_RESTORE, false}, {SC_MOVE, false}, {SC_SIZE, false}, {SC_MINIMIZE, true},
    };
    const Hwnd self = hwnd();
    const auto chosen =
        static_cast<UINT>(trackSystemMenu(self, systemMenuPoint(wParam), kMainWindowItems, TPM_RETURNCMD));
    if (chosen == 0 || !isWindow(self)) return;
    sendMessage(self, WM_SYSCOMMAND, chosen, reinterpret_cast<LPARAM>(point));
    // Sent, the minimize did not pass the pre-translation that hides the window.
    if (chosen == SC_MINIMIZE && isWindow(self) && inTaskbar()) hideInTray();
}

// ------------------------------------------------- server, title and icon

void CServerDlg::toggleServer() {
    ConnectionPlugin* connection = plugins_.Connection.get();
    // Until the plug-in has reported on the Listen it was asked for, another
    // one could only fail on the port the first holds, and its report would
    // show a listening server as stopped and leave it without a handle to
    // stop it by: a double click on the button counts once.
    if (listenPending_) return;
    if (serverActive_) {
        serverActive_ = false;
        if (connection != nullptr && connection->Disconnect != nullptr) connection->Disconnect(&listenHandle_);
        stopSecureListener();
        std::cerr << "Corvane: server stopped\n";
    } else if (connection == nullptr) {
        std::cerr << "Corvane: no connection plug-in in " << layout_.LibraryFolder << "/Plugins; the server cannot start\n";
    } else {
        // A new try: why the last one failed no longer says why the server is off.
        serverFailure_.reset();
        const int32_t number = listeningPort();
        // A listener that failed is still the plug-in's until it is let go.
        if (listenHandle_ != 0 && connection->Disconnect != nullptr) connection->Disconnect(&listenHandle_);
        stopSecureListener();
        passCarrierPreferences(*connection, programGroup_);
        // The server counts as active only once the plug-in reports that it listens.
        listenHandle_ = connection->Listen != nullptr ? connection->Listen(hwnd(), number) : 0;
        listenPending_ = listenHandle_ != 0;
    }
    invalidateRect(serverButton_.hwnd(), nullptr, true);
}

void CServerDlg::restartServer() {
    // A Listen not reported on yet would make the toggle wait for it; the
    // listener is let go instead (its report then never comes), so that the
    // new start uses the port configured now.
    if (listenPending_) {
        if (ConnectionPlugin* connection = plugins_.Connection.get(); connection && connection->Disconnect) {
            connection->Disconnect(&listenHandle_);
        }
        listenHandle_ = 0;
        listenPending_ = false;
    }
    stopSecureListener();
    if (serverActive_) toggleServer();
    toggleServer();
}

int32_t CServerDlg::listeningPort() const {
    const PortChoice choice = listeningPortOf(programGroup_, portPrivileges_);
    if (!choice.Note.empty()) std::cerr << "Corvane: " << choice.Note << "\n";
    return choice.Port;
}

void CServerDlg::onListenState(const ConnectionRecord& listener) {
    // The HTTPS listener's report: only ever asked for once the phones' listener had reported.
    if (securePending_ && !listenPending_ && listener.port == securePort_) {
        onSecureListenState(listener);
        return;
    }
    listenPending_ = false;
    std::string failure;
    if (listener.closed != 0) {
        portText_.clear();
        serverActive_ = false;
        const char* reason = plugins_.Connection && plugins_.Connection->GetErrorMessage
                                 ? plugins_.Connection->GetErrorMessage()
                                 : nullptr;
        if (reason != nullptr) failure = reason;
        std::cerr << "Corvane: the server could not start" << (failure.empty() ? "" : ": " + failure) << "\n";
        // Kept for the tooltip and the tip, and so that OK in Options tries again.
        serverFailure_ = listenFailure(listener.port, failure, platform::firstUnprivilegedPort(portPrivileges_));
    } else {
        portText_ = portTextFor(listener.port);
        serverActive_ = true;
        serverFailure_.reset();
        std::cerr << "Corvane: serving phones on port " << listener.port << "\n";
        startSecureListener(listener.port);
    }
    // The title and the tip take the port up with the next address report.
    invalidateRect(serverButton_.hwnd(), nullptr, true);
    if (serverWatcher_) {
        // A copy: the watcher may replace itself while it runs.
        const ServerReportWatcher watcher = serverWatcher_;
        watcher(ServerReport{serverActive_, listener.port, failure});
    }
}

// The preference "HTTPS port": 0 when there is none, it is 0, or it is
// no port the listener could use (which is said once per start).
int32_t CServerDlg::httpsPort(int32_t phonesPort) const {
    const Preference* port = programGroup_.find(kHttpsPortPreference);
    if (port == nullptr || (port->Type == PreferenceType::Integer && port->Integer == 0)) return 0;
    if (const int32_t usable = securePortPreference(programGroup_, phonesPort)) return usable;
    const std::string stored = port->Type == PreferenceType::Integer ? "reads as " + std::to_string(port->Integer)
                               : port->Type == PreferenceType::Text  ? "is \"" + port->Text + "\""
                                                                     : "is of type " + std::to_string(port->Type);
    const bool phones = port->Type == PreferenceType::Integer && port->Integer == phonesPort;
    std::cerr << "Corvane: the stored HTTPS port " << stored
              << (phones ? ", the port phones are served on" : ", which is not a port number (1 to 65535)")
              << "; there is no HTTPS listener\n";
    return 0;
}

// After the phones' listener: the HTTPS one, with the certificate beside
// the settings (made at its first start). Whatever keeps it from starting
// leaves the phones' server as it is.
void CServerDlg::startSecureListener(int32_t phonesPort) {
    ConnectionPlugin* connection = plugins_.Connection.get();
    const int32_t port = httpsPort(phonesPort);
    if (port == 0 || connection == nullptr) return;
    if (connection->ListenSecure == nullptr) {
        std::cerr << "Corvane: the connection plug-in " << connection->Name
                  << " has no HTTPS listener; the HTTPS port is not served\n";
        return;
    }
    const HttpsCertificate pair = prepareHttpsCertificate(layout_.SettingsFolder, hostName(), std::time(nullptr));
    if (!pair.usable()) {
        std::cerr << "Corvane: the HTTPS listener cannot start: " << pair.Problem << "\n";
        return;
    }
    if (pair.Made == HttpsCertificate::Change::NewPair) {
        std::cerr << "Corvane: made the self-signed certificate " << pair.CertificateFile << " and its key "
                  << pair.KeyFile << " for the HTTPS listener\n";
    } else if (pair.Made == HttpsCertificate::Change::NewCertificate) {
        std::cerr << "Corvane: made a new certificate " << pair.CertificateFile << " for the key " << pair.KeyFile
                  << "\n";
    }
    if (!pair.Warning.empty()) std::cerr << "Corvane: " << pair.Warning << "\n";
    // Its connections may come before its report: the port is known from now.
    securePort_ = port;
    pendingFingerprint_ = pair.Fingerprint;
    secureHandle_ = connection->ListenSecure(hwnd(), port, pair.CertificateFile.c_str(), pair.KeyFile.c_str());
    securePending_ = secureHandle_ != 0;
    if (!securePending_) securePort_ = 0;
}

void CServerDlg::onSecureListenState(const ConnectionRecord& listener) {
    securePending_ = false;
    if (listener.closed != 0) {
        securePort_ = 0;
        const char* reason = plugins_.Connection->GetErrorMessage ? plugins_.Connection->GetErrorMessage() : nullptr;
        std::cerr << "Corvane: the HTTPS listener could not start"
                  << (reason != nullptr && *reason != '\0' ? std::string(": ") + reason : std::string())
                  << "; phones are served as before\n";
        if (serverWatcher_) {
            const ServerReportWatcher watcher = serverWatcher_;
            watcher(ServerReport{false, listener.port, reason != nullptr ? reason : "", true});
        }
        return;
    }
    httpsFingerprint_ = pendingFingerprint_;
    std::cerr << "Corvane: serving browsers over HTTPS on port " << listener.port
              << "; certificate fingerprint (SHA-256) " << httpsFingerprint_ << "\n";
    if (serverWatcher_) {
        const ServerReportWatcher watcher = serverWatcher_;
        watcher(ServerReport{true, listener.port, {}, true});
    }
}

std::string CServerDlg::certificateFingerprint() const {
    if (!httpsFingerprint_.empty()) return httpsFingerprint_;
    return certificateFileFingerprint(layout_.SettingsFolder + "/" + kHttpsCertificateFileName);
}

void CServerDlg::stopSecureListener() {
    ConnectionPlugin* connection = plugins_.Connection.get();
    if (secureHandle_ != 0 && connection != nullptr && connection->Disconnect != nullptr) {
        connection->Disconnect(&secureHandle_);
    }
    secureHandle_ = 0;
    securePending_ = false;
    securePort_ = 0;
    httpsFingerprint_.clear();
}

CTitleBar* CServerDlg::titleBar() const {
    return dynamic_cast<CTitleBar*>(windowFromHandle(getDlgItem(hwnd(), kTitleBarId)));
}

void CServerDlg::onAddressReport(WPARAM address) {
    address_ = static_cast<uint32_t>(address);
    CTitleBar* bar = titleBar();
    if (bar == nullptr) return;
    const std::string text = addressText(static_cast<uint32_t>(address), portText_);
    const std::string title = mainWindowTitle(text);
    // The tip follows the title only when the title changed, or when why the
    // server is off changed: a failed start leaves the title as it was, and
    // the tip is the one place in the notification area that can say it.
    const std::string note = serverFailure_ && !serverActive_ ? failureNote(*serverFailure_) : std::string();
    const bool titleChanged = bar->SetTitle(title);
    if (!titleChanged && note == tipFailureNote_) return;
    if (titleChanged) setWindowText(hwnd(), title);
    tipFailureNote_ = note;
    tray_.setTip(notificationTip(text, portText_, note));
}

void CServerDlg::onNewerVersion(std::unique_ptr<VersionRecord> newer) {
    if (newer == nullptr || newer->versionText.empty()) return;
    // Headless nobody can answer the offer, and nothing is downloaded unasked.
    if (!messageBoxesAnswered()) {
        std::cerr << "Corvane: a new version is available: " << newer->versionText << " (" << newer->changes << ")\n";
        return;
    }
    const std::string text = newer->changes + "\r\n" + newer->versionText +
                             "\r\n\r\nWould you like to auto-update now? Corvane will close, and re-open.";
    if (messageBox(hwnd(), text, "There is a new version of Corvane available!", MB_YESNO) == IDYES) {
        startSelfUpdate(selfUpdateContext());
    }
}

SelfUpdateContext CServerDlg::selfUpdateContext() {
    SelfUpdateContext context;
    context.Connection = plugins_.Connection.get();
    context.MainWindow = hwnd();
    context.UpdateHost = updateHost(programGroup_);
    context.VendorPage = helpTarget(HelpCommand::VendorHome, {}, vendorHost(programGroup_));
    context.ProgramGroup = &programGroup_;
    context.TrustedKey = &updateKey_;
    return context;
}

void CServerDlg::onTrayNotify(WPARAM id, LPARAM mouseMessage) {
    if (id != TrayIcon::kId) return;
    switch (static_cast<UINT>(mouseMessage)) {
    case WM_RBUTTONDOWN: rightButtonDown_ = true; break;
    case WM_RBUTTONUP:
        // Only a release of a press that began on the icon opens the menu.
        if (rightButtonDown_) sendMessage(hwnd(), WM_TRAY_NOTIFY, id, WM_CONTEXTMENU);
        rightButtonDown_ = false;
        break;
    case WM_CONTEXTMENU: onTrayMenu(); break;
    case WM_LBUTTONDBLCLK: bringNewestToFront(); break;
    default: break;
    }
}

void CServerDlg::onTrayMenu() {
    const Hwnd self = hwnd();
    switch (TrayIcon::trackMenu(self, getCursorPos())) {
    case TrayCommand::Close:
        // The open dialogs first, newest first, then the window itself.
        for (auto open = openDialogs_.rbegin(); open != openDialogs_.rend(); ++open) {
            if (isWindow(open->hwnd)) postMessage(open->hwnd, WM_CLOSE, 0, 0);
        }
        postMessage(self, WM_CLOSE, 0, 0);
        break;
    case TrayCommand::Open: sendMessage(self, WM_TRAY_NOTIFY, TrayIcon::kId, WM_LBUTTONDBLCLK); break;
    case TrayCommand::ConnectPhone: connectPhone(); break;
    default: break;
    }
}

// The Options dialog at the phones' page: opened there, or turned to it
// when it is open already.
void CServerDlg::connectPhone() {
    if (optionsDialog_ == nullptr) {
        openOptions(COptionsDlg::PhonesPage);
        return;
    }
    optionsDialog_->sheet().setActivePage(COptionsDlg::PhonesPage);
    openOptions();
}

void CServerDlg::bringNewestToFront() {
    if (openDialogs_.empty()) {
        RestoreFromTray();
        return;
    }
    // An open dialog is what the user was busy with; the window stays as it is.
    const Hwnd newest = openDialogs_.back().hwnd;
    if (!isWindow(newest)) return;
    showWindow(newest, SW_SHOW);
    setForegroundWindow(newest);
    setActiveWindow(newest);
}

std::vector<Window*> CServerDlg::openDialogs() const {
    std::vector<Window*> objects;
    for (const OpenDialog& open : openDialogs_) objects.push_back(open.object);
    return objects;
}

// ------------------------------------------------------------- Help, rows

void CServerDlg::onHelp() {
    const std::string host = vendorHost(programGroup_);
    // At the mouse, where it pressed the button; pressed from the keyboard
    // (Alt+H), the mouse may be anywhere on the screen, and the menu opens
    // under the button instead.
    POINT at = getCursorPos();
    const RECT button = getWindowRect(helpButton_.hwnd());
    if (at.x < button.left || at.x >= button.right || at.y < button.top || at.y >= button.bottom) {
        at = POINT{button.left, button.bottom};
    }
    const uint32_t command = trackHelpMenu(hwnd(), at, host);
    if (command == HelpCommand::SendMessage) {
        const HostAndPort feedback = updateHost(programGroup_);
        CMessageSenderDlg(MessageSenderSetup{hwnd(), &graphics_, &skins_, feedback.host, feedback.port}).Run();
        return;
    }
    const std::string target = helpTarget(command, layout_.DataFolder, host);
    if (target.empty()) return;
    std::string error;
    if (!shellExecute(target, "", "", &error)) std::cerr << "Corvane: " << error << "\n";
}

void CServerDlg::onSwitch(std::size_t row) {
    MenuPlugin& plugin = *plugins_.Menus[row];
    // Saved with the settings; the phone's main menu leaves a switched-off menu out.
    plugin.Active = !plugin.Active;
    rows_.repaintRow(row);
}

void CServerDlg::LayoutControls() {
    const std::size_t rowCount = rows_.size();
    std::vector<CvRect> rects(4 + 2 * rowCount);
    rects[0] = clientRectOf(hwnd());
    graphics_.AdjustClientRect(rects[0]);
    rects[1] = clientRectOf(serverButton_.hwnd());
    rects[2] = clientRectOf(optionsButton_.hwnd());
    rects[3] = clientRectOf(helpButton_.hwnd());
    for (std::size_t row = 0; row < rowCount; ++row) {
        rects[4 + 2 * row] = clientRectOf(rows_.nameButton(row).hwnd());
        rects[5 + 2 * row] = clientRectOf(rows_.switchButton(row).hwnd());
    }
    LayoutRectList list{rects.data(), static_cast<int32_t>(rects.size())};
    if (graphics_.active() != nullptr) graphics_.layoutDialog(CV_LAYOUT_MAIN_WINDOW, &list, nullptr);
    moveTo(serverButton_.hwnd(), rects[1]);
    moveTo(optionsButton_.hwnd(), rects[2]);
    moveTo(helpButton_.hwnd(), rects[3]);
    for (std::size_t row = 0; row < rowCount; ++row) {
        moveTo(rows_.nameButton(row).hwnd(), rects[4 + 2 * row]);
        moveTo(rows_.switchButton(row).hwnd(), rects[5 + 2 * row]);
    }
}

std::optional<ButtonLook> CServerDlg::lookOf(int controlId, bool hot) const {
    switch (controlId) {
    case Command::Options: return neutralButtonLook("&Options", hot);
    case Command::Help: return neutralButtonLook("&Help", hot);
    case Command::ServerToggle: return serverButtonLook(serverActive_, portText_, hot);
    default: break;
    }
    const MenuList& menus = plugins_.Menus;
    if (const auto row = rows_.rowOfName(controlId); row && *row < menus.size()) return nameButtonLook(*menus[*row], hot);
    if (const auto row = rows_.rowOfSwitch(controlId); row && *row < menus.size()) {
        return switchButtonLook(*menus[*row], hot);
    }
    return std::nullopt;
}

bool CServerDlg::onDrawItem(const DrawItemInfo& item) {
    const CCustomButton* button = CCustomButton::fromHandle(item.hwndItem);
    const std::optional<ButtonLook> look = lookOf(static_cast<int>(item.ctlId), button != nullptr && button->hover());
    if (!look) return false;
    paintCustomButton(item, *look);
    return true;
}

std::string CServerDlg::toolTipTextFor(int controlId) const {
    switch (controlId) {
    case kTitleBarId: return titleTip(getWindowText(hwnd()), address_, securePort(), httpsFingerprint_);
    case Command::Options: return kOptionsTip;
    case Command::Help: return kHelpTip;
    case Command::ServerToggle: return serverButtonTip(serverActive_, serverFailure_ ? &*serverFailure_ : nullptr);
    default: break;
    }
    const MenuList& menus = plugins_.Menus;
    if (const auto row = rows_.rowOfName(controlId); row && *row < menus.size()) {
        return nameButtonTip(*menus[*row], programGroup_.lookup("Single user").Bool);
    }
    if (const auto row = rows_.rowOfSwitch(controlId); row && *row < menus.size()) {
        return switchButtonTip(*menus[*row]);
    }
    return {};
}

LRESULT CServerDlg::onNotify(LPARAM lParam) {
    auto* header = reinterpret_cast<NotifyHeader*>(lParam);
    if (header == nullptr || header->code != TTN_NEEDTEXTA) return 0;
    auto* request = reinterpret_cast<ToolTipTextRequest*>(lParam);
    // Only tools named by their window carry a control id to choose the text by.
    if (!(request->flags & TTF_IDISHWND)) return 1;
    toolTipText_ = toolTipTextFor(getDlgCtrlId(static_cast<Hwnd>(request->header.idFrom)));
    request->textPointer = toolTipText_.c_str();
    request->instance = 0;
    return 1;
}

void CServerDlg::onRemoveInstallerTimer() {
    killTimer(hwnd(), kRemoveInstallerTimer);
    const Preference* left = programGroup_.find(kDeleteTempFilePreference);
    // Unlinked as DeleteFile would: a folder stays, a link goes without what it points to.
    if (left != nullptr && left->Type == PreferenceType::Text && !left->Text.empty()) ::unlink(left->Text.c_str());
    programGroup_.remove(kDeleteTempFilePreference);
}

// ------------------------------------------------------------------ serving

// Sends what is due and sets the timer for the next kept answer.
void CServerDlg::sendDueAnswers() {
    // After nearly every request nothing is kept and no timer runs: then
    // there is nothing to look at.
    if (heldAnswers_.size() == 0 && !heldAnswerTimerSet_) return;
    corvane::sendDueAnswers(serverContext());
    const auto next = heldAnswers_.nextDue();
    if (!next) {
        killTimer(hwnd(), kHeldAnswerTimer);
        heldAnswerTimerSet_ = false;
        return;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - HeldAnswers::Clock::now()).count();
    heldAnswerTimerSet_ =
        setTimer(hwnd(), kHeldAnswerTimer, static_cast<unsigned>(std::clamp<long long>(wait, 0, kMaxHoldMs)));
}

SaveOutcome CServerDlg::trySaveSettings() {
    if (settingsDamage_) {
        SaveOutcome kept;
        kept.Problem = settingsFilePath(layout_.SettingsFolder) +
                       " did not load completely when Corvane started, so it is kept as it is until you repair or "
                       "remove it and start Corvane again.";
        return kept;
    }
    return corvane::trySaveSettings(settingsHost(), sharedFileGuard_ ? &*sharedFileGuard_ : nullptr);
}

// ---------------------------------------------------------------- shut-down

void CServerDlg::shutDown() {
    // Only a window that started up has anything to shut down.
    if (shutDownDone_ || monitor_ == nullptr) return;
    shutDownDone_ = true;
    // Kept answers are dropped: their connections close with the plug-in.
    setReplyReleaseHandler(nullptr);
    killTimer(hwnd(), kHeldAnswerTimer);
    heldAnswerTimerSet_ = false;
    heldAnswers_.clear();
    if (!monitor_->stop(kMonitorStopTimeoutMs)) {
        std::cerr << "Corvane: the monitor thread did not end within " << kMonitorStopTimeoutMs / 1000
                  << " seconds; shutting down without it\n";
    }
    if (settingsDamage_) {
        std::cerr << "Corvane: " << settingsFilePath(layout_.SettingsFolder)
                  << " is left as it was, since it did not load completely; what changed in this run is not saved\n";
    } else if (const SaveOutcome saved = trySaveSettings(); !saved.Written) {
        std::cerr << "Corvane: could not write the settings, so what changed in this run (remembered phones among "
                     "it) is lost: "
                  << saved.Problem << "\n";
    } else if (!saved.AutostartProblem.empty()) {
        std::cerr << "Corvane: the settings are saved, but " << saved.AutostartProblem << "\n";
    }
    accessLogFailures_.finish();
    // Menu plug-ins go first (each binding unloads its library), then their
    // rows; the graphics bindings after them (their libraries stay loaded);
    // the connection plug-in is told to close everything before its library
    // is unloaded; the notification icon last.
    plugins_.Menus.clear();
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        toolTip_.removeTool(rows_.nameButton(row).hwnd());
        toolTip_.removeTool(rows_.switchButton(row).hwnd());
    }
    rows_.clear();
    graphics_.use(nullptr);
    plugins_.Graphics.clear();
    plugins_.ActiveGraphics = -1;
    if (plugins_.Connection) {
        if (plugins_.Connection->Delete != nullptr) plugins_.Connection->Delete();
        plugins_.Connection.reset();
    }
    tray_.remove();
}

// Lent to the request cycle for every phone's bytes: brought up to date in
// place, so that the folder is copied only when it changed.
const ServerContext& CServerDlg::serverContext() {
    ServerContext& context = serverContext_;
    if (context.ProgramFolder != layout_.ProgramFolder) context.ProgramFolder = layout_.ProgramFolder;
    if (context.DataFolder != layout_.DataFolder) context.DataFolder = layout_.DataFolder;
    if (context.LogFolder != layout_.LogFolder) context.LogFolder = layout_.LogFolder;
    context.LogFailures = &accessLogFailures_;
    context.Menus = &plugins_.Menus;
    context.Users = &users_;
    context.SingleUser = &singleUser_;
    context.ProgramGroup = &programGroup_;
    context.Connection = plugins_.Connection.get();
    context.Held = &heldAnswers_;
    context.Throttle = &loginThrottle_;
    context.SecurePort = securePort_;
    return context;
}

SettingsHost CServerDlg::settingsHost() {
    return SettingsHost{layout_.SettingsFolder, executablePath(), users_, singleUser_, programGroup_, plugins_.Menus};
}

}  // namespace corvane
