#pragma once
// VetchDraw's two fonts: the title font (title bars, SetWindowFont) and the
// button font (captions). Both are bold Arial with a 17-pixel cell, made on
// first use as separate objects and kept until the library is unloaded.

#include "platform/drawing.h"

namespace corvane::vetchdraw {

platform::Hfont titleFont();
platform::Hfont buttonFont();

// Deletes whichever of the two fonts exists.
void releaseFonts();

}  // namespace corvane::vetchdraw
