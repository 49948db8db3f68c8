/*
 * Builds icons from pixel arrays and caches their handles by id in the shared library state, so
 * later requests reuse the first handle until the release empties the map.
 */
#include "plugins/vetchdraw/library_icons.h"

#include <cstdint>
#include <vector>

#include "plugins/vetchdraw/icon_art.h"
#include "plugins/vetchdraw/library_state.h"

namespace corvane::vetchdraw {

platform::Hicon libraryIcon(int id) {
    auto& icons = libraryState().icons;
    if (const auto found = icons.find(id); found != icons.end()) return found->second;

    const std::vector<std::uint32_t> large = iconPixels(id, kIconSize);
    const std::vector<std::uint32_t> small = iconPixels(id, kSmallIconSize);
    // Failures are not cached, so the next call for this id tries again.
    if (large.empty() || small.empty()) return 0;
    const platform::Hicon icon = platform::createIconFromPixels(kIconSize, kIconSize, large.data());
    if (icon == 0) return 0;
    platform::addIconImage(icon, kSmallIconSize, kSmallIconSize, small.data());
    icons.emplace(id, icon);
    return icon;
}

void releaseLibraryIcons() {
    for (const auto& [id, icon] : libraryState().icons) platform::destroyIcon(icon);
    // Without this a later lookup would return a destroyed handle.
    libraryState().icons.clear();
}

}  // namespace corvane::vetchdraw
