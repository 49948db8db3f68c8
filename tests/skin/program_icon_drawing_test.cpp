// The program's icon at the sizes of the icon theme: the drawings
// themselves at 16 and 32, their pixels repeated at multiples, and the same
// phone, covering the same share of the square, at the sizes between.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/skin/program_icon_drawing.h"

namespace corvane {
namespace {

std::uint32_t alphaOf(std::uint32_t pixel) { return pixel >> 24; }

// The share of the square the phone covers, from 0 to 1.
double coverage(const std::vector<std::uint32_t>& pixels) {
    double sum = 0;
    for (const std::uint32_t pixel : pixels) sum += alphaOf(pixel) / 255.0;
    return sum / static_cast<double>(pixels.size());
}

std::uint32_t at(const std::vector<std::uint32_t>& pixels, int size, int x, int y) {
    return pixels[static_cast<std::size_t>(y * size + x)];
}

struct IconSize {
    int Size;
    int Drawn;  // the drawing it comes from
};

class ProgramIconSizes : public ::testing::TestWithParam<IconSize> {};

TEST_P(ProgramIconSizes, ShowTheSamePhoneAsTheDrawing) {
    const IconSize c = GetParam();
    const std::vector<std::uint32_t> icon = programIconImage(c.Size);
    const std::vector<std::uint32_t> drawing = programIconImage(c.Drawn);
    ASSERT_EQ(icon.size(), static_cast<std::size_t>(c.Size * c.Size));
    // Area averaging keeps how much of the square the phone covers.
    EXPECT_NEAR(coverage(icon), coverage(drawing), 0.01);
    // The corners stay clear, the middle of the body is solid.
    for (const auto& [x, y] : {std::pair{0, 0}, {c.Size - 1, 0}, {0, c.Size - 1}, {c.Size - 1, c.Size - 1}}) {
        EXPECT_EQ(alphaOf(at(icon, c.Size, x, y)), 0u) << x << "," << y;
    }
    EXPECT_EQ(alphaOf(at(icon, c.Size, c.Size / 2, c.Size * 3 / 4)), 255u);
    if (c.Size % c.Drawn == 0) {
        // A multiple repeats every pixel of the drawing, exactly.
        const int scale = c.Size / c.Drawn;
        for (int y = 0; y < c.Size; ++y) {
            for (int x = 0; x < c.Size; ++x) {
                ASSERT_EQ(at(icon, c.Size, x, y), at(drawing, c.Drawn, x / scale, y / scale)) << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(IconTheme, ProgramIconSizes,
                         ::testing::Values(IconSize{16, 16}, IconSize{22, 16}, IconSize{24, 16}, IconSize{32, 32},
                                           IconSize{48, 32}, IconSize{64, 32}, IconSize{128, 32}, IconSize{256, 32}),
                         [](const ::testing::TestParamInfo<IconSize>& info) {
                             return std::to_string(info.param.Size);
                         });

TEST(ProgramIconImage, TheTwoDrawingsAreAPhoneAndNoSizeIsEmptyPixels) {
    for (const int size : {16, 32}) {
        const std::vector<std::uint32_t> drawing = programIconImage(size);
        ASSERT_EQ(drawing.size(), static_cast<std::size_t>(size * size));
        EXPECT_GT(coverage(drawing), 0.2) << size;
        EXPECT_LT(coverage(drawing), 0.6) << size;
    }
    EXPECT_TRUE(programIconImage(0).empty());
    EXPECT_TRUE(programIconImage(-3).empty());
}

}  // namespace
}  // namespace corvane
