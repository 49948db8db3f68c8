#pragma once
// Shared pieces of the GUI tests: windows that record their messages, and
// real mouse and key input sent to a top-level window's Qt window, the way
// the desktop delivers it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <ostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/gui.h"
#include "platform/message_loop.h"
#include "platform/messaging.h"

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

namespace gui_test {

using namespace platform;

struct Logged {
    Hwnd hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// A message log shared by several windows, with the message numbers it keeps.
class MessageLog {
public:
    explicit MessageLog(std::set<UINT> kept) : kept_(std::move(kept)) {}

    void add(Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (kept_.count(message) != 0) entries_.push_back(Logged{hwnd, message, wParam, lParam});
    }
    const std::vector<Logged>& entries() const { return entries_; }
    void clear() { entries_.clear(); }

    std::vector<UINT> messages(Hwnd hwnd = 0) const {
        std::vector<UINT> result;
        for (const Logged& entry : entries_) {
            if (hwnd == 0 || entry.hwnd == hwnd) result.push_back(entry.message);
        }
        return result;
    }
    std::vector<Logged> of(UINT message) const {
        std::vector<Logged> result;
        std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(result),
                     [&](const Logged& entry) { return entry.message == message; });
        return result;
    }

private:
    std::set<UINT> kept_;
    std::vector<Logged> entries_;
};

// Extra handling of a logged window: answer and set handled to skip the default.
using Reaction = std::function<LRESULT(Hwnd, UINT, WPARAM, LPARAM, bool& handled)>;

inline Hwnd loggedWindow(MessageLog& log, WindowSpec params, Reaction reaction = {}) {
    return createWindow(params, [&log, reaction](Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        log.add(hwnd, message, wParam, lParam);
        if (reaction) {
            bool handled = false;
            const LRESULT result = reaction(hwnd, message, wParam, lParam, handled);
            if (handled) return result;
        }
        return defWindowProc(hwnd, message, wParam, lParam);
    });
}

inline WindowSpec popupSpec(int x, int y, int width, int height, DWORD classStyle = 0) {
    WindowSpec params;
    params.style = WS_POPUP | WS_VISIBLE;
    params.x = x;
    params.y = y;
    params.width = width;
    params.height = height;
    params.classStyle = classStyle;
    return params;
}

inline WindowSpec childSpec(Hwnd parent, int id, int x, int y, int width, int height, DWORD classStyle = 0) {
    WindowSpec params;
    params.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    params.parent = parent;
    params.id = id;
    params.x = x;
    params.y = y;
    params.width = width;
    params.height = height;
    params.classStyle = classStyle;
    return params;
}

// Lets queued messages and Qt's events run until nothing is left to do.
inline void pump() {
    for (int round = 0; round < 5; ++round) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The Qt window behind a top-level window (its widget is named by its handle).
inline QWindow* qtWindowOf(Hwnd topLevel) {
    const QString name = QStringLiteral("hwnd-%1").arg(static_cast<qulonglong>(topLevel), 0, 16);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name) return widget->windowHandle();
    }
    return nullptr;
}

// Mouse input at a point in screen coordinates, sent to topLevel's Qt
// window (so that points outside it arrive as the desktop sends them during a press).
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

private:
    QWindow* window() const {
        QWindow* found = qtWindowOf(topLevel_);
        EXPECT_NE(found, nullptr);
        return found;
    }
    QPoint local(POINT screen) const {
        const RECT rect = getWindowRect(topLevel_);
        return QPoint(screen.x - rect.left, screen.y - rect.top);
    }
    Hwnd topLevel_;
};

// The centre of a window in screen coordinates.
inline POINT centreOf(Hwnd hwnd) {
    const RECT rect = getWindowRect(hwnd);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// Key input sent to a top-level window's Qt window; the layer hands it to the focus window.
inline void typeKey(Hwnd topLevel, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(qtWindowOf(topLevel), key, modifiers);
}
inline void typeText(Hwnd topLevel, const char* text) {
    for (const char* c = text; *c != '\0'; ++c) QTest::keyClick(qtWindowOf(topLevel), *c);
}

// Destroys the windows a test made, also when it fails half-way.
class WindowGuard {
public:
    WindowGuard() = default;
    explicit WindowGuard(Hwnd hwnd) { add(hwnd); }
    WindowGuard(const WindowGuard&) = delete;
    WindowGuard& operator=(const WindowGuard&) = delete;
    ~WindowGuard() {
        for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) destroyWindow(*it);
        pump();
    }
    Hwnd add(Hwnd hwnd) {
        windows_.push_back(hwnd);
        return hwnd;
    }

private:
    std::vector<Hwnd> windows_;
};

}  // namespace gui_test
