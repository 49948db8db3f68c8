#pragma once
// A skinned dialog's system menu as a pop-up at a point: some items enabled
// or greyed for the time it is open, their previous states put back after.

#include <cstdint>
#include <span>

#include "platform/gui_types.h"

namespace corvane {

struct SystemMenuItemSetting {
    platform::UINT command;  // SC_MOVE, SC_CLOSE ...
    bool enabled;
};

// Opens dialog's system menu at the screen point, owned by the dialog, with
// the items set as asked; returns what the platform's pop-up menu returns
// for flags (the chosen command with TPM_RETURNCMD).
std::intptr_t trackSystemMenu(platform::Hwnd dialog, platform::POINT at,
                              std::span<const SystemMenuItemSetting> settings, platform::UINT flags);

// The system menu of the option and menu editors: Maximize, Minimize,
// Restore, Move and Size greyed, so only Close is left; the menu carries the
// choice out itself (WM_SYSCOMMAND to the dialog). Fits SkinnedDialogProtocol.
void openCloseOnlySystemMenu(platform::Hwnd dialog, platform::POINT at);

}  // namespace corvane
