// The mouse wheel: a turn over a window becomes WM_MOUSEWHEEL to it.

#include <QWheelEvent>

#include "gui_state.h"
#include "platform/gui.h"
#include "platform/messaging.h"

namespace platform::detail {

void onWheelEvent(Hwnd target, QEvent* event) {
    const auto* wheel = static_cast<QWheelEvent*>(event);
    // Only the vertical wheel scrolls anything here.
    const int delta = wheel->angleDelta().y();
    if (delta == 0 || widgetState(target) == nullptr) return;
    // A window behind a modal one (its top-level window disabled) takes no input.
    if (!isWindowEnabled(getTopLevel(target))) return;
    WPARAM keys = 0;
    if (wheel->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
    if (wheel->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (wheel->buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
    if (wheel->buttons() & Qt::RightButton) keys |= MK_RBUTTON;
    if (wheel->buttons() & Qt::MiddleButton) keys |= MK_MBUTTON;
    const QPoint global = wheel->globalPosition().toPoint();
    noteCursorPosition(global);
    sendMessage(target, WM_MOUSEWHEEL, makeWParam(static_cast<int>(keys), delta),
                makeLParam(global.x(), global.y()));
}

}  // namespace platform::detail
