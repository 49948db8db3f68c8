// The exports VetchDraw offers the host. Each is a thin C entry point over
// the library state and the dialog layouts; nothing thrown inside may leave
// through them.

#include <cstddef>
#include <span>

#include "graphics_plugin_abi.h"
#include "plugins/vetchdraw/layout.h"
#include "plugins/vetchdraw/library_state.h"

using corvane::vetchdraw::libraryState;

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
