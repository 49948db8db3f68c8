#pragma once
// What the message core offers the library's other parts beyond its public
// headers: calling a window procedure directly, telling the main thread, and
// the hooks through which the GUI half, which backs windows by widgets, takes
// part in destroying windows and in the main thread's pump. It lives here
// because the core implements it; platform/gui/ includes it (as
// "core/src/core_internal.h") instead of the core's queue internals. The core
// includes nothing of the parts above it: they install their hooks, the core
// calls what is installed. Internal to the library.

#include "platform/message_types.h"

namespace platform::detail {

// Hands a message straight to the procedure of a window of the calling
// thread, with no pre-translation and no queue; 0 for an invalid handle or
// another thread's window.
LRESULT callWindowProcedure(Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Whether the calling thread is the main thread (the one initialize() set up).
bool isMainThread();

// Hooks of the GUI half, set when it is linked in and a GUI exists: the
// message core knows nothing of widgets itself.
struct GuiHooks {
    // Offers a queued message to PreTranslateMessage of its target and
    // parents; true swallows it.
    bool (*preTranslate)(Msg& message) = nullptr;
    // DestroyWindow of a widget-backed window: after its WM_DESTROY, its
    // children and owned windows are destroyed; then the widget goes.
    void (*destroyDescendants)(Hwnd hwnd) = nullptr;
    // The window is leaving the registry (destroyed, or its object deleted).
    void (*release)(Hwnd hwnd) = nullptr;
};
// Installs the hooks, replacing any installed before (main thread).
void setGuiHooks(const GuiHooks& hooks);

}  // namespace platform::detail
