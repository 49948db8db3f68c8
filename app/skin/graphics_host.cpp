/*
 * Passes each drawing or measuring request on to the matching export of the plug-in in use, after
 * testing both the plug-in and that export for null. When either is missing, drawing calls do
 * nothing and heights come back as 0. A file-level pointer makes one host reachable from the whole
 * program without owning it.
 */
#include "app/skin/graphics_host.h"

namespace corvane {

namespace {
GraphicsHost* mainHost = nullptr;  // user-interface thread only
}  // namespace

GraphicsHost* mainGraphicsHost() { return mainHost; }
// Only the pointer is stored, so null must be registered before the host goes away.
void setMainGraphicsHost(GraphicsHost* host) { mainHost = host; }

uint8_t GraphicsHost::drawTitleBar(TitleBarDrawInfo* info) const {
    if (plugin_ == nullptr || plugin_->DrawTitleBar == nullptr) return 1;
    return plugin_->DrawTitleBar(info);
}

void GraphicsHost::setWindowFont(CvHandle window) const {
    if (plugin_ != nullptr && plugin_->SetWindowFont != nullptr) plugin_->SetWindowFont(window);
}

void GraphicsHost::drawButton(ButtonDrawInfo* info) const {
    if (plugin_ != nullptr && plugin_->DrawButton != nullptr) plugin_->DrawButton(info);
}

void GraphicsHost::drawSystemMenu(SystemMenuDrawInfo* info) const {
    if (plugin_ != nullptr && plugin_->DrawSystemMenu != nullptr) plugin_->DrawSystemMenu(info);
}

void GraphicsHost::drawFrame(FrameDrawInfo* info) const {
    if (plugin_ != nullptr && plugin_->DrawFrame != nullptr) plugin_->DrawFrame(info);
}

void GraphicsHost::layoutDialog(int32_t type, LayoutRectList* rects, void* extra) const {
    if (plugin_ != nullptr && plugin_->LayoutDialog != nullptr) plugin_->LayoutDialog(type, rects, extra);
}

int32_t GraphicsHost::borderHeight() const {
    return plugin_ != nullptr && plugin_->GetBorderHeight != nullptr ? plugin_->GetBorderHeight() : 0;
}

int32_t GraphicsHost::titleBarHeight() const {
    return plugin_ != nullptr && plugin_->GetTitleBarHeight != nullptr ? plugin_->GetTitleBarHeight() : 0;
}

FrameBorderInfo* GraphicsHost::frameBorderInfo() const {
    if (plugin_ == nullptr || plugin_->GetFrameBorderInfo == nullptr) return nullptr;
    FrameBorderInfo* info = plugin_->GetFrameBorderInfo();
    // The pointer is handed on, not a copy, so this write and later ones by the caller land in the
    // plug-in's own record.
    if (info != nullptr) info->owner = owner_;
    return info;
}

void GraphicsHost::AdjustClientRect(CvRect& rect) const {
    const FrameBorderInfo* info = frameBorderInfo();
    if (info == nullptr) return;
    // With a title bar of 20 and borders of 4, a 200 x 100 rectangle at the origin becomes [4,
    // 196) x [24, 96).
    rect.top += titleBarHeight() + info->top;
    rect.bottom -= info->bottom;
    rect.left += info->left;
    rect.right -= info->right;
}

}  // namespace corvane
