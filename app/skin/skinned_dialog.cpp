/*
 * Handles the skin's messages on a dialog's behalf. Activation updates the flag that active
 * queries report, and system menu requests go to the opener given at construction.
 */
#include "app/skin/skinned_dialog.h"

#include "app/skin/skin_messages.h"
#include "platform/gui.h"

namespace corvane {

using namespace platform;

POINT systemMenuPoint(WPARAM wParam) {
    const auto* point = reinterpret_cast<const POINT*>(wParam);
    if (point == nullptr) return POINT{};
    return POINT{point->x + 1, point->y + 1};
}

bool SkinnedDialogProtocol::handle(Hwnd dialog, UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    switch (message) {
    case WM_ACTIVATE: {
        const int state = loWord(wParam);
        active_ = state == WA_ACTIVE || state == WA_CLICKACTIVE;
        // The flag is already set here, so the title bar's query during the repaint sees the new
        // state.
        if (const Hwnd titleBar = getDlgItem(dialog, kTitleBarId)) invalidateRect(titleBar, nullptr, true);
        return false;
    }
    case WM_SKIN_ACTIVE_QUERY:
        result = active_ ? 1 : 0;
        return true;
    case WM_OPEN_SYSTEM_MENU:
        // Without an opener or a point the message stays unused and goes on to the dialog.
        if (!openSystemMenu_ || wParam == 0) return false;
        openSystemMenu_(dialog, systemMenuPoint(wParam));
        result = 0;
        return true;
    default:
        return false;
    }
}

}  // namespace corvane
