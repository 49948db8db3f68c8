#pragma once
// The windowing calls of the GUI half: widget-backed windows of the message
// core placed, shown, enabled, focused, activated and painted as user32 did.
// Everything here runs on the main thread only; calls for another thread's
// window, or an invalid handle, fail (false, 0 or an empty value).
//
// There is no non-client area: every window is borderless (the program
// draws its own title bars and frames), so a window's rectangle is its client
// area in screen coordinates.

#include <string>
#include <utility>
#include <vector>

#include "platform/gui_types.h"
#include "platform/window.h"

namespace platform {

// The GUI variant of initialize(): creates the Qt GUI application object
// (when none exists yet) and then sets up the message core on the calling
// thread. Unless the caller chose a platform in QT_QPA_PLATFORM, it uses
// Qt's offscreen platform without DISPLAY and WAYLAND_DISPLAY, and also when
// the display they name cannot be reached, so the program runs headless
// rather than ending. argc and argv must live as long as the process. Throws
// std::logic_error when a non-GUI Qt application object already exists.
void initializeGui(int& argc, char** argv);

// Whether widget-backed windows can be made on the calling thread.
bool guiAvailable();

// Whether they also appear on a real screen that someone can see: false on
// Qt's offscreen platform (and without a GUI), where a modal box would wait
// for an answer that never comes.
bool onScreen();

// The procedure of a window made from a function: handler gets every
// message and passes what it leaves on to defWindowProc.
Hwnd createWindow(const WindowSpec& params, MessageHandler handler);

// CreateWindowEx with a standard window class (the classes are in
// controls.h): "BUTTON", "STATIC", "EDIT", "RichEdit20A", "LISTBOX",
// "COMBOBOX", "SCROLLBAR", compared without regard to case. The layer owns
// the control object until the window is destroyed. 0 for an unknown class.
Hwnd createWindow(DWORD exStyle, const std::string& className, const std::string& text, DWORD style, int x,
                  int y, int width, int height, Hwnd parent, int id);

// DefWindowProc: WM_CLOSE destroys the window; WM_PAINT validates it;
// WM_ERASEBKGND fills the invalid part with the dialog face colour;
// WM_SETTEXT, WM_GETTEXT(LENGTH), WM_SETFONT and WM_GETFONT keep the text
// and font; WM_SETCURSOR asks the parent first, then shows the arrow;
// WM_RBUTTONUP sends WM_CONTEXTMENU, which a child passes to its parent;
// an activated window gets back its focused child (or takes the focus);
// WM_SYSCOMMAND SC_CLOSE sends WM_CLOSE, SC_MINIMIZE and SC_RESTORE show so.
// Everything else answers 0.
LRESULT defWindowProc(Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The creation parameters of a child window on a rectangle of its parent's
// client area, as the program's controls are made.
inline WindowSpec childWindowAt(Hwnd parent, int id, DWORD style, const RECT& rect, std::string text = {},
                                DWORD exStyle = 0) {
    WindowSpec params;
    params.exStyle = exStyle;
    params.text = std::move(text);
    params.style = style;
    params.x = rect.left;
    params.y = rect.top;
    params.width = rect.right - rect.left;
    params.height = rect.bottom - rect.top;
    params.parent = parent;
    params.id = id;
    return params;
}

// Placement.
bool moveWindow(Hwnd hwnd, int x, int y, int width, int height, bool repaint);
bool setWindowPos(Hwnd hwnd, Hwnd insertAfter, int x, int y, int width, int height, UINT flags);
// Where the windowing system does not let a program place its own
// windows (Wayland), hands the drag of hwnd's top-level window to the
// system's interactive move, which follows the mouse button that is down,
// and returns true. Elsewhere (X11, offscreen) returns false: the caller
// moves the window itself with moveWindow.
bool startSystemMove(Hwnd hwnd);
RECT getWindowRect(Hwnd hwnd);  // screen coordinates
RECT getClientRect(Hwnd hwnd);  // (0, 0, width, height)
POINT clientToScreen(Hwnd hwnd, POINT point);
POINT screenToClient(Hwnd hwnd, POINT point);

// Show states. showWindow returns whether the window was visible before.
bool showWindow(Hwnd hwnd, int command);
bool isWindowVisible(Hwnd hwnd);  // WS_VISIBLE on it and every parent
bool isIconic(Hwnd hwnd);

// Enabling; enableWindow returns whether the window was disabled before and sends WM_ENABLE.
bool enableWindow(Hwnd hwnd, bool enable);
bool isWindowEnabled(Hwnd hwnd);

// Keyboard focus: setFocus sends WM_KILLFOCUS to the old and WM_SETFOCUS to
// the new window (activating its top-level window) and returns the old one.
Hwnd setFocus(Hwnd hwnd);
Hwnd getFocus();

// Activation of top-level windows: WM_ACTIVATE (WA_INACTIVE to the old,
// WA_ACTIVE or, after a click, WA_CLICKACTIVE to the new). A button press on
// an inactive window activates it before the press is delivered.
Hwnd setActiveWindow(Hwnd hwnd);
Hwnd getActiveWindow();
bool setForegroundWindow(Hwnd hwnd);
Hwnd getForegroundWindow();

// Mouse capture: every mouse message goes to the capture window, also
// moves outside it, until releaseCapture. WM_CAPTURECHANGED tells the
// window that loses it.
Hwnd setCapture(Hwnd hwnd);
bool releaseCapture();
Hwnd getCapture();

// TrackMouseEvent(TME_LEAVE): one WM_MOUSELEAVE (posted) when the mouse
// leaves the window, or at once when it is not over it; TME_CANCEL stops.
bool trackMouseEvent(Hwnd hwnd, DWORD flags);

// The mouse position in screen coordinates as the last mouse event left it.
POINT getCursorPos();
// The window under a screen point (hidden and disabled windows are skipped).
Hwnd windowFromPoint(POINT point);
// GetKeyState: negative while the key (VK_SHIFT, VK_CONTROL, VK_MENU, a
// mouse button VK_LBUTTON 1 / VK_RBUTTON 2) is down, as the last input event left it.
short getKeyState(int virtualKey);

// Family.
Hwnd getParent(Hwnd hwnd);  // the parent of a child, the owner of a top-level window
Hwnd getTopLevel(Hwnd hwnd);
int getDlgCtrlId(Hwnd hwnd);
Hwnd getDlgItem(Hwnd parent, int id);  // a direct child with that id
// EnumChildWindows: every descendant, depth first in creation order.
std::vector<Hwnd> enumChildWindows(Hwnd parent);
// The direct children in creation order (the tab order of a dialog).
std::vector<Hwnd> childWindows(Hwnd parent);

// Window text (WM_SETTEXT / WM_GETTEXT).
bool setWindowText(Hwnd hwnd, const std::string& text);
std::string getWindowText(Hwnd hwnd);

// GWL_STYLE, GWL_EXSTYLE, GWL_ID, GWL_USERDATA; setWindowLong returns the
// old value. As on Windows, WS_DISABLED set through the style keeps input
// away without WM_ENABLE, and WS_VISIBLE changes only the bit (showWindow
// shows and hides); WS_EX_TOOLWINDOW and WS_EX_TOPMOST change the window's kind at once.
std::intptr_t getWindowLong(Hwnd hwnd, int index);
std::intptr_t setWindowLong(Hwnd hwnd, int index, std::intptr_t value);

// Painting: every window paints into a backing image that its widget shows.
struct PaintInfo {
    Hdc hdc = 0;
    bool erase = false;  // the background still needs erasing (WM_ERASEBKGND answered 0)
    RECT rcPaint;        // the part that was invalid, client coordinates
};
bool invalidateRect(Hwnd hwnd, const RECT* rect, bool erase);
bool updateWindow(Hwnd hwnd);  // paints now when something is invalid
// BeginPaint: sends WM_ERASEBKGND when erasing is pending, validates the
// window and returns a device context onto its backing image.
Hdc beginPaint(Hwnd hwnd, PaintInfo& paint);
void endPaint(Hwnd hwnd, const PaintInfo& paint);
// GetDC / ReleaseDC: drawing outside WM_PAINT; the widget shows it after releaseDC.
Hdc getDC(Hwnd hwnd);
bool releaseDC(Hwnd hwnd, Hdc hdc);

// Renders the window with its children (as they paint themselves now) to a PNG file.
bool renderWindowToPng(Hwnd hwnd, const std::string& path);

}  // namespace platform
