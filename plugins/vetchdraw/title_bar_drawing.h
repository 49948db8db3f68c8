#pragma once
// VetchDraw's title bars and system-menu buttons.

#include "graphics_plugin_abi.h"

namespace corvane::vetchdraw {

// Renders the title bar into a new bitmap compatible with info.dc and stores
// it in the host's slot (the host owns it from then on); the rectangle is
// moved to the origin in place. A null slot or an empty rectangle renders
// nothing.
void drawTitleBar(TitleBarDrawInfo& info);

// The dialog's icon stretched over the button, unless the record hides it.
void drawSystemMenu(const SystemMenuDrawInfo& info);

}  // namespace corvane::vetchdraw
