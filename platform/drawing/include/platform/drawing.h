#pragma once
// The drawing API: device contexts, bitmaps, fonts, pens, brushes, text,
// icons and block transfers, with the meanings the program's painting code
// (and the graphics plug-in) expects of the Windows drawing interfaces.
//
// Every object is an opaque pointer-sized handle (0 = none), so a handle can
// travel in the plug-in interface's CvHandle. Colours are Windows colour
// values 0x00BBGGRR. Coordinates are pixels of the context's surface; a
// rectangle covers [left, right) x [top, bottom). Texts are 8-bit strings,
// read as UTF-8 (bytes that are not valid UTF-8 are read as Latin-1).
// All calls belong to the user-interface thread.

#include <cstdint>

namespace platform {

// Handles of drawing objects; all are the same width as CvHandle.
using Hdc = std::uintptr_t;
using Hgdiobj = std::uintptr_t;  // any object selectObject/deleteObject takes
using Hbitmap = std::uintptr_t;
using Hfont = std::uintptr_t;
using Hpen = std::uintptr_t;
using Hbrush = std::uintptr_t;
using Hicon = std::uintptr_t;

// A Windows colour value: 0x00BBGGRR.
using COLORREF = std::uint32_t;

constexpr COLORREF RGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) |
           (static_cast<COLORREF>(blue) << 16);
}
constexpr std::uint8_t GetRValue(COLORREF colour) { return static_cast<std::uint8_t>(colour & 0xFF); }
constexpr std::uint8_t GetGValue(COLORREF colour) { return static_cast<std::uint8_t>((colour >> 8) & 0xFF); }
constexpr std::uint8_t GetBValue(COLORREF colour) { return static_cast<std::uint8_t>((colour >> 16) & 0xFF); }

// What getPixel answers outside the surface or for a bad context.
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Layout-compatible with the plug-in interface's CvRect.
struct RECT {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

struct POINT {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct SIZE {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
};

// ---------------------------------------------------------------- contexts

// CreateCompatibleDC: a memory context holding a 1 x 1 default bitmap until
// another is selected. It reports the bits per pixel of dc (32 when dc is 0).
Hdc createCompatibleDc(Hdc dc);

// DeleteDC for a memory context. The bitmap selected into it survives (it
// belongs to whoever created it). False for an unknown handle or a context of
// a window (those are released by the window layer).
bool deleteDc(Hdc dc);

// SaveDC: pushes the context's selections, colours, modes and pen position;
// the new depth (>= 1), or 0 for a bad context.
int saveDc(Hdc dc);

// RestoreDC: pops back to the given depth (a negative value counts back
// from the current one: -1 is the last save).
bool restoreDc(Hdc dc, int savedDepth);

inline constexpr int BITSPIXEL = 12;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;

// GetDeviceCaps for BITSPIXEL (32 unless changed below) and LOGPIXELSX/Y
// (96); 0 for other indices or a bad context.
int getDeviceCaps(Hdc dc, int index);

// Test switch: makes dc report another colour depth to getDeviceCaps (for
// the fallbacks a program takes on 8-bit displays). Drawing is unchanged.
// Contexts created compatible with dc afterwards inherit the value.
void setDcBitsPerPixel(Hdc dc, int bitsPerPixel);

// ----------------------------------------------------------------- objects

// CreateCompatibleBitmap: a 32-bit bitmap of the given size, initially black;
// 0 when a side is not positive or dc is bad.
Hbitmap createCompatibleBitmap(Hdc dc, int width, int height);

// CreateDIBSection of 32 bits with the given pixels (row by row from the
// top, 0xAARRGGBB with premultiplied alpha, as AlphaBlend expects them).
// pixels may be null for a transparent black bitmap.
Hbitmap createBitmapFromPixels(int width, int height, const std::uint32_t* pixels);

// LoadImage(IMAGE_BITMAP, LR_LOADFROMFILE | LR_CREATEDIBSECTION): a .bmp
// file as a bitmap; 0 when the file is missing or not a BMP image.
Hbitmap loadBitmapFile(const char* path);

// GetObject on a bitmap: its width, height and bits per pixel.
struct BitmapDimensions {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitsPerPixel = 0;
};
bool getBitmapDimensions(Hbitmap bitmap, BitmapDimensions* out);

// DeleteObject for bitmaps, fonts, pens and brushes. Stock objects are
// never deleted (true, as on Windows). An object still selected into a
// context is not deleted (false), nor is an unknown handle.
bool deleteObject(Hgdiobj object);

// SelectObject of a bitmap (memory contexts only), font, pen or brush: the
// previously selected object of that kind, or 0 on failure. A bitmap can be
// selected into one memory context at a time.
Hgdiobj selectObject(Hdc dc, Hgdiobj object);

// GetCurrentObject: the selected object of a kind.
inline constexpr int OBJ_PEN = 1;
inline constexpr int OBJ_BRUSH = 2;
inline constexpr int OBJ_FONT = 6;
inline constexpr int OBJ_BITMAP = 7;
Hgdiobj getCurrentObject(Hdc dc, int objectType);

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_GUI_FONT = 17;

// GetStockObject; 0 for an unknown index. A new context starts with
// BLACK_PEN, WHITE_BRUSH and SYSTEM_FONT selected.
Hgdiobj getStockObject(int index);

// Pen styles of createPen.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_NULL = 5;

// CreatePen: width 0 means 1 pixel; 0 for an unknown style.
Hpen createPen(int style, int width, COLORREF colour);

// CreateSolidBrush.
Hbrush createSolidBrush(COLORREF colour);

// --------------------------------------------------------------- fonts

inline constexpr int FW_DONTCARE = 0;
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;

inline constexpr std::uint32_t DEFAULT_CHARSET = 1;
inline constexpr std::uint32_t OUT_TT_PRECIS = 4;
inline constexpr std::uint32_t CLIP_CHARACTER_PRECIS = 1;
inline constexpr std::uint32_t DEFAULT_QUALITY = 0;
inline constexpr std::uint32_t NONANTIALIASED_QUALITY = 3;
inline constexpr std::uint32_t ANTIALIASED_QUALITY = 4;
inline constexpr std::uint32_t FIXED_PITCH = 1;
inline constexpr std::uint32_t VARIABLE_PITCH = 2;
inline constexpr std::uint32_t FF_ROMAN = 0x10;
inline constexpr std::uint32_t FF_SWISS = 0x20;
inline constexpr std::uint32_t FF_MODERN = 0x30;

// CreateFont. height > 0 is the cell height (ascent + descent) in pixels,
// height < 0 the character (em) height, 0 a default size. weight 100..900
// (0 = normal). Faces without an installed font map to metric-compatible
// ones ("Arial" to Liberation Sans, "Times New Roman" to Liberation Serif,
// "Courier New" to Liberation Mono). Escapement, orientation, character set
// and the precisions are accepted and not used: text is drawn horizontally.
Hfont createFont(int height, int width, int escapement, int orientation, int weight,
                 std::uint32_t italic, std::uint32_t underline, std::uint32_t strikeOut,
                 std::uint32_t charSet, std::uint32_t outPrecision, std::uint32_t clipPrecision,
                 std::uint32_t quality, std::uint32_t pitchAndFamily, const char* face);

// GetTextMetrics, the part the program uses.
struct TextMetrics {
    std::int32_t height = 0;  // ascent + descent: the cell height
    std::int32_t ascent = 0;
    std::int32_t descent = 0;
    std::int32_t averageCharWidth = 0;
    std::int32_t weight = 0;
};
bool getTextMetrics(Hdc dc, TextMetrics* out);

// ---------------------------------------------------------- colours, modes

// SetTextColor / SetBkColor: the previous colour (CLR_INVALID for a bad context).
COLORREF setTextColor(Hdc dc, COLORREF colour);
COLORREF getTextColor(Hdc dc);
COLORREF setBkColor(Hdc dc, COLORREF colour);
COLORREF getBkColor(Hdc dc);

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// SetBkMode: the previous mode, 0 on failure. New contexts are OPAQUE with a
// white background colour and black text.
int setBkMode(Hdc dc, int mode);
int getBkMode(Hdc dc);

// -------------------------------------------------------------- pixels, fills

// GetPixel / SetPixel; setPixel returns the colour set, CLR_INVALID outside.
COLORREF getPixel(Hdc dc, int x, int y);
COLORREF setPixel(Hdc dc, int x, int y, COLORREF colour);

// FillRect: the brush may also be a system colour index + 1 (COLOR_BTNFACE + 1).
bool fillRect(Hdc dc, const RECT* rect, Hbrush brush);

// CDC::FillSolidRect: fills with a colour and, like it, leaves that colour
// as the context's background colour.
void fillSolidRect(Hdc dc, const RECT* rect, COLORREF colour);

// ------------------------------------------------------------------- lines

// MoveToEx: sets the pen position; the old one into previous when given.
bool moveToEx(Hdc dc, int x, int y, POINT* previous);

// LineTo with the selected pen from the pen position up to, not including,
// (x, y), which becomes the new position. A one-pixel pen sets exactly the
// pixels of the Bresenham line; wider pens draw with round ends.
bool lineTo(Hdc dc, int x, int y);

// Polyline: connected lines through the points; the last point is excluded
// and the pen position is not used or changed.
bool polyline(Hdc dc, const POINT* points, int count);

// Rectangle: outline with the selected pen inside [left, right) x [top,
// bottom), interior filled with the selected brush.
bool rectangle(Hdc dc, int left, int top, int right, int bottom);

// DrawFocusRect: the dotted outline that marks the keyboard focus, every
// other pixel of the rectangle's edge inverted, so that it shows on any
// background and a second call takes it away again.
bool drawFocusRect(Hdc dc, const RECT* rect);

// -------------------------------------------------------------------- text

inline constexpr std::uint32_t DT_TOP = 0x0000;
inline constexpr std::uint32_t DT_LEFT = 0x0000;
inline constexpr std::uint32_t DT_CENTER = 0x0001;
inline constexpr std::uint32_t DT_RIGHT = 0x0002;
inline constexpr std::uint32_t DT_VCENTER = 0x0004;
inline constexpr std::uint32_t DT_BOTTOM = 0x0008;
inline constexpr std::uint32_t DT_WORDBREAK = 0x0010;
inline constexpr std::uint32_t DT_SINGLELINE = 0x0020;
inline constexpr std::uint32_t DT_NOCLIP = 0x0100;
inline constexpr std::uint32_t DT_CALCRECT = 0x0400;
inline constexpr std::uint32_t DT_NOPREFIX = 0x0800;
inline constexpr std::uint32_t DT_END_ELLIPSIS = 0x8000;

// DrawText with the selected font, text colour and background mode. count -1
// means up to the NUL. Without DT_SINGLELINE lines break at line feeds (and
// between words with DT_WORDBREAK); DT_VCENTER and DT_BOTTOM need
// DT_SINGLELINE. "&x" underlines x and "&&" draws "&" unless DT_NOPREFIX.
// DT_END_ELLIPSIS cuts each line that is too wide and ends it in "...".
// DT_CALCRECT draws nothing and sets rect's right and bottom to the text's
// extent. Returns the height of the text (0 on failure).
int drawText(Hdc dc, const char* text, int count, RECT* rect, std::uint32_t format);

// TextOut: one line with its cell's top-left corner at (x, y); no prefixes.
bool textOut(Hdc dc, int x, int y, const char* text, int count);

// GetTextExtentPoint32: width and cell height of one line in the selected font.
bool getTextExtentPoint32(Hdc dc, const char* text, int count, SIZE* size);

// ------------------------------------------------------------------- icons

// CreateIconIndirect with 32-bit pixel data: row by row from the top,
// 0xAARRGGBB with straight (not premultiplied) alpha. 0 for bad sizes.
Hicon createIconFromPixels(int width, int height, const std::uint32_t* pixels);

// Adds another image size to an icon (an icon resource's 16 x 16 beside its
// 32 x 32): drawing picks the image of the asked size when there is one.
bool addIconImage(Hicon icon, int width, int height, const std::uint32_t* pixels);

// GetIconInfo, the size of the icon's first image.
bool getIconSize(Hicon icon, SIZE* size);

// DestroyIcon.
bool destroyIcon(Hicon icon);

inline constexpr std::uint32_t DI_MASK = 0x0001;
inline constexpr std::uint32_t DI_IMAGE = 0x0002;
inline constexpr std::uint32_t DI_NORMAL = 0x0003;
inline constexpr std::uint32_t DI_DEFAULTSIZE = 0x0008;

// DrawIconEx: the icon at (x, y), scaled to width x height; a side of 0 means
// the icon's own size, or the system icon size with DI_DEFAULTSIZE. The image
// is blended over the surface by its alpha. stepIfAnimated and
// flickerFreeBrush are accepted and not used.
bool drawIconEx(Hdc dc, int x, int y, Hicon icon, int width, int height,
                std::uint32_t stepIfAnimated, Hbrush flickerFreeBrush, std::uint32_t flags);

// DrawIcon: the icon at the system icon size (SM_CXICON x SM_CYICON).
bool drawIcon(Hdc dc, int x, int y, Hicon icon);

// SHGetFileInfo(SHGFI_ICON | SHGFI_SMALLICON) of a folder: a new 16 x 16
// icon (the desktop theme's folder icon, or a drawn folder when the desktop
// has none), which the caller destroys; 0 when path is not an existing folder.
Hicon smallFolderIcon(const char* path);

// ------------------------------------------------------- frames and blits

inline constexpr std::uint32_t DFC_BUTTON = 4;
inline constexpr std::uint32_t DFCS_BUTTONPUSH = 0x0010;
inline constexpr std::uint32_t DFCS_PUSHED = 0x0200;

// DrawFrameControl for the classic push-button face (DFC_BUTTON with
// DFCS_BUTTONPUSH, optionally DFCS_PUSHED): the face filled with
// COLOR_BTNFACE inside a two-pixel three-dimensional edge; raised (highlight
// and 3-D light above and left, dark shadow and shadow below and right) or
// pushed (the same edge sunken). False for other frame types.
bool drawFrameControl(Hdc dc, const RECT* rect, std::uint32_t type, std::uint32_t state);

inline constexpr std::uint32_t SRCCOPY = 0x00CC0020;

// BitBlt with SRCCOPY (other raster operations fail); parts outside either
// surface are skipped.
bool bitBlt(Hdc destination, int x, int y, int width, int height, Hdc source, int sourceX,
            int sourceY, std::uint32_t rop);

// StretchBlt with SRCCOPY, nearest pixel. Negative extents (mirroring) fail:
// nothing in the program mirrors, so the layer does not offer it.
bool stretchBlt(Hdc destination, int x, int y, int width, int height, Hdc source, int sourceX,
                int sourceY, int sourceWidth, int sourceHeight, std::uint32_t rop);

inline constexpr std::uint8_t AC_SRC_OVER = 0x00;
inline constexpr std::uint8_t AC_SRC_ALPHA = 0x01;

struct BlendFunction {
    std::uint8_t blendOp = AC_SRC_OVER;
    std::uint8_t blendFlags = 0;
    std::uint8_t sourceConstantAlpha = 255;
    std::uint8_t alphaFormat = 0;  // AC_SRC_ALPHA: the source's premultiplied per-pixel alpha
};

// AlphaBlend: the source rectangle, stretched to the destination one,
// composed over it: dst = src * c + dst * (1 - a * c), with c the constant
// alpha / 255 and a the source alpha / 255 (1 without AC_SRC_ALPHA; a
// compatible bitmap is always opaque), stretched to the nearest pixel. Fails
// when the source rectangle leaves the source surface or a size is negative.
bool alphaBlend(Hdc destination, int x, int y, int width, int height, Hdc source, int sourceX,
                int sourceY, int sourceWidth, int sourceHeight, BlendFunction blend);

// ------------------------------------------------- system colours, metrics

inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_INACTIVECAPTION = 3;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_ACTIVEBORDER = 10;
inline constexpr int COLOR_INACTIVEBORDER = 11;
inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
inline constexpr int COLOR_INFOTEXT = 23;
inline constexpr int COLOR_INFOBK = 24;
inline constexpr int COLOR_HOTLIGHT = 26;
inline constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
inline constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
inline constexpr int COLOR_MENUHILIGHT = 29;
inline constexpr int COLOR_MENUBAR = 30;

// GetSysColor: the classic Windows scheme (button face 0xC8D0D4, shadow
// 0x808080, highlight 0xFFFFFF, dark shadow 0x404040 ...); 0 for an unknown index.
COLORREF getSysColor(int index);

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CXSIZE = 30;
inline constexpr int SM_CYSIZE = 31;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;

// GetSystemMetrics with the classic values: icons 32 x 32, small icons
// 16 x 16, caption height 19, caption buttons (SM_CXSIZE) 18 x 18, scroll
// bars 16, borders 1, double-click box 4; the screen size from the primary
// screen (1024 x 768 without one); 0 for an unknown index.
int getSystemMetrics(int index);

// ------------------------------------------------------------- screenshots

// Writes the bitmap (or the surface a context draws on) to a PNG file.
bool savePng(Hbitmap bitmap, const char* path);
bool saveDcPng(Hdc dc, const char* path);

}  // namespace platform
