#include "app/skin/program_icon_drawing.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvane {

namespace {

// Straight-alpha 0xAARRGGBB colours of the phone.
constexpr std::uint32_t kClear = 0x00000000;
constexpr std::uint32_t kOutline = 0xFF1C2833;
constexpr std::uint32_t kBody = 0xFF34495E;
constexpr std::uint32_t kScreen = 0xFF9FE8A0;
constexpr std::uint32_t kScreenShade = 0xFF6FBF75;
constexpr std::uint32_t kKey = 0xFFD5DBDB;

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
    std::vector<std::uint32_t> take() { return std::move(pixels_); }

private:
    int size_;
    std::vector<std::uint32_t> pixels_;
};

std::vector<std::uint32_t> largePhone() {
    PixelImage image(32);
    image.fill(19, 0, 21, 5, kOutline);  // antenna
    image.roundedBody(9, 4, 23, 31);
    image.fill(11, 7, 21, 15, kOutline);  // screen with its frame
    image.fill(12, 8, 20, 14, kScreen);
    image.fill(12, 12, 20, 14, kScreenShade);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            const int x = 12 + column * 3;
            const int y = 17 + row * 3;
            image.fill(x, y, x + 2, y + 2, kKey);
        }
    }
    return image.take();
}

std::vector<std::uint32_t> smallPhone() {
    PixelImage image(16);
    image.fill(9, 0, 10, 3, kOutline);  // antenna
    image.roundedBody(4, 2, 12, 16);
    image.fill(5, 4, 11, 8, kScreen);
    image.fill(5, 7, 11, 8, kScreenShade);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) image.set(5 + column * 2, 9 + row * 2, kKey);
    }
    return image.take();
}

// How much of source pixel i (of n) the target pixel j (of s) covers, in
// source pixels along one axis: the overlap of [i, i+1) and [j n/s, (j+1) n/s).
double overlap(int i, int j, int n, int s) {
    const double from = static_cast<double>(j) * n / s;
    const double to = static_cast<double>(j + 1) * n / s;
    return std::fmax(0.0, std::fmin(to, i + 1.0) - std::fmax(from, static_cast<double>(i)));
}

// Area averaging of a square image. Colours are weighted by their alpha, so
// that the clear pixels around the phone do not darken its edges.
std::vector<std::uint32_t> resampled(const std::vector<std::uint32_t>& source, int n, int s) {
    std::vector<std::uint32_t> target(static_cast<std::size_t>(s) * static_cast<std::size_t>(s));
    const double area = static_cast<double>(n) * n / (static_cast<double>(s) * s);
    for (int ty = 0; ty < s; ++ty) {
        const int firstY = ty * n / s;
        const int lastY = std::min(n - 1, ((ty + 1) * n - 1) / s);
        for (int tx = 0; tx < s; ++tx) {
            const int firstX = tx * n / s;
            const int lastX = std::min(n - 1, ((tx + 1) * n - 1) / s);
            double alpha = 0, red = 0, green = 0, blue = 0;
            for (int y = firstY; y <= lastY; ++y) {
                const double wy = overlap(y, ty, n, s);
                for (int x = firstX; x <= lastX; ++x) {
                    const std::uint32_t pixel = source[static_cast<std::size_t>(y * n + x)];
                    const double a = ((pixel >> 24) & 0xFF) * wy * overlap(x, tx, n, s);
                    alpha += a;
                    red += a * ((pixel >> 16) & 0xFF);
                    green += a * ((pixel >> 8) & 0xFF);
                    blue += a * (pixel & 0xFF);
                }
            }
            std::uint32_t out = 0;
            if (alpha > 0) {
                const auto channel = [](double value) { return static_cast<std::uint32_t>(std::lround(value)) & 0xFF; };
                out = channel(alpha / area) << 24 | channel(red / alpha) << 16 | channel(green / alpha) << 8 |
                      channel(blue / alpha);
            }
            target[static_cast<std::size_t>(ty * s + tx)] = out;
        }
    }
    return target;
}

}  // namespace

std::vector<std::uint32_t> programIconImage(int size) {
    if (size <= 0) return {};
    const int drawn = size < 32 ? 16 : 32;
    std::vector<std::uint32_t> drawing = drawn == 16 ? smallPhone() : largePhone();
    if (size == drawn) return drawing;
    return resampled(drawing, drawn, size);
}

}  // namespace corvane
