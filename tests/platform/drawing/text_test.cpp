// Fonts and text: CreateFont heights and weights, the Arial stand-in,
// DrawText's alignment, clipping, ellipsis, prefixes and measuring, TextOut
// and background modes. Expected pictures are drawn with TextOut at the
// position the rules give, so a test states where text goes, not its glyphs.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "canvas.h"
#include "platform/drawing.h"

namespace {

using namespace platform;
using drawtest::Canvas;
using drawtest::kBlack;
using drawtest::kWhite;

// The sign of the height matters: 17 asks for a cell height and -20 for a character height. The
// caller owns the font and must delete it once it is no longer selected.
Hfont makeFont(int height, int weight, const char* face)
{
    return createFont(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_CHARACTER_PRECIS,
                      ANTIALIASED_QUALITY, 6, face);
}

// How much ink a canvas holds: the sum of every pixel's darkness.
long darkness(const Canvas& canvas)
{
    long sum = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const COLORREF pixel = canvas.at(x, y);
            // White adds 0 and black adds 765. A grey of 128 from a smoothed edge adds 381, so
            // partly covered pixels count in proportion.
            sum += 3 * 255 - GetRValue(pixel) - GetGValue(pixel) - GetBValue(pixel);
        }
    }
    return sum;
}

// The program's title and button font.
Hfont titleFont() { return makeFont(17, 800, "Arial"); }

// Two canvases of the same size share one font and mode. A test draws on one with drawText and on
// the other with textOut at the worked-out position, then compares the two pixel by pixel.
class TextCanvas : public ::testing::Test {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 40;

    TextCanvas()
    {
        font_ = titleFont();
        // The order of this list fixes the indices in previousFonts_: 0 is the drawn canvas and 1
        // the expected one. The destructor relies on it.
        for (Canvas* canvas : {&drawn_, &expected_}) {
            previousFonts_.push_back(selectObject(canvas->dc(), font_));
            setBkMode(canvas->dc(), TRANSPARENT);
        }
    }
    // The body runs before the canvases are destroyed, so their contexts still exist when the old
    // fonts go back. Only then is the shared font deleted.
    ~TextCanvas() override
    {
        selectObject(drawn_.dc(), previousFonts_[0]);
        selectObject(expected_.dc(), previousFonts_[1]);
        deleteObject(font_);
    }

    SIZE extent(const std::string& text)
    {
        SIZE size;
        // A length of -1 means the text runs to its terminating null. The measure uses the
        // fixture's font, which is selected into both canvases.
        EXPECT_TRUE(getTextExtentPoint32(drawn_.dc(), text.c_str(), -1, &size));
        return size;
    }

    void expectText(int x, int y, const std::string& text)
    {
        // ASSERT_TRUE needs a function returning void. On failure it leaves only this helper, and
        // the calling test goes on.
        ASSERT_TRUE(textOut(expected_.dc(), x, y, text.c_str(), -1));
    }

    Hfont font_ = 0;
    std::vector<Hgdiobj> previousFonts_;
    // Member initialisers build the canvases before the constructor body runs, so that body can
    // already select fonts into their contexts.
    Canvas drawn_{kWidth, kHeight};
    Canvas expected_{kWidth, kHeight};
};

TEST(Fonts, ArialWeight800Height17IsABoldSeventeenPixelCell)
{
    Canvas canvas(60, 30);
    const Hfont bold = titleFont();
    const Hfont normal = makeFont(17, 400, "Arial");
    Hgdiobj previous = selectObject(canvas.dc(), bold);
    TextMetrics metrics;
    ASSERT_TRUE(getTextMetrics(canvas.dc(), &metrics));
    // The cell may come out one pixel short of the 17 asked for, but not taller.
    EXPECT_GE(metrics.height, 16);
    EXPECT_LE(metrics.height, 17);
    EXPECT_EQ(metrics.height, metrics.ascent + metrics.descent);
    EXPECT_EQ(metrics.weight, 800);
    setBkMode(canvas.dc(), TRANSPARENT);
    textOut(canvas.dc(), 2, 2, "HIH", -1);
    const long boldInk = darkness(canvas);

    canvas.clear(kWhite);
    // The bold font that this call hands back is ignored. The handle restored at the end is the
    // one from before either font was selected, so both can then be deleted.
    selectObject(canvas.dc(), normal);
    textOut(canvas.dc(), 2, 2, "HIH", -1);
    const long normalInk = darkness(canvas);
    // The margin is a quarter: if the normal text has 10000 units of ink, the bold must have more
    // than 12500. The same letters at the same place keep the comparison fair.
    EXPECT_GT(boldInk, normalInk + normalInk / 4) << "weight 800 draws visibly heavier strokes";

    selectObject(canvas.dc(), previous);
    deleteObject(bold);
    deleteObject(normal);
}

TEST(Fonts, ArialIsDrawnWithAMetricCompatibleFace)
{
    // Nothing is drawn here. The small canvas only supplies a context to measure in.
    Canvas canvas(4, 4);
    const char* sample = "The quick brown fox jumps over 13 lazy dogs";
    // Each call makes, measures and deletes its own font, so one face cannot affect the next. A
    // long sentence adds up many letter widths, which makes faces with different metrics easy to
    // tell apart.
    auto widthIn = [&](const char* face) {
        const Hfont font = makeFont(-13, 400, face);
        const Hgdiobj previous = selectObject(canvas.dc(), font);
        SIZE size;
        EXPECT_TRUE(getTextExtentPoint32(canvas.dc(), sample, -1, &size));
        selectObject(canvas.dc(), previous);
        deleteObject(font);
        return size.cx;
    };
    EXPECT_EQ(widthIn("Arial"), widthIn("Liberation Sans"));
    // Without this check the one above would also pass if each name led to the same font.
    EXPECT_NE(widthIn("Arial"), widthIn("DejaVu Sans")) << "the stand-in is not just any default face";
}

TEST(Fonts, NegativeHeightIsTheCharacterHeight)
{
    Canvas canvas(4, 4);
    const Hfont font = makeFont(-20, 400, "Arial");
    const Hgdiobj previous = selectObject(canvas.dc(), font);
    TextMetrics metrics;
    ASSERT_TRUE(getTextMetrics(canvas.dc(), &metrics));
    // The room above the characters comes on top of the 20 asked for. With a positive height it
    // would be counted inside.
    EXPECT_GT(metrics.height, 20) << "the cell is taller than the character height";
    EXPECT_LE(metrics.height, 24);
    selectObject(canvas.dc(), previous);
    deleteObject(font);
}

// The letters state the expected placement apart from the flags, so the test works out positions
// without repeating how drawText reads its flags.
struct AlignCase {
    const char* name;
    std::uint32_t format;
    char horizontal;  // 'l', 'c', 'r'
    char vertical;    // 't', 'c', 'b'
};

// TextCanvas already derives from the test base class, so only the parameter interface is added.
// TestWithParam would bring in that base a second time.
class DrawTextAlignment : public TextCanvas, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(DrawTextAlignment, PlacesTheLineWhereTheFlagsSay)
{
    const AlignCase& c = GetParam();
    const std::string text = "Options";
    RECT rect{10, 4, 150, 36};
    // The positions below are computed from this same rectangle after the call, so the test relies
    // on drawText leaving it alone when it is not asked to measure.
    const int returned = drawText(drawn_.dc(), text.c_str(), -1, &rect, c.format);
    const SIZE size = extent(text);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // The rectangle is 140 wide. A text 60 wide starts at 10 + (140 - 60) / 2 = 50 when centred
    // and at 150 - 60 = 90 when right-aligned. An odd remainder is rounded down, and drawText must
    // round the same way.
    const int x = c.horizontal == 'l' ? rect.left : c.horizontal == 'c' ? rect.left + (width - size.cx) / 2 : rect.right - size.cx;
    // The rectangle is 32 high, so a cell 17 high starts at 4 + 15 / 2 = 11 when centred and at 36
    // - 17 = 19 at the bottom.
    const int y = c.vertical == 't' ? rect.top : c.vertical == 'c' ? rect.top + (height - size.cy) / 2 : rect.bottom - size.cy;
    expectText(x, y, text);
    // Two blank canvases would compare as equal, so the test first makes sure that something was
    // drawn.
    EXPECT_FALSE(drawn_.ink(kWhite).empty());
    EXPECT_TRUE(drawn_.samePixels(expected_));
    // The result runs from the rectangle's top to the bottom of the text, not just over the text's
    // height. A centred cell 17 high gives 7 + 17 = 24.
    EXPECT_EQ(returned, y - rect.top + size.cy);
}

// The last case leaves out DT_SINGLELINE, and vertical centring must then have no effect: the line
// stays at the top.
INSTANTIATE_TEST_SUITE_P(
    Flags, DrawTextAlignment,
    ::testing::Values(AlignCase{"centred", DT_CENTER | DT_VCENTER | DT_SINGLELINE, 'c', 'c'},
                      AlignCase{"leftCentred", DT_LEFT | DT_VCENTER | DT_SINGLELINE, 'l', 'c'},
                      AlignCase{"topCentre", DT_CENTER | DT_SINGLELINE, 'c', 't'},
                      AlignCase{"bottomRight", DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, 'r', 'b'},
                      AlignCase{"vcentreNeedsSingleLine", DT_VCENTER, 'l', 't'}),
    [](const ::testing::TestParamInfo<AlignCase>& info) { return std::string(info.param.name); });

TEST_F(TextCanvas, TextIsClippedToTheRectangle)
{
    RECT rect{10, 4, 40, 36};
    drawText(drawn_.dc(), "A rather long title", -1, &rect, DT_SINGLELINE | DT_VCENTER);
    const drawtest::Ink ink = drawn_.ink(kWhite);
    ASSERT_FALSE(ink.empty());
    // The ink's right side is exclusive, so 40 still means that the last inked column is 39.
    EXPECT_LE(ink.right, 40);
    RECT unclipped{10, 4, 40, 36};
    // The same text drawn without clipping must pass the edge. That proves the text was long
    // enough for the first half to mean anything.
    drawText(expected_.dc(), "A rather long title", -1, &unclipped, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
    EXPECT_GT(expected_.ink(kWhite).right, 40);
}

TEST_F(TextCanvas, EndEllipsisKeepsTheLongestPrefixThatFits)
{
    const std::string text = "A very long dialog title here";
    RECT rect{5, 0, 95, 30};
    drawText(drawn_.dc(), text.c_str(), -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
    const int width = rect.right - rect.left;
    std::size_t keep = text.size();
    // Starting from the whole text, one byte is dropped at a time until the rest plus the dots
    // fits in 90 pixels, so the first fit is the longest. Cutting by bytes is correct here because
    // the text is plain ASCII.
    while (keep > 0 && extent(text.substr(0, keep) + "...").cx > width) {
        --keep;
    }
    // If no text or the whole text were kept, the rectangle would not be testing a cut at all.
    ASSERT_GT(keep, 0u);
    ASSERT_LT(keep, text.size());
    const std::string shown = text.substr(0, keep) + "...";
    expectText(rect.left, (30 - extent(shown).cy) / 2, shown);
    EXPECT_TRUE(drawn_.samePixels(expected_)) << "expected \"" << shown << "\"";
}

TEST_F(TextCanvas, EndEllipsisLeavesTextThatFits)
{
    RECT rect{5, 0, 155, 30};
    drawText(drawn_.dc(), "Short", -1, &rect, DT_SINGLELINE | DT_END_ELLIPSIS);
    expectText(5, 0, "Short");
    EXPECT_TRUE(drawn_.samePixels(expected_));
}

TEST_F(TextCanvas, PrefixUnderlinesTheMarkedCharacter)
{
    RECT rect{4, 2, 150, 38};
    drawText(drawn_.dc(), "&Options", -1, &rect, DT_SINGLELINE);
    expectText(4, 2, "Options");
    // The plain word serves as a mask: a pixel drawn for "&Options" but absent here must belong to
    // the underline.
    const drawtest::PixelSet plain = expected_.pixelsNot(kWhite);
    const SIZE o = extent("O");
    TextMetrics metrics;
    getTextMetrics(drawn_.dc(), &metrics);
    int extra = 0;
    for (const auto& [x, y] : drawn_.pixelsNot(kWhite)) {
        if (plain.count({x, y}) != 0) {
            continue;
        }
        ++extra;
        EXPECT_GE(x, 4);
        EXPECT_LT(x, 4 + o.cx) << "only the O is underlined";
        // The cell starts at y = 2 and the baseline lies one ascent below that, so the underline
        // must not start higher.
        EXPECT_GE(y, 2 + metrics.ascent) << "below the baseline";
    }
    // The underline must span nearly the full width of the O. Two pixels are allowed to be
    // missing, so a width of 13 needs at least 11 extra pixels.
    EXPECT_GE(extra, o.cx - 2);
}

TEST_F(TextCanvas, NoPrefixDrawsTheAmpersandAndDoubleAmpersandDrawsOne)
{
    RECT rect{4, 2, 150, 20};
    drawText(drawn_.dc(), "&Options", -1, &rect, DT_SINGLELINE | DT_NOPREFIX);
    expectText(4, 2, "&Options");
    // The second line starts where the first rectangle ends, so both texts fit on one canvas and a
    // single comparison covers them.
    RECT second{4, 20, 150, 40};
    drawText(drawn_.dc(), "A&&B", -1, &second, DT_SINGLELINE);
    expectText(4, 20, "A&B");
    EXPECT_TRUE(drawn_.samePixels(expected_));
}

TEST_F(TextCanvas, CalcRectMeasuresWithoutDrawing)
{
    // The given rectangle is far too small for the text. Measuring must keep its left and top and
    // replace its right and bottom.
    RECT rect{10, 5, 20, 6};
    const int height = drawText(drawn_.dc(), "Options", -1, &rect, DT_CALCRECT | DT_SINGLELINE);
    const SIZE size = extent("Options");
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 5);
    EXPECT_EQ(rect.right, 10 + size.cx);
    EXPECT_EQ(rect.bottom, 5 + size.cy);
    EXPECT_EQ(height, size.cy);
    EXPECT_TRUE(drawn_.ink(kWhite).empty());

    RECT lines{0, 0, 100, 0};
    // The pair \r\n counts as one break, which makes three lines. The right side then shrinks from
    // 100 to the width of the widest line.
    EXPECT_EQ(drawText(drawn_.dc(), "a\nbbbb\r\nccc", -1, &lines, DT_CALCRECT), 3 * size.cy);
    EXPECT_EQ(lines.right, extent("bbbb").cx);

    RECT prefixed{0, 0, 100, 0};
    drawText(drawn_.dc(), "&Options", -1, &prefixed, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(prefixed.right, size.cx) << "the prefix mark takes no room";
}

TEST_F(TextCanvas, WordBreakWrapsBetweenWords)
{
    const SIZE one = extent("one two");
    // The width is that of the wider expected line plus two pixels to spare. The next check makes
    // sure a third word does not fit on the first line, so the break must come after "two".
    const int width = std::max(one.cx, extent("three four").cx) + 2;
    ASSERT_GT(extent("one two three").cx, width);
    RECT rect{0, 0, width, 0};
    const int height = drawText(drawn_.dc(), "one two three four", -1, &rect, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(height, 2 * one.cy) << "\"one two\" and \"three four\"";
    EXPECT_LE(rect.right, width);

    RECT draw{0, 0, width, 40};
    drawText(drawn_.dc(), "one two three four", -1, &draw, DT_WORDBREAK);
    expectText(0, 0, "one two");
    // The second line starts one cell height down and at x = 0, so the space at the break takes no
    // room in front of "three".
    expectText(0, one.cy, "three four");
    EXPECT_TRUE(drawn_.samePixels(expected_));
}

TEST_F(TextCanvas, OpaqueModeFillsTheCellWithTheBackgroundColour)
{
    setBkMode(drawn_.dc(), OPAQUE);
    setBkColor(drawn_.dc(), RGB(0, 255, 0));
    setTextColor(drawn_.dc(), RGB(255, 0, 0));
    textOut(drawn_.dc(), 3, 3, "Hi", -1);
    const SIZE size = extent("Hi");
    EXPECT_EQ(drawn_.at(3, 3), RGB(0, 255, 0));
    // This is the last pixel inside the cell, while the next check looks one column past it.
    // Together they show that the background fills the cell and stops there.
    EXPECT_EQ(drawn_.at(3 + size.cx - 1, 3 + size.cy - 1), RGB(0, 255, 0));
    EXPECT_EQ(drawn_.at(3 + size.cx, 3), kWhite);
    // Smoothed edges mix text and background colours, so the search asks for just one pixel of
    // pure text colour anywhere in the cell.
    bool solidRed = false;
    for (int y = 3; y < 3 + size.cy; ++y) {
        for (int x = 3; x < 3 + size.cx; ++x) {
            solidRed = solidRed || drawn_.at(x, y) == RGB(255, 0, 0);
        }
    }
    EXPECT_TRUE(solidRed) << "strokes in the text colour";

    // The background colour stays set. Only the mode changes, so the white corner shows that
    // transparent mode ignores the colour.
    setBkMode(drawn_.dc(), TRANSPARENT);
    drawn_.clear(kWhite);
    textOut(drawn_.dc(), 3, 3, "Hi", -1);
    EXPECT_EQ(drawn_.at(3, 3), kWhite);
}

TEST_F(TextCanvas, BytesThatAreNotUtf8AreLatin1)
{
    // The lone byte E9 is not valid UTF-8 and is read as the Latin-1 letter, which the right-hand
    // string spells in UTF-8. The next check rules out that the byte was simply dropped.
    EXPECT_EQ(extent("caf\xE9").cx, extent("caf\xC3\xA9").cx);
    EXPECT_GT(extent("caf\xE9").cx, extent("caf").cx);
}

TEST(Text, FailsWithoutAContextOrText)
{
    RECT rect{0, 0, 10, 10};
    SIZE size;
    EXPECT_EQ(drawText(12345, "x", -1, &rect, 0), 0);
    EXPECT_FALSE(textOut(12345, 0, 0, "x", -1));
    EXPECT_FALSE(getTextExtentPoint32(12345, "x", -1, &size));
    Canvas canvas(4, 4);
    EXPECT_EQ(drawText(canvas.dc(), nullptr, -1, &rect, 0), 0);
    // Measuring an empty text returns 0, just as a failure does, but it also shrinks the rectangle
    // to its own top left corner.
    EXPECT_EQ(drawText(canvas.dc(), "", -1, &rect, DT_CALCRECT), 0);
    EXPECT_EQ(rect.right, 0);
    EXPECT_EQ(rect.bottom, 0);
}

}  // namespace
