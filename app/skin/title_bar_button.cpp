/*
 * Hands the button's own create an owner-draw child style and an empty rectangle, and returns the
 * resulting window handle.
 */
#include "app/skin/title_bar_button.h"

#include "platform/gui.h"

namespace corvane {

platform::Hwnd createTitleBarButton(TitleBarButton& button, platform::Hwnd titleBar, int id, const std::string& text) {
    return button.create(text, platform::WS_CHILD | platform::WS_VISIBLE | platform::BS_OWNERDRAW, platform::RECT{},
                         titleBar, id);
}

}  // namespace corvane
