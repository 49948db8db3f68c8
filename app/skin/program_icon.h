#pragma once
// The program's own icon (icon resource 128): a small phone, 32 x 32 with a
// 16 x 16 image beside it, drawn from pixel data in the program.

#include "platform/drawing.h"

namespace corvane {

// The icon, made on first use and kept for the life of the process (as a
// resource icon is); never destroy it. User-interface thread only.
platform::Hicon programIcon();

}  // namespace corvane
