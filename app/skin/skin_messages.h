#pragma once
// The window messages, control ids and window class styles shared by the
// skin windows and the dialogs they dress.

#include "platform/gui_types.h"

namespace corvane {

// Title bar (and frames) to dialog: is the dialog active? Non-zero = yes.
inline constexpr platform::UINT WM_SKIN_ACTIVE_QUERY = platform::WM_APP + 0x11;
// A button or field to its parent: the mouse entered / left it (wParam its id, lParam the control).
inline constexpr platform::UINT WM_CONTROL_ENTERED = platform::WM_APP + 0x40;
inline constexpr platform::UINT WM_CONTROL_LEFT = platform::WM_APP + 0x41;
// Title bar or system-menu button to dialog: open the system menu at the
// point wParam points to (screen coordinates); the dialog adds (1, 1).
inline constexpr platform::UINT WM_OPEN_SYSTEM_MENU = platform::WM_APP + 0x47;

// Control ids of the skin windows inside a dialog.
inline constexpr int kTitleBarId = 2000;
inline constexpr int kSystemMenuButtonId = 2001;
inline constexpr int kCloseButtonId = 2002;
inline constexpr int kMinimizeButtonId = 105;

// The class styles of the title bar, the system-menu button and the border pieces.
inline constexpr platform::DWORD kSkinClassStyle =
    platform::CS_CLASSDC | platform::CS_DBLCLKS | platform::CS_HREDRAW | platform::CS_VREDRAW;

}  // namespace corvane
