#pragma once
// Window timers.

#include "platform/message_types.h"

namespace platform {

// SetTimer: every intervalMs (at least 10 ms, as on Windows) the window gets
// WM_TIMER with wParam = id on its own thread, until killTimer or the
// window's destruction. Setting an id the window already uses replaces that
// timer. Only the owner thread may set a window's timers; false otherwise.
bool setTimer(Hwnd hwnd, TimerId id, unsigned intervalMs);

// KillTimer: stops the timer; false when the window has no such timer.
bool killTimer(Hwnd hwnd, TimerId id);

}  // namespace platform
