#pragma once
// Broadcasting a message to other programs' windows (BroadcastSystemMessage),
// as the program uses it: sent, to the top-level windows of the user's other
// processes, through the same window service as findWindow
// (find_window.h): every process that serves its windows
// (startWindowService) is asked at once over its socket in the runtime folder.

#include <string>
#include <vector>

#include "platform/message_types.h"

namespace platform {

// How long a broadcast waits for every process to have handled it: far
// longer than a live process needs on the same machine, and short enough
// that a process that hangs never keeps the broadcaster for even a second.
inline constexpr int kBroadcastWaitMs = 500;

// BroadcastSystemMessage(BSF_IGNORECURRENTTASK, BSM_APPLICATIONS, message,
// wParam, lParam), sent: each other process of the user hands the message
// to every one of its top-level windows (hidden ones included, the windows
// findWindow finds; message-only and child windows never get it) and
// answers once all of them have handled it. Returns the number of windows
// that got it; 0 when no other process has a window. A process that has
// not answered within kBroadcastWaitMs is not waited for and its windows
// are not counted, though it still handles the message when it comes to it.
// Every process is asked, also one that lately let a lookup's wait run out:
// a broadcast is delivered once or never. Inside a RemoteCallScope the wait
// ends with the scope's.
//
// Only integer arguments cross: -1, with the reason in error, for a message
// whose arguments are pointers (see find_window.h) and when the runtime
// folder is refused.
//
// late (when given) gets the process ids of those that had not answered
// when the wait ran out: busy or hung, they still get the message later.
int broadcastSystemMessage(UINT message, WPARAM wParam, LPARAM lParam, std::string* error = nullptr,
                           std::vector<long>* late = nullptr);

}  // namespace platform
