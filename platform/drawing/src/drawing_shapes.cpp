// Pixels, fills, lines and rectangles, and the push-button face: the pixel
// rules of the Windows drawing calls (a rectangle covers [left, right) x
// [top, bottom), a line stops before its last point).

#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "drawing_state.h"

namespace platform {

using detail::DeviceContext;
using detail::DrawingRegistry;
using detail::PenObject;

namespace {

// Writes one opaque pixel and ignores positions outside the surface, which lets the line code run
// past the edges without clipping first. COLORREF keeps red in its low byte, so 0x000000FF becomes
// the Qt value 0xFFFF0000.
void putPixel(QImage& surface, int x, int y, COLORREF colour)
{
    if (x < 0 || y < 0 || x >= surface.width() || y >= surface.height()) {
        return;
    }
    switch (surface.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        // All three formats store 32-bit pixels, and an opaque colour is the same with or without
        // premultiplying, so one write serves them all. Other formats take the slower route
        // through setPixelColor.
        reinterpret_cast<QRgb*>(surface.scanLine(y))[x] =
            qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
        break;
    default:
        surface.setPixelColor(x, y, detail::toQColor(colour));
        break;
    }
}

// On and off lengths of the styled one-pixel pens.
struct DashPattern {
    // Zero means no pattern: plot then draws every pixel.
    int on = 0;
    int off = 0;
};

DashPattern patternOf(int style)
{
    switch (style) {
    case PS_DASH:
        return {18, 6};
    case PS_DOT:
        return {3, 3};
    default:
        return {};
    }
}

// Draws the lines of one call with the context's pen; a styled pen's pattern
// runs on from one segment to the next.
class LinePainter {
public:
    // Keeps references only, so the surface, context and pen must outlive the painter. Each new
    // painter starts its pattern from the beginning.
    LinePainter(QImage& surface, const DeviceContext& dc, const PenObject& pen)
        : surface_(surface), dc_(dc), pen_(pen), pattern_(patternOf(pen.style))
    {
    }

    // From (x0, y0) up to, not including, (x1, y1).
    void segment(int x0, int y0, int x1, int y1)
    {
        if (pen_.style == PS_NULL) {
            return;
        }
        // Only one-pixel lines follow the exact pixel rule below; wider ones are left to Qt.
        if (pen_.width > 1) {
            wideSegment(x0, y0, x1, y1);
            return;
        }
        const int dx = std::abs(x1 - x0);
        const int dy = std::abs(y1 - y0);
        const int sx = x1 < x0 ? -1 : 1;
        const int sy = y1 < y0 ? -1 : 1;
        // When both points are the same, steps is 0: nothing is drawn and the divisions in the
        // loop are never reached.
        const int steps = std::max(dx, dy);
        // Each step moves one pixel along the major axis; the minor coordinate
        // is the exact line's, rounded half away from the start.
        for (int i = 0; i < steps; ++i) {
            int x = x0;
            int y = y0;
            if (dx >= dy) {
                x += sx * i;
                // From (0,0) to (5,2), y is (4i + 5) / 10 for i = 0..4, which gives 0, 0, 1, 1, 2.
                // The 64-bit factors keep the products from overflowing int.
                y += sy * static_cast<int>((2LL * i * dy + dx) / (2LL * dx));
            } else {
                y += sy * i;
                // This branch has dy greater than dx, so the divisor can't be zero.
                x += sx * static_cast<int>((2LL * i * dx + dy) / (2LL * dy));
            }
            plot(x, y);
        }
    }

private:
    // Takes the pixels in drawing order, because each call moves the pattern one step on. That
    // also happens for pixels outside the surface, so clipping doesn't shift the dashes.
    void plot(int x, int y)
    {
        // A solid pen has to leave here, as its pattern length is 0 and the remainder below would
        // divide by zero.
        if (pattern_.on == 0) {
            putPixel(surface_, x, y, pen_.colour);
            return;
        }
        // With PS_DOT phases 0 to 2 are drawn, 3 to 5 are the gap, and then the phase returns to
        // 0.
        const bool on = phase_ < pattern_.on;
        phase_ = (phase_ + 1) % (pattern_.on + pattern_.off);
        if (on) {
            putPixel(surface_, x, y, pen_.colour);
        } else if (dc_.state.bkMode == OPAQUE) {
            putPixel(surface_, x, y, dc_.state.bkColour);  // gaps of a styled pen take the background
        }
    }

    void wideSegment(int x0, int y0, int x1, int y1)
    {
        // The painter ends with this function, so the image is free again before anything else
        // opens a painter on it.
        QPainter painter(&surface_);
        QPen qpen(detail::toQColor(pen_.colour), pen_.width,
                  pen_.style == PS_SOLID ? Qt::SolidLine : (pen_.style == PS_DOT ? Qt::DotLine : Qt::DashLine),
                  Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(qpen);
        painter.drawLine(QPoint(x0, y0), QPoint(x1, y1));
    }

    QImage& surface_;
    const DeviceContext& dc_;
    const PenObject& pen_;
    DashPattern pattern_;
    // Position within the pattern, from 0 up to on + off - 1. It outlasts a segment, which carries
    // dashes around the corners of a polyline or rectangle.
    int phase_ = 0;
};

struct Target {
    DeviceContext* dc = nullptr;
    QImage* surface = nullptr;
    // Both parts are needed: a live context can still lack a surface, for example when its window
    // target is null.
    explicit operator bool() const { return dc != nullptr && surface != nullptr; }
};

Target targetOf(Hdc dc)
{
    return {DrawingRegistry::instance().context(dc), detail::surfaceOf(dc)};
}

// One ring of a three-dimensional edge: the top and left lines in one
// colour, the bottom and right lines (and the two corners they meet) in another.
void edgeRing(QImage& surface, const QRect& ring, COLORREF topLeft, COLORREF bottomRight)
{
    // Small controls can shrink the inner ring to nothing, and then no edge is drawn.
    if (ring.width() <= 0 || ring.height() <= 0) {
        return;
    }
    const int l = ring.left();
    const int t = ring.top();
    // Computed from the width because QRect::right() is the last column inside, one less than the
    // exclusive edge used here.
    const int r = ring.left() + ring.width();
    const int b = ring.top() + ring.height();
    // The top and left lines stop one pixel early to leave the shared corners to the other colour.
    // In a 10 x 10 ring at the origin the top covers x 0..8, and (9,0) belongs to the right line.
    detail::fillSurface(surface, QRect(l, t, r - l - 1, 1), topLeft);
    detail::fillSurface(surface, QRect(l, t, 1, b - t - 1), topLeft);
    detail::fillSurface(surface, QRect(l, b - 1, r - l, 1), bottomRight);
    detail::fillSurface(surface, QRect(r - 1, t, 1, b - t), bottomRight);
}

}  // namespace

// CLR_INVALID covers both a bad context and a point outside the surface. Alpha is dropped from the
// result.
COLORREF getPixel(Hdc dc, int x, int y)
{
    const QImage* surface = detail::surfaceOf(dc);
    if (surface == nullptr || !surface->valid(x, y)) {
        return CLR_INVALID;
    }
    const QRgb pixel = surface->pixel(x, y);
    return RGB(static_cast<std::uint8_t>(qRed(pixel)), static_cast<std::uint8_t>(qGreen(pixel)),
               static_cast<std::uint8_t>(qBlue(pixel)));
}

COLORREF setPixel(Hdc dc, int x, int y, COLORREF colour)
{
    QImage* surface = detail::surfaceOf(dc);
    // The bounds are tested here although putPixel tests them too, because the caller must be told
    // when nothing was drawn.
    if (surface == nullptr || !surface->valid(x, y)) {
        return CLR_INVALID;
    }
    putPixel(*surface, x, y, colour & 0x00FFFFFF);
    return colour & 0x00FFFFFF;
}

bool fillRect(Hdc dc, const RECT* rect, Hbrush brush)
{
    QImage* surface = detail::surfaceOf(dc);
    if (surface == nullptr || rect == nullptr) {
        return false;
    }
    COLORREF colour = 0;
    // Registry handles start at 0x10000, so these small values can't be real brushes. A brush of
    // 16, for instance, means system colour 15.
    if (brush >= 1 && brush <= 31) {
        colour = getSysColor(static_cast<int>(brush) - 1);  // a system colour index + 1
    } else {
        const detail::GdiObject* object = DrawingRegistry::instance().object(brush, detail::ObjectKind::Brush);
        if (object == nullptr) {
            return false;
        }
        // A hollow brush succeeds without painting; only an invalid handle is a failure.
        if (object->brush.hollow) {
            return true;
        }
        colour = object->brush.colour;
    }
    detail::fillSurface(*surface, detail::toQRect(*rect), colour);
    return true;
}

void fillSolidRect(Hdc dc, const RECT* rect, COLORREF colour)
{
    QImage* surface = detail::surfaceOf(dc);
    if (surface == nullptr || rect == nullptr) {
        return;
    }
    // The fill also sets the context's background colour, which stays in force for later drawing.
    // It comes after the checks, so a rejected call changes nothing.
    setBkColor(dc, colour);
    detail::fillSurface(*surface, detail::toQRect(*rect), colour);
}

// Needs only a valid context, not a surface, because it changes the current position and draws
// nothing.
bool moveToEx(Hdc dc, int x, int y, POINT* previous)
{
    DeviceContext* context = DrawingRegistry::instance().context(dc);
    if (context == nullptr) {
        return false;
    }
    if (previous != nullptr) {
        *previous = context->state.position;
    }
    // The old position must be copied out above before it is overwritten here.
    context->state.position = POINT{x, y};
    return true;
}

bool lineTo(Hdc dc, int x, int y)
{
    const Target target = targetOf(dc);
    if (!target) {
        return false;
    }
    LinePainter lines(*target.surface, *target.dc, *detail::selectedPen(*target.dc));
    // The end point isn't drawn, but it becomes the current position, so a following lineTo starts
    // with it and a joint is painted just once.
    lines.segment(target.dc->state.position.x, target.dc->state.position.y, x, y);
    target.dc->state.position = POINT{x, y};
    return true;
}

// Neither uses nor moves the current position, unlike lineTo. At least two points are needed to
// make a segment.
bool polyline(Hdc dc, const POINT* points, int count)
{
    const Target target = targetOf(dc);
    if (!target || points == nullptr || count < 2) {
        return false;
    }
    // One painter serves all segments so that a dash pattern continues through the corners.
    LinePainter lines(*target.surface, *target.dc, *detail::selectedPen(*target.dc));
    for (int i = 1; i < count; ++i) {
        lines.segment(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    }
    return true;
}

bool rectangle(Hdc dc, int left, int top, int right, int bottom)
{
    const Target target = targetOf(dc);
    if (!target) {
        return false;
    }
    // The corners may come in any order; after this l <= r and t <= b.
    const int l = std::min(left, right);
    const int r = std::max(left, right);
    const int t = std::min(top, bottom);
    const int b = std::max(top, bottom);
    const PenObject& pen = *detail::selectedPen(*target.dc);
    const detail::BrushObject& brush = *detail::selectedBrush(*target.dc);
    if (pen.style == PS_NULL) {
        // Without an outline the fill stops one pixel short on the right and bottom.
        if (!brush.hollow) {
            // A 10 x 10 rectangle is filled 9 x 9 here. If nothing remains after the subtraction,
            // fillSurface paints nothing.
            detail::fillSurface(*target.surface, QRect(l, t, r - l - 1, b - t - 1), brush.colour);
        }
        return true;
    }
    if (r - l < 1 || b - t < 1) {
        return true;
    }
    // The fill starts inside the outline: the inset is 1 for a pen of width 1, 2 for width 3 and 3
    // for width 4.
    const int inset = pen.width > 1 ? pen.width / 2 + 1 : 1;
    if (!brush.hollow) {
        // The size may turn negative for a small rectangle with a wide pen; fillSurface ignores
        // that.
        detail::fillSurface(*target.surface, QRect(l + inset, t + inset, r - l - 2 * inset, b - t - 2 * inset),
                            brush.colour);
    }
    LinePainter lines(*target.surface, *target.dc, pen);
    // The four sides run clockwise and each leaves its last point to the next, so no corner is
    // drawn twice. For a 4 x 3 rectangle they plot 3 + 2 + 3 + 2 = 10 pixels, the whole border.
    lines.segment(l, t, r - 1, t);
    lines.segment(r - 1, t, r - 1, b - 1);
    lines.segment(r - 1, b - 1, l, b - 1);
    lines.segment(l, b - 1, l, t);
    return true;
}

bool drawFocusRect(Hdc dc, const RECT* rect)
{
    QImage* surface = detail::surfaceOf(dc);
    if (surface == nullptr || rect == nullptr) {
        return false;
    }
    const int l = rect->left, t = rect->top, r = rect->right - 1, b = rect->bottom - 1;
    if (r < l || b < t) {
        return true;
    }
    // Each pixel of the edge once, even ones only counted along the way round,
    // so that the corners keep the dotted rhythm.
    const auto invert = [&](int x, int y, int step) {
        if (step % 2 == 0 && surface->valid(x, y)) {
            putPixel(*surface, x, y, getPixel(dc, x, y) ^ 0x00FFFFFF);
        }
    };
    int step = 0;
    if (r == l || b == t) {
        // A line, not a ring: each of its pixels lies on it once.
        for (int y = t; y <= b; ++y) {
            for (int x = l; x <= r; ++x) invert(x, y, step++);
        }
        return true;
    }
    for (int x = l; x < r; ++x) invert(x, t, step++);
    for (int y = t; y < b; ++y) invert(r, y, step++);
    for (int x = r; x > l; --x) invert(x, b, step++);
    for (int y = b; y > t; --y) invert(l, y, step++);
    return true;
}

// Draws push buttons only. Other types return false before anything is painted, so the caller can
// tell that they aren't handled.
bool drawFrameControl(Hdc dc, const RECT* rect, std::uint32_t type, std::uint32_t state)
{
    QImage* surface = detail::surfaceOf(dc);
    if (surface == nullptr || rect == nullptr || type != DFC_BUTTON || (state & 0x1F) != DFCS_BUTTONPUSH) {
        return false;
    }
    const QRect area = detail::toQRect(*rect);
    // A pressed button swaps light and dark: the dark colours move to the top and left, which
    // makes the face look sunken.
    if (state & DFCS_PUSHED) {
        edgeRing(*surface, area, getSysColor(COLOR_3DDKSHADOW), getSysColor(COLOR_BTNHIGHLIGHT));
        edgeRing(*surface, area.adjusted(1, 1, -1, -1), getSysColor(COLOR_BTNSHADOW), getSysColor(COLOR_3DLIGHT));
    } else {
        edgeRing(*surface, area, getSysColor(COLOR_BTNHIGHLIGHT), getSysColor(COLOR_3DDKSHADOW));
        edgeRing(*surface, area.adjusted(1, 1, -1, -1), getSysColor(COLOR_3DLIGHT), getSysColor(COLOR_BTNSHADOW));
    }
    // The two rings take two pixels on each side, so a 20 x 10 button has a 16 x 6 face.
    const QRect face = area.adjusted(2, 2, -2, -2);
    if (face.width() > 0 && face.height() > 0) {
        detail::fillSurface(*surface, face, getSysColor(COLOR_BTNFACE));
    }
    return true;
}

}  // namespace platform
