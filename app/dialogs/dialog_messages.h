#pragma once
// What every dialog of the program tells the main window: that it is open
// and that it has gone. The main window keeps a list of the open ones, so
// that its notification icon can bring the newest to the front and close
// them all before the program ends.

#include "platform/message_types.h"

namespace corvane {

// Sent when a dialog initialises (and around the modal run of a file
// dialog it opens): wParam is its window object (platform::Window*). Answered 0.
inline constexpr platform::UINT WM_DIALOG_OPENED = platform::WM_APP + 0x45;
// Sent when it is destroyed or has ended, with the same wParam; every
// entry of that object leaves the list. Answered 0.
inline constexpr platform::UINT WM_DIALOG_CLOSED = platform::WM_APP + 0x46;

}  // namespace corvane
