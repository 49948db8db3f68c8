#pragma once
// Windows of the message core: a handle registry in which every window
// belongs to the thread that created it, as on Windows. A window here is
// message-only (invisible); widget-backed windows build on the same class.

#include <functional>

#include "platform/message_types.h"

namespace platform {

// A window object: derive from it and handle messages (a window procedure).
// Its messages are always handled on the thread that called create().
class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    // Unregisters a window still alive, silently: WM_DESTROY cannot reach a
    // derived class that is already gone, so call destroy() first to get it.
    virtual ~Window();

    // Registers the window on the calling thread (CreateWindowEx with
    // HWND_MESSAGE); its handle, or 0 when this object already has one.
    Hwnd create();

    // DestroyWindow on this object's window; see destroyWindow.
    bool destroy();

    // The window's handle; 0 before create() and after destruction.
    Hwnd hwnd() const { return hwnd_; }

    // The window procedure. WM_DESTROY arrives while the handle is still
    // valid; WM_NCDESTROY arrives last, after the handle has become invalid,
    // and the object may delete itself there.
    virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

private:
    friend bool destroyWindow(Hwnd hwnd);
    Hwnd hwnd_ = 0;
};

// The window procedure of a window made from a function.
using MessageHandler = std::function<LRESULT(Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam)>;

// Creates a message-only window on the calling thread that hands every
// message to handler (CreateWindowEx(HWND_MESSAGE) with a window procedure).
// The layer owns it until destroyWindow. 0 when handler is empty.
Hwnd createMessageWindow(MessageHandler handler);

// DestroyWindow: sends WM_DESTROY, invalidates the handle, stops its timers
// and socket watches, then sends WM_NCDESTROY. Only the owner thread may
// destroy a window; false for another thread's window or an invalid handle.
bool destroyWindow(Hwnd hwnd);

// IsWindow: whether the handle names a live window; any thread may ask.
bool isWindow(Hwnd hwnd);

// GetWindowThreadProcessId: the thread a window belongs to, 0 for an invalid handle.
ThreadId windowThreadId(Hwnd hwnd);

// CWnd::FromHandle: the object behind a handle of the calling thread's
// windows; nullptr for an invalid handle or another thread's window.
Window* windowFromHandle(Hwnd hwnd);

}  // namespace platform
