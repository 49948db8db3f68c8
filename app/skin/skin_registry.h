#pragma once
// The skin state the main window keeps for every skinned dialog: two
// parallel lists, title bars and their frame sets (entry i of one belongs
// to entry i of the other), and the three operations every dialog uses:
// SkinDialog, RepositionSkin and RemoveSkin.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/skin/frame_set.h"
#include "app/skin/title_bar.h"
#include "platform/window.h"

namespace corvane {

class GraphicsHost;

class SkinRegistry {
public:
    // host: the main window's forwarding operations; it outlives the registry.
    explicit SkinRegistry(GraphicsHost& host) : host_(host) {}
    // Takes every skin still there down with it.
    ~SkinRegistry();
    SkinRegistry(const SkinRegistry&) = delete;
    SkinRegistry& operator=(const SkinRegistry&) = delete;

    // Dresses a dialog once, after it made its controls and took its size:
    // shifts its controls to make room, lays the title bar along its top and
    // the border pieces along its edges. The new title bar, or null (and
    // nothing changed) when no graphics plug-in draws a skin.
    CTitleBar* SkinDialog(platform::Hwnd dialog, const std::string& title, bool mainFlag);

    // Places the dialog's border pieces again after its size changed.
    void RepositionSkin(platform::Hwnd dialog);

    // Deletes the title bar and its frame set; nothing for an unknown title bar.
    void RemoveSkin(CTitleBar* titleBar);

    GraphicsHost& host() const { return host_; }
    std::size_t size() const { return titleBars_.size(); }
    // The frame set of a skinned dialog's title bar; null for an unknown one.
    const FrameSet* frameSetOf(const CTitleBar* titleBar) const;

private:
    GraphicsHost& host_;
    std::vector<std::unique_ptr<CTitleBar>> titleBars_;
    std::vector<std::unique_ptr<FrameSet>> frameSets_;
};

// The main window's registry, reached like mainGraphicsHost(): the main
// window registers its own for its lifetime (tests register theirs). Null
// while none is registered.
SkinRegistry* mainSkinRegistry();
void setMainSkinRegistry(SkinRegistry* registry);

}  // namespace corvane
