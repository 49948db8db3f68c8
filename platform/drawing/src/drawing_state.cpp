// The registry of drawing objects and the small helpers every drawing file shares.

#include "drawing_state.h"

#include <QPainter>
#include <QStringDecoder>

#include <cstring>

namespace platform::detail {

// The registry is created on first use and shared by all drawing calls. It has no lock, so calls
// must stay on one thread.
DrawingRegistry& DrawingRegistry::instance()
{
    static DrawingRegistry registry;
    return registry;
}

Hdc DrawingRegistry::addContext(std::unique_ptr<DeviceContext> dc)
{
    const Hdc handle = next_++;
    contexts_.emplace(handle, std::move(dc));
    return handle;
}

// The pointer is borrowed and holds until removeContext. Adding other contexts doesn't move it,
// since the map stores owning pointers rather than the contexts themselves.
DeviceContext* DrawingRegistry::context(Hdc dc)
{
    const auto found = contexts_.find(dc);
    return found == contexts_.end() ? nullptr : found->second.get();
}

// Frees the context only; objects selected into it stay in the registry. An unknown handle is
// ignored.
void DrawingRegistry::removeContext(Hdc dc) { contexts_.erase(dc); }

Hgdiobj DrawingRegistry::addObject(std::unique_ptr<GdiObject> object)
{
    const Hgdiobj handle = next_++;
    objects_.emplace(handle, std::move(object));
    return handle;
}

GdiObject* DrawingRegistry::object(Hgdiobj handle)
{
    const auto found = objects_.find(handle);
    return found == objects_.end() ? nullptr : found->second.get();
}

// The kind check stops, say, a brush handle from being used as a bitmap, whose fields would hold
// only defaults.
GdiObject* DrawingRegistry::object(Hgdiobj handle, ObjectKind kind)
{
    GdiObject* found = object(handle);
    return found != nullptr && found->kind == kind ? found : nullptr;
}

// Erases without asking whether the object is stock or selected. deleteObject makes those checks
// first.
void DrawingRegistry::removeObject(Hgdiobj handle) { objects_.erase(handle); }

Hicon DrawingRegistry::addIcon(std::unique_ptr<IconObject> icon)
{
    const Hicon handle = next_++;
    icons_.emplace(handle, std::move(icon));
    return handle;
}

IconObject* DrawingRegistry::icon(Hicon handle)
{
    const auto found = icons_.find(handle);
    return found == icons_.end() ? nullptr : found->second.get();
}

void DrawingRegistry::removeIcon(Hicon handle) { icons_.erase(handle); }

namespace {

// Unset fields are 0, so a handle of 0 would match them. deleteObject looks the handle up before
// it gets here.
bool stateHolds(const DcState& state, Hgdiobj handle)
{
    return state.pen == handle || state.brush == handle || state.font == handle ||
           state.bitmap == handle;
}

}  // namespace

bool DrawingRegistry::isSelectedAnywhere(Hgdiobj handle) const
{
    for (const auto& [dcHandle, dc] : contexts_) {
        if (stateHolds(dc->state, handle)) {
            return true;
        }
        // Saved states count as well, because restoring one makes its handles current again.
        for (const DcState& saved : dc->saved) {
            if (stateHolds(saved, handle)) {
                return true;
            }
        }
    }
    return false;
}

// Looks at current selections only, not at saved states, which differs from isSelectedAnywhere.
Hdc DrawingRegistry::contextHoldingBitmap(Hgdiobj bitmap, Hdc except) const
{
    for (const auto& [dcHandle, dc] : contexts_) {
        if (dcHandle != except && dc->state.bitmap == bitmap) {
            return dcHandle;
        }
    }
    return 0;
}

// The image is looked up anew on each call, so a newly selected bitmap takes effect at once. The
// pointer is borrowed and shouldn't be kept across calls that may delete or reselect the bitmap.
QImage* surfaceOf(Hdc dc)
{
    DrawingRegistry& registry = DrawingRegistry::instance();
    DeviceContext* context = registry.context(dc);
    if (context == nullptr) {
        return nullptr;
    }
    if (!context->memory) {
        return context->windowTarget;
    }
    GdiObject* bitmap = registry.object(context->state.bitmap, ObjectKind::Bitmap);
    return bitmap == nullptr ? nullptr : &bitmap->bitmap.image;
}

PenObject* selectedPen(DeviceContext& dc)
{
    GdiObject* pen = DrawingRegistry::instance().object(dc.state.pen, ObjectKind::Pen);
    // A handle of 0, or one that no longer names a pen, falls back to the black stock pen. The
    // callers can therefore use the result without a null test.
    if (pen == nullptr) {
        pen = DrawingRegistry::instance().object(getStockObject(BLACK_PEN), ObjectKind::Pen);
    }
    return &pen->pen;
}

// Works like selectedPen, with the white stock brush as the fallback.
BrushObject* selectedBrush(DeviceContext& dc)
{
    GdiObject* brush = DrawingRegistry::instance().object(dc.state.brush, ObjectKind::Brush);
    if (brush == nullptr) {
        brush = DrawingRegistry::instance().object(getStockObject(WHITE_BRUSH), ObjectKind::Brush);
    }
    return &brush->brush;
}

// The font returned is the registry's own object, not a copy, so changes made through the pointer
// are seen by every context that uses it.
FontObject* selectedFont(DeviceContext& dc)
{
    GdiObject* font = DrawingRegistry::instance().object(dc.state.font, ObjectKind::Font);
    if (font == nullptr) {
        font = DrawingRegistry::instance().object(getStockObject(SYSTEM_FONT), ObjectKind::Font);
    }
    return &font->font;
}

QString decodeText(const char* text, int count)
{
    if (text == nullptr) {
        return {};
    }
    // A negative count means the text ends at its zero byte; otherwise exactly count bytes are
    // read and no terminator is needed.
    const qsizetype length = count < 0 ? static_cast<qsizetype>(std::strlen(text)) : count;
    const QByteArrayView bytes(text, length);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);  // a cut-off sequence is an error too
    QString decoded = utf8.decode(bytes);
    // One bad sequence makes the whole text Latin-1, not just the bad bytes. The bytes 0x41 0xE9
    // are not valid UTF-8 and become "Aé".
    if (utf8.hasError()) {
        return QString::fromLatin1(bytes);
    }
    return decoded;
}

void fillSurface(QImage& surface, const QRect& rect, COLORREF colour)
{
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;  // a rectangle whose right or bottom is not past its left or top covers nothing
    }
    // Parts outside the surface are cut off, so callers may pass rectangles that reach past its
    // edges.
    const QRect clipped = rect.intersected(surface.rect());
    if (clipped.isEmpty()) {
        return;
    }
    QPainter painter(&surface);
    // Source mode replaces the pixels, alpha included, instead of blending with what was there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(clipped, toQColor(colour));
}

}  // namespace platform::detail
