// The exports VetchDraw offers the host. Each is a thin C entry point over
// the library state and the dialog layouts; nothing thrown inside may leave
// through them.

#include <cstddef>
#include <span>

#include "graphics_plugin_abi.h"
#include "platform/drawing.h"
#include "platform/gui_types.h"
#include "platform/messaging.h"
#include "plugins/vetchdraw/button_drawing.h"
#include "plugins/vetchdraw/fonts.h"
#include "plugins/vetchdraw/frame_drawing.h"
#include "plugins/vetchdraw/layout.h"
#include "plugins/vetchdraw/library_state.h"
#include "plugins/vetchdraw/title_bar_drawing.h"

using corvane::vetchdraw::libraryState;

namespace {

// Runs one drawing call; nothing it throws (an allocation that fails) may
// leave through a C export, so a failed call simply draws less.
template <typename Draw>
void guarded(Draw draw) noexcept {
    try {
        draw();
    } catch (...) {
    }
}

}  // namespace

// Discovery: reports a graphics plug-in with its display name and description.
CORVANE_EXPORT void Initialize(PluginInfo* info) {
    if (info == nullptr) return;
    info->kind = CV_PLUGIN_KIND_GRAPHICS;
    info->name = "VetchDraw";
    info->description = "Default graphics drawer for Corvane";
}

// Once after binding: keeps the host's binding object and its gradient fill.
CORVANE_EXPORT void InitializeGraphics(GraphicsHostInfo* host) {
    if (host == nullptr) return;
    libraryState().hostOwner = host->owner;
    libraryState().gradientFill = host->gradient;
}

CORVANE_EXPORT FrameBorderInfo* GetFrameBorderInfo(void) { return &libraryState().frameInfo; }

CORVANE_EXPORT int32_t GetTitleBarHeight(void) { return corvane::vetchdraw::kTitleBarHeight; }

CORVANE_EXPORT int32_t GetBorderHeight(void) { return corvane::vetchdraw::kBorderHeight; }

// Rewrites the host's rectangles in place; a missing or empty list is left alone.
CORVANE_EXPORT void LayoutDialog(int32_t type, LayoutRectList* rects, void* extra) {
    if (rects == nullptr || rects->rects == nullptr || rects->count <= 0) return;
    const std::span<CvRect> list(rects->rects, static_cast<std::size_t>(rects->count));
    corvane::vetchdraw::layoutDialog(type, list, extra);
}

// Gives the window the title font and has it redrawn.
CORVANE_EXPORT void SetWindowFont(CvHandle window) {
    if (window == 0) return;
    guarded([window] {
        const platform::Hfont font = corvane::vetchdraw::titleFont();
        if (font != 0) platform::sendMessage(window, platform::WM_SETFONT, font, 1);
    });
}

CORVANE_EXPORT void DrawButton(ButtonDrawInfo* info) {
    if (info == nullptr) return;
    guarded([info] { corvane::vetchdraw::drawButton(*info); });
}

// Renders into a bitmap the host keeps; 0 whether or not there was anything to render.
CORVANE_EXPORT uint8_t DrawTitleBar(TitleBarDrawInfo* info) {
    if (info != nullptr) guarded([info] { corvane::vetchdraw::drawTitleBar(*info); });
    return 0;
}

CORVANE_EXPORT void DrawSystemMenu(SystemMenuDrawInfo* info) {
    if (info == nullptr) return;
    guarded([info] { corvane::vetchdraw::drawSystemMenu(*info); });
}

CORVANE_EXPORT void DrawFrame(FrameDrawInfo* info) {
    if (info == nullptr) return;
    guarded([info] { corvane::vetchdraw::drawFrame(*info); });
}

// Not called by the host; a darkening effect for whoever wants one. The
// record is laid out like FrameDrawInfo (only its context and rectangle are read).
CORVANE_EXPORT void PutBorder(const char* path, FrameDrawInfo* info) {
    if (info == nullptr) return;
    guarded([path, info] { corvane::vetchdraw::putBorder(path, *info); });
}
