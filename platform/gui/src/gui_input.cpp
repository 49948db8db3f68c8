// Input as user32 delivered it: Qt's mouse and key events become window
// messages aimed the Windows way (the capture window, else the window under
// the cursor; the focus window for keys), each offered for pre-translation
// first. Capture, mouse-leave notices, double clicks, focus and activation
// are kept here rather than taken from Qt, so that they behave alike on a
// desktop and on the offscreen platform.

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "core/src/core_internal.h"
#include "gui_state.h"
#include "platform/gui.h"
#include "platform/messaging.h"

namespace platform {

namespace detail {

namespace {

// The last button press, kept to recognise a double click. A zero hwnd means there is no press to
// pair with.
struct LastClick {
    Hwnd hwnd = 0;
    Qt::MouseButton button = Qt::NoButton;
    quint64 timestamp = 0;
    QPoint position;
};

// One instance serves all windows. It holds plain handles, so a handle can outlive its window:
// getters check it with widgetState, and forgetInputState clears it.
struct InputState {
    Hwnd capture = 0;
    Hwnd focus = 0;
    Hwnd active = 0;
    // Windows waiting for one WM_MOUSELEAVE, each listed once; the trackingLeave flag in the
    // window's state mirrors this list.
    std::vector<Hwnd> tracking;
    // Screen coordinates of the last known cursor position. Hit testing reads this and does not
    // ask the system.
    QPoint cursor;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    LastClick lastClick;
    QEvent::Type lastMouseEvent = QEvent::None;  // tells Qt's double-click event from a second press
    // The Qt event behind the message being delivered, for passToNative.
    QEvent* current = nullptr;
    // Set once the current event has been handed to the native widget, so that it is not handed
    // over twice.
    bool currentForwarded = false;
    // True only while passToNative is sending its copy; the editor's event filter reads it through
    // isForwardedEvent.
    bool forwarding = false;
};

InputState& input() {
    static InputState state;
    return state;
}

// Sets the Qt event behind the messages delivered in this scope.
class CurrentEvent {
public:
    // The outer values are saved because a handler may run a modal loop, which delivers further
    // events before this one is finished. A new event starts out as not forwarded.
    explicit CurrentEvent(QEvent* event)
        : savedEvent_(input().current), savedForwarded_(input().currentForwarded) {
        input().current = event;
        input().currentForwarded = false;
    }
    // Gives the interrupted outer delivery its own event back, so it can still forward it.
    ~CurrentEvent() {
        input().current = savedEvent_;
        input().currentForwarded = savedForwarded_;
    }
    CurrentEvent(const CurrentEvent&) = delete;
    CurrentEvent& operator=(const CurrentEvent&) = delete;

private:
    QEvent* savedEvent_;
    bool savedForwarded_;
};

// The style bit is the window's own wish; Qt's isVisible also turns false when a parent is hidden.
bool showsOnScreen(const WidgetState& state) {
    return (state.style & WS_VISIBLE) && state.widget != nullptr && state.widget->isVisible();
}

// Returns the deepest window at the point. A disabled or hidden child answers 0, so the search
// goes on to the sibling beneath it and finally to the parent.
Hwnd hitTest(Hwnd hwnd, QPoint global) {
    const WidgetState* state = widgetState(hwnd);
    if (state == nullptr || !showsOnScreen(*state) || (state->style & WS_DISABLED)) return 0;
    const RECT rect = getWindowRect(hwnd);
    if (!ptInRect(rect, POINT{global.x(), global.y()})) return 0;
    // Later children lie above earlier ones, as Qt paints them.
    for (auto it = state->children.rbegin(); it != state->children.rend(); ++it) {
        if (const Hwnd below = hitTest(*it, global)) return below;
    }
    return hwnd;
}

// The flags describe the buttons held after the event, as Qt reports them: a left release no
// longer carries MK_LBUTTON.
WPARAM mouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    WPARAM flags = 0;
    if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
    return flags;
}

// The window that gets mouse messages now.
Hwnd mouseTarget() { return input().capture != 0 ? input().capture : windowFromPoint(getCursorPos()); }

// Every window that asked for a leave notice and no longer gets the mouse hears of it once.
void checkLeave(Hwnd target) {
    auto& tracking = input().tracking;
    // Collected first, because erasing from the tracking list while walking it would break the
    // iteration.
    std::vector<Hwnd> left;
    for (Hwnd hwnd : tracking) {
        if (hwnd != target) left.push_back(hwnd);
    }
    for (Hwnd hwnd : left) {
        std::erase(tracking, hwnd);
        // The request is used up before the notice is posted; a window that wants another must
        // call trackMouseEvent again.
        if (WidgetState* state = widgetState(hwnd)) state->trackingLeave = false;
        postMessage(hwnd, WM_MOUSELEAVE, 0, 0);
    }
}

// Letters, digits and function keys run in sequence in both numberings: Key_C is 'A' + 2, which is
// 'C'. Other keys without an entry give 0, but their characters still follow as WM_CHAR.
int virtualKey(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab. Both become VK_TAB, and the dialog keys read Shift
    // separately through getKeyState.
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    default: return 0;
    }
}

// askDesktop: the program activates the window and asks the desktop to
// follow; without it the desktop has done so already and is only heard.
void activate(Hwnd topLevel, int how, bool askDesktop = true) {
    InputState& in = input();
    const Hwnd old = in.active;
    if (old == topLevel) return;
    if (WidgetState* oldState = widgetState(old)) {
        if (in.focus != 0 && getTopLevel(in.focus) == old) oldState->lastFocus = in.focus;
    }
    in.active = topLevel;
    if (widgetState(old) != nullptr) callWindowProcedure(old, WM_ACTIVATE, makeWParam(WA_INACTIVE, 0), topLevel);
    // The focus does not stay in a window that is no longer active.
    if (in.focus != 0 && getTopLevel(in.focus) != topLevel) {
        const Hwnd lost = std::exchange(in.focus, 0);
        if (widgetState(lost) != nullptr) callWindowProcedure(lost, WM_KILLFOCUS, 0, 0);
    }
    WidgetState* state = widgetState(topLevel);
    if (state == nullptr || in.active != topLevel) return;
    raiseTopLevel(topLevel);
    if (askDesktop && state->widget != nullptr && state->widget->isVisible() && !offscreen()) {
        state->widget->raise();
        state->widget->activateWindow();
    }
    callWindowProcedure(topLevel, WM_ACTIVATE, makeWParam(how, state->minimized ? 1 : 0), old);
}

}  // namespace

bool isForwardedEvent() { return input().forwarding; }

namespace {
std::map<int, MouseObserver>& observers() {
    // Allocated once and not freed, so the map can still be used while other static objects are
    // being destroyed at exit.
    static auto* instance = new std::map<int, MouseObserver>;
    return *instance;
}
}  // namespace

int addMouseObserver(MouseObserver observer) {
    // Ids start at 1 and are not reused, so 0 can stand for no observer and an old id cannot
    // remove a newer one.
    static int next = 1;
    observers().emplace(next, std::move(observer));
    return next++;
}

void removeMouseObserver(int id) { observers().erase(id); }

// False also when no key event is being delivered, which is how the text field recognises a
// character sent by the program. Ctrl+C carries the control character 3 and counts as having no
// text.
bool currentKeyHasText() {
    const QEvent* event = input().current;
    if (event == nullptr || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)) return false;
    const QString text = static_cast<const QKeyEvent*>(event)->text();
    return !text.isEmpty() && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F;
}

// Clears the handles held in the input state. A window's lastFocus is not touched, so its readers
// must check it themselves.
void forgetInputState(Hwnd hwnd) {
    InputState& in = input();
    if (in.capture == hwnd) in.capture = 0;
    if (in.focus == hwnd) in.focus = 0;
    if (in.active == hwnd) in.active = 0;
    if (in.lastClick.hwnd == hwnd) in.lastClick.hwnd = 0;
    std::erase(in.tracking, hwnd);
}

// False means pre-translation used the message up and the window did not see it; onKeyEvent relies
// on this to drop the characters of a swallowed key.
bool deliverInput(Msg message) {
    if (preTranslate(message)) return false;
    callWindowProcedure(message.hwnd, message.message, message.wParam, message.lParam);
    return true;
}

void passToNative(Hwnd hwnd) {
    InputState& in = input();
    WidgetState* state = widgetState(hwnd);
    // Nothing is sent outside an input event, a second time for the same event, from within a
    // forward, or to a window without a native widget.
    if (in.current == nullptr || in.currentForwarded || in.forwarding || state == nullptr || state->native == nullptr) {
        return;
    }
    QWidget* native = state->native;
    // Both flags are set before sending: the first blocks a repeat, and the second makes the
    // editor's filter let the copy through.
    in.currentForwarded = true;
    in.forwarding = true;
    switch (in.current->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(in.current);
        const QPointF global = mouse->globalPosition();
        // A copy is needed because the original may have come to another widget, as under capture.
        // Its position is mapped into the native widget's own coordinates.
        QMouseEvent copy(mouse->type(), native->mapFromGlobal(global), global, mouse->button(), mouse->buttons(),
                         mouse->modifiers());
        QCoreApplication::sendEvent(native, &copy);
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(in.current);
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                       static_cast<quint16>(key->count()));
        QCoreApplication::sendEvent(native, &copy);
        break;
    }
    default:
        break;
    }
    // currentForwarded stays set until the CurrentEvent scope ends, so later messages of the same
    // event do not forward it again.
    in.forwarding = false;
}

// The widget Qt chose is ignored; the target comes from the capture or the cursor position.
void onMouseEvent(QWidget*, QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    InputState& in = input();
    const QPoint global = mouse->globalPosition().toPoint();
    // Must be stored before mouseTarget is called, which reads the cursor from here.
    in.cursor = global;
    in.buttons = mouse->buttons();
    in.modifiers = mouse->modifiers();
    const QEvent::Type previousType = std::exchange(in.lastMouseEvent, event->type());
    const Hwnd target = mouseTarget();
    checkLeave(target);
    if (target == 0) return;

    UINT message = 0;
    const bool left = mouse->button() == Qt::LeftButton;
    const bool right = mouse->button() == Qt::RightButton;
    switch (event->type()) {
    case QEvent::MouseMove:
        message = WM_MOUSEMOVE;
        break;
    case QEvent::MouseButtonDblClick:
        // Qt reports a fast second press as a double-click event, with or
        // (depending on its version) without a press event before it; the
        // press is counted once, by the rules below.
        if (previousType == QEvent::MouseButtonPress) return;
        [[fallthrough]];
    case QEvent::MouseButtonPress: {
        // Other buttons send no message of their own, though a held middle button still shows in
        // the key flags.
        if (!left && !right) return;
        message = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
        // A second press soon enough on the same window of a double-click
        // class is a double click, as the system counts it.
        LastClick& last = in.lastClick;
        const WidgetState* state = widgetState(target);
        const QPoint distance = global - last.position;
        // All conditions must hold: same window, same button, within the system's interval and at
        // most 2 pixels away on each axis. A press 3 pixels off starts a new first click.
        const bool second = last.hwnd == target && last.button == mouse->button() &&
                            mouse->timestamp() - last.timestamp <=
                                static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval()) &&
                            std::abs(distance.x()) <= 2 && std::abs(distance.y()) <= 2;
        if (second && state != nullptr && (state->classStyle & CS_DBLCLKS)) {
            message = left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
            // Forgetting the pair makes a third quick press a single click again, not a second
            // double click.
            last.hwnd = 0;
        } else {
            last = LastClick{target, mouse->button(), mouse->timestamp(), global};
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (!left && !right) return;
        message = left ? WM_LBUTTONUP : WM_RBUTTONUP;
        break;
    default:
        return;
    }

    // While a window has the capture, presses activate nothing and no cursor is asked for.
    if (in.capture == 0) {
        if (message != WM_MOUSEMOVE && message != WM_LBUTTONUP && message != WM_RBUTTONUP) {
            const Hwnd topLevel = getTopLevel(target);
            if (topLevel != in.active) activate(topLevel, WA_CLICKACTIVE);
            // Activation runs handlers that may have destroyed the target; the same check follows
            // each later step that runs foreign code.
            if (widgetState(target) == nullptr) return;
        }
        if (message != WM_LBUTTONUP && message != WM_RBUTTONUP) {
            callWindowProcedure(target, WM_SETCURSOR, target, makeLParam(HTCLIENT, static_cast<int>(message)));
            if (widgetState(target) == nullptr) return;
        }
    }
    const bool buttonDown = message != WM_MOUSEMOVE && message != WM_LBUTTONUP && message != WM_RBUTTONUP;
    const auto watching = observers();  // an observer may remove itself
    // Observers hear of the event before pre-translation, so they see a press even if it is then
    // swallowed.
    for (const auto& [id, observer] : watching) observer(target, POINT{global.x(), global.y()}, buttonDown);
    if (widgetState(target) == nullptr) return;
    // Converted only now, because the handlers above may have moved the window.
    const POINT local = screenToClient(target, POINT{global.x(), global.y()});
    // The scope covers just this delivery, so the activation and cursor messages above cannot
    // forward the event to a native widget.
    CurrentEvent current(event);
    deliverInput(Msg{target, message, mouseKeyFlags(mouse->buttons(), mouse->modifiers()), makeLParam(local.x, local.y)});
}

void onKeyEvent(QWidget*, QEvent* event) {
    auto* key = static_cast<QKeyEvent*>(event);
    InputState& in = input();
    in.modifiers = key->modifiers();
    // Without a focus window the keys go to the active one; with neither, the event is dropped.
    const Hwnd target = widgetState(in.focus) != nullptr ? in.focus : in.active;
    if (widgetState(target) == nullptr) return;
    const int vk = virtualKey(key->key());
    const bool alt = (key->modifiers() & Qt::AltModifier) != 0;
    CurrentEvent current(event);
    if (event->type() == QEvent::KeyRelease) {
        // The Windows flags of a release: repeat count 1, with bits 30 and 31 set for a key that
        // was down and is going up.
        deliverInput(Msg{target, alt ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(vk), static_cast<LPARAM>(0xC0000001u)});
        return;
    }
    // Bit 30 marks a key that was already down and bit 29 one pressed with Alt. A repeating Alt
    // key gives 0x60000001.
    const LPARAM flags = 1 | (key->isAutoRepeat() ? (1 << 30) : 0) | (alt ? (1 << 29) : 0);
    // A key swallowed by pre-translation is not translated into characters.
    if (!deliverInput(Msg{target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(vk), flags})) return;
    const QByteArray text = key->text().toUtf8();
    for (char c : text) {
        // Each UTF-8 byte travels in its own message: "é" arrives as 0xC3 and then 0xA9. The
        // unsigned cast keeps such bytes from becoming negative.
        deliverInput(Msg{target, alt ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), flags});
    }
}

void onTopLevelLeave(Hwnd topLevel) {
    // A captured mouse still belongs to its window outside the frame; releaseCapture sends the
    // overdue notices.
    if (input().capture != 0) return;
    std::vector<Hwnd> inside;
    for (Hwnd hwnd : input().tracking) {
        if (getTopLevel(hwnd) == topLevel) inside.push_back(hwnd);
    }
    for (Hwnd hwnd : inside) {
        std::erase(input().tracking, hwnd);
        if (WidgetState* state = widgetState(hwnd)) state->trackingLeave = false;
        postMessage(hwnd, WM_MOUSELEAVE, 0, 0);
    }
}

// Takes the first other top-level window in Z order that is neither minimized nor disabled. If
// there is none, no window is active.
void activateNext(Hwnd hwnd) {
    for (Hwnd other : topLevelZOrder()) {
        const WidgetState* state = widgetState(other);
        if (other != hwnd && state != nullptr && !state->minimized && !(state->style & WS_DISABLED)) {
            activate(other, WA_ACTIVE);
            return;
        }
    }
    activate(0, WA_ACTIVE);
}

void restoreFocus(WidgetState& topLevel) {
    const Hwnd focus = input().focus;
    // A focus already inside this window is left alone.
    if (focus != 0 && getTopLevel(focus) == topLevel.hwnd) return;
    const Hwnd remembered = topLevel.lastFocus;
    // The remembered control may have been destroyed, moved to another window or disabled; the
    // top-level window then takes the focus.
    if (remembered != 0 && getTopLevel(remembered) == topLevel.hwnd && isWindowEnabled(remembered)) {
        setFocus(remembered);
    } else {
        setFocus(topLevel.hwnd);
    }
}

void noteCursorPosition(QPoint global) { input().cursor = global; }

void onActivationChange(Hwnd hwnd, bool nowActive) {
    // Only a real desktop changes activation behind the program's back; on
    // the offscreen platform Qt's notices merely echo our own, late.
    if (offscreen()) return;
    if (nowActive) {
        // A window whose modal dialog runs takes no input: the desktop's
        // activation goes on to that dialog, as a click on the owner does on
        // Windows. Otherwise the desktop's choice is only taken note of:
        // asking it again would answer every late notice with another
        // request, and windows would swap activation for ever.
        const Hwnd target = lastActivePopup(hwnd);
        if (target == hwnd && (widgetState(hwnd)->style & WS_DISABLED)) {
            // Disabled with none of our windows over it: a box or file
            // dialog of the toolkit's runs over it, and takes the activation.
            if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal->isVisible()) {
                modal->raise();
                modal->activateWindow();
            }
        } else if (target != hwnd) {
            if (input().active != target) activate(target, WA_ACTIVE);
            if (WidgetState* state = widgetState(target); state != nullptr && state->widget != nullptr) {
                state->widget->raise();
                state->widget->activateWindow();
            }
        } else if (input().active != hwnd) {
            activate(hwnd, WA_ACTIVE, false);
        }
    }
    if (!nowActive && input().active == hwnd && QApplication::activeWindow() == nullptr) activate(0, WA_ACTIVE, false);
}

}  // namespace detail

using detail::input;
using detail::offscreen;
using detail::WidgetState;
using detail::widgetState;

// Returns the window that had the focus before the call. Passing 0 takes the focus away without
// giving it to another window, and an unknown handle changes nothing.
Hwnd setFocus(Hwnd hwnd) {
    auto& in = input();
    const Hwnd old = in.focus;
    if (hwnd != 0 && widgetState(hwnd) == nullptr) return 0;
    if (hwnd == old) return old;
    if (hwnd != 0) {
        const Hwnd topLevel = getTopLevel(hwnd);
        if (!isWindowVisible(topLevel)) {
            // A window not on screen yet gets the focus when it is activated.
            if (WidgetState* state = widgetState(topLevel)) state->lastFocus = hwnd;
            return old;
        }
        if (topLevel != in.active) {
            detail::activate(topLevel, WA_ACTIVE);
            // Activation may have given this window the focus already through its WM_ACTIVATE
            // handler; going on would send WM_SETFOCUS twice.
            if (in.focus == hwnd || widgetState(hwnd) == nullptr) return old;
        }
    }
    // Read again, because activation may have moved or cleared the focus since old was taken.
    const Hwnd previous = in.focus;
    in.focus = hwnd;
    if (previous != 0 && widgetState(previous) != nullptr) detail::callWindowProcedure(previous, WM_KILLFOCUS, hwnd, 0);
    // The WM_KILLFOCUS handler may have set the focus elsewhere, and that newer choice must not be
    // overwritten.
    if (hwnd != 0 && in.focus == hwnd) {
        if (WidgetState* state = widgetState(hwnd)) {
            if (state->native != nullptr) {
                // Qt's focus goes to the inner editor when there is one, so that its caret shows
                // and its keys enter through the filter.
                state->native->setFocus(Qt::OtherFocusReason);
            } else if (state->widget != nullptr) {
                state->widget->setFocus(Qt::OtherFocusReason);
            }
        }
        detail::callWindowProcedure(hwnd, WM_SETFOCUS, previous, 0);
    }
    return old;
}

Hwnd getFocus() { return widgetState(input().focus) != nullptr ? input().focus : 0; }

Hwnd setActiveWindow(Hwnd hwnd) {
    const Hwnd old = input().active;
    // The handle may name a child; its top-level window is the one activated.
    const Hwnd topLevel = getTopLevel(hwnd);
    if (topLevel == 0) return 0;
    detail::activate(topLevel, WA_ACTIVE);
    return old;
}

Hwnd getActiveWindow() { return widgetState(input().active) != nullptr ? input().active : 0; }

bool setForegroundWindow(Hwnd hwnd) {
    const Hwnd topLevel = getTopLevel(hwnd);
    if (topLevel == 0) return false;
    // Does nothing when the window already counts as active, so the desktop is asked separately
    // below.
    setActiveWindow(hwnd);
    // Another program may hold the desktop's activation although ours still
    // counts as active: the windowing system tells Qt of the loss a moment
    // late. Asking the desktop again costs nothing when we do have it.
    WidgetState* state = widgetState(topLevel);
    if (!offscreen() && state != nullptr && state->widget != nullptr && state->widget->isVisible()) {
        state->widget->raise();
        state->widget->activateWindow();
    }
    return getActiveWindow() == topLevel;
}

Hwnd getForegroundWindow() { return getActiveWindow(); }

Hwnd setCapture(Hwnd hwnd) {
    auto& in = input();
    WidgetState* state = widgetState(hwnd);
    if (state == nullptr) return 0;
    const Hwnd old = in.capture;
    // Set before the messages below, so their handlers see the new owner when they call
    // getCapture.
    in.capture = hwnd;
    // As on Windows, the window that had the capture hears that it lost it,
    // even when it takes the capture again itself.
    if (old == hwnd) {
        detail::callWindowProcedure(hwnd, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hwnd));
        return old;
    }
    // On a desktop the widget grab keeps the mouse coming from outside the
    // window; the offscreen platform cannot grab and needs none.
    if (!offscreen() && state->widget != nullptr) {
        state->widget->grabMouse();
    }
    if (widgetState(old) != nullptr) detail::callWindowProcedure(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hwnd));
    return old;
}

bool releaseCapture() {
    auto& in = input();
    // Cleared first, so that the WM_CAPTURECHANGED handler and the target lookup below no longer
    // see a capture.
    const Hwnd old = std::exchange(in.capture, 0);
    if (old == 0) return true;
    WidgetState* state = widgetState(old);
    if (state != nullptr && state->widget != nullptr &&
        !offscreen()) {
        state->widget->releaseMouse();
    }
    if (state != nullptr) detail::callWindowProcedure(old, WM_CAPTURECHANGED, 0, 0);
    // The mouse belongs to the window under it again.
    detail::checkLeave(detail::mouseTarget());
    return true;
}

Hwnd getCapture() { return widgetState(input().capture) != nullptr ? input().capture : 0; }

// Asks for a single WM_MOUSELEAVE, or withdraws the request when TME_CANCEL is also set.
bool trackMouseEvent(Hwnd hwnd, DWORD flags) {
    WidgetState* state = widgetState(hwnd);
    if (state == nullptr || !(flags & TME_LEAVE)) return false;
    auto& tracking = input().tracking;
    if (flags & TME_CANCEL) {
        state->trackingLeave = false;
        std::erase(tracking, hwnd);
        return true;
    }
    // The mouse is already elsewhere, so no later move could trigger the notice; it is posted at
    // once and nothing is recorded.
    if (detail::mouseTarget() != hwnd) {
        postMessage(hwnd, WM_MOUSELEAVE, 0, 0);
        return true;
    }
    // A repeated request, such as one on every mouse move, must not list the window twice.
    if (!state->trackingLeave) {
        state->trackingLeave = true;
        tracking.push_back(hwnd);
    }
    return true;
}

POINT getCursorPos() { return POINT{input().cursor.x(), input().cursor.y()}; }

Hwnd windowFromPoint(POINT point) {
    const QPoint global(point.x, point.y);
    for (Hwnd topLevel : detail::topLevelZOrder()) {
        const RECT rect = getWindowRect(topLevel);
        if (!ptInRect(rect, point)) continue;
        // The topmost window there takes the point, even when it is disabled.
        return detail::hitTest(topLevel, global);
    }
    return 0;
}

// Reports the state as of the last input event, not the hardware's. A pressed key sets the high
// bit, so callers test for a negative value; keys not listed count as up.
short getKeyState(int virtualKey) {
    const auto& in = input();
    bool down = false;
    switch (virtualKey) {
    case VK_SHIFT: down = (in.modifiers & Qt::ShiftModifier) != 0; break;
    case VK_CONTROL: down = (in.modifiers & Qt::ControlModifier) != 0; break;
    case VK_MENU: down = (in.modifiers & Qt::AltModifier) != 0; break;
    case VK_LBUTTON: down = (in.buttons & Qt::LeftButton) != 0; break;
    case VK_RBUTTON: down = (in.buttons & Qt::RightButton) != 0; break;
    default: break;
    }
    return down ? static_cast<short>(-32768) : 0;
}

}  // namespace platform
