// Device contexts: window and memory contexts, what is selected into them,
// their colours and modes, and saving and restoring that state.

#include "device_context.h"
#include "drawing_state.h"

namespace platform {

using detail::DcState;
using detail::DeviceContext;
using detail::DrawingRegistry;
using detail::GdiObject;
using detail::ObjectKind;

namespace {

// Common starting point for window and memory contexts. Only pen, brush and font are set here;
// colours and modes keep the defaults of DcState, and createCompatibleDc adds the bitmap itself.
DcState initialState()
{
    DcState state;
    state.pen = getStockObject(BLACK_PEN);
    state.brush = getStockObject(WHITE_BRUSH);
    state.font = getStockObject(SYSTEM_FONT);
    return state;
}

}  // namespace

namespace detail {

Hdc createImageDc(QImage* target)
{
    if (target == nullptr || target->isNull()) {
        return 0;
    }
    auto dc = std::make_unique<DeviceContext>();
    dc->windowTarget = target;
    dc->state = initialState();
    // The registry takes ownership of the context, while the image is only pointed to and stays
    // with the caller.
    return DrawingRegistry::instance().addContext(std::move(dc));
}

void destroyImageDc(Hdc dc)
{
    DrawingRegistry& registry = DrawingRegistry::instance();
    const DeviceContext* context = registry.context(dc);
    // Memory contexts are left alone here, since they also have a default bitmap in the registry
    // that deleteDc has to remove with them.
    if (context != nullptr && !context->memory) {
        registry.removeContext(dc);
    }
}

}  // namespace detail

Hdc createCompatibleDc(Hdc dc)
{
    DrawingRegistry& registry = DrawingRegistry::instance();
    int bitsPerPixel = 32;
    if (dc != 0) {
        const DeviceContext* like = registry.context(dc);
        // An unknown nonzero handle is an error and does not fall back to the 32 bits used for a
        // handle of 0.
        if (like == nullptr) {
            return 0;
        }
        bitsPerPixel = like->bitsPerPixel;
    }
    auto defaultBitmap = std::make_unique<GdiObject>();
    defaultBitmap->kind = ObjectKind::Bitmap;
    // The stock mark is what makes selectObject refuse this bitmap for any context other than the
    // one that owns it.
    defaultBitmap->stock = true;
    defaultBitmap->bitmap.image = QImage(1, 1, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so the single pixel is cleared before anything can
    // read it.
    defaultBitmap->bitmap.image.fill(0);
    defaultBitmap->bitmap.reportedBitsPerPixel = 1;  // the monochrome default bitmap

    auto context = std::make_unique<DeviceContext>();
    context->memory = true;
    context->bitsPerPixel = bitsPerPixel;
    context->state = initialState();
    // The handle is kept apart from state.bitmap because selecting another bitmap replaces the
    // latter, and deleteDc still needs to find this one.
    context->defaultBitmap = registry.addObject(std::move(defaultBitmap));
    context->state.bitmap = context->defaultBitmap;
    return registry.addContext(std::move(context));
}

bool deleteDc(Hdc dc)
{
    DrawingRegistry& registry = DrawingRegistry::instance();
    const DeviceContext* context = registry.context(dc);
    if (context == nullptr || !context->memory) {
        return false;
    }
    // The handle is read before removeContext, after which context must no longer be used. Only
    // the default bitmap is removed with the context; a different bitmap selected at that moment
    // is not deleted here.
    const Hgdiobj defaultBitmap = context->defaultBitmap;
    registry.removeContext(dc);
    registry.removeObject(defaultBitmap);
    return true;
}

int saveDc(Hdc dc)
{
    DeviceContext* context = DrawingRegistry::instance().context(dc);
    if (context == nullptr) {
        return 0;
    }
    // Pushes a copy of the selected objects, colours and modes. The bit depth is held outside
    // state, so restoreDc does not bring back an earlier value. The returned depth counts from 1,
    // which leaves 0 free to mean failure.
    context->saved.push_back(context->state);
    return static_cast<int>(context->saved.size());
}

bool restoreDc(Hdc dc, int savedDepth)
{
    DeviceContext* context = DrawingRegistry::instance().context(dc);
    if (context == nullptr) {
        return false;
    }
    const int depth = static_cast<int>(context->saved.size());
    // Negative values count back from the latest save: with three saves, -1 means level 3 and -3
    // means level 1. A value of -4 gives 0 and is rejected, as is a savedDepth of 0.
    const int target = savedDepth < 0 ? depth + savedDepth + 1 : savedDepth;
    if (target < 1 || target > depth) {
        return false;
    }
    DcState restored = context->saved[static_cast<std::size_t>(target - 1)];
    // The restored level is dropped along with every later one: restoring level 2 of 3 leaves one
    // save. The state was copied out first because this destroys its entry.
    context->saved.resize(static_cast<std::size_t>(target - 1));
    // A bitmap selected elsewhere since the save stays where it is now.
    if (context->memory && restored.bitmap != context->state.bitmap &&
        DrawingRegistry::instance().contextHoldingBitmap(restored.bitmap, dc) != 0) {
        restored.bitmap = context->state.bitmap;
    }
    context->state = restored;
    return true;
}

int getDeviceCaps(Hdc dc, int index)
{
    const DeviceContext* context = DrawingRegistry::instance().context(dc);
    if (context == nullptr) {
        return 0;
    }
    switch (index) {
    case BITSPIXEL:
        return context->bitsPerPixel;
    // The resolution is a fixed 96 dots per inch for every context. Unsupported indexes return 0,
    // the same as an unknown context.
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    default:
        return 0;
    }
}

// Changes the depth that getDeviceCaps reports and that later createCompatibleDc calls copy from
// this context. No pixels are converted, contexts already created from it keep their own value,
// and zero or negative depths are ignored.
void setDcBitsPerPixel(Hdc dc, int bitsPerPixel)
{
    DeviceContext* context = DrawingRegistry::instance().context(dc);
    if (context != nullptr && bitsPerPixel > 0) {
        context->bitsPerPixel = bitsPerPixel;
    }
}

// The object's kind decides which slot it replaces, and the handle that was there is returned so
// the caller can select it back. Every refusal returns before the slot is written, so a failed
// call leaves the selection as it was.
Hgdiobj selectObject(Hdc dc, Hgdiobj object)
{
    DrawingRegistry& registry = DrawingRegistry::instance();
    DeviceContext* context = registry.context(dc);
    GdiObject* selected = registry.object(object);
    if (context == nullptr || selected == nullptr) {
        return 0;
    }
    Hgdiobj* slot = nullptr;
    switch (selected->kind) {
    case ObjectKind::Pen:
        slot = &context->state.pen;
        break;
    case ObjectKind::Brush:
        slot = &context->state.brush;
        break;
    case ObjectKind::Font:
        slot = &context->state.font;
        break;
    case ObjectKind::Bitmap:
        // A window's surface is its own; a bitmap lives in one memory context at a time.
        if (!context->memory || registry.contextHoldingBitmap(object, dc) != 0) {
            return 0;
        }
        // The default bitmap of another memory context belongs to that context.
        if (selected->stock && object != context->defaultBitmap) {
            return 0;
        }
        slot = &context->state.bitmap;
        break;
    }
    const Hgdiobj previous = *slot;
    *slot = object;
    return previous;
}

Hgdiobj getCurrentObject(Hdc dc, int objectType)
{
    const DeviceContext* context = DrawingRegistry::instance().context(dc);
    if (context == nullptr) {
        return 0;
    }
    switch (objectType) {
    case OBJ_PEN:
        return context->state.pen;
    case OBJ_BRUSH:
        return context->state.brush;
    case OBJ_FONT:
        return context->state.font;
    case OBJ_BITMAP:
        return context->state.bitmap;
    default:
        return 0;
    }
}

COLORREF setTextColor(Hdc dc, COLORREF colour)
{
    DeviceContext* context = DrawingRegistry::instance().context(dc);
    if (context == nullptr) {
        return CLR_INVALID;
    }
    const COLORREF previous = context->state.textColour;
    // Dropping the top byte keeps only the three colour channels, so 0x02FF0000 is stored as
    // 0x00FF0000. A stored colour therefore cannot be mistaken for CLR_INVALID, which has its top
    // byte set.
    context->state.textColour = colour & 0x00FFFFFF;
    return previous;
}

COLORREF getTextColor(Hdc dc)
{
    const DeviceContext* context = DrawingRegistry::instance().context(dc);
    return context == nullptr ? CLR_INVALID : context->state.textColour;
}

COLORREF setBkColor(Hdc dc, COLORREF colour)
{
    DeviceContext* context = DrawingRegistry::instance().context(dc);
    if (context == nullptr) {
        return CLR_INVALID;
    }
    const COLORREF previous = context->state.bkColour;
    // Masked as in setTextColor, so that the getter's failure value stays distinct from real
    // colours.
    context->state.bkColour = colour & 0x00FFFFFF;
    return previous;
}

COLORREF getBkColor(Hdc dc)
{
    const DeviceContext* context = DrawingRegistry::instance().context(dc);
    return context == nullptr ? CLR_INVALID : context->state.bkColour;
}

int setBkMode(Hdc dc, int mode)
{
    DeviceContext* context = DrawingRegistry::instance().context(dc);
    // The mode is checked before anything is written, so an unsupported value returns 0 and the
    // current mode stays in force.
    if (context == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) {
        return 0;
    }
    const int previous = context->state.bkMode;
    context->state.bkMode = mode;
    return previous;
}

int getBkMode(Hdc dc)
{
    const DeviceContext* context = DrawingRegistry::instance().context(dc);
    return context == nullptr ? 0 : context->state.bkMode;
}

}  // namespace platform
