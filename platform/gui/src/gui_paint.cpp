// The widget behind every window, and painting: each window paints into a
// backing image through device contexts of the drawing API (BeginPaint,
// GetDC), and its widget shows that image.

#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

#include "core/src/core_internal.h"
#include "drawing/src/device_context.h"
#include "gui_state.h"
#include "platform/gui.h"

namespace platform {

namespace detail {

namespace {

QColor qtColour(COLORREF colour) { return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

// Keeps the backing image the widget's size: what was painted stays, new
// parts start in the background colour and need painting and erasing.
void fitBacking(WidgetState& state) {
    const QSize size = state.widget != nullptr ? state.widget->size() : QSize();
    if (state.backing.size() == size) return;
    QImage resized(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    resized.setDevicePixelRatio(1);
    resized.fill(qtColour(defaultBackground()));
    if (!state.backing.isNull()) {
        QPainter painter(&resized);
        painter.drawImage(0, 0, state.backing);
    }
    state.backing = std::move(resized);
    state.invalid = QRect(QPoint(0, 0), size);
    state.erasePending = true;
}

RECT toRect(const QRect& rect) { return RECT{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1}; }

}  // namespace

WindowWidget::WindowWidget(Hwnd hwnd, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), hwnd_(hwnd) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Names the widget by its handle, for diagnostics and for tests that send it input.
    setObjectName(QStringLiteral("hwnd-%1").arg(static_cast<qulonglong>(hwnd), 0, 16));
}

bool WindowWidget::event(QEvent* event) {
    if (hwnd_ == 0) return QWidget::event(event);
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        onMouseEvent(this, event);
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        onKeyEvent(this, event);
        event->accept();
        return true;
    case QEvent::ShortcutOverride:
        // Keys are the program's to handle, never Qt shortcuts.
        event->accept();
        return true;
    case QEvent::Wheel:
        onWheelEvent(hwnd_, event);
        event->accept();
        return true;
    case QEvent::ContextMenu:
        event->accept();
        return true;
    case QEvent::Leave:
        if (isWindow()) onTopLevelLeave(hwnd_);
        return QWidget::event(event);
    case QEvent::ActivationChange:
        if (isWindow()) onActivationChange(hwnd_, isActiveWindow());
        return QWidget::event(event);
    case QEvent::Close: {
        // The desktop's close button asks the window, which may refuse.
        event->ignore();
        const Hwnd self = hwnd_;
        callWindowProcedure(self, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    case QEvent::Resize:
    case QEvent::Move:
        if (WidgetState* state = widgetState(hwnd_)) onGeometryChange(*state);
        return QWidget::event(event);
    default:
        return QWidget::event(event);
    }
}

void WindowWidget::paintEvent(QPaintEvent* event) {
    WidgetState* state = widgetState(hwnd_);
    if (state == nullptr) return;
    onPaintEvent(*state, event->rect());
    if ((state = widgetState(hwnd_)) == nullptr) return;
    QPainter painter(this);
    painter.drawImage(event->rect(), state->backing, event->rect());
}

void onPaintEvent(WidgetState& state, const QRect&) {
    fitBacking(state);
    // The backing image keeps what the window painted: Qt's own repaints
    // (exposure, rendering) show it again, and only an invalid window is asked to paint.
    if (state.invalid.isEmpty()) return;
    const Hwnd hwnd = state.hwnd;
    callWindowProcedure(hwnd, WM_PAINT, 0, 0);
    // A procedure that painted nothing still leaves the window valid.
    if (WidgetState* again = widgetState(hwnd)) again->invalid = QRect();
}

void eraseWithDefault(WidgetState& state) {
    fitBacking(state);
    // The paint context on the image is closed for the fill and opened again.
    const bool painting = state.paintDc != 0;
    if (painting) destroyImageDc(state.paintDc);
    {
        QPainter painter(&state.backing);
        painter.fillRect(state.invalid.isEmpty() ? state.backing.rect() : state.invalid, qtColour(defaultBackground()));
    }
    if (painting) state.paintDc = createImageDc(&state.backing);
}

}  // namespace detail

using detail::WidgetState;
using detail::widgetState;

bool invalidateRect(Hwnd hwnd, const RECT* rect, bool erase) {
    WidgetState* state = widgetState(hwnd);
    if (state == nullptr || state->widget == nullptr) return false;
    const QRect all = state->widget->rect();
    const QRect part = rect == nullptr ? all : QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)) & all;
    state->invalid |= part;
    if (erase) state->erasePending = true;
    state->widget->update(part);
    return true;
}

bool updateWindow(Hwnd hwnd) {
    WidgetState* state = widgetState(hwnd);
    if (state == nullptr || state->widget == nullptr) return false;
    // WM_PAINT now, whether or not Qt has exposed the window yet; the widget shows the result.
    if (state->invalid.isEmpty() || !isWindowVisible(hwnd)) return true;
    detail::onPaintEvent(*state, state->invalid);
    if ((state = widgetState(hwnd)) != nullptr && state->widget != nullptr) state->widget->update();
    return true;
}

Hdc beginPaint(Hwnd hwnd, PaintInfo& paint) {
    paint = PaintInfo{};
    WidgetState* state = widgetState(hwnd);
    if (state == nullptr || state->paintDc != 0) return 0;
    detail::fitBacking(*state);
    const QRect invalid = state->invalid;
    state->paintDc = detail::createImageDc(&state->backing);
    if (state->erasePending) {
        state->erasePending = false;
        const LRESULT erased = detail::callWindowProcedure(hwnd, WM_ERASEBKGND, state->paintDc, 0);
        if ((state = widgetState(hwnd)) == nullptr) return 0;
        paint.erase = erased == 0;
    }
    state->invalid = QRect();
    paint.hdc = state->paintDc;
    paint.rcPaint = invalid.isEmpty() ? RECT{} : detail::toRect(invalid);
    return paint.hdc;
}

void endPaint(Hwnd hwnd, const PaintInfo& paint) {
    WidgetState* state = widgetState(hwnd);
    if (state == nullptr || paint.hdc == 0) return;
    if (state->paintDc != 0) detail::destroyImageDc(state->paintDc);
    state->paintDc = 0;
}

Hdc getDC(Hwnd hwnd) {
    WidgetState* state = widgetState(hwnd);
    if (state == nullptr) return 0;
    detail::fitBacking(*state);
    return detail::createImageDc(&state->backing);
}

bool releaseDC(Hwnd hwnd, Hdc hdc) {
    WidgetState* state = widgetState(hwnd);
    if (hdc == 0) return false;
    detail::destroyImageDc(hdc);
    if (state != nullptr && state->widget != nullptr) state->widget->update();
    return true;
}

bool renderWindowToPng(Hwnd hwnd, const std::string& path) {
    WidgetState* state = widgetState(hwnd);
    if (state == nullptr || state->widget == nullptr) return false;
    // Rendering repaints the window and its children through their procedures.
    const QPixmap picture = state->widget->grab();
    return !picture.isNull() && picture.save(QString::fromStdString(path), "PNG");
}

}  // namespace platform
