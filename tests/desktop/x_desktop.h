#pragma once
// A desktop without a screen for tests that need a real X server: Xvfb on a
// display number it picks and locks itself, the openbox window manager and,
// when asked, the trayer panel as notification area. Each is waited for
// (bounded) until it is ready. The X tools a user's desktop would offer
// (xdotool, xwininfo, xprop, import) look at it and drive it; their answers
// are parsed here. Only the processes started here are ended, by their ids.

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace desktop_test {

// How long a tool run or a process's end, the start of the X server, the
// window manager or the panel, and a window's change of state may take at most.
inline constexpr int kToolWaitMs = 10'000;
inline constexpr int kReadyWaitMs = 30'000;
// Fresh X servers tried before a desktop gives up.
inline constexpr int kServerAttempts = 3;
inline constexpr int kStateWaitMs = 10'000;

// Polls condition every periodMs until it holds; false when timeoutMs passed first.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kStateWaitMs, int periodMs = 50);

// An empty text when every program is on PATH; otherwise which are missing
// and the Debian packages that bring them.
std::string missingPrograms(const std::vector<std::string>& programs);

// A process started by a test: its own log file, its environment plus
// overrides (an empty value removes the variable). Ended by its id when the
// object goes: SIGTERM, then SIGKILL when it does not end in time.
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment, const std::string& log, int keepFd = -1);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Whether it has not ended yet.
    bool running();
    // Its wait status once it ended within waitMs; nullopt while it still runs.
    std::optional<int> waitForExit(int waitMs);
    // SIGTERM, then SIGKILL after waitMs; its wait status.
    int stop(int waitMs = kToolWaitMs);

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// The exit code (or -1 when it did not end normally in time) and stdout of a tool run.
struct ToolRun {
    int exitCode = -1;
    std::string output;
};

using WindowId = unsigned long;

struct Point {
    int x = 0;
    int y = 0;
};

// A window's rectangle on the screen.
struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    Point centre() const { return {x + width / 2, y + height / 2}; }
    bool contains(Point point) const {
        return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
    }
};

enum class MapState { Unmapped, Unviewable, Viewable };

// What xwininfo tells of a window.
struct WindowInfo {
    WindowId id = 0;
    std::string name;
    Geometry geometry;
    MapState mapState = MapState::Unmapped;
    bool overrideRedirect = false;

    bool viewable() const { return mapState == MapState::Viewable; }
};

class XDesktop {
public:
    struct Options {
        bool windowManager = true;
        bool trayPanel = false;
    };
    XDesktop();
    explicit XDesktop(Options options);
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    // Empty when everything asked for is ready; otherwise what is missing
    // (naming its Debian package) or did not start.
    const std::string& problem() const { return problem_; }
    // ":N"; empty when Xvfb did not start.
    const std::string& display() const { return display_; }
    // The environment a program on this desktop gets: DISPLAY, and no
    // Wayland display or chosen Qt platform.
    std::map<std::string, std::string> clientEnvironment() const;
    // A private folder of the desktop's, removed with it.
    const std::string& folder() const { return folder_; }
    // The processes it started and still owns (X server, window manager, panel).
    std::vector<pid_t> processes() const;

    // The notification area: trayer docked along the top edge. Start waits
    // until it owns the system tray selection; false (with problem() set)
    // when it did not in time.
    bool startTrayPanel();
    void stopTrayPanel();
    // Whether a program owns the system tray selection of screen 0.
    bool trayHostPresent() const;

    // Runs program with arguments on this display; stdout only.
    ToolRun run(const std::vector<std::string>& command, int timeoutMs = kToolWaitMs) const;

    // xdotool search --name: windows whose title matches the regular expression.
    std::vector<WindowId> searchByName(const std::string& pattern, bool onlyVisible = false) const;
    // The windows the window manager manages (_NET_CLIENT_LIST), oldest first.
    std::vector<WindowId> managedWindows() const;
    // The same in stacking order, bottom first (_NET_CLIENT_LIST_STACKING).
    std::vector<WindowId> stackingOrder() const;
    // Whether upper lies above lower in the stacking order (both managed).
    bool isAbove(WindowId upper, WindowId lower) const;
    // The window with the input focus as the window manager reports it.
    std::optional<WindowId> activeWindow() const;
    std::optional<WindowInfo> info(WindowId window) const;
    // The children of the root window, bottom first.
    std::vector<WindowId> topLevelWindows() const;
    // The icons embedded in the panel: the client window of each.
    std::vector<WindowInfo> trayIcons() const;
    // The viewable icon in the panel whose window is named name, once its
    // place has stopped changing (the panel grows and moves as icons come),
    // waited for up to waitMs.
    std::optional<WindowInfo> settledTrayIcon(const std::string& name, int waitMs = kStateWaitMs) const;
    // xprop's text for one property of a window ("" when it cannot be read).
    std::string property(WindowId window, const std::string& name) const;
    // Whether the window's _NET_WM_STATE holds state (e.g. "_NET_WM_STATE_HIDDEN").
    bool hasWmState(WindowId window, const std::string& state) const;
    // The ICCCM WM_STATE: "Normal", "Iconic", "Withdrawn", or "" when none is set.
    std::string iccState(WindowId window) const;

    // Pointer and keyboard, as a user's.
    bool click(Point at, int button = 1) const;
    bool doubleClick(Point at) const;
    // Presses the left button at from, moves in steps to to and releases it there.
    bool drag(Point from, Point to) const;
    bool keys(const std::vector<std::string>& names) const;
    // A popup (an override-redirect child of the root) that is viewable and
    // was not among before, waited for up to waitMs.
    std::optional<WindowInfo> newPopup(const std::vector<WindowId>& before, int waitMs = kStateWaitMs) const;

    // Writes the window's picture as PNG with import.
    bool screenshot(WindowId window, const std::string& path) const;

private:
    bool startServer();
    // Whether a client can connect to the server just started.
    bool serverAnswers() const;
    bool startWindowManager();
    // Waits until ready() holds for a part the desktop started (its log is
    // program.log); false with problem() set when it did not in time or ended.
    bool waitForPart(ChildProcess& part, const std::string& program, const std::function<bool()>& ready);
    std::map<std::string, std::string> ownEnvironment() const;
    std::vector<WindowId> rootWindowList(const std::string& property) const;
    bool xdotool(const std::vector<std::string>& arguments) const;

    std::string folder_;
    std::string display_;
    std::string problem_;
    std::optional<ChildProcess> server_;
    std::optional<ChildProcess> windowManager_;
    std::optional<ChildProcess> trayPanel_;
};

}  // namespace desktop_test
