// Icons: made from pixel data, in one or more sizes, drawn scaled and
// blended by their alpha; and the small icon of a folder.

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>

#include "drawing_state.h"

namespace platform {

using detail::DrawingRegistry;
using detail::IconObject;

namespace {

// Takes straight-alpha pixels, rows top to bottom with no padding, and returns a premultiplied
// copy, so the caller's buffer isn't needed afterwards. For example 0x80FF0000, half-transparent
// red, is stored as 0x80800000. A null image stands for bad arguments or a failed allocation, and
// the callers test for it.
QImage imageFromPixels(int width, int height, const std::uint32_t* pixels)
{
    if (width <= 0 || height <= 0 || pixels == nullptr) {
        return {};
    }
    QImage straight(width, height, QImage::Format_ARGB32);
    if (straight.isNull()) {
        return {};
    }
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(straight.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The index is worked out in size_t because y * width can pass the range of int for a
            // large image.
            row[x] = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
        }
    }
    return straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The image to scale for a size: the exact one, else the smallest larger
// one, else the largest.
const QImage& imageForSize(const IconObject& icon, int width, int height)
{
    // front() needs at least one image. Both functions that create icons here push one before they
    // register the icon.
    const QImage* best = &icon.images.front();
    for (const QImage& image : icon.images) {
        if (image.width() == width && image.height() == height) {
            return image;
        }
    }
    // With widths 16, 32 and 48 of square images, a request for 24 gets 32, since shrinking keeps
    // more detail than enlarging. A request for 64 finds nothing large enough and gets 48.
    const QImage* smallestLarger = nullptr;
    for (const QImage& image : icon.images) {
        if (image.width() >= width && image.height() >= height &&
            (smallestLarger == nullptr || image.width() < smallestLarger->width())) {
            smallestLarger = &image;
        }
        if (image.width() > best->width()) {
            best = &image;
        }
    }
    return smallestLarger != nullptr ? *smallestLarger : *best;
}

// A folder in the classic manila colours, for desktops without an icon theme.
QImage drawnFolder()
{
    constexpr QRgb outline = 0xFF806020;
    constexpr QRgb body = 0xFFF0C850;
    constexpr QRgb light = 0xFFFFE8A0;
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so everything outside the folder has to be cleared to
    // transparent first.
    image.fill(0u);
    auto put = [&image](int x, int y, QRgb colour) { image.setPixel(x, y, colour); };
    // The tab: x 1..6 on rows 2..3.
    for (int x = 1; x <= 6; ++x) {
        put(x, 2, outline);
    }
    for (int x = 2; x <= 6; ++x) {
        put(x, 3, light);
    }
    // These two pixels close the sides of the tab. Its lower edge is the top outline of the body
    // on row 4.
    put(1, 3, outline);
    put(7, 3, outline);
    // The body: x 1..14 on rows 4..13.
    for (int x = 1; x <= 14; ++x) {
        put(x, 4, outline);
        put(x, 13, outline);
    }
    for (int y = 4; y <= 13; ++y) {
        put(1, y, outline);
        put(14, y, outline);
    }
    // Only the inside is filled, x 2..13 and y 5..12, so the outline drawn before stays. Row 5 is
    // the light strip under the top edge.
    for (int y = 5; y <= 12; ++y) {
        for (int x = 2; x <= 13; ++x) {
            put(x, y, y == 5 ? light : body);
        }
    }
    // Every pixel is either fully opaque or zero, so premultiplying changes the format but no
    // colour. IconObject expects this format.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Returns a null image when there is no GUI application or the theme has no folder icon;
// smallFolderIcon then draws its own.
QImage themeFolder()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return {};  // pixmaps need the GUI application
    }
    const QIcon icon = QIcon::fromTheme(QStringLiteral("folder"));
    if (icon.isNull()) {
        return {};
    }
    QImage image = icon.pixmap(16, 16).toImage();
    if (image.isNull()) {
        return {};
    }
    // QIcon may hand back a pixmap of another size than the one asked for, but the small icon has
    // to be exactly 16 x 16.
    if (image.size() != QSize(16, 16)) {
        image = image.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

// Returns 0 if no image could be made. Otherwise the registry owns the icon until destroyIcon, and
// this first image sets the size that getIconSize reports.
Hicon createIconFromPixels(int width, int height, const std::uint32_t* pixels)
{
    QImage image = imageFromPixels(width, height, pixels);
    if (image.isNull()) {
        return 0;
    }
    auto icon = std::make_unique<IconObject>();
    icon->images.push_back(std::move(image));
    return DrawingRegistry::instance().addIcon(std::move(icon));
}

// Adds another size to an existing icon. The images share one handle, and drawIconEx picks among
// them through imageForSize.
bool addIconImage(Hicon icon, int width, int height, const std::uint32_t* pixels)
{
    IconObject* object = DrawingRegistry::instance().icon(icon);
    QImage image = imageFromPixels(width, height, pixels);
    if (object == nullptr || image.isNull()) {
        return false;
    }
    // Replacing in place keeps the order of the images. This matters for the first one, whose size
    // is the icon's nominal size.
    for (QImage& existing : object->images) {
        if (existing.size() == image.size()) {
            existing = std::move(image);  // a size given again replaces the earlier image
            return true;
        }
    }
    object->images.push_back(std::move(image));
    return true;
}

// Reports the first image's size, even if larger ones were added later. On failure size is left
// untouched.
bool getIconSize(Hicon icon, SIZE* size)
{
    const IconObject* object = DrawingRegistry::instance().icon(icon);
    if (object == nullptr || size == nullptr) {
        return false;
    }
    size->cx = object->images.front().width();
    size->cy = object->images.front().height();
    return true;
}

// The lookup comes first so that destroying the same icon twice returns false the second time.
// Handles are not reused, so an old one can't hit a newer icon.
bool destroyIcon(Hicon icon)
{
    if (DrawingRegistry::instance().icon(icon) == nullptr) {
        return false;
    }
    DrawingRegistry::instance().removeIcon(icon);
    return true;
}

bool drawIconEx(Hdc dc, int x, int y, Hicon icon, int width, int height, std::uint32_t stepIfAnimated,
                Hbrush flickerFreeBrush, std::uint32_t flags)
{
    // Icons here are never animated, and the flicker-free brush only
    // mattered for drawing through a temporary bitmap.
    static_cast<void>(stepIfAnimated);
    static_cast<void>(flickerFreeBrush);
    QImage* surface = detail::surfaceOf(dc);
    const IconObject* object = DrawingRegistry::instance().icon(icon);
    // At least one of the image and mask bits must be set, otherwise there is nothing to draw.
    if (surface == nullptr || object == nullptr || (flags & DI_NORMAL) == 0) {
        return false;
    }
    const QImage& first = object->images.front();
    // A zero width means a default: the system icon width with DI_DEFAULTSIZE, else the first
    // image's own width. Height is settled separately, so one may be given and the other left at
    // zero.
    if (width == 0) {
        width = (flags & DI_DEFAULTSIZE) ? getSystemMetrics(SM_CXICON) : first.width();
    }
    if (height == 0) {
        height = (flags & DI_DEFAULTSIZE) ? getSystemMetrics(SM_CYICON) : first.height();
    }
    if (width < 0 || height < 0) {
        return false;
    }
    // This is a local copy that shares its pixels until changed, so scaling below never alters the
    // stored icon.
    QImage image = imageForSize(*object, width, height);
    if (image.width() != width || image.height() != height) {
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QPainter painter(surface);
    // Masking with DI_NORMAL drops the other flags, such as DI_DEFAULTSIZE, before the drawing
    // mode is compared.
    if ((flags & DI_NORMAL) == DI_IMAGE) {
        // The colour image alone, without its mask: opaque.
        QImage opaque = image.convertToFormat(QImage::Format_RGB32);
        painter.drawImage(QPoint(x, y), opaque);
    } else if ((flags & DI_NORMAL) == DI_MASK) {
        // The mask alone: black where the icon is opaque, the surface elsewhere.
        for (int row = 0; row < image.height(); ++row) {
            for (int column = 0; column < image.width(); ++column) {
                // A mask pixel is either on or off, so alpha is cut at the middle: 128 is painted
                // black, 127 leaves the surface as it was.
                if (qAlpha(image.pixel(column, row)) >= 128) {
                    painter.fillRect(QRect(x + column, y + row, 1, 1), Qt::black);
                }
            }
        }
    } else {
        // The painter's default mode blends by alpha, so transparent parts keep the surface and
        // soft edges mix with it.
        painter.drawImage(QPoint(x, y), image);
    }
    return true;
}

// Passes the system icon size explicitly, so the icon's own size doesn't matter here and the best
// image is scaled to fit.
bool drawIcon(Hdc dc, int x, int y, Hicon icon)
{
    return drawIconEx(dc, x, y, icon, getSystemMetrics(SM_CXICON), getSystemMetrics(SM_CYICON), 0, 0, DI_NORMAL);
}

// The path only decides whether there is an icon at all; every folder gets the same picture. Each
// call registers a new icon, which stays in the registry until destroyIcon is called for it.
Hicon smallFolderIcon(const char* path)
{
    if (path == nullptr || !QFileInfo(QString::fromUtf8(path)).isDir()) {
        return 0;
    }
    QImage image = themeFolder();
    if (image.isNull()) {
        image = drawnFolder();
    }
    auto icon = std::make_unique<IconObject>();
    icon->images.push_back(std::move(image));
    return DrawingRegistry::instance().addIcon(std::move(icon));
}

}  // namespace platform
