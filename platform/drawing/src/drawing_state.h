#pragma once
// The drawing API's objects behind their handles: contexts, bitmaps, fonts,
// pens, brushes and icons, and the one registry that owns them. Internal to
// the platform library; everything here belongs to the user-interface thread.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/drawing.h"

namespace platform::detail {

enum class ObjectKind { Bitmap, Font, Pen, Brush };

struct BitmapObject {
    QImage image;
    int reportedBitsPerPixel = 32;  // what getBitmapDimensions answers (a loaded file's own depth)
};

// The parameters of createFont; the Qt font is resolved on first use, as
// resolving needs the GUI application's font database.
struct FontObject {
    int height = 0;
    int width = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::uint32_t quality = DEFAULT_QUALITY;
    std::uint32_t pitchAndFamily = 0;
    QString face;
    std::optional<QFont> resolved;
};

struct PenObject {
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
};

struct BrushObject {
    bool hollow = false;  // NULL_BRUSH
    COLORREF colour = 0;
};

struct GdiObject {
    ObjectKind kind = ObjectKind::Pen;
    bool stock = false;  // stock objects and a memory context's default bitmap are never deleted
    BitmapObject bitmap;
    FontObject font;
    PenObject pen;
    BrushObject brush;
};

// What saveDc keeps and restoreDc brings back.
struct DcState {
    Hgdiobj pen = 0;
    Hgdiobj brush = 0;
    Hgdiobj font = 0;
    Hgdiobj bitmap = 0;  // memory contexts only
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF bkColour = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    POINT position;
};

struct DeviceContext {
    bool memory = false;
    QImage* windowTarget = nullptr;  // the surface of a window's context
    Hgdiobj defaultBitmap = 0;       // a memory context's 1 x 1 bitmap
    int bitsPerPixel = 32;
    DcState state;
    std::vector<DcState> saved;
};

struct IconObject {
    std::vector<QImage> images;  // Format_ARGB32_Premultiplied, the first one is the icon's size
};

// Owns every drawing object by handle. Handles of all kinds come from one
// counter, so a handle never names two objects, and they start well above
// the small values that stand for system colour brushes (COLOR_* + 1).
class DrawingRegistry {
public:
    static DrawingRegistry& instance();

    Hdc addContext(std::unique_ptr<DeviceContext> dc);
    DeviceContext* context(Hdc dc);
    void removeContext(Hdc dc);

    Hgdiobj addObject(std::unique_ptr<GdiObject> object);
    GdiObject* object(Hgdiobj handle);
    GdiObject* object(Hgdiobj handle, ObjectKind kind);
    void removeObject(Hgdiobj handle);

    Hicon addIcon(std::unique_ptr<IconObject> icon);
    IconObject* icon(Hicon handle);
    void removeIcon(Hicon handle);

    // Whether a context (or one of its saved states) holds the object.
    bool isSelectedAnywhere(Hgdiobj handle) const;
    // The memory context a bitmap is selected into, other than except; 0 if none.
    Hdc contextHoldingBitmap(Hgdiobj bitmap, Hdc except) const;

    Hgdiobj stockObject(int index);

private:
    std::uintptr_t next_ = 0x10000;
    std::unordered_map<std::uintptr_t, std::unique_ptr<DeviceContext>> contexts_;
    std::unordered_map<std::uintptr_t, std::unique_ptr<GdiObject>> objects_;
    std::unordered_map<std::uintptr_t, std::unique_ptr<IconObject>> icons_;
    std::unordered_map<int, Hgdiobj> stock_;
};

// The surface a context draws on: the window's image, or the bitmap
// selected into a memory context; nullptr for a bad handle.
QImage* surfaceOf(Hdc dc);

// The selected objects of a context (never null for a live context).
PenObject* selectedPen(DeviceContext& dc);
BrushObject* selectedBrush(DeviceContext& dc);
FontObject* selectedFont(DeviceContext& dc);

// The Qt font of a font object; nullopt without a GUI application.
std::optional<QFont> resolveFont(FontObject& font);

// Texts of the API are UTF-8, and bytes that are not are taken as Latin-1.
QString decodeText(const char* text, int count);

inline QColor toQColor(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

inline QRect toQRect(const RECT& rect)
{
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// Paints colour over [rect) of the surface, clipped to it.
void fillSurface(QImage& surface, const QRect& rect, COLORREF colour);

}  // namespace platform::detail
