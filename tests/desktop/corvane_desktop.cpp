#include "corvane_desktop.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "server/sha1_hex.h"

namespace desktop_test {

// The port stays as the mark @PORT@, which a test can also replace itself. The plug-in groups go
// in as they are, so they must be complete, escaped Group elements.
std::string corvaneSettings(const std::string& pluginGroups) {
    return "<?xml version=\"1.0\">\r\n\r\n<Preferences>\r\n\t<Users>\r\n"
           "\t\t<User Name=\"alice\" Security=\"100\" AutoLogin=\"true\" Password=\"" +
           corvane::sha1Hex("secret-a") +
           "\"/>\r\n\t</Users>\r\n"
           "\t<Group ID=\"Vetch Corvane\">\r\n"
           "\t\t<Preference ID=\"Port\" Type=\"1\">@PORT@</Preference>\r\n"
           "\t\t<Preference ID=\"Single user\" Type=\"3\">false</Preference>\r\n"
           "\t</Group>\r\n" +
           pluginGroups + "</Preferences>";
}

std::string settingsWithUpdateHost(const std::string& hostValue) {
    std::string preferences = corvaneSettings();
    preferences.insert(preferences.find("\t</Group>"),
                       "\t\t<Preference ID=\"Update host\" Type=\"2\">" + hostValue + "</Preference>\r\n");
    return preferences;
}

QColor Picture::faceOf(const Geometry& button) const {
    // Turns screen coordinates into picture coordinates. With the window at 100, 50 the server
    // button's area starts at 104, 73 and is 30 high, so the pixel read is 10, 38.
    return image.pixelColor(button.x - window.x + 6, button.y - window.y + button.height / 2);
}

std::optional<Picture> pictureWhen(const XDesktop& desktop, WindowId window, const std::string& path,
                                   const std::function<bool(const Picture&)>& ready, int waitMs) {
    std::optional<Picture> kept;
    waitUntil(
        [&] {
            const auto now = desktop.info(window);
            // A window that is gone or a failed screenshot counts as not ready yet, so the next
            // round tries again. Each round uses the same path.
            if (!now || !desktop.screenshot(window, path)) return false;
            Picture picture{QImage(QString::fromStdString(path)), now->geometry};
            if (picture.image.isNull() || !ready(picture)) return false;
            kept = picture;
            return true;
        },
        waitMs, 200);
    return kept;
}

// A face colour: the channel named strong is bright and the others clearly below it.
namespace {
// Light blue passes with blue 0xFF above 0xE0 and the others, 0xCC, below 0xE7. White fails
// because no channel stands out.
bool lightWith(int strong, int weakA, int weakB) {
    return strong > 0xE0 && weakA < strong - 0x18 && weakB < strong - 0x18;
}
}  // namespace

bool lightBlue(const QColor& c) { return lightWith(c.blue(), c.red(), c.green()); }
bool lightRed(const QColor& c) { return lightWith(c.red(), c.green(), c.blue()); }
bool lightGreen(const QColor& c) { return lightWith(c.green(), c.red(), c.blue()); }
bool darkGrey(const QColor& c) {
    // The red and blue comparison keeps out dark colours with a clear red or blue tint.
    return c.red() < 0x70 && c.green() < 0x70 && c.blue() < 0x70 && std::abs(c.red() - c.blue()) < 0x10;
}

CorvaneOnTheDesktop::CorvaneOnTheDesktop(const XDesktop& desktop, const std::string& preferences,
                                         const std::vector<std::string>& extraPlugins)
    : CorvaneOnTheDesktop(desktop, preferences, [&] {
          e2e::StartOptions options;
          options.extraPlugins = extraPlugins;
          return options;
      }()) {}

// Only a reference to the desktop is kept, so it must outlive this object. The options are a copy,
// and any display set in them is replaced.
CorvaneOnTheDesktop::CorvaneOnTheDesktop(const XDesktop& desktop, const std::string& preferences,
                                         e2e::StartOptions options)
    : desktop_(desktop) {
    options.display = desktop.display();
    process_ = std::make_unique<e2e::CorvaneProcess>(preferences, options);
}

std::vector<WindowInfo> CorvaneOnTheDesktop::mainWindows() const {
    std::vector<WindowInfo> windows;
    for (const WindowId id : desktop_.managedWindows()) {
        // A window can vanish between the listing and this query; it is then skipped.
        const auto window = desktop_.info(id);
        // The title names the address phones reach once the monitor thread has reported it.
        if (!window || !(window->name == "Corvane" || window->name.starts_with("Corvane - ")) || !window->viewable()) {
            continue;
        }
        if (desktop_.property(id, "_NET_WM_WINDOW_TYPE").find("_DIALOG") != std::string::npos) continue;
        windows.push_back(*window);
    }
    return windows;
}

std::optional<WindowInfo> CorvaneOnTheDesktop::mainWindow(int waitMs) const {
    std::optional<WindowInfo> found;
    waitUntil(
        [&] {
            const auto windows = mainWindows();
            if (!windows.empty()) found = windows.front();
            return found.has_value();
        },
        waitMs);
    return found;
}

std::vector<WindowInfo> CorvaneOnTheDesktop::trayIcons() const {
    std::vector<WindowInfo> icons = desktop_.trayIcons();
    std::erase_if(icons, [](const WindowInfo& icon) { return icon.name != "Corvane"; });
    return icons;
}

std::optional<WindowInfo> CorvaneOnTheDesktop::trayIcon(int waitMs) const {
    return desktop_.settledTrayIcon("Corvane", waitMs);
}

std::unique_ptr<ChildProcess> CorvaneOnTheDesktop::startAgain(const std::vector<std::string>& arguments) const {
    auto environment = desktop_.clientEnvironment();
    // Where both name a variable, the running process's value wins, so the second start meets the
    // first one's surroundings.
    for (const auto& [name, value] : process_->environment()) environment[name] = value;
    return std::make_unique<ChildProcess>(process_->folder() + "/Corvane", arguments, environment,
                                          process_->folder() + "/second.log");
}

int CorvaneOnTheDesktop::broadcast(const std::string& name) const {
    auto environment = desktop_.clientEnvironment();
    for (const auto& [variable, value] : process_->environment()) environment[variable] = value;
    ChildProcess sender(BROADCAST_MESSAGE, {name}, environment, process_->folder() + "/broadcast.log");
    const auto status = sender.waitForExit(kWaitMs);
    // An exit code comes back as it is; -1 means the sender didn't end in time or was ended by a
    // signal.
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

bool CorvaneOnTheDesktop::serving() const { return listensOn(process_->port()); }

bool listensOn(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool reached = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return reached;
}

bool shownWithTaskbarEntry(const XDesktop& desktop, WindowId window) {
    const auto info = desktop.info(window);
    const auto managed = desktop.managedWindows();
    // A minimized window fails here although it is still managed, because it isn't viewable.
    return info && info->viewable() && std::find(managed.begin(), managed.end(), window) != managed.end() &&
           !desktop.hasWmState(window, "_NET_WM_STATE_SKIP_TASKBAR");
}

bool inTheNotificationArea(const XDesktop& desktop, WindowId window) {
    const auto info = desktop.info(window);
    const auto managed = desktop.managedWindows();
    // Being unmanaged tells a hidden window from one minimized to the taskbar. A window that no
    // longer exists gives false, not hidden.
    return info && info->mapState == MapState::Unmapped &&
           std::find(managed.begin(), managed.end(), window) == managed.end();
}

// Replaces the text of the field at a point with text, as a user does: a
// click into it, its text selected from the end, and typing.
bool typeInto(const XDesktop& desktop, Point field, const std::string& text) {
    return desktop.click(field) && desktop.keys({"End", "shift+Home"}) &&
           desktop.run({"xdotool", "type", "--delay", "20", text}).exitCode == 0;
}

std::optional<WindowInfo> openTheIconsMenu(const XDesktop& desktop, const WindowInfo& icon) {
    constexpr int kIconClickAttempts = 3;
    constexpr int kIconMenuWaitMs = 4'000;
    const auto before = desktop.topLevelWindows();
    for (int attempt = 0; attempt < kIconClickAttempts; ++attempt) {
        if (!desktop.click(icon.geometry.centre(), 3)) return std::nullopt;
        if (auto menu = desktop.newPopup(before, kIconMenuWaitMs)) return menu;
    }
    return std::nullopt;
}

}  // namespace desktop_test
