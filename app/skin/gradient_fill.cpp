/*
 * Splits a horizontal gradient into solid bands and paints them from left to right. The painting
 * routine receives the bands in a stack array whose 256 entries match the splitter's upper limit,
 * so that limit and the array size must change together.
 */
#include "app/skin/gradient_fill.h"

#include <cstdlib>
#include <initializer_list>

#include "platform/drawing.h"

namespace corvane {

namespace {

int channel(uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

}  // namespace

int gradientBands(uint32_t from, uint32_t to, int32_t left, int32_t right, GradientBand* bands) {
    // Widened to 64 bits first, because right - left can overflow 32 bits.
    const int64_t width = static_cast<int64_t>(right) - left;
    int64_t count = width < 256 ? width : 256;
    int difference = 0;
    for (int shift : {0, 8, 16}) {
        const int d = std::abs(channel(from, shift) - channel(to, shift));
        if (d > difference) difference = d;
    }
    // Width 100 with channel differences 10, 40 and 20 gives 40 bands of 2.5 pixels. Equal
    // colours, or an empty or reversed range, give none.
    if (difference < count) count = difference;
    if (count <= 0) return 0;

    const double step = static_cast<double>(width) / static_cast<double>(count);
    for (int64_t i = 0; i < count; ++i) {
        GradientBand& band = bands[i];
        band.Left = static_cast<int32_t>(left + static_cast<int64_t>(static_cast<double>(i) * step));
        // The next band computes its left edge with the same expression, so neighbours meet
        // without a gap: from 0 with step 2.5 the first two are [0, 2) and [2, 5).
        band.Right = static_cast<int32_t>(left + static_cast<int64_t>(static_cast<double>(i + 1) * step));
        // Truncation may leave the last band a pixel short of the edge.
        if (i == count - 1 && band.Right == right - 1) band.Right = right;
        const double share = static_cast<double>(i) / static_cast<double>(count);
        uint32_t colour = 0;
        for (int shift : {0, 8, 16}) {
            const double value = channel(from, shift) * (1.0 - share) + channel(to, shift) * share;
            colour |= static_cast<uint32_t>(static_cast<int>(value)) << shift;
        }
        band.Colour = colour;
    }
    return static_cast<int>(count);
}

void hostGradientFill(uint32_t from, uint32_t to, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      CvHandle dc) {
    GradientBand bands[256];
    const int count = gradientBands(from, to, left, right, bands);
    if (count == 0) return;
    // The device context is the caller's, so its background colour is put back after the fills.
    const platform::COLORREF background = platform::getBkColor(dc);
    for (int i = 0; i < count; ++i) {
        const platform::RECT rect{bands[i].Left, top, bands[i].Right, bottom};
        platform::fillSolidRect(dc, &rect, bands[i].Colour);
    }
    platform::setBkColor(dc, background);
}

}  // namespace corvane
