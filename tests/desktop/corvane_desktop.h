#pragma once
// The real Corvane on the test desktop: started from a copy of the program
// folder (the end-to-end tests' CorvaneProcess) on an X display of its own,
// its main window found among the managed windows, and the places on it a
// user clicks, worked out from the window's rectangle as the shipped skin
// (VetchDraw) lays it out.

#include <QColor>
#include <QImage>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvane_process.h"
#include "x_desktop.h"

namespace desktop_test {

inline constexpr int kWaitMs = 10'000;

// Preferences.xml with the program's group (the test's port, one user) and
// the given plug-in groups after it.
std::string corvaneSettings(const std::string& pluginGroups = {});
// The same with the update host (also the feedback host) set to hostValue ("127.0.0.1:PORT").
std::string settingsWithUpdateHost(const std::string& hostValue);

// The places on the main window, in screen coordinates, from its rectangle.
// VetchDraw frames a window with a 4-pixel border and puts a 19-pixel title
// bar inside it; the title bar has its close button 18 pixels from its right
// end and the minimize button left of that, 16 pixels each. Below it the
// main window's layout (type 4) puts the server button (30 pixels high), one
// 40-pixel row per menu plug-in (on/off button 45 pixels wide on the left,
// then the name button) and Options and Help along the bottom (30 pixels).
class MainWindowFace {
public:
    explicit MainWindowFace(const Geometry& window) : window_(window) {}

    // The height the window must have with rows plug-in rows: border height
    // (title bar and two borders) + 40 per row + 60.
    static int heightFor(int rows) { return kBorderHeight + 40 * rows + 60; }

    Point titleBar() const { return {window_.x + window_.width / 2, window_.y + kBorder + kTitleBar / 2}; }
    Point minimizeButton() const { return {window_.x + window_.width - kBorder - 26, titleBar().y}; }
    Point closeButton() const { return {window_.x + window_.width - kBorder - 10, titleBar().y}; }
    Point serverButton() const { return {window_.x + window_.width / 2, contentTop() + 15}; }
    // Options the bottom row less its last 100 pixels, Help those 100 pixels.
    Point optionsButton() const { return {window_.x + kBorder + (window_.width - 2 * kBorder - 100) / 2, bottomRow()}; }
    Point helpButton() const { return {window_.x + window_.width - kBorder - 50, bottomRow()}; }
    Point onOffButton(int row) const { return {window_.x + kBorder + 22, rowTop(row) + 20}; }
    Point nameButton(int row) const { return {window_.x + (kBorder + 45 + window_.width - kBorder) / 2, rowTop(row) + 20}; }
    // The rectangle of row's name button.
    Geometry nameButtonArea(int row) const {
        return {window_.x + kBorder + 45, rowTop(row), window_.width - 2 * kBorder - 45, 40};
    }
    Geometry serverButtonArea() const { return {window_.x + kBorder, contentTop(), window_.width - 2 * kBorder, 30}; }
    Geometry onOffButtonArea(int row) const { return {window_.x + kBorder, rowTop(row), 45, 40}; }

    static constexpr int kBorder = 4;
    static constexpr int kTitleBar = 19;
    static constexpr int kBorderHeight = 2 * kBorder + kTitleBar;

private:
    int contentTop() const { return window_.y + kBorder + kTitleBar; }
    int bottomRow() const { return window_.y + window_.height - kBorder - 15; }
    int rowTop(int row) const { return contentTop() + 30 + 40 * row; }

    Geometry window_;
};

// Places on the Options dialog ("Corvane Options"), from its rectangle: the
// skin's border and title bar, then the property sheet with its tabs (80 by
// 22 pixels from its corner at 2, 2) and its pages 4 pixels in from below
// them; the pages as VetchDraw lays out the main page (type 101) and the
// users page (type 100) of a 382 by 220 page; OK the first third of the
// 35-pixel strip along the bottom (type 7).
class OptionsFace {
public:
    explicit OptionsFace(const Geometry& dialog) : d_(dialog) {}
    Point tab(int index) const { return sheet(2 + index * 80 + 40, 13); }
    Point portField() const { return page(104, 39); }
    // The users page: the fields right of the list, one 31-pixel step each.
    Point userField(int k) const { return page(304, 15 + 31 * k); }
    Point addUpdate() const { return page(190, 175); }
    // The phones' page (type 102): the HTTPS box across the top, the port
    // right of the 150-pixel code.
    Point serveBox() const { return page(60, 14); }
    Point httpsPortField() const { return page(245, 41); }
    // OK, Cancel and Apply: the thirds of the strip, in that order.
    Point okButton() const { return strip(1); }
    Point cancelButton() const { return strip(3); }
    Point applyButton() const { return strip(5); }

private:
    Point strip(int sixths) const {
        const int inner = d_.width - 2 * MainWindowFace::kBorder;
        return {d_.x + MainWindowFace::kBorder + inner * sixths / 6, d_.y + d_.height - MainWindowFace::kBorder - 17};
    }
    Point sheet(int x, int y) const {
        return {d_.x + MainWindowFace::kBorder + x, d_.y + MainWindowFace::kBorderHeight - MainWindowFace::kBorder + y};
    }
    Point page(int x, int y) const { return sheet(4 + x, 22 + 4 + y); }
    Geometry d_;
};

// Replaces the text of the field at a point with text, as a user does: a
// click into it, its text selected from the end, and typing.
bool typeInto(const XDesktop& desktop, Point field, const std::string& text);

// A picture of a window taken from the X server, and where the window was.
struct Picture {
    QImage image;
    Geometry window;

    // The colour a little inside the left end of a button, halfway down,
    // where the face shows and no caption is.
    QColor faceOf(const Geometry& button) const;
};

// Takes pictures of window into path until one satisfies ready (a window
// repaints a moment after its state changes); nullopt when none did within waitMs.
std::optional<Picture> pictureWhen(const XDesktop& desktop, WindowId window, const std::string& path,
                                   const std::function<bool(const Picture&)>& ready, int waitMs = kWaitMs);

// The button faces of the main window (Windows colours 0x00BBGGRR there):
// light blue 0xFFCCCC, light red 0xCCCCFF, light green 0xCCFFCC, dark grey 0x333333.
bool lightBlue(const QColor& colour);
bool lightRed(const QColor& colour);
bool lightGreen(const QColor& colour);
bool darkGrey(const QColor& colour);

class CorvaneOnTheDesktop {
public:
    CorvaneOnTheDesktop(const XDesktop& desktop, const std::string& preferences,
                        const std::vector<std::string>& extraPlugins = {});
    CorvaneOnTheDesktop(const XDesktop& desktop, const std::string& preferences, e2e::StartOptions options);

    e2e::CorvaneProcess& process() { return *process_; }
    const e2e::CorvaneProcess& process() const { return *process_; }

    // The viewable managed windows titled "Corvane" that are no dialogs.
    std::vector<WindowInfo> mainWindows() const;
    // The first of them, waited for up to waitMs.
    std::optional<WindowInfo> mainWindow(int waitMs = kWaitMs) const;
    // The window as it is now (also when hidden).
    std::optional<WindowInfo> window(WindowId id) const { return desktop_.info(id); }
    // The icons in the panel that are Corvane's (Qt names an icon's window after the program).
    std::vector<WindowInfo> trayIcons() const;
    // Corvane's icon in the panel, viewable and settled in its place, waited for.
    std::optional<WindowInfo> trayIcon(int waitMs = kWaitMs) const;

    // Starts Corvane again from the same folder, on the same display and
    // runtime folder, as a user starting it a second time.
    std::unique_ptr<ChildProcess> startAgain(const std::vector<std::string>& arguments = {}) const;
    // Runs build/tools/broadcast-message with name as the user's other
    // program would; its exit code.
    int broadcast(const std::string& name) const;

    // Whether phones reach the server now.
    bool serving() const;

private:
    const XDesktop& desktop_;
    std::unique_ptr<e2e::CorvaneProcess> process_;
};

// The icon's menu, opened with a right click on the icon. On a heavily
// loaded machine such a click now and then opens nothing, and a user would
// click again: so does this, a few times at most. A menu that never opens
// still fails the test that asked.
std::optional<WindowInfo> openTheIconsMenu(const XDesktop& desktop, const WindowInfo& icon);

// Whether something accepts connections on the loopback port, as a phone's gateway would connect.
bool listensOn(int port);

// Whether the window is the one Corvane offers: viewable and managed by the
// window manager (it has a taskbar entry).
bool shownWithTaskbarEntry(const XDesktop& desktop, WindowId window);

// Whether it is in the notification area: no longer mapped, and not among
// the windows the window manager manages (no taskbar entry).
bool inTheNotificationArea(const XDesktop& desktop, WindowId window);

}  // namespace desktop_test
