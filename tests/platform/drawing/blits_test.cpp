// Block transfers: BitBlt and StretchBlt copies and AlphaBlend's
// composition, checked on pixels of memory contexts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "canvas.h"
#include "platform/drawing.h"

namespace {

using namespace platform;
using drawtest::Canvas;
using drawtest::kBlack;
using drawtest::kWhite;

// Ink colours for the quadrant source: each differs from the others, from black and from the white
// background, so a pixel that lands in the wrong place shows up as a wrong colour.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A 4 x 4 source: red top-left, green top-right, blue bottom-left, black bottom-right quadrant.
void paintQuadrants(Canvas& canvas)
{
    // Right and bottom edges are exclusive: {2, 0, 4, 2} fills columns 2 and 3 of rows 0 and 1, so
    // the four rectangles tile the 4 x 4 surface without overlap.
    const struct {
        RECT rect;
        COLORREF colour;
    } quadrants[] = {{{0, 0, 2, 2}, kRed}, {{2, 0, 4, 2}, kGreen}, {{0, 2, 2, 4}, kBlue}, {{2, 2, 4, 4}, kBlack}};
    for (const auto& quadrant : quadrants) {
        fillSolidRect(canvas.dc(), &quadrant.rect, quadrant.colour);
    }
}

// A memory context holding a bitmap made from premultiplied pixels.
class PixelSource {
public:
    // Every pixel of the bitmap gets the same value. The vector is a temporary, so its data()
    // pointer is good for the length of the createBitmapFromPixels call and no longer.
    PixelSource(int width, int height, std::uint32_t pixel)
        : dc_(createCompatibleDc(0)),
          bitmap_(createBitmapFromPixels(width, height,
                                         std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), pixel).data()))
    {
        previous_ = selectObject(dc_, bitmap_);
    }
    ~PixelSource()
    {
        // The context's first bitmap goes back in before anything is deleted, because a bitmap
        // that is still selected cannot be deleted.
        selectObject(dc_, previous_);
        deleteDc(dc_);
        deleteObject(bitmap_);
    }
    // A copy would hold the same handles, and both destructors would then delete them.
    PixelSource(const PixelSource&) = delete;
    PixelSource& operator=(const PixelSource&) = delete;
    Hdc dc() const { return dc_; }

private:
    Hdc dc_;
    Hbitmap bitmap_;
    Hgdiobj previous_ = 0;
};

TEST(BitBlt, CopiesTheSourceRectangle)
{
    Canvas source(4, 4);
    paintQuadrants(source);
    Canvas target(10, 10);
    // Source columns 1 to 3 of rows 1 and 2 straddle all four quadrants. Pixel (1, 1) is red and
    // lands on (5, 6), (2, 1) is green and lands on (6, 6), and (1, 2) is blue and lands on (5,
    // 7).
    ASSERT_TRUE(bitBlt(target.dc(), 5, 6, 3, 2, source.dc(), 1, 1, SRCCOPY));
    EXPECT_EQ(target.at(5, 6), kRed);
    EXPECT_EQ(target.at(6, 6), kGreen);
    EXPECT_EQ(target.at(7, 6), kGreen);
    EXPECT_EQ(target.at(5, 7), kBlue);
    EXPECT_EQ(target.at(7, 7), kBlack);
    EXPECT_EQ(target.pixelsNot(kWhite).size(), 6u) << "exactly the 3 x 2 block";
}

TEST(BitBlt, PartsOutsideTheSourceLeaveTheDestinationAlone)
{
    Canvas source(4, 4);
    paintQuadrants(source);
    Canvas target(10, 10);
    // From (2, 2) the 4 x 4 source has just its black 2 x 2 quadrant left to give, so 4 of the 100
    // requested pixels change. The call still succeeds, unlike alphaBlend, which refuses such a
    // rectangle.
    ASSERT_TRUE(bitBlt(target.dc(), 0, 0, 10, 10, source.dc(), 2, 2, SRCCOPY));
    EXPECT_EQ(target.at(0, 0), kBlack);
    EXPECT_EQ(target.at(1, 1), kBlack);
    EXPECT_EQ(target.at(2, 0), kWhite);
    EXPECT_EQ(target.pixelsNot(kWhite).size(), 4u);
    EXPECT_FALSE(bitBlt(target.dc(), 0, 0, 2, 2, source.dc(), 0, 0, 0x00EE0086)) << "only SRCCOPY";
    EXPECT_FALSE(bitBlt(target.dc(), 0, 0, 2, 2, 12345, 0, 0, SRCCOPY));
}

TEST(BitBlt, OverlappingCopyWithinOneSurface)
{
    Canvas canvas(4, 4);
    paintQuadrants(canvas);
    // Columns 0 to 2 move one to the right onto columns that are themselves still to be read. A
    // plain left-to-right copy would smear the red of column 0 along the row; (3, 0) being green,
    // from the old (2, 0), shows that the source was read before it was overwritten.
    ASSERT_TRUE(bitBlt(canvas.dc(), 1, 0, 3, 4, canvas.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(canvas.at(0, 0), kRed);
    EXPECT_EQ(canvas.at(2, 0), kRed) << "copied from the untouched source";
    EXPECT_EQ(canvas.at(3, 0), kGreen);
    EXPECT_EQ(canvas.at(3, 3), kBlack);
}

TEST(StretchBlt, DoublesAndShrinks)
{
    Canvas source(4, 4);
    paintQuadrants(source);
    Canvas target(8, 8);
    // Each source pixel becomes a 2 x 2 block, so the quadrant borders move from 2 to 4 and the
    // pixels around (3, 3) and (4, 4) sit on either side of them.
    ASSERT_TRUE(stretchBlt(target.dc(), 0, 0, 8, 8, source.dc(), 0, 0, 4, 4, SRCCOPY));
    EXPECT_EQ(target.at(3, 3), kRed);
    EXPECT_EQ(target.at(4, 3), kGreen);
    EXPECT_EQ(target.at(3, 4), kBlue);
    EXPECT_EQ(target.at(7, 7), kBlack);

    target.clear(kWhite);
    // Each target pixel stands for a 2 x 2 source block of a single colour, so the result does not
    // depend on which pixel of the block is sampled.
    ASSERT_TRUE(stretchBlt(target.dc(), 1, 1, 2, 2, source.dc(), 0, 0, 4, 4, SRCCOPY));
    EXPECT_EQ(target.at(1, 1), kRed);
    EXPECT_EQ(target.at(2, 1), kGreen);
    EXPECT_EQ(target.at(1, 2), kBlue);
    EXPECT_EQ(target.at(2, 2), kBlack);
    EXPECT_EQ(target.pixelsNot(kWhite).size(), 4u);
    EXPECT_FALSE(stretchBlt(target.dc(), 4, 0, -4, 2, source.dc(), 0, 0, 4, 2, SRCCOPY)) << "no mirroring";
}

struct BlendCase {
    const char* name;
    // Premultiplied means that each colour byte is already scaled by alpha: red at alpha 0x80 is
    // 0x80800000, not 0x80FF0000.
    std::uint32_t sourcePixel;  // premultiplied 0xAARRGGBB
    BlendFunction blend;
    COLORREF over;  // destination colour before
    COLORREF expected;
};

class AlphaBlendComposition : public ::testing::TestWithParam<BlendCase> {};

TEST_P(AlphaBlendComposition, ComposesSourceOverDestination)
{
    const BlendCase& c = GetParam();
    PixelSource source(3, 3, c.sourcePixel);
    Canvas target(6, 6, c.over);
    // The blend covers columns and rows 1 to 3. Its centre (2, 2) is compared with the expected
    // colour, while (0, 0) and (4, 4) lie just outside and must keep the old one.
    ASSERT_TRUE(alphaBlend(target.dc(), 1, 1, 3, 3, source.dc(), 0, 0, 3, 3, c.blend));
    const COLORREF got = target.at(2, 2);
    // One step of difference per channel is allowed, since the blend's divisions by 255 may round
    // either way.
    EXPECT_LE(std::abs(GetRValue(got) - GetRValue(c.expected)), 1) << std::hex << got;
    EXPECT_LE(std::abs(GetGValue(got) - GetGValue(c.expected)), 1) << std::hex << got;
    EXPECT_LE(std::abs(GetBValue(got) - GetBValue(c.expected)), 1) << std::hex << got;
    EXPECT_EQ(target.at(0, 0), c.over);
    EXPECT_EQ(target.at(4, 4), c.over);
}

// With AC_SRC_ALPHA the result is source + destination * (255 - alpha) / 255, after the constant
// has scaled the source. For pixelAndConstant, 127 * 128 / 255 is about 64, leaving 255 - 64 = 191
// of the white. Without the flag the pixel's alpha is ignored, so 0x00000000 counts as opaque
// black.
INSTANTIATE_TEST_SUITE_P(
    Blends, AlphaBlendComposition,
    ::testing::Values(
        BlendCase{"halfConstantBlackOverWhite", 0xFF000000, {AC_SRC_OVER, 0, 128, 0}, kWhite, RGB(127, 127, 127)},
        BlendCase{"halfPixelBlackOverWhite", 0x7F000000, {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}, kWhite, RGB(128, 128, 128)},
        BlendCase{"pixelAndConstant", 0x7F000000, {AC_SRC_OVER, 0, 128, AC_SRC_ALPHA}, kWhite, RGB(191, 191, 191)},
        BlendCase{"transparentPixel", 0x00000000, {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}, kWhite, kWhite},
        BlendCase{"opaquePixel", 0xFFFF0000, {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}, kWhite, kRed},
        BlendCase{"alphaIgnoredWithoutFlag", 0x00000000, {AC_SRC_OVER, 0, 255, 0}, kWhite, kBlack},
        BlendCase{"premultipliedRedOverBlue", 0x80800000, {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}, kBlue, RGB(128, 0, 127)}),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

TEST(AlphaBlend, StretchesTheSourceOverTheWholeDestination)
{
    PixelSource source(1, 1, 0x7F000000);
    Canvas target(12, 12);
    // One pixel fills columns 1 to 10 and rows 2 to 9, which is 10 * 8 = 80 pixels with exclusive
    // edges 11 and 10. Alpha 0x7F is 127, leaving 255 - 127 = 128 of the white, right up to the
    // last pixel (10, 9).
    ASSERT_TRUE(alphaBlend(target.dc(), 1, 2, 10, 8, source.dc(), 0, 0, 1, 1, {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
    const drawtest::Ink ink = target.ink(kWhite);
    EXPECT_EQ(ink.left, 1);
    EXPECT_EQ(ink.top, 2);
    EXPECT_EQ(ink.right, 11);
    EXPECT_EQ(ink.bottom, 10);
    EXPECT_EQ(ink.count, 80);
    EXPECT_EQ(target.at(10, 9), RGB(128, 128, 128));
}

TEST(AlphaBlend, RefusesASourceRectangleOutsideTheSource)
{
    PixelSource source(2, 2, 0xFF000000);
    Canvas target(4, 4);
    const BlendFunction blend{AC_SRC_OVER, 0, 255, 0};
    // Columns 1 and 2 are asked of a source whose last column is 1. The next two calls have a
    // valid source rectangle and fail for a negative width and for a blend operation other than
    // AC_SRC_OVER.
    EXPECT_FALSE(alphaBlend(target.dc(), 0, 0, 4, 4, source.dc(), 1, 0, 2, 2, blend));
    EXPECT_FALSE(alphaBlend(target.dc(), 0, 0, -1, 4, source.dc(), 0, 0, 2, 2, blend));
    EXPECT_FALSE(alphaBlend(target.dc(), 0, 0, 4, 4, source.dc(), 0, 0, 2, 2, {1, 0, 255, 0}));
    // The source is opaque black, so even a partial draw by one of the refused calls would leave
    // ink on the white canvas.
    EXPECT_TRUE(target.ink(kWhite).empty());
}

}  // namespace
