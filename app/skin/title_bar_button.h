#pragma once
// The close and minimize buttons of a title bar: the program's custom push
// buttons. The title bar draws them itself (WM_DRAWITEM) and follows the
// mouse through the enter and leave notices they send it.

#include <string>

#include "app/dialogs/custom_button.h"

namespace corvane {

using TitleBarButton = CCustomButton;

// Creates a title bar button: a visible owner-drawn child of the title bar
// with an empty rectangle (the title bar's layout places it); no tab stop.
platform::Hwnd createTitleBarButton(TitleBarButton& button, platform::Hwnd titleBar, int id, const std::string& text);

}  // namespace corvane
