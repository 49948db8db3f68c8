#include "app/server_dlg.h"

#include <algorithm>
#include <chrono>
#include <iostream>

#include "app/instance_messages.h"
#include "app/skin/gradient_fill.h"
#include "platform/autostart.h"
#include "platform/common_dialogs.h"
#include "platform/gui.h"
#include "platform/message_loop.h"
#include "platform/messaging.h"
#include "platform/program_folder.h"
#include "platform/reply_hold.h"
#include "platform/timer.h"

namespace corvane {

namespace {

// Armed for the earliest kept answer (timer 116 belongs to the self-update).
constexpr platform::TimerId kHeldAnswerTimer = 117;

}  // namespace

CServerDlg::CServerDlg() {
    programGroup_.ID = kProgramGroupId;
    setMainGraphicsHost(&graphics_);
}

CServerDlg::~CServerDlg() {
    shutDown();
    destroy();
    if (mainGraphicsHost() == &graphics_) setMainGraphicsHost(nullptr);
}

int CServerDlg::runModal() {
    if (hwnd() == 0 && create() == 0) return 1;
    OnInitDialog();
    return platform::runMessageLoop();
}

bool CServerDlg::OnInitDialog() {
    programFolder_ = platform::executableFolder();
    plugins_ = loadPlugins(programFolder_, PluginHost{hostGradientFill, {}});
    if (plugins_.ActiveGraphics >= 0) {
        graphics_.use(plugins_.Graphics[static_cast<std::size_t>(plugins_.ActiveGraphics)].get());
    }

    if (const int removed = removeInterruptedSaves(programFolder_); removed > 0) {
        std::cerr << "Corvane: removed " << removed << " temporary file" << (removed == 1 ? "" : "s")
                  << " that interrupted saves had left beside " << kSettingsFileName << "\n";
    }
    std::optional<LoadedSettings> loaded = loadSettings(settingsHost());
    if (!loaded) {
        // The Options dialog opens on a first start at the desktop; headless
        // the program goes on with its defaults.
        std::cerr << "Corvane: no " << kSettingsFileName << " in " << programFolder_ << "; starting with defaults\n";
    } else {
        if (loaded->Damage) reportDamagedSettings(*loaded->Damage);
        applyLoadedGroups(loaded->Groups);
    }
    mirrorAutostart();
    for (auto& menu : plugins_.Menus) sortOptions(*menu);
    sortMenus(plugins_.Menus);

    // A plug-in releases the reply it held from its own timer on this thread.
    platform::setReplyReleaseHandler([this](platform::ReplyHold hold) {
        heldAnswers_.release(hold);
        sendDueAnswers();
    });
    platform::postMessage(hwnd(), platform::WM_COMMAND, Command::ServerToggle, 0);
    return true;
}

void CServerDlg::applyLoadedGroups(std::vector<PreferenceGroup>& groups) {
    for (PreferenceGroup& group : groups) {
        if (group.ID == kProgramGroupId) {
            programGroup_.Preferences = group.Preferences;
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
    std::cerr << "Corvane: " << settingsFilePath(programFolder_)
              << " did not load completely: " << describeDamage(damage) << copy << "; starting with "
              << (damage.Line == 0 ? "defaults" : "what loaded before that line")
              << ", and this run leaves the file as it is\n";
    // At a desktop the user may never see the terminal.
    if (platform::onScreen()) platform::postMessage(hwnd(), WM_SETTINGS_DAMAGED, 0, 0);
}

void CServerDlg::showSettingsDamage() {
    if (!settingsDamage_) return;
    const SettingsDamage& damage = *settingsDamage_;
    std::string text = "The settings file did not load completely:\n\n" + settingsFilePath(programFolder_) + "\n" +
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
    platform::messageBox(hwnd(), text, "", platform::MB_OK | platform::MB_ICONWARNING);
}

void CServerDlg::mirrorAutostart() {
    programGroup_.setBool("Autorun", platform::readAutostart(kAutostartEntryName).has_value());
}

platform::LRESULT CServerDlg::handleMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
    // Registered messages have no fixed numbers, so no case labels.
    if (message == wakeMessage()) {
        std::cerr << "Corvane: a second start found this copy running and ended\n";
        if (platform::isWindowVisible(hwnd())) platform::setForegroundWindow(hwnd());
        return 0;
    }
    if (message == closeMessage()) {
        platform::postMessage(hwnd(), platform::WM_CLOSE, 0, 0);
        return 0;
    }
    auto* record = reinterpret_cast<ConnectionRecord*>(lParam);
    switch (message) {
        case platform::WM_COMMAND:
            onCommand(static_cast<uint32_t>(wParam & 0xFFFF));
            return 0;
        case WM_LISTEN_STATE:
            onListenState(*record);
            return 0;
        case WM_CONN_ACCEPTED:
            onConnectionAccepted(record);
            return 0;
        case WM_CONN_DATA:
            onConnectionData(serverContext(), reinterpret_cast<const void*>(wParam), record);
            sendDueAnswers();
            return 0;
        case platform::WM_TIMER:
            if (wParam == kHeldAnswerTimer) sendDueAnswers();
            return 0;
        case WM_SETTINGS_DAMAGED:
            showSettingsDamage();
            return 0;
        case platform::WM_CLOSE:
            // Closing ends the program; it never just hides the window.
            destroy();
            return 0;
        case platform::WM_DESTROY:
            shutDown();
            platform::postQuitMessage(0);
            return 0;
        default:
            return 0;
    }
}

void CServerDlg::onCommand(uint32_t id) {
    if (id == Command::ServerToggle) toggleServer();
}

void CServerDlg::toggleServer() {
    ConnectionPlugin* connection = plugins_.Connection.get();
    if (serverActive_) {
        serverActive_ = false;
        if (connection != nullptr && connection->Disconnect != nullptr) connection->Disconnect(&listenHandle_);
        std::cerr << "Corvane: server stopped\n";
        return;
    }
    const int32_t number = listeningPort();
    if (connection == nullptr) {
        std::cerr << "Corvane: no connection plug-in in " << programFolder_ << "/Plugins; the server cannot start\n";
        return;
    }
    // The server counts as active only once the plug-in reports that it listens.
    listenHandle_ = connection->Listen != nullptr ? connection->Listen(hwnd(), number) : 0;
}

int32_t CServerDlg::listeningPort() const {
    const Preference* port = programGroup_.find("Port");
    if (port == nullptr) return kDefaultPort;
    if (port->Type == PreferenceType::Integer && port->Integer >= 1 && port->Integer <= 65535) return port->Integer;
    // Port 0 would let the system pick any port, and the plug-in refuses
    // what is no port at all; neither is what the user meant. The stored
    // value stays as it is.
    const std::string stored = port->Type == PreferenceType::Integer ? "reads as " + std::to_string(port->Integer)
                               : port->Type == PreferenceType::Text  ? "is \"" + port->Text + "\""
                                                                     : "is of type " + std::to_string(port->Type);
    std::cerr << "Corvane: the stored Port " << stored << ", which is not a port number (1 to 65535); using port "
              << kDefaultPort << "\n";
    return kDefaultPort;
}

void CServerDlg::onListenState(const ConnectionRecord& listener) {
    if (listener.closed != 0) {
        portText_.clear();
        serverActive_ = false;
        const char* reason = plugins_.Connection && plugins_.Connection->GetErrorMessage
                                 ? plugins_.Connection->GetErrorMessage()
                                 : nullptr;
        std::cerr << "Corvane: the server could not start" << (reason && *reason ? std::string(": ") + reason : "")
                  << "\n";
        return;
    }
    portText_ = " (Port " + std::to_string(listener.port) + ")";
    serverActive_ = true;
    std::cerr << "Corvane: serving phones on port " << listener.port << "\n";
}

// Sends what is due and sets the timer for the next kept answer.
void CServerDlg::sendDueAnswers() {
    corvane::sendDueAnswers(serverContext());
    const auto next = heldAnswers_.nextDue();
    if (!next) {
        platform::killTimer(hwnd(), kHeldAnswerTimer);
        return;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - HeldAnswers::Clock::now()).count();
    platform::setTimer(hwnd(), kHeldAnswerTimer, static_cast<unsigned>(std::clamp<long long>(wait, 0, kMaxHoldMs)));
}

bool CServerDlg::saveSettings() {
    if (settingsDamage_) return false;
    return corvane::saveSettings(settingsHost());
}

void CServerDlg::shutDown() {
    if (shutDownDone_ || programFolder_.empty()) return;
    shutDownDone_ = true;
    // Kept answers are dropped: their connections close with the plug-in.
    platform::setReplyReleaseHandler(nullptr);
    platform::killTimer(hwnd(), kHeldAnswerTimer);
    heldAnswers_.clear();
    if (settingsDamage_) {
        std::cerr << "Corvane: " << settingsFilePath(programFolder_)
                  << " is left as it was, since it did not load completely; what changed in this run is not saved\n";
    } else if (!saveSettings()) {
        std::cerr << "Corvane: could not write " << settingsFilePath(programFolder_) << "\n";
    }
    // Menu plug-ins go first (each binding unloads its library), then the
    // graphics bindings; the connection plug-in is told to close everything
    // before its library is unloaded.
    plugins_.Menus.clear();
    graphics_.use(nullptr);
    plugins_.Graphics.clear();
    plugins_.ActiveGraphics = -1;
    if (plugins_.Connection) {
        if (plugins_.Connection->Delete != nullptr) plugins_.Connection->Delete();
        plugins_.Connection.reset();
    }
}

ServerContext CServerDlg::serverContext() {
    ServerContext context;
    context.ProgramFolder = programFolder_;
    context.Menus = &plugins_.Menus;
    context.Users = &users_;
    context.SingleUser = &singleUser_;
    context.ProgramGroup = &programGroup_;
    context.Connection = plugins_.Connection.get();
    context.Held = &heldAnswers_;
    context.Throttle = &loginThrottle_;
    return context;
}

SettingsHost CServerDlg::settingsHost() {
    return SettingsHost{programFolder_, platform::executablePath(), users_, singleUser_, programGroup_, plugins_.Menus};
}

}  // namespace corvane
