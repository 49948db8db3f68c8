#include "tests/dialogs/options_fixture.h"

#include "tests/support/free_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "app/skin/gradient_fill.h"
#include "platform/messaging.h"
#include "server/request_cycle.h"
#include "tests/skin/recording_plugin.h"

namespace corvane::options_test {

namespace {

// Longer than one 5 second socket timeout in exchange(), so a request whose receive times out
// still ends within the wait.
constexpr int kWaitMs = 10'000;

// A negative ActiveGraphics means none was chosen. The failure is recorded without throwing, and
// an empty static plug-in keeps the returned reference valid for the constructor that needs one.
const GraphicsPlugin& vetchDraw() {
    LoadedPlugins& plugins = programPlugins();
    if (plugins.ActiveGraphics < 0) {
        ADD_FAILURE() << "VetchDraw was not found in " << CORVANE_BIN_DIR << "/Plugins";
        static const GraphicsPlugin none;
        return none;
    }
    return *plugins.Graphics[static_cast<std::size_t>(plugins.ActiveGraphics)];
}

}  // namespace

bool pumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

namespace {

// Blocking client for one request. It reads until the peer closes, an error or a timeout, and
// returns whatever came by then; a failed connect or an incomplete send gives an empty string.
std::string exchange(int port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    std::string answer;
    // MSG_NOSIGNAL turns a write to a closed connection into an error, where SIGPIPE would end the
    // whole test process.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            answer.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    return answer;
}

}  // namespace

LoadedPlugins& programPlugins() {
    static LoadedPlugins plugins = loadPlugins(CORVANE_BIN_DIR, PluginHost{hostGradientFill, {}});
    return plugins;
}

int freePort() { return test::freeServerPort(); }

TakenPort::TakenPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 1) != 0) {
        ADD_FAILURE() << "cannot listen on a loopback port";
        return;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
}

TakenPort::~TakenPort() { ::close(fd_); }

ServerSideHost::ServerSideHost()
    : folderPath_(folder_.path().string()),
      executable_(folder_.file("Corvane")),
      plugin_(skin_test::recordingPlugin(vetchDraw())),
      graphics_(this),
      skins_(graphics_),
      previousGraphics_(mainGraphicsHost()),
      previousSkins_(mainSkinRegistry()) {
    group_.ID = kProgramGroupId;
    graphics_.use(&plugin_);
    setMainGraphicsHost(&graphics_);
    setMainSkinRegistry(&skins_);
    skin_test::drawRecord().clear();
    // A real, hidden top-level window, as the main window is: the dialog it runs is owned by it.
    WindowSpec mainWindow;
    mainWindow.style = WS_POPUP;
    mainWindow.width = 338;
    mainWindow.height = 202;
    window_ = createWindow(mainWindow, [this](Hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        return onMessage(message, wParam, lParam);
    });
}

// The listener goes before the window it reports to, and the window before the globals are
// restored; the pump lets queued work finish while all members still exist.
ServerSideHost::~ServerSideHost() {
    ConnectionPlugin* connection = programPlugins().Connection.get();
    if (listenHandle_ != 0 && connection != nullptr && connection->Disconnect != nullptr) {
        connection->Disconnect(&listenHandle_);
    }
    // The plug-ins' menus go back where they came from.
    for (auto& menu : menus_) programPlugins().Menus.push_back(std::move(menu));
    menus_.clear();
    destroyWindow(window_);
    pump();
    setMainSkinRegistry(previousSkins_);
    setMainGraphicsHost(previousGraphics_);
}

// Moves the menu out of the shared list and returns at once, because erase() invalidates the
// iterator. The destructor gives the menu back for later tests.
MenuPlugin& ServerSideHost::useBookmarks() {
    MenuList& all = programPlugins().Menus;
    for (auto it = all.begin(); it != all.end(); ++it) {
        if ((*it)->Name != "Bookmarks") continue;
        menus_.push_back(std::move(*it));
        all.erase(it);
        return *menus_.back();
    }
    throw std::runtime_error("Bookmarks was not found in " + std::string(CORVANE_BIN_DIR) + "/Plugins");
}

std::string ServerSideHost::settingsPath() const { return settingsFilePath(folderPath_); }

SettingsHost ServerSideHost::settingsHost() {
    return SettingsHost{folderPath_, executable_, users_, single_, group_, menus_};
}

SaveOutcome ServerSideHost::trySaveSettings() {
    // Counted before the attempt, so a count of 0 means that no save was even tried.
    ++saves;
    return corvane::trySaveSettings(settingsHost());
}

void ServerSideHost::restartServer() {
    ++restarts;
    fileThereAtRestart.push_back(std::filesystem::exists(settingsPath()));
    // As the main window does it: the server toggle twice, once when it is off.
    if (serverActive_) toggleServer();
    toggleServer();
}

void ServerSideHost::toggleServer() {
    ConnectionPlugin* connection = programPlugins().Connection.get();
    ASSERT_NE(connection, nullptr) << "no connection plug-in in " << CORVANE_BIN_DIR << "/Plugins";
    startFailed_ = false;
    if (serverActive_) {
        serverActive_ = false;
        connection->Disconnect(&listenHandle_);
        return;
    }
    // A listener that failed is dropped before the next try.
    if (listenHandle_ != 0) connection->Disconnect(&listenHandle_);
    const Preference port = group_.lookup("Port");
    listenHandle_ = connection->Listen(window_, port.Type == PreferenceType::Integer ? port.Integer : defaultPortNumber);
}

bool ServerSideHost::waitForReports(std::size_t n) {
    return pumpUntil([&] { return reports.size() >= n; });
}

bool ServerSideHost::startServer() {
    // Earlier reports must not satisfy the wait: with 2 already there it waits for the third. A
    // failed listen is reported too, hence the check of serverActive_. Call this with the server
    // off, since the toggle would otherwise stop it.
    const std::size_t before = reports.size();
    toggleServer();
    return waitForReports(before + 1) && serverActive_;
}

LRESULT ServerSideHost::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    auto* record = reinterpret_cast<ConnectionRecord*>(lParam);
    switch (message) {
    case WM_DIALOG_OPENED:
        opened.push_back(wParam);
        return 0;
    case WM_DIALOG_CLOSED:
        closed.push_back(wParam);
        return 0;
    case WM_GETICON:
        return static_cast<LRESULT>(smallIcon);
    case WM_CONN_ACCEPTED:
        onConnectionAccepted(record);
        return 0;
    case WM_CONN_DATA: {
        ServerContext context;
        context.ProgramFolder = folderPath_;
        context.Menus = &menus_;
        context.Users = &users_;
        context.SingleUser = &single_;
        context.ProgramGroup = &group_;
        context.Connection = programPlugins().Connection.get();
        onConnectionData(context, reinterpret_cast<const void*>(wParam), record);
        return 0;
    }
    case WM_LISTEN_STATE: {
        ServerReport report;
        report.Listening = record->closed == 0;
        report.Port = record->port;
        const ConnectionPlugin* connection = programPlugins().Connection.get();
        if (!report.Listening && connection->GetErrorMessage != nullptr) report.Failure = connection->GetErrorMessage();
        serverActive_ = report.Listening;
        startFailed_ = !report.Listening;
        reports.push_back(report);
        if (watcher_) watcher_(report);
        return 0;
    }
    default:
        return defWindowProc(window_, message, wParam, lParam);
    }
}

PhoneAnswer ServerSideHost::phoneGet(int port, const std::string& target, const std::string& userAgent) {
    const std::string request =
        "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\nUser-Agent: " + userAgent + "\r\nAccept: text/vnd.wap.wml\r\n\r\n";
    // The server answers on this thread, so a blocking exchange here would keep it from ever
    // handling the request.
    std::future<std::string> answer = std::async(std::launch::async, exchange, port, request);
    pumpUntil([&] { return answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; });
    PhoneAnswer result;
    result.raw = answer.get();
    const std::size_t lineEnd = result.raw.find("\r\n");
    result.statusLine = result.raw.substr(0, lineEnd);
    const std::size_t headersEnd = result.raw.find("\r\n\r\n");
    if (headersEnd != std::string::npos) result.body = result.raw.substr(headersEnd + 4);
    const std::size_t location = result.raw.find("\r\nLocation: ");
    // A match in the body does not count. Without a blank line headersEnd is npos, the largest
    // value, and the test still passes. The 12 is the length of the searched text: in "HTTP/1.0
    // 302 Found\r\nLocation: /a\r\n" the match is at 18, the value starts at 30 and ends at 32.
    if (location != std::string::npos && location < headersEnd) {
        const std::size_t start = location + 12;
        result.location = result.raw.substr(start, result.raw.find("\r\n", start) - start);
    }
    return result;
}

OptionsTest::OptionsTest() {
    // An unset variable leaves oldConfigHome_ without a value, which the destructor tells apart
    // from one set to empty text.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfigHome_ = old;
    ::setenv("XDG_CONFIG_HOME", configHome_.path().c_str(), 1);
    setMessageBoxHook([this](const MessageBoxRequest& request) {
        boxes_.push_back(ShownBox{request.owner, request.text, request.caption, request.type});
        if (!answers_.empty()) {
            const int answer = answers_.front();
            answers_.pop_front();
            return answer;
        }
        // The low four bits of the type select the buttons and higher bits the icon, so MB_YESNO
        // with a question icon (0x24) masks to 4 and gets IDYES.
        return (request.type & 0xF) == MB_YESNO ? IDYES : IDOK;
    });
    setFileDialogHook([this](const FileDialogRequest& request) -> std::optional<std::string> {
        fileDialogs_.push_back(request);
        openedCountAtFileDialog_.push_back(host_.opened.size());
        if (files_.empty()) return std::nullopt;
        std::optional<std::string> chosen = files_.front();
        files_.pop_front();
        return chosen;
    });
}

OptionsTest::~OptionsTest() {
    // The dialog goes first, while the host and the hooks, which capture this fixture, can still
    // serve it.
    close();
    dialog_.reset();
    pump();
    setMessageBoxHook({});
    setFileDialogHook({});
    if (oldConfigHome_) {
        ::setenv("XDG_CONFIG_HOME", oldConfigHome_->c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}

COptionsDlg& OptionsTest::open(COptionsDlg::Page firstPage) {
    dialog_ = std::make_unique<COptionsDlg>(host_, firstPage);
    EXPECT_NE(dialog_->create(0), 0u);
    // Qt drops a move to where the cursor already is: start away from every control.
    gui_input::Mouse(dialog_->hwnd()).move(POINT{1, 1});
    setActiveWindow(dialog_->hwnd());
    pump();
    return *dialog_;
}

void OptionsTest::close() {
    if (dialog_ && dialog_->hwnd() != 0) dialog_->destroy();
    pump();
}

void OptionsTest::click(Hwnd control) {
    gui_input::Mouse mouse(dialog_->hwnd());
    const RECT rect = getWindowRect(dialog_->hwnd());
    // The detour through the window's corner makes the next move a real one even when the cursor
    // already rests on the control, as in a second click on it.
    mouse.move(POINT{rect.left + 1, rect.top + 1});
    mouse.move(centreOf(control));
    mouse.click(centreOf(control));
    pump();
}

void OptionsTest::typeInto(Hwnd field, const std::string& text) {
    setFocus(field);
    sendMessage(field, EM_SETSEL, 0, -1);
    // Deleting separately lets an empty text clear the field, as typing nothing would leave the
    // selection standing.
    gui_input::typeKey(dialog_->hwnd(), Qt::Key_Delete);
    gui_input::typeText(dialog_->hwnd(), text.c_str());
    pump();
}

void OptionsTest::key(Qt::Key which) {
    gui_input::typeKey(dialog_->hwnd(), which);
    pump();
}

bool OptionsTest::isChecked(Hwnd checkBox) const { return sendMessage(checkBox, BM_GETCHECK, 0, 0) == BST_CHECKED; }

std::vector<std::string> OptionsTest::boxTexts() const {
    std::vector<std::string> texts;
    for (const ShownBox& box : boxes_) texts.push_back(box.text);
    return texts;
}

}  // namespace corvane::options_test
