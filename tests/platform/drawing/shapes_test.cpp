// Pixels, fills, lines, rectangles and the push-button face, checked pixel
// by pixel: fills cover [left, right) x [top, bottom), lines stop before
// their last point.

#include <gtest/gtest.h>

#include "canvas.h"
#include "platform/drawing.h"

namespace {

using namespace platform;
using drawtest::Canvas;
using drawtest::kBlack;
using drawtest::kWhite;
using drawtest::PixelSet;

// Both upper bounds are left out, so rectPixels(2, 3, 7, 5) holds 5 x 2 = 10 pixels. An empty or
// inverted rectangle gives an empty set, because a loop condition is false from the start.
PixelSet rectPixels(int left, int top, int right, int bottom)
{
    PixelSet pixels;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            pixels.emplace(x, y);
        }
    }
    return pixels;
}

// The name becomes the suffix of the generated test's name, so it must be unique in the list and
// made of letters, digits or underscores. The expected pixels form a set, so the order they are
// listed in does not matter.
struct LineCase {
    const char* name;
    POINT from;
    POINT to;
    PixelSet expected;
};

class OnePixelLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(OnePixelLine, SetsExactlyThePixelsBeforeTheLastPoint)
{
    const LineCase& line = GetParam();
    Canvas canvas(10, 10);
    // lineTo takes only the end point, so the start has to be set as the current position first.
    // The null pointer says the old position is not wanted.
    moveToEx(canvas.dc(), line.from.x, line.from.y, nullptr);
    ASSERT_TRUE(lineTo(canvas.dc(), line.to.x, line.to.y));
    // Comparing whole sets catches stray pixels as well as missing ones. It says only that the
    // pixels are not white, so the loop below checks their colour.
    EXPECT_EQ(canvas.pixelsNot(kWhite), line.expected);
    for (const auto& [x, y] : line.expected) {
        EXPECT_EQ(canvas.at(x, y), kBlack) << x << "," << y;
    }
    POINT position;
    // This move is made for its last argument, which receives the position lineTo left behind.
    // That position is the end point itself, although its pixel is not drawn: "right" ends at (6,
    // 2) while its last pixel is (5, 2).
    moveToEx(canvas.dc(), 0, 0, &position);
    EXPECT_EQ(position.x, line.to.x);
    EXPECT_EQ(position.y, line.to.y);
}

// The slanted cases pin the rounding to the nearest pixel. "shallow" rises 2 over 6 columns, so y
// is 0.33, 0.67, 1, 1.33 and 1.67 at x = 1 to 5, giving 0, 1, 1, 1, 2. "steep" does the same with
// x worked out per row. "empty" draws nothing but must still pass the position check, and
// "clipped" loses the pixels at x = -3 to -1.
INSTANTIATE_TEST_SUITE_P(
    Lines, OnePixelLine,
    ::testing::Values(
        LineCase{"right", {1, 2}, {6, 2}, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        LineCase{"left", {6, 2}, {1, 2}, {{6, 2}, {5, 2}, {4, 2}, {3, 2}, {2, 2}}},
        LineCase{"down", {3, 1}, {3, 5}, {{3, 1}, {3, 2}, {3, 3}, {3, 4}}},
        LineCase{"up", {3, 5}, {3, 1}, {{3, 5}, {3, 4}, {3, 3}, {3, 2}}},
        LineCase{"diagonal", {1, 1}, {5, 5}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        LineCase{"antidiagonal", {5, 1}, {1, 5}, {{5, 1}, {4, 2}, {3, 3}, {2, 4}}},
        LineCase{"shallow", {0, 0}, {6, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}},
        LineCase{"steep", {7, 0}, {5, 6}, {{7, 0}, {7, 1}, {6, 2}, {6, 3}, {6, 4}, {5, 5}}},
        LineCase{"single", {4, 4}, {5, 4}, {{4, 4}}},
        LineCase{"empty", {4, 4}, {4, 4}, {}},
        LineCase{"clipped", {-3, 9}, {3, 9}, {{0, 9}, {1, 9}, {2, 9}}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(Lines, PolylineClosesAnOutlineWithoutDoubleOrMissingPixels)
{
    Canvas canvas(8, 8);
    // Width 0 is expected to give a line one pixel wide, as the outline below shows.
    const Hpen pen = createPen(PS_SOLID, 0, RGB(0, 0, 255));
    const Hgdiobj previous = selectObject(canvas.dc(), pen);
    // The first point is repeated because polyline joins only the points it is given. Each side
    // leaves out its last point and the next side draws it as its first. The final (1, 1) was
    // already drawn by the first side.
    const POINT square[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}, {1, 1}};
    ASSERT_TRUE(polyline(canvas.dc(), square, 5));
    // The outline is the full 5 x 4 block less its 3 x 2 interior, so 20 - 6 = 14 pixels remain.
    PixelSet outline = rectPixels(1, 1, 6, 5);
    for (const auto& inside : rectPixels(2, 2, 5, 4)) {
        outline.erase(inside);
    }
    EXPECT_EQ(canvas.pixelsNot(kWhite), outline);
    EXPECT_EQ(canvas.at(5, 4), RGB(0, 0, 255));
    // A single point makes no segment, and the call must report that as a failure.
    EXPECT_FALSE(polyline(canvas.dc(), square, 1));
    // The old pen goes back in before the delete, so the context is not left holding a deleted
    // pen. The other tests that create pens keep the same order.
    selectObject(canvas.dc(), previous);
    deleteObject(pen);
}

TEST(Lines, NullPenDrawsNothingButMoves)
{
    Canvas canvas(8, 8);
    selectObject(canvas.dc(), getStockObject(NULL_PEN));
    moveToEx(canvas.dc(), 0, 0, nullptr);
    lineTo(canvas.dc(), 7, 7);
    EXPECT_TRUE(canvas.ink(kWhite).empty());
    POINT position;
    moveToEx(canvas.dc(), 0, 0, &position);
    // The position still moves to the end point, so a pen that draws nothing does not upset the
    // start of a following line.
    EXPECT_EQ(position.x, 7);
}

TEST(Lines, WidePenCoversItsWidth)
{
    Canvas canvas(20, 20);
    const Hpen pen = createPen(PS_SOLID, 3, RGB(255, 0, 0));
    const Hgdiobj previous = selectObject(canvas.dc(), pen);
    moveToEx(canvas.dc(), 5, 10, nullptr);
    lineTo(canvas.dc(), 15, 10);
    const drawtest::Ink ink = canvas.ink(kWhite);
    // A width of 3 centred on y = 10 covers rows 9, 10 and 11. The bottom of the ink is exclusive,
    // hence 12.
    EXPECT_EQ(ink.top, 9);
    EXPECT_EQ(ink.bottom, 12);
    // The probes sit at x = 10, midway along the line, so the shape of its ends has no influence
    // on them.
    EXPECT_EQ(canvas.at(10, 9), RGB(255, 0, 0));
    EXPECT_EQ(canvas.at(10, 11), RGB(255, 0, 0));
    selectObject(canvas.dc(), previous);
    deleteObject(pen);
}

TEST(Lines, DottedPenGapsTakeTheBackgroundOnlyWhenOpaque)
{
    Canvas canvas(12, 2);
    const Hpen pen = createPen(PS_DOT, 1, kBlack);
    const Hgdiobj previous = selectObject(canvas.dc(), pen);
    // The background colour is set once, before both lines. Row 0 is drawn in transparent mode and
    // must ignore it, while row 1 is drawn in opaque mode and must use it.
    setBkColor(canvas.dc(), RGB(0, 255, 0));
    setBkMode(canvas.dc(), TRANSPARENT);
    moveToEx(canvas.dc(), 0, 0, nullptr);
    lineTo(canvas.dc(), 12, 0);
    setBkMode(canvas.dc(), OPAQUE);
    moveToEx(canvas.dc(), 0, 1, nullptr);
    lineTo(canvas.dc(), 12, 1);
    for (int x = 0; x < 12; ++x) {
        // The pattern is three pixels on and three off: 0 to 2 black, 3 to 5 gap, 6 to 8 black, 9
        // to 11 gap. Both lines start at x = 0, so x itself gives the place in the pattern.
        const bool dot = (x % 6) < 3;
        EXPECT_EQ(canvas.at(x, 0), dot ? kBlack : kWhite) << x;
        EXPECT_EQ(canvas.at(x, 1), dot ? kBlack : RGB(0, 255, 0)) << x;
    }
    selectObject(canvas.dc(), previous);
    deleteObject(pen);
}

struct FillCase {
    const char* name;
    RECT rect;
    PixelSet expected;
};

class Fill : public ::testing::TestWithParam<FillCase> {};

TEST_P(Fill, CoversLeftToRightAndTopToBottomExclusive)
{
    Canvas canvas(8, 6);
    const Hbrush brush = createSolidBrush(RGB(9, 8, 7));
    // The call must succeed for the empty, inverted and outside rectangles too. Having nothing to
    // paint is not a failure.
    ASSERT_TRUE(fillRect(canvas.dc(), &GetParam().rect, brush));
    EXPECT_EQ(canvas.pixelsNot(kWhite), GetParam().expected);
    deleteObject(brush);
}

// "clipped" starts at (-2, -2), and only the 2 x 1 part on the canvas remains. "inverted" has its
// right below its left and its bottom above its top; the corners are not swapped, so it paints
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Rects, Fill,
    ::testing::Values(FillCase{"inside", {2, 3, 7, 5}, rectPixels(2, 3, 7, 5)},
                      FillCase{"onePixel", {4, 4, 5, 5}, {{4, 4}}},
                      FillCase{"emptyWidth", {4, 1, 4, 5}, {}},
                      FillCase{"inverted", {6, 4, 2, 1}, {}},
                      FillCase{"clipped", {-2, -2, 2, 1}, rectPixels(0, 0, 2, 1)},
                      FillCase{"outside", {9, 0, 12, 3}, {}}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

TEST(Fills, SystemColourBrushesAndSolidFills)
{
    Canvas canvas(6, 6);
    const RECT rect{1, 1, 3, 3};
    // A system colour index plus one may stand in for a brush handle. The one is added so that
    // colour index 0 does not look like a null handle.
    ASSERT_TRUE(fillRect(canvas.dc(), &rect, static_cast<Hbrush>(COLOR_BTNFACE + 1)));
    EXPECT_EQ(canvas.at(2, 2), getSysColor(COLOR_BTNFACE));
    EXPECT_TRUE(fillRect(canvas.dc(), &rect, getStockObject(NULL_BRUSH)));
    EXPECT_EQ(canvas.at(2, 2), getSysColor(COLOR_BTNFACE)) << "a hollow brush paints nothing";
    // A zero handle is an error, unlike the hollow brush above, which succeeds without painting.
    EXPECT_FALSE(fillRect(canvas.dc(), &rect, 0));

    // This rectangle ends exactly at the canvas's lower right corner, so (5, 5) is the last pixel
    // it covers.
    const RECT solid{3, 3, 6, 6};
    fillSolidRect(canvas.dc(), &solid, RGB(1, 2, 3));
    EXPECT_EQ(canvas.at(5, 5), RGB(1, 2, 3));
    EXPECT_EQ(getBkColor(canvas.dc()), RGB(1, 2, 3)) << "left as the background colour";
    EXPECT_EQ(setPixel(canvas.dc(), 0, 5, RGB(4, 5, 6)), RGB(4, 5, 6));
    EXPECT_EQ(canvas.at(0, 5), RGB(4, 5, 6));
    // Column 6 is one past the last column of a canvas six wide. setPixel returns the colour on
    // success, so a miss needs this separate value.
    EXPECT_EQ(setPixel(canvas.dc(), 6, 0, RGB(4, 5, 6)), CLR_INVALID);
}

TEST(Rectangles, OutlineWithThePenAndInteriorWithTheBrush)
{
    Canvas canvas(10, 10);
    const Hpen pen = createPen(PS_SOLID, 1, RGB(255, 0, 0));
    const Hbrush brush = createSolidBrush(RGB(0, 0, 255));
    const Hgdiobj oldPen = selectObject(canvas.dc(), pen);
    const Hgdiobj oldBrush = selectObject(canvas.dc(), brush);
    ASSERT_TRUE(rectangle(canvas.dc(), 1, 2, 6, 8));
    EXPECT_EQ(canvas.pixelsNot(kWhite), rectPixels(1, 2, 6, 8));
    for (const auto& [x, y] : rectPixels(1, 2, 6, 8)) {
        // The rectangle covers columns 1 to 5 and rows 2 to 7. Of its 30 pixels, 18 belong to the
        // outline and the 3 x 4 = 12 inside to the brush.
        const bool edge = x == 1 || x == 5 || y == 2 || y == 7;
        EXPECT_EQ(canvas.at(x, y), edge ? RGB(255, 0, 0) : RGB(0, 0, 255)) << x << "," << y;
    }

    canvas.clear(kWhite);
    // The brush stays selected, so whatever appears now comes from the fill alone: columns 1 to 4
    // and rows 2 to 6.
    selectObject(canvas.dc(), getStockObject(NULL_PEN));
    rectangle(canvas.dc(), 1, 2, 6, 8);
    EXPECT_EQ(canvas.pixelsNot(kWhite), rectPixels(1, 2, 5, 7)) << "no outline: one pixel less each way";
    selectObject(canvas.dc(), oldPen);
    selectObject(canvas.dc(), oldBrush);
    deleteObject(pen);
    deleteObject(brush);
}

TEST(PushButtonFace, RaisedAndPushedEdges)
{
    // The expected colours are asked for rather than written out, so the test checks which role
    // each edge uses, not a fixed palette.
    const COLORREF face = getSysColor(COLOR_BTNFACE);
    const COLORREF highlight = getSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = getSysColor(COLOR_BTNSHADOW);
    const COLORREF dark = getSysColor(COLOR_3DDKSHADOW);
    const COLORREF light = getSysColor(COLOR_3DLIGHT);
    // One pixel with its expected colour in both states. In the table below, pushing swaps
    // highlight with dark on the outer ring and light with shadow on the inner one.
    struct Probe {
        int x;
        int y;
        COLORREF raised;
        COLORREF pushed;
    };
    // The button covers (2, 3) .. (21, 14) inclusive.
    const Probe probes[] = {
        {2, 3, highlight, dark},    // outer top-left corner
        {10, 3, highlight, dark},   // outer top edge
        {2, 8, highlight, dark},    // outer left edge
        {21, 3, dark, highlight},   // outer top-right corner belongs to the right edge
        {2, 14, dark, highlight},   // outer bottom-left corner belongs to the bottom edge
        {10, 14, dark, highlight},  // outer bottom edge
        {21, 8, dark, highlight},   // outer right edge
        {10, 4, light, shadow},     // inner top edge
        {10, 13, shadow, light},    // inner bottom edge
        {20, 8, shadow, light},     // inner right edge
        {10, 8, face, face},        // the face
        {1, 3, kWhite, kWhite},     // outside
        {22, 14, kWhite, kWhite},
        {10, 15, kWhite, kWhite},
    };
    Canvas raised(30, 20);
    Canvas pushed(30, 20);
    // The far edges are exclusive, so the last column is 21 and the last row is 14. The probes at
    // x = 22 and y = 15 lie just outside.
    const RECT rect{2, 3, 22, 15};
    ASSERT_TRUE(drawFrameControl(raised.dc(), &rect, DFC_BUTTON, DFCS_BUTTONPUSH));
    ASSERT_TRUE(drawFrameControl(pushed.dc(), &rect, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED));
    for (const Probe& probe : probes) {
        EXPECT_EQ(raised.at(probe.x, probe.y), probe.raised) << probe.x << "," << probe.y;
        EXPECT_EQ(pushed.at(probe.x, probe.y), probe.pushed) << probe.x << "," << probe.y;
    }
    EXPECT_FALSE(drawFrameControl(raised.dc(), &rect, 1, 0)) << "only the push-button face is drawn";
    // The control type is right here, but the state lacks the push-button flag, so the call must
    // still be refused.
    EXPECT_FALSE(drawFrameControl(raised.dc(), &rect, DFC_BUTTON, 0));
}

}  // namespace
