/*
 * Creates and moves the eight border windows of one dialog. Construction and repositioning both
 * work out the regions from the dialog's client rectangle at that moment and from the border
 * record copied at construction, so later changes to the plug-in's record do not reach a set
 * already made.
 */
#include "app/skin/frame_set.h"

#include "app/skin/frame_geometry.h"
#include "platform/gui.h"

namespace corvane {

namespace {

CvRect clientRectOf(platform::Hwnd dialog) {
    const platform::RECT client = platform::getClientRect(dialog);
    return CvRect{client.left, client.top, client.right, client.bottom};
}

}  // namespace

FrameSet::FrameSet(platform::Hwnd dialog, const FrameBorderInfo& borders, GraphicsHost& host)
    : dialog_(dialog), borders_(borders) {
    const auto regions = frameRegions(clientRectOf(dialog), borders_);
    for (int type : kFrameCreationOrder) {
        // Piece types count from 1 and array slots from 0: type 3, made second, uses slot 2.
        const auto index = static_cast<std::size_t>(type - 1);
        pieces_[index].create(dialog, type, type, borders_, host, regions[index]);
    }
}

void FrameSet::reposition() {
    const auto regions = frameRegions(clientRectOf(dialog_), borders_);
    for (int type : kFrameCreationOrder) {
        const auto index = static_cast<std::size_t>(type - 1);
        pieces_[index].place(regions[index]);
    }
}

}  // namespace corvane
