#pragma once
// Windows of the message core: a handle registry in which every window
// belongs to the thread that created it, as on Windows. A window made with
// create() is message-only (invisible); create(WindowSpec) makes the same
// kind of window backed by a widget on the screen (main thread only).
//
// The widget-backed half belongs to the GUI half (platform/gui/): WindowSpec
// is defined in platform/window.h, the header programs include, and
// create(WindowSpec) and defaultProc, members of the one window object and so
// declared here, are defined there too (gui_windows.cpp). The message core
// itself never makes or asks a widget.

#include <functional>

#include "platform/message_types.h"

namespace platform {

// The arguments of CreateWindowEx for a widget-backed window (platform/window.h).
struct WindowSpec;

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

    // CreateWindowEx: registers the window on the calling thread, which must
    // be the main thread with a GUI application (initializeGui), backs it by
    // a widget, and sends WM_CREATE (lParam: the WindowSpec; an answer of -1
    // fails the creation), WM_SIZE and WM_MOVE; then shows it when WS_VISIBLE
    // is set. 0 when this object already has a window, when there is no GUI
    // on this thread, or when a child's parent is no widget-backed window.
    Hwnd create(const WindowSpec& params);

    // DestroyWindow on this object's window; see destroyWindow.
    bool destroy();

    // The window's handle; 0 before create() and after destruction.
    Hwnd hwnd() const { return hwnd_; }

    // The window procedure. WM_DESTROY arrives while the handle is still
    // valid; WM_NCDESTROY arrives last, after the handle has become invalid,
    // and the object may delete itself there.
    virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

    // Offered every input and queued message aimed at this window or one of
    // its descendants before it is dispatched, target first, then its parents
    // up to the top-level window; true swallows the message.
    virtual bool PreTranslateMessage(Msg& message);

protected:
    // The default window procedure (DefWindowProc) for this window.
    LRESULT defaultProc(UINT message, WPARAM wParam, LPARAM lParam);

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
