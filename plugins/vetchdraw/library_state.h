#pragma once
// VetchDraw's library-wide state: its frame metrics and what the host handed
// over at start-up. It lives from library load to process end; every call
// comes from the host's user-interface thread, so nothing here is locked.

#include <cstdint>
#include <map>

#include "graphics_plugin_abi.h"
#include "platform/drawing.h"

namespace corvane::vetchdraw {

// The skin's fixed metrics, in pixels.
inline constexpr int32_t kTitleBarHeight = 19;
inline constexpr int32_t kBorderWidth = 4;
inline constexpr int32_t kCornerExtension = 9;
// Height the skin adds to a dialog's content: the title bar and a top border
// above and below it.
inline constexpr int32_t kBorderHeight = 2 * kBorderWidth + kTitleBarHeight;

struct LibraryState {
    // Returned by address from GetFrameBorderInfo; the host clears the
    // resizable byte and writes the owner word, the library never changes it.
    FrameBorderInfo frameInfo;
    // First word of the host's GraphicsHostInfo: kept, never used.
    void* hostOwner = nullptr;
    // Every gradient goes through the host's fill; none is drawn while null.
    GradientFillProc gradientFill = nullptr;

    // Drawing objects the library owns, released when it is unloaded
    // (library_lifetime.cpp). The fonts are made on first use.
    platform::Hfont titleFont = 0;
    platform::Hfont buttonFont = 0;
    // The small icon of the host executable's folder, taken at load; 0 when
    // the shell had none.
    platform::Hicon folderIcon = 0;
    // The library's own icons by id, made on first use.
    std::map<int, platform::Hicon> icons;
};

// The one state object of the library.
LibraryState& libraryState();

}  // namespace corvane::vetchdraw
