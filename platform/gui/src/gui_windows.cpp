// Widget-backed windows: creation and destruction, placement, show states,
// enabling, text, window longs, the family of a window and the default
// window procedure.

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>

#include "core/src/core_internal.h"
#include "drawing/src/drawing_state.h"
#include "gui_state.h"
#include "platform/gui.h"
#include "platform/messaging.h"

namespace platform {

namespace detail {

namespace {

// The map owns each WidgetState through a unique_ptr, so a WidgetState pointer survives a rehash
// and dies only when release drops the entry. The map itself is never freed, so a window that goes
// during static destruction still finds it.
std::unordered_map<Hwnd, std::unique_ptr<WidgetState>>& states() {
    static auto* instance = new std::unordered_map<Hwnd, std::unique_ptr<WidgetState>>;
    return *instance;
}

// Top-level windows, most recently activated or shown first.
std::vector<Hwnd>& zOrder() {
    static auto* instance = new std::vector<Hwnd>;
    return *instance;
}

Qt::WindowFlags topLevelFlags(DWORD style, DWORD exStyle, bool owned) {
    // An owned window is a dialog to the desktop: kept above its owner, no
    // taskbar button of its own.
    Qt::WindowFlags flags = (exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : owned ? Qt::Dialog : Qt::Window;
    // The program's windows draw their own title bars and frames.
    if ((style & WS_CAPTION) != WS_CAPTION) flags |= Qt::FramelessWindowHint;
    if (exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
    if (exStyle & WS_EX_NOACTIVATE) flags |= Qt::WindowDoesNotAcceptFocus;
    return flags;
}

// Sends WM_SIZE and WM_MOVE only for what differs from the last report. Both Qt's Resize and Move
// events and the functions here that change geometry lead to it, and whichever comes second finds
// nothing left to send.
void sendSizeAndMove(WidgetState& state) {
    QWidget* widget = state.widget;
    if (widget == nullptr) return;
    const QSize size = widget->size();
    const QPoint position = widget->geometry().topLeft();
    const Hwnd hwnd = state.hwnd;
    if (size != state.reportedSize) {
        // Recorded before the call, because the procedure may resize the window and come back in
        // here; the nested call must compare with this size, not with the older one.
        state.reportedSize = size;
        callWindowProcedure(hwnd, WM_SIZE, state.minimized ? SIZE_MINIMIZED : SIZE_RESTORED,
                            makeLParam(size.width(), size.height()));
    }
    // The WM_SIZE handler may have destroyed the window, so the state is looked up again rather
    // than used through the old reference.
    WidgetState* again = widgetState(hwnd);
    if (again != nullptr && position != again->reportedPosition) {
        again->reportedPosition = position;
        callWindowProcedure(hwnd, WM_MOVE, 0, makeLParam(position.x(), position.y()));
    }
}

// The function window of createWindow(params, handler); the layer owns it.
class HandlerWindow final : public Window {
public:
    // Must be allocated with new and not deleted from outside once it has a handle, because it
    // deletes itself at the end of WM_NCDESTROY.
    explicit HandlerWindow(MessageHandler handler) : handler_(std::move(handler)) {}
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The handle is kept from WM_DESTROY on, so that the handler still gets it with
        // WM_NCDESTROY, whatever hwnd() returns by then.
        if (message == WM_DESTROY) handle_ = hwnd();
        const Hwnd self = message == WM_NCDESTROY ? handle_ : hwnd();
        const LRESULT result = handler_(self, message, wParam, lParam);
        // From here on no member may be touched; the result is a local variable and outlives the
        // object.
        if (message == WM_NCDESTROY) delete this;
        return result;
    }

private:
    MessageHandler handler_;
    Hwnd handle_ = 0;
};

// A hook for the message core. The window gives up the capture and is hidden before anything below
// it goes, so its descendants do not vanish from the screen one by one.
void destroyDescendants(Hwnd hwnd) {
    WidgetState* state = widgetState(hwnd);
    if (state == nullptr) return;
    if (getCapture() == hwnd) releaseCapture();
    if (state->widget != nullptr) state->widget->hide();
    // Owned top-level windows and children go first, as on Windows.
    std::vector<Hwnd> owned;
    // The handles are collected first: destroyWindow leads to release, which erases from this same
    // map and would upset the running loop.
    for (const auto& [handle, other] : states()) {
        if (handle != hwnd && other->parent == hwnd && isTopLevel(*other)) owned.push_back(handle);
    }
    for (Hwnd window : owned) destroyWindow(window);
    // Destroying owned windows runs their procedures, and one of those may have destroyed this
    // window too.
    if ((state = widgetState(hwnd)) == nullptr) return;
    // A copy, because each child's release takes the child out of its parent's list.
    const std::vector<Hwnd> children = state->children;
    for (Hwnd child : children) destroyWindow(child);
}

void release(Hwnd hwnd);

}  // namespace

// The pointer is good until the window is released. Code that runs a window procedure in between,
// directly or through sendMessage, setFocus or destroyWindow, has to look the state up again, as
// the callers here do.
WidgetState* widgetState(Hwnd hwnd) {
    if (hwnd == 0 || !isMainThread()) return nullptr;
    const auto found = states().find(hwnd);
    return found == states().end() ? nullptr : found->second.get();
}

bool isTopLevel(const WidgetState& state) { return (state.style & WS_CHILD) == 0; }

// The order list also holds hidden windows. The filter asks Qt whether the widget is visible, not
// the WS_VISIBLE bit.
std::vector<Hwnd> topLevelZOrder() {
    std::vector<Hwnd> visible;
    for (Hwnd hwnd : zOrder()) {
        const WidgetState* state = widgetState(hwnd);
        if (state != nullptr && state->widget != nullptr && state->widget->isVisible()) visible.push_back(hwnd);
    }
    return visible;
}

// Erasing first keeps each handle in the list once: with A, B, C in order, raising C gives C, A,
// B. A handle that was not listed is simply put in front.
void raiseTopLevel(Hwnd hwnd) {
    auto& order = zOrder();
    std::erase(order, hwnd);
    order.insert(order.begin(), hwnd);
}

void attachToOwner(WidgetState& state) {
    // Tool windows (tooltips) float above everything already, and a
    // desktop that took one for a dialog of its owner would hand it the focus.
    if (!isTopLevel(state) || state.widget == nullptr || (state.exStyle & WS_EX_TOOLWINDOW)) return;
    const WidgetState* owner = widgetState(getTopLevel(state.parent));
    if (owner == nullptr || owner->widget == nullptr || owner == &state) return;
    // Both need their native windows for the desktop to hear of the link.
    owner->widget->winId();
    state.widget->winId();
    QWindow* window = state.widget->windowHandle();
    QWindow* ownerWindow = owner->widget->windowHandle();
    if (window != nullptr && ownerWindow != nullptr && window->transientParent() != ownerWindow) {
        window->setTransientParent(ownerWindow);
    }
}

void markModal(Hwnd dialog) {
    WidgetState* state = widgetState(dialog);
    if (state == nullptr || state->widget == nullptr || !isTopLevel(*state) || state->parent == 0) return;
    // Its link to the owner is made as it shows (showWindow).
    state->widget->setWindowModality(Qt::WindowModal);
}

namespace {

// The visible window owned by owner that was activated or shown last; 0
// for none. Tool windows (tooltips) are never activated, so never count.
Hwnd newestOwnedBy(Hwnd owner) {
    for (Hwnd candidate : topLevelZOrder()) {
        const WidgetState* state = widgetState(candidate);
        if (candidate != owner && state->parent != 0 && getTopLevel(state->parent) == owner && !state->minimized &&
            !(state->exStyle & WS_EX_TOOLWINDOW)) {
            return candidate;
        }
    }
    return 0;
}

}  // namespace

Hwnd lastActivePopup(Hwnd topLevel) {
    Hwnd current = topLevel;
    // Each step goes to a window owned by the one before, so the windows there are bound it.
    for (std::size_t steps = states().size(); steps > 0; --steps) {
        const WidgetState* state = widgetState(current);
        if (state == nullptr || !(state->style & WS_DISABLED)) return current;
        const Hwnd popup = newestOwnedBy(current);
        if (popup == 0) return current;
        current = popup;
    }
    return current;
}

// A window class's background brush: the dialog face colour.
COLORREF defaultBackground() { return getSysColor(COLOR_BTNFACE); }

bool offscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

void showTitle(WidgetState& state) {
    // A top-level window's text is its title on the desktop (task bar, window switcher).
    if (isTopLevel(state) && state.widget != nullptr) {
        state.widget->setWindowTitle(decodeText(state.text.c_str(), static_cast<int>(state.text.size())));
    }
}

QIcon qtIconOf(Hicon icon) {
    QIcon made;
    const IconObject* object = icon != 0 ? DrawingRegistry::instance().icon(icon) : nullptr;
    if (object == nullptr) return made;
    for (const QImage& image : object->images) made.addPixmap(QPixmap::fromImage(image));
    return made;
}

namespace {

// A hook for the message core that ends the life of the state. After a regular destruction
// destroyDescendants has already emptied the list of children, and the loop below has nothing to
// do.
void release(Hwnd hwnd) {
    const auto found = states().find(hwnd);
    if (found == states().end()) return;
    // A window object deleted without DestroyWindow still takes its children
    // (separate objects, so they get their messages) along.
    const std::vector<Hwnd> children = found->second->children;
    for (Hwnd child : children) destroyWindow(child);
    if (states().find(hwnd) == states().end()) return;
    // Looked up afresh, since the children's destruction changed the map and may have released
    // this window as well.
    const auto entry = states().find(hwnd);
    // The state leaves the map before the cleanup, so widgetState already returns nullptr for this
    // handle, while the object itself stays alive until the function ends.
    std::unique_ptr<WidgetState> state = std::move(entry->second);
    states().erase(entry);
    std::erase(zOrder(), hwnd);
    // For an owned top-level window the parent is its owner, whose children list does not contain
    // it, so the erase does nothing.
    if (WidgetState* parent = widgetState(state->parent)) std::erase(parent->children, hwnd);
    forgetInputState(hwnd);
    forgetSystemMenu(hwnd);
    forgetNotifyIcons(hwnd);
    if (state->widget != nullptr) {
        // With its handle set to 0 the widget passes events straight to QWidget and paints
        // nothing, so neither the hide below nor an event before the deferred deletion reaches a
        // window procedure.
        state->widget->detach();
        state->widget->hide();
        // Later: the widget may be the one whose event is being handled now.
        state->widget->deleteLater();
    }
}

}  // namespace

Hwnd createWidgetWindow(Window& window, const WindowSpec& params, bool* registered) {
    if (registered != nullptr) *registered = false;
    if (!guiAvailable()) return 0;
    // A program that made its own GUI application and called initialize() gets them here.
    installGuiHooks();
    WidgetState* parentState = widgetState(params.parent);
    const bool child = (params.style & WS_CHILD) != 0;
    if (child && parentState == nullptr) return 0;
    if (params.parent != 0 && parentState == nullptr) return 0;

    const Hwnd hwnd = window.create();
    if (hwnd == 0) return 0;
    if (registered != nullptr) *registered = true;
    auto owned = std::make_unique<WidgetState>();
    WidgetState& state = *owned;
    state.hwnd = hwnd;
    state.window = &window;
    state.style = params.style;
    state.exStyle = params.exStyle;
    state.classStyle = params.classStyle;
    state.id = params.id;
    state.parent = params.parent;
    state.text = params.text;
    state.widget = child ? new WindowWidget(hwnd, parentState->widget, Qt::Widget)
                         : new WindowWidget(hwnd, nullptr, topLevelFlags(params.style, params.exStyle, params.parent != 0));
    // Never activated means not when it shows either.
    if (params.exStyle & WS_EX_NOACTIVATE) state.widget->setAttribute(Qt::WA_ShowWithoutActivating);
    state.widget->setGeometry(params.x, params.y, std::max(0, params.width), std::max(0, params.height));
    if (child) {
        parentState->children.push_back(hwnd);
        // Hidden until shown below, so that a child made after its parent
        // appeared does not show before its WM_CREATE has run.
        state.widget->setVisible(false);
    } else {
        zOrder().push_back(hwnd);
    }
    showTitle(state);
    states().emplace(hwnd, std::move(owned));

    if (callWindowProcedure(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&params)) == -1) {
        destroyWindow(hwnd);
        return 0;
    }
    WidgetState* created = widgetState(hwnd);
    if (created == nullptr) return 0;  // destroyed during WM_CREATE
    if (created->style & WS_DISABLED) created->widget->setEnabled(false);
    sendSizeAndMove(*created);
    if ((created = widgetState(hwnd)) == nullptr) return 0;
    if (created->style & WS_VISIBLE) {
        created->style &= ~WS_VISIBLE;
        showWindow(hwnd, child ? SW_SHOW : SW_SHOWNORMAL);
    }
    return isWindow(hwnd) ? hwnd : 0;
}

void onGeometryChange(WidgetState& state) { sendSizeAndMove(state); }

// Asks the target first and stops after its top-level window, so the owner of a dialog is not
// asked. A window without a widget is asked alone, as it has no parent to go on to.
bool preTranslate(Msg& message) {
    for (Hwnd hwnd = message.hwnd; hwnd != 0;) {
        WidgetState* state = widgetState(hwnd);
        Window* window = windowFromHandle(hwnd);
        if (window != nullptr && window->PreTranslateMessage(message)) return true;
        if (state == nullptr || isTopLevel(*state)) break;
        hwnd = state->parent;
    }
    return false;
}

// Runs on every widget window creation; setting the same functions again changes nothing.
void installGuiHooks() {
    GuiHooks hooks;
    hooks.preTranslate = &preTranslate;
    hooks.destroyDescendants = &destroyDescendants;
    hooks.release = &release;
    setGuiHooks(hooks);
}

}  // namespace detail

using detail::WidgetState;
using detail::widgetState;
using detail::callWindowProcedure;

bool guiAvailable() {
    // The cast also yields nullptr when there is no application object, or when it is a
    // QCoreApplication or QGuiApplication, which cannot carry widgets.
    return detail::isMainThread() && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

bool onScreen() { return guiAvailable() && !detail::offscreen(); }

Hwnd Window::create(const WindowSpec& params) {
    // One object stands for one window at a time, so an object that still has a handle is refused.
    if (hwnd_ != 0) return 0;
    return detail::createWidgetWindow(*this, params, nullptr);
}

LRESULT Window::defaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return defWindowProc(hwnd_, message, wParam, lParam);
}

// An empty handler is turned down before anything is allocated. Afterwards the registered flag,
// not the returned handle, decides about the deletion, since a result of 0 can also mean that the
// object is already gone.
Hwnd createWindow(const WindowSpec& params, MessageHandler handler) {
    if (!handler || !guiAvailable()) return 0;
    auto* window = new detail::HandlerWindow(std::move(handler));
    bool registered = false;
    const Hwnd hwnd = detail::createWidgetWindow(*window, params, &registered);
    // A registered window deleted itself on WM_NCDESTROY if it failed; one
    // that never got a handle is still ours.
    if (!registered) delete window;
    return hwnd;
}

bool moveWindow(Hwnd hwnd, int x, int y, int width, int height, bool repaint) {
    return setWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// The unnamed second handle is ignored: without SWP_NOZORDER a top-level window goes to the top,
// and the order of children does not change.
bool setWindowPos(Hwnd hwnd, Hwnd, int x, int y, int width, int height, UINT flags) {
    WidgetState* state = widgetState(hwnd);
    if (state == nullptr || state->widget == nullptr) return false;
    QWidget* widget = state->widget;
    QRect geometry = widget->geometry();
    if (!(flags & SWP_NOMOVE)) geometry.moveTopLeft(QPoint(x, y));
    if (!(flags & SWP_NOSIZE)) geometry.setSize(QSize(std::max(0, width), std::max(0, height)));
    const bool resized = geometry.size() != widget->size();
    if (geometry != widget->geometry()) widget->setGeometry(geometry);
    // Only a new size calls for painting; after a mere move the backing image still fits.
    if (resized && !(flags & SWP_NOREDRAW)) invalidateRect(hwnd, nullptr, true);
    // Reports at once, without waiting for Qt's events. Going from 300x200 to 400x200 sends
    // WM_SIZE here if Qt has not caused it yet, and a later Resize event finds 400x200 already
    // reported.
    detail::onGeometryChange(*state);
    // Still a success: the placement was done, and a handler destroyed the window afterwards.
    if ((state = widgetState(hwnd)) == nullptr) return true;
    if (flags & SWP_SHOWWINDOW) showWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) showWindow(hwnd, SW_HIDE);
    if (!(flags & SWP_NOZORDER) && isTopLevel(*state)) {
        detail::raiseTopLevel(hwnd);
        if (!detail::offscreen()) state->widget->raise();
    }
    return true;
}

// Hands the move to the compositor, on Wayland only. Elsewhere, and before the widget has a native
// window, it returns false and nothing moves.
bool startSystemMove(Hwnd hwnd) {
    const WidgetState* state = widgetState(getTopLevel(hwnd));
    if (state == nullptr || state->widget == nullptr) return false;
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return false;
    QWindow* window = state->widget->windowHandle();
    return window != nullptr && window->startSystemMove();
}

RECT getWindowRect(Hwnd hwnd) {
    const WidgetState* state = widgetState(hwnd);
    if (state == nullptr || state->widget == nullptr) return {};
    // A top-level window's client area (its geometry, without a desktop frame) is its rectangle.
    const QPoint origin = isTopLevel(*state) ? state->widget->geometry().topLeft() : state->widget->mapToGlobal(QPoint(0, 0));
    // Right and bottom lie just outside: an origin of 100,50 and a size of 200x80 give 100, 50,
    // 300, 130.
    return RECT{origin.x(), origin.y(), origin.x() + state->widget->width(), origin.y() + state->widget->height()};
}

RECT getClientRect(Hwnd hwnd) {
    const WidgetState* state = widgetState(hwnd);
    if (state == nullptr || state->widget == nullptr) return {};
    return RECT{0, 0, state->widget->width(), state->widget->height()};
}

// The window's corner serves as the client origin because the client area covers the whole widget.
// For an unknown handle the rectangle is empty and the point comes back unchanged.
POINT clientToScreen(Hwnd hwnd, POINT point) {
    const RECT rect = getWindowRect(hwnd);
    return POINT{point.x + rect.left, point.y + rect.top};
}

POINT screenToClient(Hwnd hwnd, POINT point) {
    const RECT rect = getWindowRect(hwnd);
    return POINT{point.x - rect.left, point.y - rect.top};
}

bool showWindow(Hwnd hwnd, int command) {
    WidgetState* state = widgetState(hwnd);
    if (state == nullptr || state->widget == nullptr) return false;
    const bool wasVisible = (state->style & WS_VISIBLE) != 0;
    const bool topLevel = detail::isTopLevel(*state);
    switch (command) {
    case SW_HIDE:
        if (!wasVisible) return false;
        callWindowProcedure(hwnd, WM_SHOWWINDOW, 0, 0);
        if ((state = widgetState(hwnd)) == nullptr) return wasVisible;
        state->style &= ~WS_VISIBLE;
        state->widget->hide();
        if (getCapture() == hwnd) releaseCapture();
        if (topLevel && getActiveWindow() == hwnd) detail::activateNext(hwnd);
        return wasVisible;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        if (!topLevel) return wasVisible;
        state->style |= WS_VISIBLE | WS_MINIMIZE;
        state->minimized = true;
        state->widget->showMinimized();
        state->reportedSize = QSize(-1, -1);
        detail::onGeometryChange(*state);
        if (getActiveWindow() == hwnd) detail::activateNext(hwnd);
        return wasVisible;
    default:
        break;
    }
    // Minimized by the program, or by the desktop (its taskbar, its keys).
    const bool minimized = state->minimized || state->widget->isMinimized();
    const bool restore = minimized && (command == SW_RESTORE || command == SW_SHOWNORMAL);
    if (!wasVisible) {
        callWindowProcedure(hwnd, WM_SHOWWINDOW, 1, 0);
        if ((state = widgetState(hwnd)) == nullptr) return wasVisible;
    }
    state->style |= WS_VISIBLE;
    if (topLevel && state->parent != 0) detail::attachToOwner(*state);
    if (restore) {
        state->minimized = false;
        state->style &= ~WS_MINIMIZE;
        state->widget->showNormal();
        state->reportedSize = QSize(-1, -1);
        detail::onGeometryChange(*state);
        if ((state = widgetState(hwnd)) == nullptr) return wasVisible;
    } else {
        state->widget->show();
    }
    if (topLevel) {
        detail::raiseTopLevel(hwnd);
        if (command != SW_SHOWNA && command != SW_SHOWNOACTIVATE) setActiveWindow(hwnd);
    }
    return wasVisible;
}

// A window counts as visible only if it and each parent up to the top-level window have
// WS_VISIBLE. The owner's visibility plays no part, and a minimized window still counts.
bool isWindowVisible(Hwnd hwnd) {
    for (const WidgetState* state = widgetState(hwnd); state != nullptr; state = widgetState(state->parent)) {
        if (!(state->style & WS_VISIBLE)) return false;
        if (detail::isTopLevel(*state)) return true;
    }
    return false;
}

bool isIconic(Hwnd hwnd) {
    const WidgetState* state = widgetState(hwnd);
    return state != nullptr && state->minimized;
}

bool enableWindow(Hwnd hwnd, bool enable) {
    WidgetState* state = widgetState(hwnd);
    if (state == nullptr) return false;
    const bool wasDisabled = (state->style & WS_DISABLED) != 0;
    // Nothing changes, so no WM_ENABLE is sent: disabling a window that is already disabled
    // returns true here.
    if (wasDisabled == !enable) return wasDisabled;
    if (enable) {
        state->style &= ~WS_DISABLED;
    } else {
        // The bit is set before capture and focus are given up, so handlers that run meanwhile
        // already see a disabled window.
        state->style |= WS_DISABLED;
        if (getCapture() == hwnd) releaseCapture();
        // A disabled window cannot keep the keyboard focus.
        if (getFocus() == hwnd) setFocus(0);
    }
    // Moving the focus away can run window procedures, so the state is looked up again.
    if (WidgetState* again = widgetState(hwnd); again != nullptr && again->widget != nullptr) {
        again->widget->setEnabled(enable);
    }
    callWindowProcedure(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    invalidateRect(hwnd, nullptr, true);
    return wasDisabled;
}

bool isWindowEnabled(Hwnd hwnd) {
    const WidgetState* state = widgetState(hwnd);
    return state != nullptr && !(state->style & WS_DISABLED);
}

Hwnd getParent(Hwnd hwnd) {
    const WidgetState* state = widgetState(hwnd);
    if (state == nullptr) return 0;
    // GetParent gives a pop-up's owner, and nothing for other top-level windows.
    if (detail::isTopLevel(*state) && !(state->style & WS_POPUP)) return 0;
    return state->parent;
}

Hwnd getTopLevel(Hwnd hwnd) {
    const WidgetState* state = widgetState(hwnd);
    while (state != nullptr && !detail::isTopLevel(*state)) state = widgetState(state->parent);
    return state == nullptr ? 0 : state->hwnd;
}

int getDlgCtrlId(Hwnd hwnd) {
    const WidgetState* state = widgetState(hwnd);
    return state == nullptr ? 0 : state->id;
}

// Searches direct children only; if several share the id, the one created first wins.
Hwnd getDlgItem(Hwnd parent, int id) {
    const WidgetState* state = widgetState(parent);
    if (state == nullptr) return 0;
    for (Hwnd child : state->children) {
        if (const WidgetState* other = widgetState(child); other != nullptr && other->id == id) return child;
    }
    return 0;
}

// Returns a copy, so a caller may create or destroy children while going through it.
std::vector<Hwnd> childWindows(Hwnd parent) {
    const WidgetState* state = widgetState(parent);
    return state == nullptr ? std::vector<Hwnd>{} : state->children;
}

// Goes depth first: children A and B, with A1 inside A, give A, A1, B. The parent itself is not in
// the list.
std::vector<Hwnd> enumChildWindows(Hwnd parent) {
    std::vector<Hwnd> all;
    for (Hwnd child : childWindows(parent)) {
        all.push_back(child);
        const std::vector<Hwnd> below = enumChildWindows(child);
        all.insert(all.end(), below.begin(), below.end());
    }
    return all;
}

bool setWindowText(Hwnd hwnd, const std::string& text) {
    if (widgetState(hwnd) == nullptr) return false;
    // Goes through the window procedure, so a control can handle its text itself. The pointer is
    // valid only during the call, and the text ends at its first null character.
    return sendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0;
}

std::string getWindowText(Hwnd hwnd) {
    if (widgetState(hwnd) == nullptr) return {};
    const auto length = static_cast<std::size_t>(std::max<LRESULT>(0, sendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)));
    // One byte more than the length, for the terminator that WM_GETTEXT writes: "Save" needs 5
    // bytes and comes back with 4.
    std::string text(length + 1, '\0');
    const auto copied = static_cast<std::size_t>(
        std::max<LRESULT>(0, sendMessage(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    // Cuts off the terminator and also keeps the result within the announced length if a procedure
    // reports more.
    text.resize(std::min(copied, length));
    return text;
}

std::intptr_t getWindowLong(Hwnd hwnd, int index) {
    const WidgetState* state = widgetState(hwnd);
    if (state == nullptr) return 0;
    switch (index) {
    case GWL_STYLE: return static_cast<std::intptr_t>(state->style);
    case GWL_EXSTYLE: return static_cast<std::intptr_t>(state->exStyle);
    case GWL_ID: return state->id;
    case GWL_USERDATA: return state->userData;
    default: return 0;
    }
}

std::intptr_t setWindowLong(Hwnd hwnd, int index, std::intptr_t value) {
    WidgetState* state = widgetState(hwnd);
    if (state == nullptr) return 0;
    const std::intptr_t previous = getWindowLong(hwnd, index);
    switch (index) {
    case GWL_STYLE:
        state->style = static_cast<DWORD>(value);
        break;
    case GWL_EXSTYLE: {
        const DWORD old = state->exStyle;
        state->exStyle = static_cast<DWORD>(value);
        // A tool window (no taskbar entry) is a window kind of its own in Qt.
        if (detail::isTopLevel(*state) && ((old ^ state->exStyle) & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE)) &&
            state->widget != nullptr) {
            const bool shown = state->widget->isVisible();
            state->widget->setWindowFlags(detail::topLevelFlags(state->style, state->exStyle, state->parent != 0));
            if (shown) state->widget->show();
        }
        break;
    }
    case GWL_ID:
        state->id = static_cast<int>(value);
        break;
    case GWL_USERDATA:
        state->userData = value;
        break;
    default:
        return 0;
    }
    return previous;
}

LRESULT defWindowProc(Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WidgetState* state = widgetState(hwnd);
    if (state == nullptr) return 0;
    switch (message) {
    case WM_CLOSE:
        destroyWindow(hwnd);
        return 0;
    case WM_PAINT: {
        PaintInfo paint;
        beginPaint(hwnd, paint);
        endPaint(hwnd, paint);
        return 0;
    }
    case WM_ERASEBKGND:
        detail::eraseWithDefault(*state);
        return 1;
    case WM_SETTEXT:
        state->text = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
        detail::showTitle(*state);
        invalidateRect(hwnd, nullptr, true);
        return 1;
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(state->text.size());
    case WM_GETTEXT: {
        if (wParam == 0 || lParam == 0) return 0;
        const std::size_t count = std::min<std::size_t>(wParam - 1, state->text.size());
        char* buffer = reinterpret_cast<char*>(lParam);
        std::copy_n(state->text.data(), count, buffer);
        buffer[count] = '\0';
        return static_cast<LRESULT>(count);
    }
    case WM_SETFONT:
        state->font = static_cast<Hfont>(wParam);
        if (lParam != 0) invalidateRect(hwnd, nullptr, true);
        return 0;
    case WM_GETFONT:
        return static_cast<LRESULT>(state->font);
    case WM_SETICON: {
        Hicon& slot = wParam == ICON_SMALL ? state->smallIcon : state->bigIcon;
        const Hicon previous = std::exchange(slot, static_cast<Hicon>(lParam));
        // The desktop shows one icon of a window in its sizes (task bar,
        // window switcher): both images go into it, the large one first.
        if (detail::isTopLevel(*state) && state->widget != nullptr) {
            QIcon shown = detail::qtIconOf(state->bigIcon);
            const QIcon small = detail::qtIconOf(state->smallIcon);
            for (const QSize& size : small.availableSizes()) shown.addPixmap(small.pixmap(size));
            state->widget->setWindowIcon(shown);
        }
        return static_cast<LRESULT>(previous);
    }
    case WM_GETICON:
        return static_cast<LRESULT>(wParam == ICON_SMALL ? state->smallIcon : state->bigIcon);
    case WM_SETCURSOR:
        // The parent decides first; otherwise the class cursor, the arrow.
        if (!detail::isTopLevel(*state) && sendMessage(state->parent, WM_SETCURSOR, wParam, lParam) != 0) return 1;
        if ((state = widgetState(hwnd)) != nullptr && state->widget != nullptr) {
            state->widget->setCursor(Qt::ArrowCursor);
        }
        return 0;
    case WM_RBUTTONUP: {
        // The right button's release asks for a context menu at the screen point.
        const POINT screen = clientToScreen(hwnd, POINT{xFromLParam(lParam), yFromLParam(lParam)});
        sendMessage(hwnd, WM_CONTEXTMENU, hwnd, makeLParam(screen.x, screen.y));
        return 0;
    }
    case WM_CONTEXTMENU:
        if (!detail::isTopLevel(*state)) return sendMessage(state->parent, WM_CONTEXTMENU, wParam, lParam);
        return 0;
    case WM_MOUSEWHEEL:
        // A control that does not scroll leaves the wheel to the window around it.
        if (!detail::isTopLevel(*state)) return sendMessage(state->parent, WM_MOUSEWHEEL, wParam, lParam);
        return 0;
    case WM_ACTIVATE:
        if (loWord(wParam) != WA_INACTIVE && !state->minimized) detail::restoreFocus(*state);
        return 0;
    case WM_SYSCOMMAND:
        switch (static_cast<UINT>(wParam & 0xFFF0)) {
        case SC_CLOSE: sendMessage(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: showWindow(hwnd, SW_MINIMIZE); break;
        case SC_RESTORE: showWindow(hwnd, SW_RESTORE); break;
        default: break;  // no interactive move, size or maximize for borderless windows
        }
        return 0;
    default:
        return 0;
    }
}

}  // namespace platform
