#pragma once
// VetchDraw's window frame: a thin three-dimensional edge in system colours,
// painted piece by piece into the host's border windows; and the darkening
// effect offered beside it.

#include "graphics_plugin_abi.h"

namespace corvane::vetchdraw {

// The lines of one border piece (types 1 to 8); any other type draws nothing.
void drawFrame(const FrameDrawInfo& info);

// Darkens the record's rectangle to about half its brightness with a black
// layer at half alpha, sized like the bitmap file at path (which gives only
// its size). Nothing happens when the file is no readable bitmap.
void putBorder(const char* path, const FrameDrawInfo& info);

}  // namespace corvane::vetchdraw
