#pragma once
// The window messages the custom controls send their parents. The enter and
// leave notices are shared with the skin windows and live beside them.

#include "app/skin/skin_messages.h"
#include "platform/gui_types.h"

namespace corvane {

// A pressed button moved outside itself (or unarmed) with the left button
// held: wParam points to the cursor position in screen coordinates (a
// platform::POINT), lParam is the button object (CCustomButton*).
inline constexpr platform::UINT WM_BUTTON_DRAGGED = platform::WM_APP + 0x44;
// A list row is about to be drawn: wParam points to an empty std::string for
// the parent to fill with the row's text, lParam is the row index; answer 0.
inline constexpr platform::UINT WM_ROW_TEXT_WANTED = platform::WM_APP + 0x100;
// Return went down in a field: wParam is the field object (CCustomEdit*),
// lParam its control id; sent before the key is processed as usual.
inline constexpr platform::UINT WM_FIELD_RETURN = platform::WM_APP + 0x101;

}  // namespace corvane
