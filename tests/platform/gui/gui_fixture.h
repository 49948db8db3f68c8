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
#include "tests/support/gui_input.h"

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

using gui_input::centreOf;
using gui_input::Mouse;
using gui_input::pump;
using gui_input::qtWindowOf;
using gui_input::typeKey;
using gui_input::typeText;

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
