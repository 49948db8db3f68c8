#include "plugins/vetchdraw/frame_drawing.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/drawing.h"

namespace corvane::vetchdraw {
namespace {

using platform::POINT;

enum class Tone { Face, Highlight, Shadow, DarkShadow };

// One line of a piece, through its points; the last point is not drawn.
struct FrameLine {
    Tone tone;
    std::vector<POINT> points;
};

// Outer lines of the top and left sides in the face colour, inner ones in
// the highlight; bottom and right sides dark shadow outside, shadow inside.
std::vector<FrameLine> pieceLines(int32_t piece, const CvRect& rect) {
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    switch (piece) {
    case 1:  // top-left corner
        return {{Tone::Face, {{L, B}, {L, T}, {R, T}}}, {Tone::Highlight, {{L + 1, B}, {L + 1, T + 1}, {R, T + 1}}}};
    case 2:  // top-right corner
        return {{Tone::Face, {{L, T}, {R - 1, T}}},
                {Tone::Highlight, {{L, T + 1}, {R - 2, T + 1}}},
                {Tone::DarkShadow, {{R - 1, T}, {R - 1, B}}},
                {Tone::Shadow, {{R - 2, T + 1}, {R - 2, B}}}};
    case 3:  // bottom-right corner
        return {{Tone::DarkShadow, {{R - 1, T}, {R - 1, B - 1}, {L - 1, B - 1}}},
                {Tone::Shadow, {{R - 2, T}, {R - 2, B - 2}, {L - 1, B - 2}}}};
    case 4:  // bottom-left corner
        return {{Tone::Face, {{L, T}, {L, B - 1}}},
                {Tone::Highlight, {{L + 1, T}, {L + 1, B - 2}}},
                {Tone::DarkShadow, {{L, B - 1}, {R, B - 1}}},
                {Tone::Shadow, {{R, B - 2}, {L, B - 2}}}};
    case 5:  // top edge
        return {{Tone::Face, {{L, T}, {R, T}}}, {Tone::Highlight, {{L, T + 1}, {R, T + 1}}}};
    case 6:  // bottom edge
        return {{Tone::DarkShadow, {{L, B - 1}, {R, B - 1}}}, {Tone::Shadow, {{L, B - 2}, {R, B - 2}}}};
    case 7:  // right edge
        return {{Tone::DarkShadow, {{R - 1, T}, {R - 1, B}}}, {Tone::Shadow, {{R - 2, T}, {R - 2, B}}}};
    case 8:  // left edge
        return {{Tone::Face, {{L, T}, {L, B}}}, {Tone::Highlight, {{L + 1, T}, {L + 1, B}}}};
    default: return {};
    }
}

// The four pens of one paint, made from the current system colours.
class FramePens {
public:
    FramePens()
        : pens_{platform::createPen(platform::PS_SOLID, 1, platform::getSysColor(platform::COLOR_BTNFACE)),
                platform::createPen(platform::PS_SOLID, 1, platform::getSysColor(platform::COLOR_BTNHIGHLIGHT)),
                platform::createPen(platform::PS_SOLID, 1, platform::getSysColor(platform::COLOR_BTNSHADOW)),
                platform::createPen(platform::PS_SOLID, 1, platform::getSysColor(platform::COLOR_3DDKSHADOW))} {}
    ~FramePens() {
        for (const platform::Hpen pen : pens_) {
            if (pen != 0) platform::deleteObject(pen);
        }
    }
    FramePens(const FramePens&) = delete;
    FramePens& operator=(const FramePens&) = delete;

    platform::Hpen operator[](Tone tone) const { return pens_[static_cast<std::size_t>(tone)]; }

private:
    std::array<platform::Hpen, 4> pens_;
};

}  // namespace

void drawFrame(const FrameDrawInfo& info) {
    const std::vector<FrameLine> lines = pieceLines(info.piece, info.rect);
    if (lines.empty()) return;
    const FramePens pens;
    const platform::Hgdiobj previousPen = platform::getCurrentObject(info.dc, platform::OBJ_PEN);
    for (const FrameLine& line : lines) {
        platform::selectObject(info.dc, pens[line.tone]);
        platform::polyline(info.dc, line.points.data(), static_cast<int>(line.points.size()));
    }
    // The pens are deleted only once the context lets go of the last one.
    if (previousPen != 0) platform::selectObject(info.dc, previousPen);
}

void putBorder(const char* path, const FrameDrawInfo& info) {
    if (path == nullptr) return;
    const platform::Hbitmap file = platform::loadBitmapFile(path);
    if (file == 0) return;
    platform::BitmapDimensions size;
    const bool known = platform::getBitmapDimensions(file, &size);
    platform::deleteObject(file);
    if (!known || size.width <= 0 || size.height <= 0) return;

    // Black at alpha 127, premultiplied: each pixel leaves 128/255 of what lies below.
    constexpr uint32_t kHalfBlack = 0x7F000000;
    const std::vector<uint32_t> pixels(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height),
                                       kHalfBlack);
    const platform::Hbitmap layer = platform::createBitmapFromPixels(size.width, size.height, pixels.data());
    if (layer == 0) return;
    const platform::Hdc source = platform::createCompatibleDc(info.dc);
    const platform::Hgdiobj previous = platform::selectObject(source, layer);
    const CvRect& r = info.rect;
    const platform::BlendFunction blend{platform::AC_SRC_OVER, 0, 255, platform::AC_SRC_ALPHA};
    platform::alphaBlend(info.dc, r.left, r.top, r.right - r.left, r.bottom - r.top, source, 0, 0, size.width,
                         size.height, blend);
    if (previous != 0) platform::selectObject(source, previous);
    platform::deleteDc(source);
    platform::deleteObject(layer);
}

}  // namespace corvane::vetchdraw
