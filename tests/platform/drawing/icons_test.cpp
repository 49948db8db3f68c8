// Icons from pixel data drawn at their size and scaled, icons with two
// image sizes, the folder icon, and bitmaps loaded from .bmp files.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "canvas.h"
#include "platform/drawing.h"

namespace {

using namespace platform;
using drawtest::Canvas;
using drawtest::kWhite;

// Icon pixels are 0xAARRGGBB, so these are opaque red and opaque blue, while the same colours read
// back as a COLORREF have red in the lowest byte.
constexpr std::uint32_t kOpaqueRed = 0xFFFF0000;
constexpr std::uint32_t kOpaqueBlue = 0xFF0000FF;

// A square icon image of one colour with a transparent top-left pixel.
std::vector<std::uint32_t> iconPixels(int size, std::uint32_t colour)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size * size), colour);
    // The clear corner shows whether alpha is honoured and which way up the image is drawn. It
    // needs a size of at least 1.
    pixels[0] = 0x00000000;
    return pixels;
}

class IconDrawing : public ::testing::TestWithParam<int> {};

TEST_P(IconDrawing, DrawsThePixelsScaledToTheAskedSize)
{
    const int size = GetParam();
    // The image is 16 x 16 for both parameters, so 16 draws it as it is and 32 doubles it.
    const Hicon icon = createIconFromPixels(16, 16, iconPixels(16, kOpaqueRed).data());
    ASSERT_NE(icon, 0u);
    Canvas canvas(48, 48);
    ASSERT_TRUE(drawIconEx(canvas.dc(), 5, 7, icon, size, size, 0, 0, DI_NORMAL));
    // The clear corner does not shrink the box, since the other pixels of column 5 and row 7 are
    // still red. At size 32 the edges are 37 and 39, well inside the 48 x 48 canvas.
    const drawtest::Ink ink = canvas.ink(kWhite);
    EXPECT_EQ(ink.left, 5);
    EXPECT_EQ(ink.top, 7);
    EXPECT_EQ(ink.right, 5 + size);
    EXPECT_EQ(ink.bottom, 7 + size);
    EXPECT_EQ(canvas.at(5 + size / 2, 7 + size / 2), RGB(255, 0, 0));
    EXPECT_EQ(canvas.at(5 + size - 1, 7 + size - 1), RGB(255, 0, 0));
    EXPECT_EQ(canvas.at(5, 7 + size / 2), RGB(255, 0, 0));
    // The corner just has to differ from pure red, so a scaled draw may mix it with its
    // neighbours.
    EXPECT_NE(canvas.at(5, 7), RGB(255, 0, 0)) << "the transparent corner shows the surface";
    EXPECT_TRUE(destroyIcon(icon));
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconDrawing, ::testing::Values(16, 32));

TEST(Icons, TranslucentPixelsBlendOverTheSurface)
{
    // Icon pixels are not premultiplied, unlike those given to createBitmapFromPixels: red stays
    // 0xFF at alpha 0x80. Over white, red becomes 128 + 127 = 255, while green and blue keep 255 -
    // 128 = 127.
    const std::vector<std::uint32_t> pixels(4, 0x80FF0000);  // straight alpha: half-covering red
    const Hicon icon = createIconFromPixels(2, 2, pixels.data());
    Canvas canvas(4, 4);
    // At its own size the icon covers columns and rows 1 and 2, so (3, 3) is the first diagonal
    // pixel outside it.
    drawIconEx(canvas.dc(), 1, 1, icon, 0, 0, 0, 0, DI_NORMAL);
    const COLORREF got = canvas.at(1, 1);
    EXPECT_EQ(GetRValue(got), 255);
    EXPECT_LE(std::abs(GetGValue(got) - 127), 1);
    EXPECT_LE(std::abs(GetBValue(got) - 127), 1);
    EXPECT_EQ(canvas.at(3, 3), kWhite) << "size 0 is the icon's own size";
    destroyIcon(icon);
}

TEST(Icons, PicksTheImageOfTheAskedSize)
{
    const Hicon icon = createIconFromPixels(32, 32, iconPixels(32, kOpaqueRed).data());
    // The two images differ in colour, so the colour drawn below tells which one was picked.
    ASSERT_TRUE(addIconImage(icon, 16, 16, iconPixels(16, kOpaqueBlue).data()));
    SIZE size;
    // The icon's size remains that of the image it was created with, even after a smaller one is
    // added.
    ASSERT_TRUE(getIconSize(icon, &size));
    EXPECT_EQ(size.cx, 32);
    EXPECT_EQ(size.cy, 32);

    Canvas canvas(80, 40);
    // Three draws side by side: columns 0 to 15, 20 to 51, and from 60 on. The last has size 0
    // with DI_DEFAULTSIZE, so it takes the system icon size of 32 and is cut off at the canvas
    // edge; red at (79, 31) shows it was not drawn at 16.
    drawIconEx(canvas.dc(), 0, 0, icon, 16, 16, 0, 0, DI_NORMAL);
    drawIcon(canvas.dc(), 20, 0, icon);
    drawIconEx(canvas.dc(), 60, 0, icon, 0, 0, 0, 0, DI_NORMAL | DI_DEFAULTSIZE);
    EXPECT_EQ(canvas.at(8, 8), RGB(0, 0, 255)) << "the 16 x 16 image";
    EXPECT_EQ(canvas.at(36, 16), RGB(255, 0, 0)) << "drawIcon: the 32 x 32 image";
    EXPECT_EQ(canvas.at(51, 31), RGB(255, 0, 0)) << "drawIcon covers 32 x 32";
    EXPECT_EQ(canvas.at(52, 16), kWhite);
    EXPECT_EQ(canvas.at(79, 31), RGB(255, 0, 0));
    destroyIcon(icon);
}

TEST(Icons, BadIconsAndDestroyedIconsFail)
{
    // The pixel pointer is valid here, so the zero width alone causes the failure; the next call
    // has a good size and no pixels.
    EXPECT_EQ(createIconFromPixels(0, 16, iconPixels(16, kOpaqueRed).data()), 0u);
    EXPECT_EQ(createIconFromPixels(16, 16, nullptr), 0u);
    const Hicon icon = createIconFromPixels(16, 16, iconPixels(16, kOpaqueRed).data());
    EXPECT_TRUE(destroyIcon(icon));
    EXPECT_FALSE(destroyIcon(icon));
    Canvas canvas(4, 4);
    // The handle was destroyed above, so drawing with it and adding an image to it both fail, just
    // as destroying it twice does.
    EXPECT_FALSE(drawIconEx(canvas.dc(), 0, 0, icon, 16, 16, 0, 0, DI_NORMAL));
    EXPECT_FALSE(addIconImage(icon, 16, 16, iconPixels(16, kOpaqueRed).data()));
}

TEST(FolderIcon, ExistsForAFolderEvenWithoutADesktop)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray path = folder.path().toUtf8();
    const Hicon icon = smallFolderIcon(path.constData());
    ASSERT_NE(icon, 0u);
    SIZE size;
    ASSERT_TRUE(getIconSize(icon, &size));
    EXPECT_EQ(size.cx, 16);
    EXPECT_EQ(size.cy, 16);
    Canvas canvas(20, 20);
    drawIconEx(canvas.dc(), 2, 2, icon, 16, 16, 0, 0, DI_NORMAL);
    const drawtest::Ink ink = canvas.ink(kWhite);
    // The picture itself may vary, so the test asks for more than 60 of the 256 pixels to be inked
    // and for the ink to stay within columns 2 to 17.
    EXPECT_GT(ink.count, 60) << "a visible picture";
    EXPECT_GE(ink.left, 2);
    EXPECT_LE(ink.right, 18);
    destroyIcon(icon);

    EXPECT_EQ(smallFolderIcon(folder.filePath("missing").toUtf8().constData()), 0u);
    // Opening for writing creates an empty file. Its path exists but is no folder, so it gets no
    // icon, like the missing path above.
    QFile file(folder.filePath("file.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(smallFolderIcon(folder.filePath("file.txt").toUtf8().constData()), 0u);
    EXPECT_EQ(smallFolderIcon(nullptr), 0u);
}

TEST(BitmapFile, LoadsABmpWithItsSizeAndPixels)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    // The odd pixel is in the bottom right corner. BMP files usually store their rows from the
    // bottom up, and a loader that got this wrong would show the pixel at (6, 0).
    image.setPixel(6, 4, qRgb(250, 1, 2));
    const QString bmp = folder.filePath("border.bmp");
    ASSERT_TRUE(image.save(bmp, "BMP"));

    const Hbitmap bitmap = loadBitmapFile(bmp.toUtf8().constData());
    ASSERT_NE(bitmap, 0u);
    BitmapDimensions dimensions;
    ASSERT_TRUE(getBitmapDimensions(bitmap, &dimensions));
    EXPECT_EQ(dimensions.width, 7);
    EXPECT_EQ(dimensions.height, 5);
    EXPECT_GE(dimensions.bitsPerPixel, 24);

    // A bitmap's pixels are read through a context, so it is selected into a temporary one and has
    // to be swapped out again before it can be deleted.
    const Hdc dc = createCompatibleDc(0);
    const Hgdiobj previous = selectObject(dc, bitmap);
    EXPECT_EQ(getPixel(dc, 0, 0), RGB(10, 200, 30));
    EXPECT_EQ(getPixel(dc, 6, 4), RGB(250, 1, 2));
    selectObject(dc, previous);
    deleteDc(dc);
    EXPECT_TRUE(deleteObject(bitmap));

    // The name ends in .bmp but the content is PNG, so the refusal shows that the loader goes by
    // the content and not by the extension.
    const QString png = folder.filePath("really_png.bmp");
    ASSERT_TRUE(image.save(png, "PNG"));
    EXPECT_EQ(loadBitmapFile(png.toUtf8().constData()), 0u) << "only BMP files";
    EXPECT_EQ(loadBitmapFile(folder.filePath("missing.bmp").toUtf8().constData()), 0u);
    EXPECT_EQ(loadBitmapFile(nullptr), 0u);
}

}  // namespace
