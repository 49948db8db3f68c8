// Drawing objects: bitmaps (compatible, from pixels, from .bmp files), pens,
// brushes, the stock objects, deleting objects and saving bitmaps as PNG.

#include "drawing_state.h"

#include <algorithm>

namespace platform {

using detail::DeviceContext;
using detail::DrawingRegistry;
using detail::GdiObject;
using detail::ObjectKind;

namespace {

// The reported depth is kept apart from the image because loaded files are converted to 32 bits
// for drawing but still answer with the depth they were read with.
Hgdiobj addBitmap(QImage image, int reportedBitsPerPixel)
{
    auto object = std::make_unique<GdiObject>();
    object->kind = ObjectKind::Bitmap;
    object->bitmap.image = std::move(image);
    object->bitmap.reportedBitsPerPixel = reportedBitsPerPixel;
    return DrawingRegistry::instance().addObject(std::move(object));
}

// A width of zero or less becomes 1, so drawing code can rely on a positive width. The top byte of
// the colour is cleared, leaving only red, green and blue.
std::unique_ptr<GdiObject> makePen(int style, int width, COLORREF colour)
{
    auto object = std::make_unique<GdiObject>();
    object->kind = ObjectKind::Pen;
    object->pen.style = style;
    object->pen.width = width <= 0 ? 1 : width;
    object->pen.colour = colour & 0x00FFFFFF;
    return object;
}

std::unique_ptr<GdiObject> makeBrush(bool hollow, COLORREF colour)
{
    auto object = std::make_unique<GdiObject>();
    object->kind = ObjectKind::Brush;
    object->brush.hollow = hollow;
    object->brush.colour = colour & 0x00FFFFFF;
    return object;
}

// Sets only what the stock fonts need; the other fields keep the defaults of FontObject, and the
// Qt font stays unresolved.
std::unique_ptr<GdiObject> makeFont(int height, int weight, const char* face)
{
    auto object = std::make_unique<GdiObject>();
    object->kind = ObjectKind::Font;
    object->font.height = height;
    object->font.weight = weight;
    object->font.quality = ANTIALIASED_QUALITY;
    object->font.pitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    object->font.face = QString::fromLatin1(face);
    return object;
}

// Builds a fresh, unregistered object on each call. Caching and marking it as stock are left to
// stockObject, and an unknown index gives nullptr.
std::unique_ptr<GdiObject> makeStockObject(int index)
{
    switch (index) {
    case WHITE_BRUSH:
        return makeBrush(false, RGB(255, 255, 255));
    case LTGRAY_BRUSH:
        return makeBrush(false, RGB(192, 192, 192));
    case GRAY_BRUSH:
        return makeBrush(false, RGB(128, 128, 128));
    case DKGRAY_BRUSH:
        return makeBrush(false, RGB(64, 64, 64));
    case BLACK_BRUSH:
        return makeBrush(false, RGB(0, 0, 0));
    // The colour of a hollow brush is never painted: fillRect and rectangle test hollow before
    // they use it.
    case NULL_BRUSH:
        return makeBrush(true, 0);
    case WHITE_PEN:
        return makePen(PS_SOLID, 1, RGB(255, 255, 255));
    case BLACK_PEN:
        return makePen(PS_SOLID, 1, RGB(0, 0, 0));
    case NULL_PEN:
        return makePen(PS_NULL, 1, 0);
    case SYSTEM_FONT:
        // The system font: a bold sans serif with a 16-pixel cell.
        return makeFont(16, FW_BOLD, "Arial");
    case DEFAULT_GUI_FONT:
        // The dialog font: 8 points at 96 dots per inch, an 11-pixel character height.
        return makeFont(-11, FW_NORMAL, "Arial");
    default:
        return nullptr;
    }
}

}  // namespace

namespace detail {

// Creates each stock object on first request and returns the same handle from then on. An unknown
// index returns 0 and isn't remembered.
Hgdiobj DrawingRegistry::stockObject(int index)
{
    const auto found = stock_.find(index);
    if (found != stock_.end()) {
        return found->second;
    }
    std::unique_ptr<GdiObject> object = makeStockObject(index);
    if (object == nullptr) {
        return 0;
    }
    // The mark has to be set before ownership moves to the registry. It makes deleteObject leave
    // the object alone, so the handle cached in stock_ stays valid.
    object->stock = true;
    const Hgdiobj handle = addObject(std::move(object));
    stock_.emplace(index, handle);
    return handle;
}

}  // namespace detail

Hgdiobj getStockObject(int index) { return DrawingRegistry::instance().stockObject(index); }

// The context only has to exist; its depth isn't consulted, and the bitmap always has 32 bits per
// pixel.
Hbitmap createCompatibleBitmap(Hdc dc, int width, int height)
{
    if (DrawingRegistry::instance().context(dc) == nullptr || width <= 0 || height <= 0) {
        return 0;
    }
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
        return 0;  // too large to allocate
    }
    // New image memory is undefined, so it is set to black. The top byte is 0xFF because RGB32
    // pixels are expected to carry full alpha.
    image.fill(0xFF000000u);
    return addBitmap(std::move(image), 32);
}

// Unlike createIconFromPixels, this expects colours already premultiplied by their alpha. Null
// pixels are allowed and give a fully transparent bitmap.
Hbitmap createBitmapFromPixels(int width, int height, const std::uint32_t* pixels)
{
    if (width <= 0 || height <= 0) {
        return 0;
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return 0;
    }
    // This is the final content when pixels is null, as the loop below is then skipped.
    image.fill(0u);
    if (pixels != nullptr) {
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const std::uint32_t pixel = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
                // A premultiplied colour channel never exceeds its alpha; clamp what would.
                const std::uint32_t alpha = pixel >> 24;
                // For 0x80FF4020 alpha is 128, so red 255 is cut to 128 while green 64 and blue 32
                // stay, giving 0x80804020. Qt's blending relies on no channel being above alpha.
                const std::uint32_t red = std::min((pixel >> 16) & 0xFF, alpha);
                const std::uint32_t green = std::min((pixel >> 8) & 0xFF, alpha);
                const std::uint32_t blue = std::min(pixel & 0xFF, alpha);
                row[x] = (alpha << 24) | (red << 16) | (green << 8) | blue;
            }
        }
    }
    return addBitmap(std::move(image), 32);
}

// The format is named, so Qt reads the file as a BMP whatever its extension. A missing or
// unreadable file gives 0.
Hbitmap loadBitmapFile(const char* path)
{
    if (path == nullptr) {
        return 0;
    }
    QImage image(QString::fromUtf8(path), "BMP");
    if (image.isNull()) {
        return 0;
    }
    // The depth must be read before the conversion, which makes it 32. A palette image decoded at
    // 8 bits is therefore still reported as 8.
    const int depth = image.depth();
    // Alpha is kept only if the loaded image has it. Either way the result is one of the formats
    // that putPixel can write directly.
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_RGB32);
    return addBitmap(std::move(image), depth);
}

// Fails for handles of other kinds, such as a pen, because the lookup also checks the kind. On
// failure out isn't written.
bool getBitmapDimensions(Hbitmap bitmap, BitmapDimensions* out)
{
    const GdiObject* object = DrawingRegistry::instance().object(bitmap, ObjectKind::Bitmap);
    if (object == nullptr || out == nullptr) {
        return false;
    }
    out->width = object->bitmap.image.width();
    out->height = object->bitmap.image.height();
    out->bitsPerPixel = object->bitmap.reportedBitsPerPixel;
    return true;
}

bool deleteObject(Hgdiobj object)
{
    DrawingRegistry& registry = DrawingRegistry::instance();
    const GdiObject* found = registry.object(object);
    if (found == nullptr) {
        return false;
    }
    // Deleting a stock object counts as success but does nothing. This test comes before the
    // selection test, so it succeeds even while the object is selected.
    if (found->stock) {
        return true;
    }
    // An object in use is kept, also when only a state stored by saveDc refers to it. Otherwise
    // restoring that state would bring back a handle to nothing.
    if (registry.isSelectedAnywhere(object)) {
        return false;
    }
    registry.removeObject(object);
    return true;
}

// Other styles are refused here, so the drawing code only has to deal with these four. PS_NULL is
// a real pen that draws no line.
Hpen createPen(int style, int width, COLORREF colour)
{
    if (style != PS_SOLID && style != PS_DASH && style != PS_DOT && style != PS_NULL) {
        return 0;
    }
    return DrawingRegistry::instance().addObject(makePen(style, width, colour));
}

// Nothing can be refused here, since any colour is accepted once its top byte is cleared. The
// brush lives until deleteObject.
Hbrush createSolidBrush(COLORREF colour)
{
    return DrawingRegistry::instance().addObject(makeBrush(false, colour));
}

// The result is also false when Qt can't write the file, for instance because the directory
// doesn't exist.
bool savePng(Hbitmap bitmap, const char* path)
{
    const GdiObject* object = DrawingRegistry::instance().object(bitmap, ObjectKind::Bitmap);
    if (object == nullptr || path == nullptr) {
        return false;
    }
    return object->bitmap.image.save(QString::fromUtf8(path), "PNG");
}

// Works for window and memory contexts alike, since surfaceOf finds the image behind either.
bool saveDcPng(Hdc dc, const char* path)
{
    const QImage* surface = detail::surfaceOf(dc);
    if (surface == nullptr || path == nullptr) {
        return false;
    }
    return surface->save(QString::fromUtf8(path), "PNG");
}

}  // namespace platform
