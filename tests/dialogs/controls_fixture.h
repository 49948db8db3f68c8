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
#include "tests/support/gui_input.h"

namespace corvane::dialogs_test {

using namespace platform;

using gui_input::centreOf;
using gui_input::offset;
using gui_input::pump;
using gui_input::qtWindowOf;
using gui_input::typeKey;
using gui_input::typeText;

// The mouse as a user moves it: it gets to a point before it clicks there.
class Mouse : public gui_input::Mouse {
public:
    using gui_input::Mouse::Mouse;

    void click(POINT screen, Qt::MouseButton button = Qt::LeftButton) {
        move(screen);
        gui_input::Mouse::click(screen, button);
    }
    // Press, release and a fast second press (release it afterwards).
    void doubleClick(POINT screen) {
        move(screen);
        gui_input::Mouse::doubleClick(screen);
    }

    // Puts the mouse at the window's top-left corner. Qt drops a move to
    // where the cursor already is, so a test that starts with the cursor
    // over a control (where the last test left it) would never see it enter.
    void park() {
        const RECT rect = getWindowRect(topLevel_);
        move(POINT{rect.left + 1, rect.top + 1});
        move(POINT{rect.left + 2, rect.top + 2});
    }
};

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
