// The pictures of the seven icons at both sizes.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plugins/vetchdraw/icon_art.h"

namespace corvane::vetchdraw {
namespace {

struct IconCase {
    int id;
    uint32_t colour;  // 0xRRGGBB of the picture's main colour
};

const std::vector<IconCase> kIcons{
    {kIconRedCross, 0xFF0000},        {kIconGreenCheck, 0x00FF00}, {kIconDarkRedCross, 0x800000},
    {kIconDarkGreenCheck, 0x008000},  {kIconDarkGreenPlus, 0x008000}, {kIconRedMinus, 0xFF0000},
    {kIconQuillHand, 0x000000},
};

int countOpaque(const std::vector<uint32_t>& pixels, uint32_t colour) {
    int count = 0;
    for (const uint32_t p : pixels) count += (p >> 24) == 0xFF && (p & 0xFFFFFF) == colour;
    return count;
}

TEST(IconArt, EveryIconHasBothSizesInItsColourOnATransparentGround) {
    for (const IconCase& icon : kIcons) {
        for (const int size : {kIconSize, kSmallIconSize}) {
            const std::vector<uint32_t> pixels = iconPixels(icon.id, size);
            ASSERT_EQ(pixels.size(), static_cast<std::size_t>(size * size)) << icon.id;
            // Solid in its colour, a good part of it, and clear in the corners.
            EXPECT_GT(countOpaque(pixels, icon.colour), size * size / 25) << icon.id << " at " << size;
            EXPECT_EQ(pixels.front() >> 24, 0u) << icon.id;
            EXPECT_EQ(pixels[static_cast<std::size_t>(size - 1)] >> 24, 0u) << icon.id;
            EXPECT_EQ(pixels.back() >> 24, 0u) << icon.id;
        }
    }
}

TEST(IconArt, UnknownIdsAndSizesGiveNoPicture) {
    EXPECT_TRUE(iconPixels(3002, kIconSize).empty());
    EXPECT_TRUE(iconPixels(128, kIconSize).empty());
    EXPECT_TRUE(iconPixels(kIconRedCross, 0).empty());
}

// Shapes that tell the pictures apart: where the main colour lies.
TEST(IconArt, CrossesCheckMarksAndBarsHaveTheirShapes) {
    const auto at = [](const std::vector<uint32_t>& pixels, int x, int y) {
        return pixels[static_cast<std::size_t>(y * kIconSize + x)];
    };
    const auto cross = iconPixels(kIconRedCross, kIconSize);
    EXPECT_EQ(at(cross, 16, 16) & 0xFFFFFF, 0xFF0000u);  // the crossing
    EXPECT_EQ(at(cross, 10, 10) & 0xFFFFFF, 0xFF0000u);  // on a diagonal
    EXPECT_EQ(at(cross, 16, 8) >> 24, 0u);               // between two arms

    const auto minus = iconPixels(kIconRedMinus, kIconSize);
    EXPECT_EQ(at(minus, 8, 16) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(at(minus, 16, 8) >> 24, 0u);

    const auto plus = iconPixels(kIconDarkGreenPlus, kIconSize);
    EXPECT_EQ(at(plus, 16, 8) & 0xFFFFFF, 0x008000u);
    EXPECT_EQ(at(plus, 8, 16) & 0xFFFFFF, 0x008000u);
    EXPECT_EQ(at(plus, 8, 8) >> 24, 0u);

    const auto check = iconPixels(kIconDarkGreenCheck, kIconSize);
    EXPECT_EQ(at(check, 12, 23) & 0xFFFFFF, 0x008000u);  // the bottom of the tick
    EXPECT_EQ(at(check, 6, 8) >> 24, 0u);
}

}  // namespace
}  // namespace corvane::vetchdraw
