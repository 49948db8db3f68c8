/*
 * Draws a small phone into two pixel buffers by filling rectangles, then builds one icon from both
 * on the first call. Later fills overwrite earlier ones, so the order of the calls matters:
 * outline, body, screen, then keys. The two sizes have separate coordinates and must be edited
 * separately.
 */
#include "app/skin/program_icon.h"

#include <cstdint>
#include <vector>

namespace corvane {

namespace {

// Straight-alpha 0xAARRGGBB colours of the phone.
constexpr std::uint32_t kClear = 0x00000000;
constexpr std::uint32_t kOutline = 0xFF1C2833;
constexpr std::uint32_t kBody = 0xFF34495E;
constexpr std::uint32_t kScreen = 0xFF9FE8A0;
constexpr std::uint32_t kScreenShade = 0xFF6FBF75;
constexpr std::uint32_t kKey = 0xFFD5DBDB;

// A square image stored row by row from the top, fully transparent until something is drawn.
class PixelImage {
public:
    explicit PixelImage(int size) : size_(size), pixels_(static_cast<std::size_t>(size * size), kClear) {}

    // Fills [left, right) x [top, bottom).
    void fill(int left, int top, int right, int bottom, std::uint32_t colour) {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) set(x, y, colour);
        }
    }
    void set(int x, int y, std::uint32_t colour) {
        // Pixels outside the image are dropped, so shapes may overhang. In the 32-pixel image (12,
        // 8) lands at index 8 * 32 + 12 = 268.
        if (x >= 0 && y >= 0 && x < size_ && y < size_) pixels_[static_cast<std::size_t>(y * size_ + x)] = colour;
    }
    // An outlined body with its four corner pixels cut off, so it reads as rounded.
    void roundedBody(int left, int top, int right, int bottom) {
        fill(left, top, right, bottom, kOutline);
        fill(left + 1, top + 1, right - 1, bottom - 1, kBody);
        set(left, top, kClear);
        set(right - 1, top, kClear);
        set(left, bottom - 1, kClear);
        set(right - 1, bottom - 1, kClear);
    }
    const std::uint32_t* data() const { return pixels_.data(); }

private:
    int size_;
    std::vector<std::uint32_t> pixels_;
};

PixelImage largePhone() {
    PixelImage image(32);
    image.fill(19, 0, 21, 5, kOutline);  // antenna
    image.roundedBody(9, 4, 23, 31);
    image.fill(11, 7, 21, 15, kOutline);  // screen with its frame
    image.fill(12, 8, 20, 14, kScreen);
    // Covers the two lowest rows of the screen, so it has to follow the screen fill.
    image.fill(12, 12, 20, 14, kScreenShade);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Keys are 2 x 2 with a gap of one pixel: columns start at 12, 15 and 18, rows at 17,
            // 20, 23 and 26. The last key ends at (20, 28), inside the body's outline.
            const int x = 12 + column * 3;
            const int y = 17 + row * 3;
            image.fill(x, y, x + 2, y + 2, kKey);
        }
    }
    return image;
}

PixelImage smallPhone() {
    PixelImage image(16);
    image.fill(9, 0, 10, 3, kOutline);  // antenna
    image.roundedBody(4, 2, 12, 16);
    image.fill(5, 4, 11, 8, kScreen);
    image.fill(5, 7, 11, 8, kScreenShade);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) image.set(5 + column * 2, 9 + row * 2, kKey);
    }
    return image;
}

}  // namespace

platform::Hicon programIcon() {
    // The static initializer runs once; a result of 0 is kept too and not tried again.
    static const platform::Hicon icon = [] {
        const PixelImage large = largePhone();
        const platform::Hicon made = platform::createIconFromPixels(32, 32, large.data());
        const PixelImage small = smallPhone();
        if (made != 0) platform::addIconImage(made, 16, 16, small.data());
        return made;
    }();
    return icon;
}

}  // namespace corvane
