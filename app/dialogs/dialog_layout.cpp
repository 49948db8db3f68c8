/*
 * Places a dialog's controls by handing their rectangles to the graphics plug-in as one list and
 * moving each window to what comes back.
 */
#include "app/dialogs/dialog_layout.h"

#include "platform/gui.h"

namespace corvane {

using namespace platform;

void layoutControls(const GraphicsHost& host, int32_t layoutType, const RECT& area, const std::vector<Hwnd>& controls,
                    void* extra) {
    if (host.active() == nullptr) return;
    std::vector<CvRect> rects;
    rects.reserve(controls.size() + 1);
    rects.push_back(CvRect{area.left, area.top, area.right, area.bottom});
    for (const Hwnd control : controls) {
        const RECT client = getClientRect(control);
        rects.push_back(CvRect{client.left, client.top, client.right, client.bottom});
    }
    // The list only points into rects, so rects must not grow from here on; the plug-in's results
    // are read from the same storage.
    LayoutRectList list{rects.data(), static_cast<int32_t>(rects.size())};
    host.layoutDialog(layoutType, &list, extra);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const CvRect& to = rects[i + 1];
        moveWindow(controls[i], to.left, to.top, to.right - to.left, to.bottom - to.top, true);
    }
}

}  // namespace corvane
