#pragma once
// Shared by the GUI tests: real mouse and key input sent to a top-level
// window's Qt window, the way the desktop delivers it (points outside the
// window arrive as they do during a press), and the small helpers around it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <ostream>

#include "platform/gui.h"

namespace platform {
// Comparisons for the tests' expectations.
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
inline std::ostream& operator<<(std::ostream& out, const POINT& p) { return out << "(" << p.x << ", " << p.y << ")"; }
}  // namespace platform

namespace gui_input {

using platform::Hwnd;
using platform::POINT;
using platform::RECT;

// Lets queued messages and Qt's events run until nothing is left to do.
inline void pump() {
    for (int round = 0; round < 5; ++round) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The Qt window behind a top-level window (its widget is named by its handle); null when there is none.
inline QWindow* qtWindowOf(Hwnd topLevel) {
    const QString name = QStringLiteral("hwnd-%1").arg(static_cast<qulonglong>(topLevel), 0, 16);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name) return widget->windowHandle();
    }
    return nullptr;
}

// The centre of a window in screen coordinates.
inline POINT centreOf(Hwnd hwnd) {
    const RECT rect = platform::getWindowRect(hwnd);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

inline POINT offset(POINT point, int dx, int dy) { return POINT{point.x + dx, point.y + dy}; }

// Mouse input at points in screen coordinates, sent to topLevel's Qt window.
class Mouse {
public:
    explicit Mouse(Hwnd topLevel) : topLevel_(topLevel) {}

    void move(POINT screen) { QTest::mouseMove(window(), local(screen)); }
    void press(POINT screen, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(window(), button, {}, local(screen));
    }
    void release(POINT screen, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseRelease(window(), button, {}, local(screen));
    }
    void click(POINT screen, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(window(), button, {}, local(screen));
    }
    // Press, release and a second press soon after: a double click (release it afterwards).
    void doubleClick(POINT screen) { QTest::mouseDClick(window(), Qt::LeftButton, {}, local(screen)); }
    // The wheel turned by delta (120 a notch, positive away from the user) with the cursor at screen.
    void wheel(POINT screen, int delta, Qt::KeyboardModifiers modifiers = {}) {
        QWheelEvent event(QPointF(local(screen)), QPointF(screen.x, screen.y), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window(), &event);
    }

protected:
    QWindow* window() const {
        QWindow* found = qtWindowOf(topLevel_);
        EXPECT_NE(found, nullptr) << "no Qt window for the top-level window";
        return found;
    }
    QPoint local(POINT screen) const {
        const RECT rect = platform::getWindowRect(topLevel_);
        return QPoint(screen.x - rect.left, screen.y - rect.top);
    }
    Hwnd topLevel_;
};

// Key input sent to a top-level window's Qt window; the layer hands it to the focus window.
inline void typeKey(Hwnd topLevel, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(qtWindowOf(topLevel), key, modifiers);
}
inline void typeText(Hwnd topLevel, const char* text) {
    for (const char* c = text; *c != '\0'; ++c) QTest::keyClick(qtWindowOf(topLevel), *c);
}

}  // namespace gui_input
