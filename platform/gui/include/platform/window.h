#pragma once
// Windows as the program makes them: the message core's window objects and
// handle registry (window_registry.h), and the creation parameters of a
// window backed by a widget on the screen, which Window::create(WindowSpec)
// takes, with the vocabulary of the GUI half (gui_types.h) they are written in.

#include <string>

#include "platform/gui_types.h"
#include "platform/message_types.h"
#include "platform/window_registry.h"

namespace platform {

// The arguments of CreateWindowEx for a widget-backed window. A child window
// (WS_CHILD) is placed in its parent's client coordinates; any other window
// is top-level, placed in screen coordinates, and parent names its owner.
struct WindowSpec {
    DWORD exStyle = 0;
    std::string text;
    DWORD style = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    Hwnd parent = 0;
    int id = 0;
    // The window class's styles; CS_DBLCLKS makes a second fast click a
    // double-click message instead of a second button-down.
    DWORD classStyle = 0;
};

}  // namespace platform
