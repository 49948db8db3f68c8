#pragma once
// CFrame: one border window of a skinned dialog, painted by the graphics
// plug-in. A corner piece owns the two arm windows that carry its look
// along its edges.

#include <memory>

#include "graphics_plugin_abi.h"
#include "platform/window.h"

namespace corvane {

class GraphicsHost;

class CFrame : public platform::Window {
public:
    CFrame() = default;
    // Destroys the window (and a corner's arms) when still there.
    ~CFrame() override;

    // Makes the piece a visible child of dialog on region; a corner also
    // makes its arms. cornerType is the corner an arm belongs to, otherwise
    // the piece's own type. false when a window could not be made.
    bool create(platform::Hwnd dialog, int type, int cornerType, const FrameBorderInfo& borders,
                GraphicsHost& host, const CvRect& region);

    // Moves the piece (a corner: its square and its arms) onto region and repaints it.
    void place(const CvRect& region);

    int type() const { return type_; }
    int cornerType() const { return cornerType_; }
    bool resizable() const { return resizable_; }
    // A corner's arms (index 0 or 1); null for an edge piece.
    CFrame* arm(int index) const;

    platform::LRESULT handleMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;

private:
    void onPaint();
    void moveTo(const CvRect& rect);

    int type_ = 0;
    int cornerType_ = 0;
    bool resizable_ = false;  // from the plug-in's record; the host always clears it first
    FrameBorderInfo borders_{};
    GraphicsHost* owner_ = nullptr;
    std::unique_ptr<CFrame> arms_[2];
};

}  // namespace corvane
