#pragma once
// Where VetchDraw puts the controls of every dialog: fixed pixel geometry
// relative to the area the host hands over in rectangle 0.

#include <cstdint>
#include <span>

#include "graphics_plugin_abi.h"

namespace corvane::vetchdraw {

// Rewrites the rectangles of one dialog in place. rects[0] is the area to lay
// out (the Users page also gets its bottom raised); every index a type does not
// place keeps what it held. extra is the type's extra record
// (OptionListLayout for type 5, OptionEditLayout for type 6), ignored by the
// other types.
//
// Nothing here throws: an unknown type, a missing extra record or a list too
// short for the rectangles a type writes leaves every rectangle as it was.
// The main window (type 4) with an odd count, or with no room for rows, gets
// its three fixed buttons and no rows.
void layoutDialog(int32_t type, std::span<CvRect> rects, const void* extra);

}  // namespace corvane::vetchdraw
