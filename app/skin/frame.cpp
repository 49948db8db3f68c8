/*
 * Turns one border region of a dialog into child windows and keeps them placed and painted. create
 * must come first: it stores the type, borders and host that place and painting read later. A
 * corner region becomes a square and two arms, each arm a CFrame of its own, and cornerPlacement
 * supplies the same split at creation and on every move.
 */
#include "app/skin/frame.h"

#include "app/skin/frame_geometry.h"
#include "app/skin/graphics_host.h"
#include "app/skin/skin_messages.h"
#include "platform/gui.h"

namespace corvane {

using namespace platform;

// The arms are children of the dialog, not of the corner's window, so destroying that window would
// not take them along; they go first, through their own destructors.
CFrame::~CFrame() {
    arms_[0].reset();
    arms_[1].reset();
    if (hwnd() != 0) destroy();
}

CFrame* CFrame::arm(int index) const {
    return index == 0 || index == 1 ? arms_[index].get() : nullptr;
}

bool CFrame::create(Hwnd dialog, int type, int cornerType, const FrameBorderInfo& borders, GraphicsHost& host,
                    const CvRect& region) {
    type_ = type;
    cornerType_ = cornerType;
    borders_ = borders;
    resizable_ = borders.resizable != 0;
    owner_ = &host;
    const bool corner = isCornerPiece(type);
    const CornerPlacement placement = cornerPlacement(type, region, borders);
    const CvRect own = corner ? placement.square : region;

    WindowSpec params;
    params.style = WS_CHILD | WS_VISIBLE;
    params.parent = dialog;
    // Arms answer to their corner's sizing cursor.
    params.id = framePieceControlId(cornerType);
    params.classStyle = kSkinClassStyle;
    params.x = own.left;
    params.y = own.top;
    params.width = own.right - own.left;
    params.height = own.bottom - own.top;
    if (Window::create(params) == 0) return false;
    if (!corner) return true;

    arms_[0] = std::make_unique<CFrame>();
    arms_[1] = std::make_unique<CFrame>();
    // Each arm gets an edge type plus this corner's type as its cornerType, so the nested create
    // stops at its own window and makes no further arms. On failure the windows already made stay
    // until the destructor.
    return arms_[0]->create(dialog, placement.firstArmType, type, borders, host, placement.firstArm) &&
           arms_[1]->create(dialog, placement.secondArmType, type, borders, host, placement.secondArm);
}

void CFrame::moveTo(const CvRect& rect) {
    if (hwnd() == 0) return;
    moveWindow(hwnd(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, true);
    invalidateRect(hwnd(), nullptr, true);
}

void CFrame::place(const CvRect& region) {
    if (!isCornerPiece(type_)) {
        moveTo(region);
        return;
    }
    const CornerPlacement placement = cornerPlacement(type_, region, borders_);
    moveTo(placement.square);
    if (arms_[0]) arms_[0]->moveTo(placement.firstArm);
    if (arms_[1]) arms_[1]->moveTo(placement.secondArm);
}

void CFrame::onPaint() {
    PaintInfo paint;
    // beginPaint and endPaint run even without a host, since an update region left invalid would
    // bring WM_PAINT again at once.
    const Hdc dc = beginPaint(hwnd(), paint);
    const RECT client = getClientRect(hwnd());
    FrameDrawInfo info{};
    info.piece = type_;
    info.corner = cornerType_;
    info.dc = dc;
    info.rect = CvRect{client.left, client.top, client.right, client.bottom};
    if (owner_ != nullptr) owner_->drawFrame(&info);
    endPaint(hwnd(), paint);
}

LRESULT CFrame::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        onPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the plug-in paints the whole piece
    default:
        return defaultProc(message, wParam, lParam);
    }
}

}  // namespace corvane
