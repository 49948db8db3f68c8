#pragma once
// Shared pieces of the custom controls' tests: a parent window that keeps a
// log of what its controls send it, and real mouse and key input sent to
// its Qt window the way the desktop delivers it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gui.h"
#include "platform/messaging.h"

namespace platform {
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
inline std::ostream& operator<<(std::ostream& out, const POINT& p) { return out << "(" << p.x << ", " << p.y << ")"; }
}  // namespace platform

namespace corvane::dialogs_test {

using namespace platform;

// Lets queued messages (posted leave notices among them) and Qt's events run.
inline void pump() {
    for (int round = 0; round < 5; ++round) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

inline POINT centreOf(Hwnd hwnd) {
    const RECT rect = getWindowRect(hwnd);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

inline POINT offset(POINT point, int dx, int dy) { return POINT{point.x + dx, point.y + dy}; }

inline QWindow* qtWindowOf(Hwnd topLevel) {
    const QString name = QStringLiteral("hwnd-%1").arg(static_cast<qulonglong>(topLevel), 0, 16);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name) return widget->windowHandle();
    }
    ADD_FAILURE() << "no Qt window for the top-level window";
    return nullptr;
}

// Mouse input at screen points, sent to the top-level window's Qt window
// (points outside it arrive as the desktop sends them during a press).
class Mouse {
public:
    explicit Mouse(Hwnd topLevel) : topLevel_(topLevel) {}

    void move(POINT screen) { QTest::mouseMove(qtWindowOf(topLevel_), local(screen)); }
    void press(POINT screen, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(qtWindowOf(topLevel_), button, {}, local(screen));
    }
    void release(POINT screen, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseRelease(qtWindowOf(topLevel_), button, {}, local(screen));
    }
    // A user's click: the mouse gets there first, then presses and releases.
    void click(POINT screen, Qt::MouseButton button = Qt::LeftButton) {
        move(screen);
        QTest::mouseClick(qtWindowOf(topLevel_), button, {}, local(screen));
    }
    // Press, release and a fast second press (release it afterwards).
    void doubleClick(POINT screen) {
        move(screen);
        QTest::mouseDClick(qtWindowOf(topLevel_), Qt::LeftButton, {}, local(screen));
    }

    // Puts the mouse at the window's top-left corner. Qt drops a move to
    // where the cursor already is, so a test that starts with the cursor
    // over a control (where the last test left it) would never see it enter.
    void park() {
        const RECT rect = getWindowRect(topLevel_);
        move(POINT{rect.left + 1, rect.top + 1});
        move(POINT{rect.left + 2, rect.top + 2});
    }

private:
    QPoint local(POINT screen) const {
        const RECT rect = getWindowRect(topLevel_);
        return QPoint(screen.x - rect.left, screen.y - rect.top);
    }
    Hwnd topLevel_;
};

// Keys go to the focus window through the top-level window's Qt window.
inline void typeKey(Hwnd topLevel, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(qtWindowOf(topLevel), key, modifiers);
}
inline void typeText(Hwnd topLevel, const char* text) {
    for (const char* c = text; *c != '\0'; ++c) QTest::keyClick(qtWindowOf(topLevel), *c);
}

struct Logged {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// A visible top-level window standing in for a dialog: it logs every
// message its controls send and lets a test react to them.
class TestParent {
public:
    using Reaction = std::function<bool(UINT, WPARAM, LPARAM, LRESULT& result)>;

    TestParent(int x, int y, int width, int height) {
        WindowSpec params;
        params.style = WS_POPUP | WS_VISIBLE;
        params.x = x;
        params.y = y;
        params.width = width;
        params.height = height;
        hwnd_ = createWindow(params, [this](Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            log_.push_back(Logged{message, wParam, lParam});
            LRESULT result = 0;
            if (reaction_ && reaction_(message, wParam, lParam, result)) return result;
            return defWindowProc(hwnd, message, wParam, lParam);
        });
    }
    ~TestParent() {
        if (isWindow(hwnd_)) destroyWindow(hwnd_);
        pump();
    }
    TestParent(const TestParent&) = delete;
    TestParent& operator=(const TestParent&) = delete;

    Hwnd hwnd() const { return hwnd_; }
    void react(Reaction reaction) { reaction_ = std::move(reaction); }

    std::vector<Logged> of(UINT message) const {
        std::vector<Logged> found;
        for (const Logged& entry : log_) {
            if (entry.message == message) found.push_back(entry);
        }
        return found;
    }
    void clear() { log_.clear(); }

private:
    Hwnd hwnd_ = 0;
    Reaction reaction_;
    std::vector<Logged> log_;
};

}  // namespace corvane::dialogs_test
