#include "plugins/vetchdraw/library_state.h"

namespace corvane::vetchdraw {
namespace {

FrameBorderInfo initialFrameInfo() {
    FrameBorderInfo info{};
    info.resizable = 1;
    info.left = kBorderWidth;
    info.right = kBorderWidth;
    info.top = kBorderWidth;
    info.bottom = kBorderWidth;
    info.cornerExtension = kCornerExtension;
    // Any non-zero value gives skinned dialogs their system menu and minimize box.
    info.captionButtons = 10;
    info.owner = nullptr;
    return info;
}

}  // namespace

LibraryState& libraryState() {
    static LibraryState state = [] {
        LibraryState initial;
        initial.frameInfo = initialFrameInfo();
        return initial;
    }();
    return state;
}

}  // namespace corvane::vetchdraw
