#pragma once
// VetchDraw's icons as icon handles, looked up by id like icon resources.

#include "platform/drawing.h"

namespace corvane::vetchdraw {

// The icon of an id (icon_art.h) with its 32 x 32 and 16 x 16 images, made on
// first use and kept: callers draw it and never destroy it. 0 for an
// unknown id.
platform::Hicon libraryIcon(int id);

// Destroys every icon made so far.
void releaseLibraryIcons();

}  // namespace corvane::vetchdraw
