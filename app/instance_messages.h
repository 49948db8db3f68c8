#pragma once
// The registered messages by which other processes reach the running copy
// of Corvane. Registered from fixed names, they have the same number in
// every process that registers them, Corvane or not.

#include "platform/message_types.h"
#include "platform/registered_message.h"

namespace corvane {

inline constexpr const char* kWakeMessageName = "{A3D58E20-7C14-4B6F-8A2D-19E6F4C07B95}";
inline constexpr const char* kCloseMessageName = "{2F9C6A41-E835-4C07-B1D2-7A5E30C8F164}";

// Broadcast by a second copy as it starts: the running main window comes to
// the front, also from the notification area.
inline platform::UINT wakeMessage() {
    static const platform::UINT number = platform::registerWindowMessage(kWakeMessageName);
    return number;
}

// Sent or broadcast by other programs (an installer, a script): the running
// main window closes, and the program with it. Corvane never sends it.
inline platform::UINT closeMessage() {
    static const platform::UINT number = platform::registerWindowMessage(kCloseMessageName);
    return number;
}

// The legacy mouse-wheel message "MSWHEEL_ROLLMSG" was registered only on
// systems that had no wheel message of their own (Windows 95 and NT 3.0).
// On every system this program runs on it is 0, which matches no message.
inline constexpr platform::UINT mouseWheelMessage() { return 0; }

}  // namespace corvane
