#pragma once
// What the GUI half keeps per widget-backed window, and the input machinery
// shared by its source files. Internal to the layer; main thread only.
// Outside platform/gui/ only findWindow's local search reads it
// (remote/src/find_window.cpp, for the top-level windows and their widgets),
// including it as "gui/src/gui_state.h".

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui_types.h"
#include "platform/window.h"

class QEvent;
class QIcon;
class QInputEvent;

namespace platform::detail {

class WindowWidget;

struct WidgetState {
    Hwnd hwnd = 0;
    Window* window = nullptr;
    QPointer<WindowWidget> widget;
    // A Qt widget inside the window that does the real work of a standard
    // control (an edit field's text editor); input reaches it only when the
    // control's standard procedure passes the message on.
    QPointer<QWidget> native;
    DWORD style = 0;
    DWORD exStyle = 0;
    DWORD classStyle = 0;
    int id = 0;
    Hwnd parent = 0;  // the parent of a child, the owner of a top-level window
    std::vector<Hwnd> children;  // creation order
    std::string text;
    Hfont font = 0;
    std::intptr_t userData = 0;
    QImage backing;
    QRect invalid;  // client coordinates
    bool erasePending = true;
    bool trackingLeave = false;
    bool minimized = false;
    Hwnd lastFocus = 0;  // a top-level window's focused descendant while inactive
    QSize reportedSize{-1, -1};
    QPoint reportedPosition{-1000000, -1000000};
    Hdc paintDc = 0;
    // WM_SETICON's icons; a top-level window shows them to the desktop.
    Hicon smallIcon = 0;
    Hicon bigIcon = 0;
};

// The state of a widget-backed window of this thread; nullptr for others.
WidgetState* widgetState(Hwnd hwnd);
bool isTopLevel(const WidgetState& state);
// The visible top-level windows, the most recently activated or shown first.
std::vector<Hwnd> topLevelZOrder();

// Creates the widget of a window object (Window::create(params)); registered
// tells whether the object got a handle at all.
Hwnd createWidgetWindow(Window& window, const WindowSpec& params, bool* registered);
// Installs the GUI half's hooks into the message core (core_internal.h).
void installGuiHooks();
// Offers a message to PreTranslateMessage of its target, then of its
// parents up to the top-level window; true when one swallowed it.
bool preTranslate(Msg& message);
void raiseTopLevel(Hwnd hwnd);
// A top-level window with an owner is told to the desktop as transient for
// it, so that it stays above its owner; called before it is first shown.
void attachToOwner(WidgetState& state);
// A dialog about to run modally, before it is shown: the desktop gives it
// the focus when its owner is clicked, and hands the owner no input meanwhile.
void markModal(Hwnd dialog);
// The enabled, visible window owned by a disabled top-level window that
// should take its activation (the newest such, followed down to the last
// one owned in turn); topLevel itself when it has none.
Hwnd lastActivePopup(Hwnd topLevel);
// Activates the next visible top-level window after hwnd was hidden or minimized.
void activateNext(Hwnd hwnd);
// A top-level window that became active gets back its focused descendant.
void restoreFocus(WidgetState& topLevel);
// Capture, leave tracking, clicks and focus forget a window that goes.
void forgetInputState(Hwnd hwnd);
// A window that goes takes its system menu along.
void forgetSystemMenu(Hwnd hwnd);
// ... and its notification icons.
void forgetNotifyIcons(Hwnd hwnd);
// The default WM_ERASEBKGND: the invalid part filled with the background colour.
void eraseWithDefault(WidgetState& state);

// Hands an input message to PreTranslateMessage of the target and its
// parents, then to the target's procedure, unless one swallows it.
// False when pre-translation swallowed it.
bool deliverInput(Msg message);
// Called by a standard control's procedure: the Qt event behind the message
// being delivered goes on to the control's inner Qt widget.
void passToNative(Hwnd hwnd);
// Whether Qt runs on its offscreen platform (no window manager to ask).
bool offscreen();
// Whether the Qt event behind the message being delivered is a key with
// printable text (which its WM_CHAR messages carry).
bool currentKeyHasText();
// Observers of every mouse event (tooltips): the window that gets it, the
// screen point and whether a button went down. An id, for removing it.
using MouseObserver = std::function<void(Hwnd target, POINT screen, bool buttonDown)>;
int addMouseObserver(MouseObserver observer);
void removeMouseObserver(int id);
// Shows a top-level window's text as its title on the desktop.
void showTitle(WidgetState& state);
// The drawing API's icon as a Qt icon with every image of it; an empty
// icon for 0 or a handle that names none.
QIcon qtIconOf(Hicon icon);
// A mouse event outside the program's windows (a click on a notification
// icon) moves the cursor position getCursorPos reports.
void noteCursorPosition(QPoint global);

// The background colour a window's default erase fills with.
COLORREF defaultBackground();

// Events of a window's widget (or its inner widget), turned into messages.
void onMouseEvent(QWidget* receiver, QEvent* event);
void onKeyEvent(QWidget* receiver, QEvent* event);
// A turn of the wheel over a window: WM_MOUSEWHEEL to it.
void onWheelEvent(Hwnd target, QEvent* event);
void onTopLevelLeave(Hwnd topLevel);
void onActivationChange(Hwnd topLevel, bool nowActive);
void onPaintEvent(WidgetState& state, const QRect& rect);
void onGeometryChange(WidgetState& state);
// Whether the event is one the layer re-sends to an inner widget itself.
bool isForwardedEvent();

// The widget behind every window.
class WindowWidget final : public QWidget {
public:
    WindowWidget(Hwnd hwnd, QWidget* parent, Qt::WindowFlags flags);
    Hwnd hwnd() const { return hwnd_; }
    void detach() { hwnd_ = 0; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Hwnd hwnd_;
};

}  // namespace platform::detail
