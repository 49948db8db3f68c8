// Contexts and objects: what a memory context starts with, selecting and
// deleting objects, colour depth, window contexts, saved states, system
// colours and metrics, and PNG output.

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstddef>

#include "canvas.h"
#include "device_context.h"
#include "graphics_plugin_abi.h"
#include "platform/drawing.h"

namespace {

using namespace platform;
using drawtest::Canvas;

// A RECT passes through the plug-in interface as a CvRect.
static_assert(sizeof(RECT) == sizeof(CvRect));
// Equal sizes would not reveal two swapped fields, so each offset is checked as well.
static_assert(offsetof(RECT, left) == offsetof(CvRect, left));
static_assert(offsetof(RECT, top) == offsetof(CvRect, top));
static_assert(offsetof(RECT, right) == offsetof(CvRect, right));
static_assert(offsetof(RECT, bottom) == offsetof(CvRect, bottom));
static_assert(sizeof(Hdc) == sizeof(CvHandle));
// Red sits in the lowest byte and blue in the third, the reverse of the 0xAARRGGBB order of pixel
// data and of QImage's qRgb.
static_assert(RGB(0x12, 0x34, 0x56) == 0x00563412u);
static_assert(GetRValue(0x00563412u) == 0x12 && GetGValue(0x00563412u) == 0x34 && GetBValue(0x00563412u) == 0x56);

TEST(MemoryContext, StartsWithAOneByOneBitmap)
{
    const Hdc dc = createCompatibleDc(0);
    ASSERT_NE(dc, 0u);
    BitmapDimensions dimensions;
    ASSERT_TRUE(getBitmapDimensions(getCurrentObject(dc, OBJ_BITMAP), &dimensions));
    EXPECT_EQ(dimensions.width, 1);
    EXPECT_EQ(dimensions.height, 1);
    // Pixel (0, 0) is the whole surface; (1, 0) is already outside it, and reading there gives
    // CLR_INVALID rather than a colour.
    EXPECT_NE(getPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_EQ(getPixel(dc, 1, 0), CLR_INVALID);
    EXPECT_EQ(getCurrentObject(dc, OBJ_PEN), getStockObject(BLACK_PEN));
    EXPECT_EQ(getCurrentObject(dc, OBJ_BRUSH), getStockObject(WHITE_BRUSH));
    EXPECT_EQ(getBkMode(dc), OPAQUE);
    EXPECT_EQ(getTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(getBkColor(dc), RGB(255, 255, 255));
    EXPECT_TRUE(deleteDc(dc));
    // The first call has ended the handle, so a second delete fails and a capability query on it
    // answers 0.
    EXPECT_FALSE(deleteDc(dc));
    EXPECT_EQ(getDeviceCaps(dc, BITSPIXEL), 0);
}

TEST(MemoryContext, SelectingReturnsWhatWasSelectedBefore)
{
    const Hdc dc = createCompatibleDc(0);
    const Hbitmap bitmap = createCompatibleBitmap(dc, 40, 30);
    // The bitmap selected before is returned and must be kept: selecting it again is how this test
    // frees its own bitmap for deletion.
    const Hgdiobj defaultBitmap = selectObject(dc, bitmap);
    ASSERT_NE(defaultBitmap, 0u);
    EXPECT_EQ(getCurrentObject(dc, OBJ_BITMAP), bitmap);
    // (39, 29) is the last pixel of the 40 x 30 bitmap, and column 40 is the first one outside.
    EXPECT_EQ(getPixel(dc, 39, 29), RGB(0, 0, 0)) << "a new compatible bitmap is black";
    EXPECT_EQ(getPixel(dc, 40, 0), CLR_INVALID);

    const Hpen pen = createPen(PS_SOLID, 1, RGB(255, 0, 0));
    EXPECT_EQ(selectObject(dc, pen), getStockObject(BLACK_PEN));
    // Selecting the stock pen hands back the created one and also releases it, which the
    // deleteObject call below depends on.
    EXPECT_EQ(selectObject(dc, getStockObject(BLACK_PEN)), pen);

    EXPECT_EQ(selectObject(dc, defaultBitmap), bitmap);
    EXPECT_TRUE(deleteObject(pen));
    EXPECT_TRUE(deleteObject(bitmap));
    EXPECT_EQ(selectObject(dc, bitmap), 0u) << "a deleted bitmap is gone";
    EXPECT_TRUE(deleteDc(dc));
}

TEST(MemoryContext, ABitmapLivesInOneContextAndIsNotDeletedWhileSelected)
{
    const Hdc first = createCompatibleDc(0);
    const Hdc second = createCompatibleDc(first);
    const Hbitmap bitmap = createCompatibleBitmap(first, 8, 8);
    const Hgdiobj firstDefault = selectObject(first, bitmap);
    // The bitmap is still selected into the first context, so the second one refuses it with 0,
    // and deleting it fails for the same reason.
    EXPECT_EQ(selectObject(second, bitmap), 0u);
    EXPECT_FALSE(deleteObject(bitmap));

    const Hfont font = createFont(17, 0, 0, 0, 800, 0, 0, 0, 1, 4, 1, 4, 6, "Arial");
    const Hgdiobj previousFont = selectObject(second, font);
    EXPECT_FALSE(deleteObject(font)) << "a selected font stays";
    // Putting the earlier font back ends the selection, and the same deleteObject call that just
    // failed now succeeds.
    selectObject(second, previousFont);
    EXPECT_TRUE(deleteObject(font));

    selectObject(first, firstDefault);
    EXPECT_NE(selectObject(second, bitmap), 0u) << "free again once deselected";
    // The second context is deleted with the bitmap still selected in it. That ends the selection
    // too, so the bitmap can be deleted next without being swapped out first.
    EXPECT_TRUE(deleteDc(second));
    EXPECT_TRUE(deleteObject(bitmap)) << "deleting a context frees its bitmap";
    EXPECT_TRUE(deleteDc(first));
}

TEST(MemoryContext, StockObjectsSurviveDeletion)
{
    for (const int index : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, BLACK_PEN, WHITE_PEN, NULL_PEN, SYSTEM_FONT,
                            DEFAULT_GUI_FONT}) {
        const Hgdiobj stock = getStockObject(index);
        ASSERT_NE(stock, 0u) << index;
        // Deleting a stock object reports success but has no effect: the same index gives the same
        // handle afterwards, and the black brush still paints below.
        EXPECT_TRUE(deleteObject(stock)) << index;
        EXPECT_EQ(getStockObject(index), stock) << index;
    }
    Canvas canvas(4, 4);
    selectObject(canvas.dc(), getStockObject(BLACK_BRUSH));
    const RECT rect{0, 0, 2, 2};
    EXPECT_TRUE(fillRect(canvas.dc(), &rect, getStockObject(BLACK_BRUSH)));
    EXPECT_EQ(canvas.at(1, 1), RGB(0, 0, 0));
    EXPECT_EQ(getStockObject(9999), 0u);
}

TEST(MemoryContext, BadArgumentsFail)
{
    // 12345 stands for a handle that no create call has returned; the calls answer it with 0 or
    // false.
    EXPECT_EQ(createCompatibleDc(12345), 0u);
    const Hdc dc = createCompatibleDc(0);
    EXPECT_EQ(createCompatibleBitmap(dc, 0, 10), 0u);
    EXPECT_EQ(createCompatibleBitmap(dc, 10, -1), 0u);
    EXPECT_EQ(createCompatibleBitmap(12345, 10, 10), 0u);
    EXPECT_EQ(createPen(77, 1, 0), 0u);
    EXPECT_EQ(selectObject(dc, 12345), 0u);
    EXPECT_FALSE(deleteObject(12345));
    // The return value is the previous mode, so 0 means failure, and the mode in force stays
    // OPAQUE.
    EXPECT_EQ(setBkMode(dc, 3), 0);
    EXPECT_EQ(getBkMode(dc), OPAQUE);
    EXPECT_TRUE(deleteDc(dc));
}

TEST(ColourDepth, ThirtyTwoBitsUnlessATestSaysOtherwise)
{
    const Hdc screenLike = createCompatibleDc(0);
    EXPECT_EQ(getDeviceCaps(screenLike, BITSPIXEL), 32);
    // The depth is set for this one context. A context made from it takes over the 8, while one
    // made from 0 still reports 32.
    setDcBitsPerPixel(screenLike, 8);
    EXPECT_EQ(getDeviceCaps(screenLike, BITSPIXEL), 8);

    const Hdc compatible = createCompatibleDc(screenLike);
    EXPECT_EQ(getDeviceCaps(compatible, BITSPIXEL), 8) << "a compatible context has its model's depth";
    const Hdc other = createCompatibleDc(0);
    EXPECT_EQ(getDeviceCaps(other, BITSPIXEL), 32);
    EXPECT_EQ(getDeviceCaps(other, LOGPIXELSY), 96);

    BitmapDimensions dimensions;
    const Hbitmap bitmap = createCompatibleBitmap(compatible, 3, 2);
    ASSERT_TRUE(getBitmapDimensions(bitmap, &dimensions));
    // The reported depth does not reach the bitmaps: one created for an 8-bit context still has 32
    // bits per pixel.
    EXPECT_EQ(dimensions.bitsPerPixel, 32);
    for (const Hdc dc : {screenLike, compatible, other}) {
        deleteDc(dc);
    }
    deleteObject(bitmap);
}

TEST(WindowContext, DrawsOntoItsImage)
{
    // The context draws straight into this image, so the image has to outlive it, and the test can
    // read the result from either side.
    QImage backing(20, 10, QImage::Format_ARGB32_Premultiplied);
    backing.fill(Qt::white);
    const Hdc dc = detail::createImageDc(&backing);
    ASSERT_NE(dc, 0u);
    EXPECT_EQ(getDeviceCaps(dc, BITSPIXEL), 32);
    // Right and bottom are exclusive, so this is row 3, columns 2 to 4; (4, 3) is the last painted
    // pixel and (5, 3) is still white.
    const RECT rect{2, 3, 5, 4};
    fillSolidRect(dc, &rect, RGB(10, 20, 30));
    EXPECT_EQ(backing.pixel(2, 3), qRgb(10, 20, 30));
    EXPECT_EQ(backing.pixel(4, 3), qRgb(10, 20, 30));
    EXPECT_EQ(backing.pixel(5, 3), qRgb(255, 255, 255));
    EXPECT_EQ(getPixel(dc, 3, 3), RGB(10, 20, 30));

    const Hbitmap bitmap = createCompatibleBitmap(dc, 4, 4);
    EXPECT_EQ(selectObject(dc, bitmap), 0u) << "a window's surface cannot be swapped";
    EXPECT_FALSE(deleteDc(dc)) << "window contexts are released by the window layer";
    detail::destroyImageDc(dc);
    EXPECT_EQ(getDeviceCaps(dc, BITSPIXEL), 0);
    // The refused selection left the bitmap unselected, so it can be deleted at once.
    EXPECT_TRUE(deleteObject(bitmap));

    EXPECT_EQ(detail::createImageDc(nullptr), 0u);
    // A default QImage has no pixels to draw on and is refused like a null pointer.
    QImage empty;
    EXPECT_EQ(detail::createImageDc(&empty), 0u);
}

TEST(SavedState, RestoreBringsBackSelectionsColoursAndPosition)
{
    Canvas canvas(4, 4);
    const Hdc dc = canvas.dc();
    const Hpen red = createPen(PS_SOLID, 1, RGB(255, 0, 0));
    // The return value is the number of saved states, this one included, and can be handed to
    // restoreDc later to come back to this very state.
    const int depth = saveDc(dc);
    EXPECT_EQ(depth, 1);
    selectObject(dc, red);
    setTextColor(dc, RGB(1, 2, 3));
    setBkMode(dc, TRANSPARENT);
    moveToEx(dc, 3, 3, nullptr);
    // The second state holds the red pen, text colour (1, 2, 3) and the position (3, 3); the
    // change that follows is what restoring it undoes.
    EXPECT_EQ(saveDc(dc), 2);
    setTextColor(dc, RGB(4, 5, 6));

    // A negative level counts back from the newest state, so -1 undoes the second save alone. The
    // red pen was selected before that save and therefore stays selected, which is why it cannot
    // be deleted yet.
    EXPECT_TRUE(restoreDc(dc, -1));
    EXPECT_EQ(getTextColor(dc), RGB(1, 2, 3));
    EXPECT_FALSE(deleteObject(red)) << "still selected";
    // A positive level names a state by its number: 1 brings back the defaults from before the red
    // pen and leaves nothing saved.
    EXPECT_TRUE(restoreDc(dc, depth));
    EXPECT_EQ(getCurrentObject(dc, OBJ_PEN), getStockObject(BLACK_PEN));
    EXPECT_EQ(getTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(getBkMode(dc), OPAQUE);
    POINT position;
    // moveToEx stores the old position in its last argument, which makes it a way to read the
    // position: x is 0 again, not the 3 set above.
    moveToEx(dc, 0, 0, &position);
    EXPECT_EQ(position.x, 0);
    EXPECT_FALSE(restoreDc(dc, 1)) << "nothing saved any more";
    // The restore put the stock pen back, so the red one is no longer in use.
    EXPECT_TRUE(deleteObject(red));
}

TEST(SystemColours, ClassicScheme)
{
    struct Case {
        int index;
        COLORREF colour;
    };
    // The last two rows are indexes without a colour. They answer 0, which is also what black
    // looks like, so the result cannot tell a caller that the index was bad.
    const Case cases[] = {
        {COLOR_BTNFACE, RGB(212, 208, 200)},    {COLOR_BTNSHADOW, RGB(128, 128, 128)},
        {COLOR_GRAYTEXT, RGB(128, 128, 128)},   {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},
        {COLOR_3DDKSHADOW, RGB(64, 64, 64)},    {COLOR_3DLIGHT, RGB(212, 208, 200)},
        {COLOR_WINDOW, RGB(255, 255, 255)},     {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
        {COLOR_HIGHLIGHT, RGB(10, 36, 106)},    {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
        {COLOR_BTNTEXT, RGB(0, 0, 0)},          {COLOR_INFOBK, RGB(255, 255, 225)},
        {-1, 0},                                {31, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getSysColor(c.index), c.colour) << "index " << c.index;
    }
}

TEST(SystemMetrics, ClassicSizes)
{
    struct Case {
        int index;
        int value;
    };
    const Case cases[] = {
        {SM_CXICON, 32}, {SM_CYICON, 32}, {SM_CXSMICON, 16}, {SM_CYSMICON, 16}, {SM_CXSIZE, 18},
        {SM_CYSIZE, 18}, {SM_CYCAPTION, 19}, {SM_CXVSCROLL, 16}, {SM_CXBORDER, 1}, {SM_CXDOUBLECLK, 4},
        {9999, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getSystemMetrics(c.index), c.value) << "index " << c.index;
    }
    // The screen's size depends on the platform the tests run on, so it is merely required to be
    // positive.
    EXPECT_GT(getSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_GT(getSystemMetrics(SM_CYSCREEN), 0);
}

TEST(Png, SavedBitmapReadsBackWithItsPixels)
{
    // The folder and the files in it are removed when this object goes out of scope.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Canvas canvas(12, 7);
    // The left half, columns 0 to 5, is coloured. Below, (5, 6) is its bottom right pixel and (6,
    // 0) the first white column, so a shifted or flipped image would fail.
    const RECT rect{0, 0, 6, 7};
    fillSolidRect(canvas.dc(), &rect, RGB(200, 10, 40));
    const QByteArray bitmapPath = folder.filePath("bitmap.png").toUtf8();
    const QByteArray dcPath = folder.filePath("dc.png").toUtf8();
    ASSERT_TRUE(savePng(canvas.bitmap(), bitmapPath.constData()));
    ASSERT_TRUE(saveDcPng(canvas.dc(), dcPath.constData()));
    // Saving by bitmap and saving by context must give the same picture, so both files go through
    // the same checks.
    for (const QByteArray& path : {bitmapPath, dcPath}) {
        const QImage image(QString::fromUtf8(path), "PNG");
        ASSERT_FALSE(image.isNull()) << path.constData();
        EXPECT_EQ(image.size(), QSize(12, 7));
        EXPECT_EQ(image.pixel(5, 6), qRgb(200, 10, 40));
        EXPECT_EQ(image.pixel(6, 0), qRgb(255, 255, 255));
    }
    EXPECT_FALSE(savePng(12345, bitmapPath.constData()));
    // The handle is good here; the save fails because the folder in the path does not exist, and
    // savePng does not create it.
    EXPECT_FALSE(savePng(canvas.bitmap(), folder.filePath("missing/x.png").toUtf8().constData()));
}

}  // namespace
