/*
 * Gives a drawing test a surface to draw on and the means to read back what landed there. The
 * constructor makes a memory context, selects a new bitmap into it and fills it with the
 * background, so a later scan against that colour finds what was drawn since. The scans and the
 * comparison go through at(), one getPixel call per pixel, which suits small surfaces. The
 * destructor works in a fixed order: the first bitmap is selected back, then the context and the
 * canvas's own bitmap are deleted.
 */
#pragma once
// A memory context with a bitmap of its own, read back pixel by pixel
// through the drawing API itself.

#include <algorithm>
#include <set>
#include <utility>

#include "platform/drawing.h"

namespace drawtest {

using platform::COLORREF;
using platform::RGB;

inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kBlack = RGB(0, 0, 0);

using PixelSet = std::set<std::pair<int, int>>;

// The bounding box of the pixels that differ from the background; empty() when none do.
struct Ink {
    int left = 0;
    int top = 0;
    int right = 0;  // exclusive
    int bottom = 0;
    int count = 0;
    bool empty() const { return count == 0; }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

class Canvas {
public:
    Canvas(int width, int height, COLORREF background = kWhite)
        : width_(width), height_(height), dc_(platform::createCompatibleDc(0)),
          bitmap_(platform::createCompatibleBitmap(dc_, width, height))
    {
        previous_ = platform::selectObject(dc_, bitmap_);
        clear(background);
    }
    ~Canvas()
    {
        platform::selectObject(dc_, previous_);
        platform::deleteDc(dc_);
        platform::deleteObject(bitmap_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    platform::Hdc dc() const { return dc_; }
    platform::Hbitmap bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }

    void clear(COLORREF colour)
    {
        const platform::RECT all{0, 0, width_, height_};
        // The fill may change the context's background colour, so it is read first and put back
        // afterwards; clearing a canvas then has no effect on text drawn later.
        const COLORREF bk = platform::getBkColor(dc_);
        platform::fillSolidRect(dc_, &all, colour);
        platform::setBkColor(dc_, bk);
    }

    COLORREF at(int x, int y) const { return platform::getPixel(dc_, x, y); }

    PixelSet pixelsNot(COLORREF background) const
    {
        PixelSet pixels;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                if (at(x, y) != background) {
                    pixels.emplace(x, y);
                }
            }
        }
        return pixels;
    }

    Ink ink(COLORREF background) const
    {
        Ink ink;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                if (at(x, y) == background) {
                    continue;
                }
                if (ink.count == 0) {
                    // The first differing pixel seeds the box, because the zeros of a default Ink
                    // would hold left and top at 0. A lone pixel at (5, 7) gives left 5, top 7,
                    // right 6 and bottom 8.
                    ink = Ink{x, y, x + 1, y + 1, 0};
                }
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
                ++ink.count;
            }
        }
        return ink;
    }

    // Whether both canvases hold the same pixels.
    bool samePixels(const Canvas& other) const
    {
        // The loops below run over this canvas's size, so without this test a larger canvas could
        // match on its top-left part alone.
        if (other.width_ != width_ || other.height_ != height_) {
            return false;
        }
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                if (at(x, y) != other.at(x, y)) {
                    return false;
                }
            }
        }
        return true;
    }

private:
    int width_;
    int height_;
    // Must stay declared before bitmap_, whose initialiser uses this context.
    platform::Hdc dc_;
    platform::Hbitmap bitmap_;
    platform::Hgdiobj previous_ = 0;
};

}  // namespace drawtest
