#pragma once
// The one way every dialog places its controls: the graphics plug-in in use
// rewrites a list of rectangles (LayoutDialog), and each control is moved to
// its own.

#include <cstdint>
#include <vector>

#include "app/skin/graphics_host.h"
#include "platform/gui_types.h"

namespace corvane {

// Rectangle 0 is area; rectangle i + 1 arrives as the client rectangle of
// controls[i] (its present size at 0, 0) and that control is moved to where
// the plug-in put it, and repainted. Without a plug-in nothing moves.
void layoutControls(const GraphicsHost& host, int32_t layoutType, const platform::RECT& area,
                    const std::vector<platform::Hwnd>& controls, void* extra = nullptr);

}  // namespace corvane
