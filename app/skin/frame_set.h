#pragma once
// FrameSet: the eight border pieces of one skinned dialog, with the copy of
// the plug-in's border record they were made with.

#include <array>

#include "app/skin/frame.h"
#include "graphics_plugin_abi.h"
#include "platform/window.h"

namespace corvane {

class GraphicsHost;

class FrameSet {
public:
    // Lines the dialog's client rectangle with the pieces, in creation order 1, 3, 2, 4, 5, 6, 8, 7.
    FrameSet(platform::Hwnd dialog, const FrameBorderInfo& borders, GraphicsHost& host);
    FrameSet(const FrameSet&) = delete;
    FrameSet& operator=(const FrameSet&) = delete;

    // Places every piece again on the dialog's current client rectangle.
    void reposition();

    platform::Hwnd dialog() const { return dialog_; }
    const FrameBorderInfo& borders() const { return borders_; }
    // The piece of a type, 1 to 8.
    const CFrame& piece(int type) const { return pieces_.at(static_cast<std::size_t>(type - 1)); }

private:
    platform::Hwnd dialog_;
    FrameBorderInfo borders_;
    std::array<CFrame, 8> pieces_;
};

}  // namespace corvane
