#pragma once
// Sending and posting window and thread messages.

#include "platform/message_types.h"

namespace platform {

// GetCurrentThreadId: the calling thread's queue identity (created on first use).
ThreadId currentThreadId();

// SendMessage. To a window of the calling thread: a direct call of its
// procedure. To another thread's window: blocks until the owner thread has
// handled it and returns its result; while waiting, messages sent to the
// calling thread's own windows are still handled, so two threads sending to
// each other do not deadlock. 0 for an invalid handle, a window destroyed
// before its owner got to the message, or an owner thread that ended.
LRESULT sendMessage(Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// PostMessage: queues the message for the window's owner thread and returns
// at once; messages posted to one window arrive in the order posted. False
// for an invalid handle or an owner thread that ended. Any thread may post.
bool postMessage(Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// PostThreadMessage: queues a message with no window for the thread's own
// loop (getMessage returns it with hwnd 0); WM_QUIT ends its message loop.
// The main thread's loop is Qt's, which reads only WM_QUIT of these.
// False for an unknown or ended thread.
bool postThreadMessage(ThreadId thread, UINT message, WPARAM wParam, LPARAM lParam);

// PostQuitMessage: ends the calling thread's message loop, which returns exitCode.
void postQuitMessage(int exitCode);

}  // namespace platform
