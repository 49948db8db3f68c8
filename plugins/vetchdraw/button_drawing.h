#pragma once
// VetchDraw's push buttons: focus outline, the classic raised or pushed
// face, a background of one colour, a gradient or a closed chain of
// gradients, and the content of the button's style.

#include "graphics_plugin_abi.h"

namespace corvane::vetchdraw {

// Draws one button into info.dc. The record's rectangle is narrowed in place
// by the focus outline, and colour 0 of the list becomes light blue for a hot
// close or minimize button, as callers expect. Nothing here throws: a null
// colour list or an empty one leaves out what would have read it.
void drawButton(ButtonDrawInfo& info);

}  // namespace corvane::vetchdraw
