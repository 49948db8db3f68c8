#include "tests/app/main_window_fixture.h"

#include "tests/support/free_port.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "platform/controls.h"
#include "platform/message_loop.h"

namespace corvane::app_test {

namespace fs = std::filesystem;

namespace {

// A plug-in in CORVANE_PLUGIN_DIR wins over one of the same name among the test plug-ins. The
// second path is returned without a check, so a name found in neither folder still gives a path.
std::string libraryPath(const std::string& name) {
    const std::string shipped = std::string(CORVANE_PLUGIN_DIR) + "/" + name + ".so";
    if (fs::exists(shipped)) return shipped;
    return std::string(APP_TEST_PLUGINS) + "/" + name + ".so";
}

std::string replaced(std::string text, const std::string& what, const std::string& with) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

}  // namespace

// Both arguments go in as they are: each line in them must bring its own tabs and its closing
// \r\n.
std::string settingsText(const std::string& programPreferences, const std::string& rest) {
    return "<?xml version=\"1.0\">\r\n\r\n<Preferences>\r\n\t<Group ID=\"Vetch Corvane\">\r\n" + programPreferences +
           "\t</Group>\r\n" + rest + "</Preferences>\r\n";
}

std::string askTip(Hwnd window, Hwnd tool) {
    ToolTipTextRequest request;
    request.header = NotifyHeader{0, static_cast<std::uintptr_t>(tool), TTN_NEEDTEXTA};
    // With this flag the header's id is the control's window handle rather than a number, which is
    // why the handle went into the header above.
    request.flags = TTF_IDISHWND;
    EXPECT_NE(sendMessage(window, WM_NOTIFY, static_cast<WPARAM>(getDlgCtrlId(tool)), reinterpret_cast<LPARAM>(&request)),
              0);
    // The window may answer with a pointer to its own text or fill the request's buffer; the
    // pointer wins when it is set.
    return request.textPointer != nullptr ? request.textPointer : request.text;
}

std::string phoneGet(int port, const std::string& target) {
    std::atomic<bool> done{false};
    std::string answer;
    std::thread phone([&] {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        // Five seconds for each receive, less than the eight the pump below allows, so a silent
        // server normally ends the thread before the pump gives up.
        timeval timeout{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const std::string request = "GET " + target +
                                        " HTTP/1.0\r\nHost: 127.0.0.1\r\nUser-Agent: TestPhone/1.0\r\n"
                                        "Accept: text/vnd.wap.wml\r\n\r\n";
            send(fd, request.data(), request.size(), MSG_NOSIGNAL);
            char buffer[4096];
            // The request is HTTP/1.0, so the answer ends when the server closes and recv returns
            // 0. A timeout or an error ends the loop too and leaves what had arrived by then.
            for (ssize_t got; (got = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, got);
        }
        ::close(fd);
        done = true;
    });
    // The server is served by this thread's messages: joining at once would block it, and the
    // phone would wait for an answer that cannot come.
    pumpUntil([&] { return done.load(); }, 8000);
    // The thread writes to locals of this function, so it must have ended before they go, even
    // when the pump timed out.
    phone.join();
    return answer;
}

namespace {

int holdPort(uint32_t address, int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_addr.s_addr = htonl(address);
    // The port in the address is still 0, which lets the system choose a free one; getsockname
    // then reads back which it was.
    bind(fd, reinterpret_cast<sockaddr*>(&bound), sizeof bound);
    ::listen(fd, 1);
    socklen_t length = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    port = ntohs(bound.sin_port);
    return fd;
}

}  // namespace

int holdLoopbackPort(int& port) { return holdPort(INADDR_LOOPBACK, port); }

int holdPortOnEveryAddress(int& port) { return holdPort(INADDR_ANY, port); }

bool portFree(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = htons(static_cast<uint16_t>(port));
    // Binding to every address fails when the port is held on just one of them, so a loopback
    // holder is noticed as well. The socket never listens and is closed at once, which leaves the
    // port free again.
    const bool free = bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0;
    ::close(fd);
    return free;
}

int freePort() { return test::freeServerPort(); }

RecorderLog* recorderLog() {
    // RTLD_NOLOAD only finds a library that is already in the process. Without it, asking for the
    // log would itself load the plug-in, and a test that runs without it would get an empty log
    // instead of null.
    void* library = dlopen(libraryPath(Plugin::Recorder).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return nullptr;
    auto logOf = reinterpret_cast<RecorderLogProc>(dlsym(library, "CorvaneTestRecorderLog"));
    RecorderLog* log = logOf != nullptr ? logOf() : nullptr;
    dlclose(library);  // the program's own reference keeps it loaded
    return log;
}

MainWindowTest::MainWindowTest() {
    std::string pattern = (fs::temp_directory_path() / "corvane-window-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so the string passed to it has to be writable.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    folder_ = pattern;
    fs::create_directories(folder_ + "/Plugins");
    fs::create_directories(folder_ + "/config");
    // The autostart entry the settings mirror lives in the test's folder.
    if (const char* home = std::getenv("XDG_CONFIG_HOME")) {
        hadConfigHome_ = true;
        // Copied into a string because setenv below may invalidate the pointer getenv returned.
        savedConfigHome_ = home;
    }
    setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
    port_ = freePort();
    // A desktop with a notification area, unless a test says otherwise.
    setNotificationAreaForTesting(true);
    // The log is a static inside the plug-in, so records of an earlier test are still there if the
    // library stayed loaded.
    if (RecorderLog* log = recorderLog()) log->clear();
}

MainWindowTest::~MainWindowTest() {
    // The window goes first, while its folder, environment and hooks are still in place; the pump
    // then handles messages left in the queue.
    window_.reset();
    pump();
    setPopupMenuHook(nullptr);
    setNotificationAreaForTesting(std::nullopt);
    if (hadConfigHome_) {
        setenv("XDG_CONFIG_HOME", savedConfigHome_.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
    std::error_code ignored;
    // The error code keeps a failed removal from throwing out of the destructor. Symlinks are
    // removed as links, so the plug-ins they point to stay.
    fs::remove_all(folder_, ignored);
}

ObservedServerDlg& MainWindowTest::start(const std::vector<std::string>& plugins, const std::string& settings,
                                  const std::string& commandLine) {
    for (const std::string& plugin : plugins) {
        fs::create_symlink(libraryPath(plugin), folder_ + "/Plugins/" + plugin + ".so");
    }
    if (!settings.empty()) {
        std::ofstream(file("Preferences.xml"), std::ios::binary) << replaced(settings, "@PORT@", std::to_string(port_));
    }
    window_ = std::make_unique<ObservedServerDlg>(folder_);
    window_->setCommandLine(commandLine);
    if (privileges_) window_->assumePortPrivileges(*privileges_);
    EXPECT_TRUE(window_->startUp());
    // Qt drops a move to where the cursor already is: put it away from the window.
    mouse().park();
    pump();
    return *window_;
}

void MainWindowTest::close() {
    // Posted, not sent, so that the close is handled from the message loop. The window object
    // itself stays until the next start() or the destructor.
    if (hwnd() != 0) postMessage(hwnd(), WM_CLOSE, 0, 0);
    pumpUntil([this] { return hwnd() == 0; });
}

bool pumpUntil(const std::function<bool()>& predicate, int timeoutMs) {
    return processMessagesUntil(predicate, timeoutMs);
}

RecordedButton MainWindowTest::paintNow(Hwnd controlWindow) {
    pump();
    RecorderLog* log = recorderLog();
    if (log == nullptr) {
        ADD_FAILURE() << "the recording graphics plug-in is not loaded";
        return {};
    }
    // The pump above has done the paints that were pending, so after this clear the records come
    // from the forced repaint below.
    log->buttons.clear();
    invalidateRect(controlWindow, nullptr, true);
    updateWindow(controlWindow);
    if (log->buttons.empty()) {
        ADD_FAILURE() << "nothing was drawn for control " << getDlgCtrlId(controlWindow);
        return {};
    }
    return log->buttons.back();
}

void MainWindowTest::answerMenus(const std::string& choice) {
    // Each menu is noted before it is answered, and the first item with the text gives the id. The
    // hook keeps a pointer to this fixture, so the destructor has to remove it.
    setPopupMenuHook([this, choice](const PopupMenuRequest& request) -> std::uintptr_t {
        menusShown.push_back(request);
        for (const MenuItemView& item : request.items) {
            if (!item.separator && item.text == choice) return item.id;
        }
        return 0;
    });
}

bool MainWindowTest::inNotificationArea() const {
    const auto exStyle = static_cast<DWORD>(getWindowLong(hwnd(), GWL_EXSTYLE));
    // Not the opposite of onTaskbar(): a hidden window that still has the taskbar style is in
    // neither place.
    return !isWindowVisible(hwnd()) && (exStyle & WS_EX_TOOLWINDOW) && !(exStyle & WS_EX_APPWINDOW);
}

bool MainWindowTest::onTaskbar() const {
    const auto exStyle = static_cast<DWORD>(getWindowLong(hwnd(), GWL_EXSTYLE));
    return isWindowVisible(hwnd()) && (exStyle & WS_EX_APPWINDOW) && !(exStyle & WS_EX_TOOLWINDOW);
}

}  // namespace corvane::app_test
