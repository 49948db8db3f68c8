#pragma once
// The vocabulary of the message core: window handles, message numbers and the
// integer types of a window message, with the values the rest of the program
// (and every plug-in) already knows them by.

#include <cstdint>

namespace platform {

// A window handle: pointer-sized like the plug-in interface's CvHandle; 0 is no window.
using Hwnd = std::uintptr_t;

// The integer types of a window message.
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// A thread's message queue identity (a Windows thread id); 0 is no thread.
using ThreadId = std::uint32_t;

// A timer identifier, unique per window.
using TimerId = std::uintptr_t;

inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// One queued message: hwnd is 0 for a message to the thread itself.
struct Msg {
    Hwnd hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

}  // namespace platform
