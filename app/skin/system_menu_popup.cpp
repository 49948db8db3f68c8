/*
 * Shows a dialog's own system menu with some items temporarily enabled or greyed. The old states
 * are collected first, the pop-up then blocks until it is closed, and the states are put back if
 * the menu still exists.
 */
#include "app/skin/system_menu_popup.h"

#include <vector>

#include "platform/menus.h"

namespace corvane {

using namespace platform;

std::intptr_t trackSystemMenu(Hwnd dialog, POINT at, std::span<const SystemMenuItemSetting> settings, UINT flags) {
    const Hmenu menu = getSystemMenu(dialog, false);
    if (menu == 0) return 0;
    std::vector<int> previous;
    previous.reserve(settings.size());
    for (const SystemMenuItemSetting& item : settings) {
        // Returns the item's previous state, or -1 when the menu has no such item. The -1 is
        // stored too, so that entries stay in step with settings.
        previous.push_back(enableMenuItem(menu, item.command, MF_BYCOMMAND | (item.enabled ? MF_ENABLED : MF_GRAYED)));
    }
    const std::intptr_t result = trackPopupMenu(menu, flags, at.x, at.y, dialog);
    // The menu may have gone with its dialog while it was open.
    if (getSystemMenu(dialog, false) == menu) {
        for (std::size_t i = 0; i < settings.size(); ++i) {
            if (previous[i] >= 0) enableMenuItem(menu, settings[i].command, MF_BYCOMMAND | static_cast<UINT>(previous[i]));
        }
    }
    return result;
}

void openCloseOnlySystemMenu(Hwnd dialog, POINT at) {
    // SC_CLOSE is not listed and so keeps whatever state it has.
    static constexpr SystemMenuItemSetting closeOnly[] = {
        {SC_MAXIMIZE, false}, {SC_MINIMIZE, false}, {SC_RESTORE, false}, {SC_MOVE, false}, {SC_SIZE, false},
    };
    trackSystemMenu(dialog, at, closeOnly, TPM_LEFTALIGN | TPM_RIGHTBUTTON);
}

}  // namespace corvane
