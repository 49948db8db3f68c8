#include "app/skin/skin_registry.h"

#include "app/skin/graphics_host.h"
#include "app/skin/skin_messages.h"
#include "platform/gui.h"

namespace corvane {

using namespace platform;

namespace {

SkinRegistry* mainRegistry = nullptr;  // user-interface thread only

}  // namespace

SkinRegistry* mainSkinRegistry() { return mainRegistry; }
void setMainSkinRegistry(SkinRegistry* registry) { mainRegistry = registry; }

SkinRegistry::~SkinRegistry() {
    // Moved out first: destroying a title bar window calls RemoveSkin, which then finds nothing.
    auto titleBars = std::move(titleBars_);
    auto frameSets = std::move(frameSets_);
    titleBars_.clear();
    frameSets_.clear();
    for (std::size_t i = 0; i < titleBars.size(); ++i) {
        titleBars[i].reset();
        frameSets[i].reset();
    }
    if (mainRegistry == this) mainRegistry = nullptr;
}

CTitleBar* SkinRegistry::SkinDialog(Hwnd dialog, const std::string& title, bool mainFlag) {
    // The dialog's own windows, before any skin window is added. Only its
    // direct children move: a child's own children move with it, and
    // shifting them by the dialog's offsets as well would misplace them.
    const std::vector<Hwnd> children = childWindows(dialog);
    if (host_.active() == nullptr) return nullptr;
    FrameBorderInfo* info = host_.frameBorderInfo();
    if (info == nullptr) return nullptr;
    const int32_t height = host_.titleBarHeight();

    const RECT outer = getWindowRect(dialog);
    for (Hwnd child : children) {
        const RECT rect = getWindowRect(child);
        moveWindow(child, rect.left - outer.left + info->left, rect.top - outer.top + height + info->top,
                   rect.right - rect.left, rect.bottom - rect.top, true);
    }
    if (info->captionButtons != 0) {
        const auto style = static_cast<DWORD>(getWindowLong(dialog, GWL_STYLE));
        setWindowLong(dialog, GWL_STYLE, static_cast<std::intptr_t>(style | WS_SYSMENU | WS_MINIMIZEBOX));
    }

    auto titleBar = std::make_unique<CTitleBar>(*this, mainFlag);
    const CvRect placement{info->left, info->top, (outer.right - outer.left) - info->right, info->top + height};
    if (titleBar->create(dialog, title, placement) == 0) return nullptr;
    CTitleBar* made = titleBar.get();
    titleBars_.push_back(std::move(titleBar));

    // Border windows never offer resizing: the host clears the plug-in's flag before making them.
    info->resizable = 0;
    frameSets_.push_back(std::make_unique<FrameSet>(dialog, *info, host_));
    return made;
}

void SkinRegistry::RepositionSkin(Hwnd dialog) {
    const Hwnd titleBar = getDlgItem(dialog, kTitleBarId);
    if (titleBar == 0) return;
    for (std::size_t i = 0; i < titleBars_.size(); ++i) {
        if (titleBars_[i]->hwnd() == titleBar) {
            frameSets_[i]->reposition();
            return;
        }
    }
}

void SkinRegistry::RemoveSkin(CTitleBar* titleBar) {
    for (std::size_t i = 0; i < titleBars_.size(); ++i) {
        if (titleBars_[i].get() != titleBar) continue;
        // Out of the lists before anything is deleted, so that a title bar
        // whose window goes down now does not find itself again.
        std::unique_ptr<CTitleBar> bar = std::move(titleBars_[i]);
        std::unique_ptr<FrameSet> frames = std::move(frameSets_[i]);
        titleBars_.erase(titleBars_.begin() + static_cast<std::ptrdiff_t>(i));
        frameSets_.erase(frameSets_.begin() + static_cast<std::ptrdiff_t>(i));
        frames.reset();
        bar.reset();
        return;
    }
}

const FrameSet* SkinRegistry::frameSetOf(const CTitleBar* titleBar) const {
    for (std::size_t i = 0; i < titleBars_.size(); ++i) {
        if (titleBars_[i].get() == titleBar) return frameSets_[i].get();
    }
    return nullptr;
}

}  // namespace corvane
