#pragma once
// Registered window messages.

#include <string>

#include "platform/message_types.h"

namespace platform {

// RegisterWindowMessage: a message number in 0xC000..0xFFFF for a name
// (compared without regard to ASCII case). The number comes from a fixed
// hash of the name, so every process of the program gets the same number
// for the same name; should two names of one process hash alike, the later
// one takes the next free number, which only another process registering
// the same colliding pair in the same order shares. 0 for an empty name or
// when every number is taken.
UINT registerWindowMessage(const std::string& name);

}  // namespace platform
