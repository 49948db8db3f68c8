#pragma once
// Running a thread's message loop. The main (GUI) thread's queue is Qt's
// event loop, after initialize(); every other thread's queue is the layer's
// own, waited on without polling: an idle thread sleeps until a message, a
// sent message or a timer is due.

#include <functional>

#include "platform/message_types.h"

namespace platform {

// Makes the calling thread the main (GUI) thread whose messages arrive
// through Qt's event loop (the WinMain set-up of the message queue). Creates
// a QCoreApplication when the program has not created a Qt application
// object yet. Call once, on the thread of the Qt application object, before
// its windows get messages; further calls do nothing. Throws
// std::logic_error when the Qt application object lives on another thread.
void initialize();

// GetMessage on a worker thread: handles messages sent to the thread's
// windows, then waits for the next posted message or timer and returns it in
// message; false when it is WM_QUIT (message.wParam is the exit code). On the
// main thread, whose messages arrive through Qt, it returns false at once.
bool getMessage(Msg& message);

// PeekMessage(PM_REMOVE) on a worker thread: like getMessage without
// waiting; false when nothing is queued. A WM_QUIT is returned like any message.
bool peekMessage(Msg& message);

// WaitMessage on a worker thread: sleeps until a message is posted or sent
// to the thread, or one of its timers is due.
void waitMessage();

// DispatchMessage: hands a message to its window's procedure and returns the
// result; 0 for thread messages, invalid handles and other threads' windows.
LRESULT dispatchMessage(const Msg& message);

// The message loop of the calling thread (a GetMessage/DispatchMessage loop,
// or Qt's event loop on the main thread) until WM_QUIT; returns its exit code.
int runMessageLoop();

// Handles the calling thread's messages (Qt's events on the main thread)
// until predicate holds or timeoutMs have passed, sleeping while idle; for
// tests and start-up waits. True when the predicate held; a WM_QUIT ends the
// wait early and stays pending for the thread's message loop.
bool processMessagesUntil(const std::function<bool()>& predicate, int timeoutMs);

}  // namespace platform
