/*
 * Both fonts go through one create-on-demand helper and one release helper, which work on handle
 * slots in the library state; a zero slot means no font exists.
 */
#include "plugins/vetchdraw/fonts.h"

#include "plugins/vetchdraw/library_state.h"

namespace corvane::vetchdraw {
namespace {

platform::Hfont createSkinFont() {
    constexpr int kCellHeight = 17;
    constexpr int kWeight = 800;
    // Variable pitch (2) with bit 4 set, as the skin has always asked for it.
    constexpr std::uint32_t kPitchAndFamily = 6;
    return platform::createFont(kCellHeight, 0, 0, 0, kWeight, 0, 0, 0, platform::DEFAULT_CHARSET,
                                platform::OUT_TT_PRECIS, platform::CLIP_CHARACTER_PRECIS,
                                platform::ANTIALIASED_QUALITY, kPitchAndFamily, "Arial");
}

platform::Hfont lazily(platform::Hfont& slot) {
    // A failed creation leaves the slot at 0, so the next call tries again and callers must expect
    // 0.
    if (slot == 0) slot = createSkinFont();
    return slot;
}

void release(platform::Hfont& slot) {
    if (slot != 0) platform::deleteObject(slot);
    // Zeroing keeps a second release from deleting the handle twice and lets a later request
    // create a new font.
    slot = 0;
}

}  // namespace

platform::Hfont titleFont() { return lazily(libraryState().titleFont); }

platform::Hfont buttonFont() { return lazily(libraryState().buttonFont); }

void releaseFonts() {
    release(libraryState().titleFont);
    release(libraryState().buttonFont);
}

}  // namespace corvane::vetchdraw
