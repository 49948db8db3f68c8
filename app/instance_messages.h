#pragma once
// The two registered messages by which copies of the program, and other
// programs, speak to the running copy's main window. Registered by name, so
// every process gets the same numbers.

#include "platform/message_types.h"
#include "platform/registered_message.h"

namespace corvane {

// A second copy broadcasts it as it starts; the running main window comes to the front.
inline platform::UINT wakeMessage() {
    static const platform::UINT number = platform::registerWindowMessage("{A3D58E20-7C14-4B6F-8A2D-19E6F4C07B95}");
    return number;
}

// Never sent by the program itself: another program (an installer, a
// script) broadcasts it to end the running copy.
inline platform::UINT closeMessage() {
    static const platform::UINT number = platform::registerWindowMessage("{2F9C6A41-E835-4C07-B1D2-7A5E30C8F164}");
    return number;
}

}  // namespace corvane
