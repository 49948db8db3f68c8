#pragma once
// SIGINT and SIGTERM end the program the way closing its window does, so the
// settings are saved and the plug-ins shut down in order.

#include "platform/message_types.h"

namespace corvane {

// From now on SIGINT and SIGTERM post WM_CLOSE to window (on the main
// thread, outside the signal handler). Call once, on the main thread.
bool closeWindowOnTerminationSignals(platform::Hwnd window);

}  // namespace corvane
