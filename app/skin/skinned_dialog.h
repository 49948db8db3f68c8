#pragma once
// The part every skinned dialog plays for its skin: it keeps an active flag
// from its activation messages (and has its title bar repaint), answers the
// title bar's active query with it, and opens its system menu when the
// title bar or the system-menu icon asks, one pixel right of and below the
// point asked for.
//
// A dialog holds one SkinnedDialogProtocol and offers it each message
// first; what the protocol does not use up goes on to the dialog's own handling.

#include <functional>

#include "platform/gui_types.h"

namespace corvane {

class SkinnedDialogProtocol {
public:
    // Opens the dialog's system menu at a screen point (already moved by
    // one pixel), e.g. openCloseOnlySystemMenu. A dialog without one passes
    // nothing: it does not answer the request and so opens no menu.
    using SystemMenuOpener = std::function<void(platform::Hwnd dialog, platform::POINT at)>;

    explicit SkinnedDialogProtocol(SystemMenuOpener openSystemMenu = {})
        : openSystemMenu_(std::move(openSystemMenu)) {}

    // Offers a message of dialog. True when it was used up (result holds the
    // answer); WM_ACTIVATE is noted and still left to the dialog's own handling.
    bool handle(platform::Hwnd dialog, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                platform::LRESULT& result);

    bool active() const { return active_; }

private:
    SystemMenuOpener openSystemMenu_;
    bool active_ = false;
};

// Where the system menu opens for a request whose wParam points to a screen point: that point plus (1, 1).
platform::POINT systemMenuPoint(platform::WPARAM wParam);

}  // namespace corvane
