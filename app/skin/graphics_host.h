#pragma once
// The main window's forwarding operations to the graphics plug-in in use.
// Every window of the program asks the graphics plug-in through these, and
// each has a neutral answer when no plug-in (or not that export) is there,
// so the skin degrades instead of failing.

#include <cstdint>

#include "graphics_plugin_abi.h"
#include "menu/plugin_bindings.h"

namespace corvane {

class GraphicsHost {
public:
    // owner: the main window object, written into FrameBorderInfo before every use.
    explicit GraphicsHost(void* owner = nullptr) : owner_(owner) {}

    // The plug-in in use; null for none. The binding stays the caller's.
    void use(GraphicsPlugin* plugin) { plugin_ = plugin; }
    GraphicsPlugin* active() const { return plugin_; }

    // 1 when nothing rendered (no plug-in or no export), else the plug-in's answer.
    uint8_t drawTitleBar(TitleBarDrawInfo* info) const;
    void setWindowFont(CvHandle window) const;
    void drawButton(ButtonDrawInfo* info) const;
    void drawSystemMenu(SystemMenuDrawInfo* info) const;
    void drawFrame(FrameDrawInfo* info) const;
    void layoutDialog(int32_t type, LayoutRectList* rects, void* extra) const;
    int32_t borderHeight() const;
    int32_t titleBarHeight() const;
    // The plug-in's frame record with this host's owner written into it; null when there is none.
    FrameBorderInfo* frameBorderInfo() const;

    // Shrinks a client rectangle by the skin: the title bar and the four
    // borders. Unchanged without a plug-in.
    void AdjustClientRect(CvRect& rect) const;

private:
    void* owner_;
    GraphicsPlugin* plugin_ = nullptr;
};

// The forwarding operations of the program's main window, which every window
// of the program reaches as the application's main window: the main window
// registers its GraphicsHost here for its lifetime (tests register their
// own). Null while none is registered.
GraphicsHost* mainGraphicsHost();
void setMainGraphicsHost(GraphicsHost* host);

}  // namespace corvane
