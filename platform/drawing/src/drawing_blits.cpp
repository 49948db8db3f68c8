// Block transfers between contexts: straight copies, stretched copies and
// alpha blending of a source rectangle over a destination one.

#include <QPainter>

#include <algorithm>

#include "drawing_state.h"

namespace platform {

namespace {

// Copies image over [x, y) of surface, pixels replaced (alpha included).
void replaceArea(QImage& surface, int x, int y, const QImage& image)
{
    QPainter painter(&surface);
    // The default composition mode would blend pixels whose alpha is below 255 with what is
    // already there. alphaBlend has already mixed the destination into the pixels it hands over,
    // so a second blend here would count the destination twice.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The painter clips to the surface, so bitBlt and stretchBlt can pass positions partly or
    // wholly outside it.
    painter.drawImage(QPoint(x, y), image);
}

// Multiplies two values in 0..255 as if each were a fraction of 255, rounded to the nearest
// integer: scale(128, 128) is 16511 / 255, giving 64. A factor of 255 returns the value unchanged
// and a factor of 0 gives 0.
std::uint32_t scale(std::uint32_t value, std::uint32_t factor)
{
    return (value * factor + 127) / 255;
}

}  // namespace

bool bitBlt(Hdc destination, int x, int y, int width, int height, Hdc source, int sourceX, int sourceY,
            std::uint32_t rop)
{
    QImage* target = detail::surfaceOf(destination);
    const QImage* from = detail::surfaceOf(source);
    if (target == nullptr || from == nullptr || rop != SRCCOPY || width < 0 || height < 0) {
        return false;
    }
    // Areas of the source outside its surface are left out, with their places in the destination.
    const QRect wanted(sourceX, sourceY, width, height);
    const QRect available = wanted.intersected(from->rect());
    // An empty request, or one wholly outside the source, succeeds without drawing.
    if (available.isEmpty()) {
        return true;
    }
    // A copy first: source and destination may be the same surface.
    const QImage block = from->copy(available);
    // The destination moves by as much as was cut from the left and top: with sourceX -2 and width
    // 5, source columns 0 to 2 are copied and land at x + 2.
    replaceArea(*target, x + (available.left() - sourceX), y + (available.top() - sourceY), block);
    return true;
}

// Unlike bitBlt, this does not clip the source rectangle: QImage::copy fills the parts outside the
// source with zero pixels, and those overwrite the destination too.
bool stretchBlt(Hdc destination, int x, int y, int width, int height, Hdc source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, std::uint32_t rop)
{
    QImage* target = detail::surfaceOf(destination);
    const QImage* from = detail::surfaceOf(source);
    if (target == nullptr || from == nullptr || rop != SRCCOPY || width < 0 || height < 0 || sourceWidth < 0 ||
        sourceHeight < 0) {
        return false;
    }
    // This has to come before the copy, because QImage::copy takes a rectangle of zero width and
    // height to mean the whole image.
    if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) {
        return true;
    }
    // Nearest pixel, as the default stretch mode for colour bitmaps does.
    const QImage block = from->copy(QRect(sourceX, sourceY, sourceWidth, sourceHeight))
                             .scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    replaceArea(*target, x, y, block);
    return true;
}

bool alphaBlend(Hdc destination, int x, int y, int width, int height, Hdc source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, BlendFunction blend)
{
    QImage* target = detail::surfaceOf(destination);
    const QImage* from = detail::surfaceOf(source);
    if (target == nullptr || from == nullptr || blend.blendOp != AC_SRC_OVER || width < 0 || height < 0 ||
        sourceWidth < 0 || sourceHeight < 0) {
        return false;
    }
    const QRect sourceRect(sourceX, sourceY, sourceWidth, sourceHeight);
    // A source rectangle reaching outside the source fails here instead of being clipped or
    // padded; an empty one passes on to the success return below.
    if (!from->rect().contains(sourceRect) && !sourceRect.isEmpty()) {
        return false;
    }
    if (width == 0 || height == 0 || sourceRect.isEmpty()) {
        return true;
    }
    // In premultiplied form the colour channels already carry their alpha, so the loop can treat
    // colour and alpha with the same formula.
    QImage block = from->copy(sourceRect).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (block.size() != QSize(width, height)) {
        block = block.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    const QRect destinationRect = QRect(x, y, width, height).intersected(target->rect());
    if (destinationRect.isEmpty()) {
        return true;
    }
    QImage area = target->copy(destinationRect).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const std::uint32_t constant = blend.sourceConstantAlpha;
    const bool perPixel = (blend.alphaFormat & AC_SRC_ALPHA) != 0;
    for (int row = 0; row < area.height(); ++row) {
        // Clipping may have removed the block's first rows: with y at -3 the clipped top is 0, so
        // area row 0 reads block row 3. Columns are offset likewise through left() - x.
        const auto* sourceRow = reinterpret_cast<const std::uint32_t*>(block.constScanLine(row + destinationRect.top() - y));
        auto* areaRow = reinterpret_cast<std::uint32_t*>(area.scanLine(row));
        for (int column = 0; column < area.width(); ++column) {
            const std::uint32_t s = sourceRow[column + destinationRect.left() - x];
            const std::uint32_t d = areaRow[column];
            // Without AC_SRC_ALPHA the stored alpha is ignored and the pixel counts as opaque.
            const std::uint32_t sourceAlpha = perPixel ? (s >> 24) : 255;
            const std::uint32_t alpha = scale(sourceAlpha, constant);
            std::uint32_t result = 0;
            // Each channel becomes source * constant + destination * (255 - alpha), in fractions
            // of 255. An opaque source channel of 200 over 100 with constant 128 gives 100 + 50 =
            // 150.
            for (int shift = 0; shift <= 24; shift += 8) {
                const std::uint32_t sourceChannel = shift == 24 ? sourceAlpha : (s >> shift) & 0xFF;
                const std::uint32_t channel =
                    scale(sourceChannel, constant) + scale((d >> shift) & 0xFF, 255 - alpha);
                // The cap stops a sum above 255, possible when a source channel exceeds its own
                // alpha, from carrying into the next channel.
                result |= std::min<std::uint32_t>(channel, 255) << shift;
            }
            areaRow[column] = result;
        }
    }
    replaceArea(*target, destinationRect.left(), destinationRect.top(), area);
    return true;
}

}  // namespace platform
