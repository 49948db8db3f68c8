// DrawButton through the built library: focus outline, face, background by
// colour count, the hot caption-button colour, and each style's content.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/vetchdraw/drawing_fixture.h"

namespace corvane::vetchdraw_test {
namespace {

// A COLORREF holds red in its lowest byte, then green, then blue, so 0x000000FF is red and
// 0x00FF0000 is blue, the reverse of the usual RRGGBB notation.
constexpr COLORREF kRed = 0x000000FF;
constexpr COLORREF kGreen = 0x0000FF00;
constexpr COLORREF kBlue = 0x00FF0000;
constexpr COLORREF kLightGreen = 0x00CCFFCC;

// A 120 x 40 button that is neither pressed nor focused has its background
// on the inner rectangle (1, 1) .. (118, 38): inside the face's one-pixel
// outer edge, and one more pixel off its right and bottom.
constexpr int kWidth = 120;
constexpr int kHeight = 40;
// Right and bottom are exclusive: the last background column is 117 and the last row 37, which
// makes 117 x 37 pixels. Column 118 and row 38 already belong to the face's shadow line.
constexpr int kInnerLeft = 1, kInnerTop = 1, kInnerRight = 118, kInnerBottom = 38;

using ButtonTest = VetchDrawTest;

TEST_F(ButtonTest, OneColourFillsTheInnerRectangleSolid) {
    Canvas canvas(kWidth, kHeight);
    Colours colours({kLightGreen});
    ButtonDrawInfo info = button(canvas, colours, CV_BUTTON_TEXT, kWidth, kHeight);
    drawButton(&info);

    // ASSERT leaves the test at the first wrong pixel, so a broken fill gives one message and not
    // up to 4,329.
    for (int y = kInnerTop; y < kInnerBottom; ++y) {
        for (int x = kInnerLeft; x < kInnerRight; ++x) ASSERT_EQ(canvas.at(x, y), kLightGreen) << x << "," << y;
    }
    // The face's edge around it.
    EXPECT_EQ(canvas.at(0, 0), platform::getSysColor(platform::COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(canvas.at(kWidth - 1, 20), platform::getSysColor(platform::COLOR_3DDKSHADOW));
    EXPECT_EQ(canvas.at(kInnerRight, 20), platform::getSysColor(platform::COLOR_BTNSHADOW));
    EXPECT_EQ(canvas.at(60, kInnerBottom), platform::getSysColor(platform::COLOR_BTNSHADOW));
}

TEST_F(ButtonTest, PressedButtonMovesItsBackgroundOnePixelDownAndRight) {
    Canvas canvas(kWidth, kHeight);
    Colours colours({kLightGreen});
    ButtonDrawInfo info = button(canvas, colours, CV_BUTTON_TEXT, kWidth, kHeight);
    info.pressed = 1;
    drawButton(&info);

    // Inner rectangle (2, 2) .. (119, 39) inside the sunken edge.
    EXPECT_EQ(canvas.at(2, 2), kLightGreen);
    // This is (118, 38), the last pixel of the shifted rectangle. On a button that is not pressed,
    // column 118 and row 38 hold the shadow line, so the pixel tells a moved background from one
    // that stayed.
    EXPECT_EQ(canvas.at(kWidth - 2, kHeight - 2), kLightGreen);
    EXPECT_NE(canvas.at(1, 1), kLightGreen);
    EXPECT_EQ(canvas.at(0, 0), platform::getSysColor(platform::COLOR_3DDKSHADOW));
}

TEST_F(ButtonTest, TwoColoursGiveAGradientFromTheFirstToTheSecond) {
    Canvas canvas(kWidth, kHeight);
    Colours colours({kRed, kBlue});
    ButtonDrawInfo info = button(canvas, colours, CV_BUTTON_TEXT, kWidth, kHeight);
    drawButton(&info);

    // Three rows, the first, a middle one and the last, show that the colour depends on x alone.
    for (int y : {kInnerTop, 20, kInnerBottom - 1}) {
        EXPECT_EQ(canvas.at(kInnerLeft, y), kRed);
        // Over 117 columns a channel moves by 255 / 117, about 2.2 per column, so the last column
        // stops a little short of pure blue and cannot be compared exactly.
        EXPECT_LE(colourDistance(canvas.at(kInnerRight - 1, y), kBlue), 5) << std::hex << canvas.at(kInnerRight - 1, y);
    }
    // Red falls and blue rises from left to right.
    for (int x = kInnerLeft + 1; x < kInnerRight; ++x) {
        ASSERT_LE(red(canvas.at(x, 20)), red(canvas.at(x - 1, 20)));
        ASSERT_GE(blue(canvas.at(x, 20)), blue(canvas.at(x - 1, 20)));
    }
    // Column 60 lies 59 columns into the 117, just past the middle, where red has fallen to about
    // 126 and blue has risen to about 129. The 6 leaves room for the rounding of bands.
    EXPECT_LE(colourDistance(canvas.at(60, 20), 0x00800080), 6);
}

TEST_F(ButtonTest, ThreeColoursGiveAClosedCycleOfGradients) {
    Canvas canvas(kWidth, kHeight);
    Colours colours({kRed, kGreen, kBlue});
    ButtonDrawInfo info = button(canvas, colours, CV_BUTTON_TEXT, kWidth, kHeight);
    drawButton(&info);

    // The inner width 117 in three segments of 39: red -> green over
    // [1, 41), green -> blue over [40, 80), blue -> red over [79, 118).
    const int y = 20;
    EXPECT_EQ(canvas.at(1, y), kRed);
    // Neighbouring segments share one column. Column 40 is the last of red to green and the first
    // of green to blue; pure green there means the later segment's start colour is what remains.
    EXPECT_EQ(canvas.at(40, y), kGreen);
    EXPECT_EQ(canvas.at(79, y), kBlue);
    // One band per column: a segment's last column is one or two bands short of its end colour.
    EXPECT_LE(colourDistance(canvas.at(39, y), kGreen), 16);
    // A 40-column segment changes by about 6.4 per column. Column 78 is 38 columns into the one
    // that starts at 40, so blue has reached about 242, some 13 short of 255 and inside the
    // tolerance of 16.
    EXPECT_LE(colourDistance(canvas.at(78, y), kBlue), 16);
    EXPECT_LE(colourDistance(canvas.at(117, y), kRed), 16);

    // Each segment mixes only its two colours.
    const COLORREF first = canvas.at(20, y);
    // Column 20 is 19 columns into the first segment, so red is near 134 and green near 121. The
    // bound of 60 only asks that both colours are clearly present; the exact 0 for blue is what
    // keeps the third colour out.
    EXPECT_GT(red(first), 60);
    EXPECT_GT(green(first), 60);
    EXPECT_EQ(blue(first), 0);
    const COLORREF second = canvas.at(60, y);
    EXPECT_EQ(red(second), 0);
    EXPECT_GT(green(second), 60);
    EXPECT_GT(blue(second), 60);
    const COLORREF third = canvas.at(98, y);
    EXPECT_GT(red(third), 60);
    EXPECT_EQ(green(third), 0);
    EXPECT_GT(blue(third), 60);
}

TEST_F(ButtonTest, TwoColoursOnAnEightBitDisplayFillSolidWithTheFirst) {
    Canvas canvas(kWidth, kHeight);
    // The depth is set on the context before drawing, since the choice between gradient and solid
    // fill is made from it during the call. The host's gradient fill is still bound here, so the
    // depth alone causes the fallback.
    platform::setDcBitsPerPixel(canvas.dc(), 8);
    Colours colours({kRed, kBlue});
    ButtonDrawInfo info = button(canvas, colours, CV_BUTTON_TEXT, kWidth, kHeight);
    drawButton(&info);

    for (int x = kInnerLeft; x < kInnerRight; ++x) ASSERT_EQ(canvas.at(x, 20), kRed) << x;
}

TEST_F(ButtonTest, GradientsAreSkippedWithoutTheHostsFill) {
    // SetUp has already bound the host's fill, and this second binding replaces it with null.
    // Unlike the eight-bit case there is no fallback to the first colour: the background is left
    // out and the face shows through.
    bind(nullptr);
    Canvas canvas(kWidth, kHeight);
    Colours colours({kRed, kBlue});
    ButtonDrawInfo info = button(canvas, colours, CV_BUTTON_TEXT, kWidth, kHeight);
    drawButton(&info);

    // Only the face is there.
    EXPECT_EQ(canvas.at(60, 20), platform::getSysColor(platform::COLOR_BTNFACE));
    EXPECT_EQ(canvas.at(kInnerLeft + 1, 20), platform::getSysColor(platform::COLOR_BTNFACE));
}

TEST_F(ButtonTest, FocusedTextButtonIsDrawnOnePixelInsideItsOutline) {
    Canvas canvas(kWidth, kHeight, kWhite);
    Colours colours({kLightGreen});
    ButtonDrawInfo info = button(canvas, colours, CV_BUTTON_TEXT, kWidth, kHeight);
    info.focused = 1;
    drawButton(&info);

    // The outline in the context's pen (black) on the outermost pixels.
    for (int x = 0; x < kWidth; ++x) {
        ASSERT_EQ(canvas.at(x, 0), kBlack) << x;
        ASSERT_EQ(canvas.at(x, kHeight - 1), kBlack) << x;
    }
    for (int y = 0; y < kHeight; ++y) {
        ASSERT_EQ(canvas.at(0, y), kBlack) << y;
        ASSERT_EQ(canvas.at(kWidth - 1, y), kBlack) << y;
    }
    // The face starts one pixel in, and the record says where.
    EXPECT_EQ(canvas.at(1, 1), platform::getSysColor(platform::COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(canvas.at(kWidth - 2, 20), platform::getSysColor(platform::COLOR_3DDKSHADOW));
    EXPECT_EQ(canvas.at(2, 2), kLightGreen);
    // drawButton writes to the caller's record. The rectangle goes in as (0, 0, 120, 40) and comes
    // back as (1, 1, 119, 39), so code that draws again from the same record must set its
    // rectangle anew.
    EXPECT_EQ(info.rect.left, 1);
    EXPECT_EQ(info.rect.top, 1);
    EXPECT_EQ(info.rect.right, kWidth - 1);
    EXPECT_EQ(info.rect.bottom, kHeight - 1);
}

TEST_F(ButtonTest, FocusOutlineOnlyForTextAndStateButtons) {
    struct Case {
        int32_t style;
        bool outlined;
    };
    for (const Case c : {Case{1, true}, Case{2, true}, Case{3, false}, Case{4, false}, Case{5, true},
                         Case{6, true}, Case{7, false}, Case{8, false}, Case{9, false}, Case{10, false}}) {
        // Canvas, colours and record are made afresh for each style, because drawButton can change
        // the record's rectangle and the list's first colour, and a leftover would falsify the
        // next case.
        Canvas canvas(kWidth, kHeight, kWhite);
        Colours colours({kLightGreen});
        ButtonDrawInfo info = button(canvas, colours, c.style, kWidth, kHeight);
        info.focused = 1;
        drawButton(&info);
        // Column 119 is black only through the outline; without it the face's dark shadow is
        // there. The test therefore relies on that system colour not being pure black. The
        // rectangle checked next is a second sign of the same decision.
        EXPECT_EQ(canvas.at(kWidth - 1, 5) == kBlack, c.outlined) << "style " << c.style;
        EXPECT_EQ(info.rect.left == 1, c.outlined) << "style " << c.style;
    }
}

TEST_F(ButtonTest, AFocusedButtonOfAnyStyleShowsADottedMarkInItsCaptionColourAndAnUnfocusedOneNone) {
    constexpr COLORREF kMarkColour = 0x00FF00FF;
    // Marked pixels along the mark's top edge, three pixels inside the
    // face (one more below the outline of the styles that have one).
    const auto markedAlongTheTop = [](const Canvas& canvas) {
        int marked = 0;
        for (int y = 3; y <= 4; ++y) {
            for (int x = 4; x < kWidth - 4; ++x) marked += canvas.at(x, y) == kMarkColour ? 1 : 0;
        }
        return marked;
    };
    for (const int32_t style : {CV_BUTTON_TEXT_PLAIN, CV_BUTTON_TEXT, CV_BUTTON_ICON, CV_BUTTON_ON, CV_BUTTON_OFF,
                                CV_BUTTON_ADD, CV_BUTTON_REMOVE, CV_BUTTON_FOLDER}) {
        for (const bool focused : {false, true}) {
            Canvas canvas(kWidth, kHeight, kWhite);
            Colours colours({kLightGreen, 0x0033FF33});
            ButtonDrawInfo info = button(canvas, colours, style, kWidth, kHeight);
            info.caption = "";
            info.textColour = kMarkColour;
            info.focused = focused ? 1 : 0;
            drawButton(&info);
            const int marked = markedAlongTheTop(canvas);
            if (focused) {
                // Dotted: about half of the edge, never all of it.
                EXPECT_GT(marked, (kWidth - 8) / 3) << "style " << style;
                EXPECT_LT(marked, kWidth - 8) << "style " << style;
            } else {
                EXPECT_EQ(marked, 0) << "style " << style;
            }
        }
    }
}

TEST_F(ButtonTest, DisabledCaptionIsEmbossedWithItsShadowOnePixelRightAndDown) {
    // On black, any trace of blue is the caption and any trace of red the
    // shadow: a glyph drawn over the shadow hides it only where it covers it.
    const auto blueInk = [](COLORREF c) { return blue(c) > 0; };
    const auto redInk = [](COLORREF c) { return red(c) > 0; };
    Colours colours({kBlack});

    // Enabled: the caption in the text colour only, centred both ways.
    Canvas enabled(kWidth, kHeight);
    ButtonDrawInfo plain = button(enabled, colours, CV_BUTTON_TEXT, kWidth, kHeight);
    plain.caption = "Help";
    plain.textColour = kBlue;
    drawButton(&plain);
    const Canvas::Box enabledText = enabled.boxOf(blueInk, kInnerLeft, kInnerTop, kInnerRight, kInnerBottom);
    ASSERT_GT(enabledText.count, 20);
    // The sum of both edges minus the width is twice the distance from the centre, which avoids
    // halves: a limit of 4 allows the caption to be 2 pixels off. The height is checked in the
    // same way, with 3 pixels.
    EXPECT_LE(std::abs((enabledText.left + enabledText.right) - kWidth), 4);
    EXPECT_LE(std::abs((enabledText.top + enabledText.bottom) - kHeight), 6);
    EXPECT_EQ(enabled.boxOf(redInk, kInnerLeft, kInnerTop, kInnerRight, kInnerBottom).count, 0);

    // Disabled: the shadow in the record's text colour, then the text in
    // the disabled colour where the enabled caption was.
    Canvas disabled(kWidth, kHeight);
    ButtonDrawInfo grey = button(disabled, colours, CV_BUTTON_TEXT, kWidth, kHeight);
    grey.caption = "Help";
    grey.disabled = 1;
    grey.textColour = kRed;
    grey.disabledTextColour = kBlue;
    drawButton(&grey);
    const Canvas::Box text = disabled.boxOf(blueInk, kInnerLeft, kInnerTop, kInnerRight, kInnerBottom);
    const Canvas::Box shadow = disabled.boxOf(redInk, kInnerLeft, kInnerTop, kInnerRight, kInnerBottom);
    // The disabled text must match the enabled one in position and in pixel count, so disabling
    // neither moves the caption nor lets the shadow cover part of it.
    EXPECT_EQ(text.left, enabledText.left);
    EXPECT_EQ(text.top, enabledText.top);
    EXPECT_EQ(text.right, enabledText.right);
    EXPECT_EQ(text.bottom, enabledText.bottom);
    EXPECT_EQ(text.count, enabledText.count);
    ASSERT_GT(shadow.count, 0);
    // Only the right and bottom edges are compared. The text is drawn over the shadow and may hide
    // parts of its left and top, while the extra pixel to the right and below stays visible.
    EXPECT_EQ(shadow.right, text.right + 1);
    EXPECT_EQ(shadow.bottom, text.bottom + 1);
    // Pixels of pure red show that the shadow is drawn in the full text colour and does not
    // consist of blended glyph edges alone.
    EXPECT_GT(disabled.boxOf([](COLORREF c) { return c == kRed; }).count, 5);
}

// Where a style's 32 x 32 icon lands on a 120 x 40 button: centred.
constexpr int kIconLeft = (kWidth - 32) / 2;
// For the 120 x 40 button this puts the icon's cell at (44, 4), reaching to (76, 36).
constexpr int kIconTop = (kHeight - 32) / 2;

TEST_F(ButtonTest, StateAndRemoveButtonsShowTheirIconsCentred) {
    struct Case {
        int32_t style;
        bool hot;
        COLORREF colour;  // the icon's main colour
        COLORREF absent;  // the other variant's main colour
    };
    constexpr COLORREF kDarkGreen = 0x00008000;
    constexpr COLORREF kBrightRed = 0x000000FF;
    constexpr COLORREF kDarkRed = 0x00000080;
    for (const Case c : {Case{CV_BUTTON_ON, false, kDarkGreen, kBrightRed},
                         Case{CV_BUTTON_OFF, false, kBrightRed, kDarkRed},
                         Case{CV_BUTTON_OFF, true, kDarkRed, kBrightRed},
                         Case{CV_BUTTON_REMOVE, false, kBrightRed, kDarkGreen}}) {
        Canvas canvas(kWidth, kHeight);
        Colours colours({kWhite});
        ButtonDrawInfo info = button(canvas, colours, c.style, kWidth, kHeight);
        info.hot = c.hot;
        drawButton(&info);
        const std::string name = "style " + std::to_string(c.style) + (c.hot ? " hot" : "");
        // The background is white, so whatever is not white inside the inner rectangle belongs to
        // the icon. The face's edge is left out because it would widen the box.
        const Canvas::Box icon = canvas.boxOf([](COLORREF p) { return p != kWhite; }, kInnerLeft, kInnerTop,
                                              kInnerRight, kInnerBottom);
        EXPECT_GT(icon.count, 60) << name;
        EXPECT_GE(icon.left, kIconLeft) << name;
        EXPECT_LE(icon.right, kIconLeft + 32) << name;
        EXPECT_GE(icon.top, kIconTop) << name;
        EXPECT_LE(icon.bottom, kIconTop + 32) << name;
        // Balanced about the centre.
        EXPECT_LE(std::abs((icon.left + icon.right) - kWidth), 3) << name;
        // The inner lambda copies the wanted colour. It outlives the call that made it, so a
        // reference to the parameter would dangle by the time boxOf runs it.
        const auto is = [](COLORREF want) { return [want](COLORREF p) { return p == want; }; };
        // The other variant's colour may appear on a rim, but never as the picture.
        const int main = canvas.boxOf(is(c.colour)).count;
        EXPECT_GT(main, 60) << name;
        // The other variant's colour must stay below a quarter of the main one: with 100 main
        // pixels, 24 others pass and 25 fail.
        EXPECT_LT(canvas.boxOf(is(c.absent)).count * 4, main) << name;
    }
}

TEST_F(ButtonTest, RemoveIconIsAHorizontalBar) {
    Canvas canvas(kWidth, kHeight);
    Colours colours({kWhite});
    ButtonDrawInfo info = button(canvas, colours, CV_BUTTON_REMOVE, kWidth, kHeight);
    drawButton(&info);
    const Canvas::Box bar = canvas.boxOf([](COLORREF p) { return p == 0x000000FF; });
    EXPECT_GT(bar.right - bar.left, 2 * (bar.bottom - bar.top));
}

TEST_F(ButtonTest, AddButtonCentresItsPlusIconAndCaptionAsAGroup) {
    Canvas canvas(200, kHeight);
    Colours colours({kWhite});
    ButtonDrawInfo info = button(canvas, colours, CV_BUTTON_ADD, 200, kHeight);
    info.caption = "Add option";
    platform::setTextColor(canvas.dc(), kBlue);  // the caption takes the context's colour
    info.focused = 1;                             // and gets no focus outline
    drawButton(&info);

    const Canvas::Box icon = canvas.boxOf([](COLORREF p) { return p == 0x00008000; });
    // White has green at 255 and the icon's dark green has no blue, so neither passes. A blended
    // glyph pixel passes when it is more than half covered, since its green falls from 255 to 0 as
    // coverage grows. The limits 1 and 198 keep the face's edge out.
    const Canvas::Box caption =
        canvas.boxOf([](COLORREF p) { return blue(p) >= 128 && green(p) < 128; }, 1, 1, 198, kHeight - 2);
    ASSERT_GT(icon.count, 20);
    ASSERT_GT(caption.count, 20);
    EXPECT_LT(icon.right, caption.left);
    // The icon's 32-pixel cell starts the group, the caption 37 pixels later,
    // and the group as a whole sits in the middle.
    const int groupLeft = caption.left - 37;
    // The 37 pixels are the 32 of the icon's cell and a gap of 5. The picture need not fill its
    // cell, so it is only held inside it, with one pixel of slack on either side.
    EXPECT_GE(icon.left, groupLeft - 1);
    EXPECT_LE(icon.right, groupLeft + 33);
    EXPECT_LE(std::abs((groupLeft + caption.right) - 200), 4);
    // Whatever background mode the caption is drawn with, the context must be back in OPAQUE
    // afterwards, since the caller goes on using it.
    EXPECT_EQ(platform::getBkMode(canvas.dc()), platform::OPAQUE);
}

TEST_F(ButtonTest, IconButtonDrawsTheRecordsIconAtSmallSizeCentred) {
    constexpr COLORREF kMagenta = 0x00FF00FF;
    // Opaque magenta in a single colour: shrinking from 32 x 32 to 16 x 16 blends nothing, so
    // exactly 16 * 16 = 256 pixels of that colour can be expected.
    const std::vector<uint32_t> pixels(32 * 32, 0xFFFF00FF);
    const platform::Hicon icon = platform::createIconFromPixels(32, 32, pixels.data());
    Canvas canvas(kWidth, kHeight);
    Colours colours({kWhite});
    ButtonDrawInfo info = button(canvas, colours, CV_BUTTON_ICON, kWidth, kHeight);
    info.icon = icon;
    drawButton(&info);
    const Canvas::Box box = canvas.boxOf([](COLORREF p) { return p == kMagenta; });
    EXPECT_EQ(box.left, (kWidth - 16) / 2);
    EXPECT_EQ(box.top, (kHeight - 16) / 2);
    EXPECT_EQ(box.right - box.left, 16);
    EXPECT_EQ(box.bottom - box.top, 16);
    EXPECT_EQ(box.count, 256);
    // The test made the icon and destroys it; the record only lends the handle to drawButton.
    platform::destroyIcon(icon);
}

TEST_F(ButtonTest, FolderButtonShowsASmallFolderIcon) {
    Canvas canvas(kWidth, kHeight);
    Colours colours({kWhite});
    ButtonDrawInfo info = button(canvas, colours, CV_BUTTON_FOLDER, kWidth, kHeight);
    drawButton(&info);
    const Canvas::Box box = canvas.boxOf([](COLORREF p) { return p != kWhite; }, kInnerLeft, kInnerTop,
                                         kInnerRight, kInnerBottom);
    EXPECT_GT(box.count, 30);
    EXPECT_GE(box.left, (kWidth - 16) / 2);
    EXPECT_LE(box.right, (kWidth - 16) / 2 + 16);
    EXPECT_GE(box.top, (kHeight - 16) / 2);
    EXPECT_LE(box.bottom, (kHeight - 16) / 2 + 16);
}

TEST_F(ButtonTest, UnknownStyleGetsFaceAndBackgroundOnly) {
    Canvas canvas(kWidth, kHeight);
    Colours colours({kLightGreen});
    // Style 11 lies just past the ten styles that the focus outline test goes through. It is no
    // error: the face and background are drawn, and the caption set below leaves no pixel.
    ButtonDrawInfo info = button(canvas, colours, 11, kWidth, kHeight);
    info.caption = "Ignored";
    drawButton(&info);
    const Canvas::Box other = canvas.boxOf([](COLORREF p) { return p != kLightGreen; }, kInnerLeft, kInnerTop,
                                           kInnerRight, kInnerBottom);
    EXPECT_EQ(other.count, 0);
}

// The title bar's caption buttons: 20 x 20, white, with the context's black pen.
constexpr int kGlyphSize = 20;

// Looks at the whole canvas, the face's edge included, so an exact comparison with the result also
// proves that no stray black pixel lies outside the glyph.
std::vector<std::pair<int, int>> blackPixels(const Canvas& canvas) {
    std::vector<std::pair<int, int>> pixels;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.at(x, y) == kBlack) pixels.emplace_back(x, y);
        }
    }
    return pixels;
}

TEST_F(ButtonTest, CloseGlyphIsATwoPixelWideCross) {
    for (const bool pressed : {false, true}) {
        Canvas canvas(kGlyphSize, kGlyphSize);
        Colours colours({kWhite});
        ButtonDrawInfo info = button(canvas, colours, CV_BUTTON_CLOSE, kGlyphSize, kGlyphSize);
        info.pressed = pressed;
        drawButton(&info);
        const int s = pressed ? 1 : 0;
        // (4,3)->(17,16), (3,3)->(16,16), (15,3)->(2,16), (16,3)->(3,16), ends excluded.
        std::set<std::pair<int, int>> expected;
        // Thirteen steps cover rows 3 to 15, because a line leaves out its end point. The strokes
        // meet in row 9, where i = 6 gives columns 10, 9, 9 and 10; the set merges the doubles, so
        // 52 entries become 50 pixels.
        for (int i = 0; i < 13; ++i) {
            expected.emplace(4 + i + s, 3 + i + s);
            expected.emplace(3 + i + s, 3 + i + s);
            expected.emplace(15 - i + s, 3 + i + s);
            expected.emplace(16 - i + s, 3 + i + s);
        }
        const auto drawn = blackPixels(canvas);
        const std::set<std::pair<int, int>> got(drawn.begin(), drawn.end());
        EXPECT_EQ(got, expected) << (pressed ? "pressed" : "up");
    }
}

TEST_F(ButtonTest, MinimizeGlyphIsATwoPixelHighBar) {
    for (const bool pressed : {false, true}) {
        Canvas canvas(kGlyphSize, kGlyphSize);
        Colours colours({kWhite});
        ButtonDrawInfo info = button(canvas, colours, CV_BUTTON_MINIMIZE, kGlyphSize, kGlyphSize);
        info.pressed = pressed;
        drawButton(&info);
        const int s = pressed ? 1 : 0;
        // x from 3 up to 15 at y = 15 and 16.
        std::set<std::pair<int, int>> expected;
        // Columns 3 to 14 in two rows make 24 pixels. A pressed button moves them by one both
        // ways, like its background.
        for (int x = 3; x < 15; ++x) {
            expected.emplace(x + s, 15 + s);
            expected.emplace(x + s, 16 + s);
        }
        const auto drawn = blackPixels(canvas);
        const std::set<std::pair<int, int>> got(drawn.begin(), drawn.end());
        EXPECT_EQ(got, expected) << (pressed ? "pressed" : "up");
    }
}

TEST_F(ButtonTest, HotCaptionButtonsTakeLightBlueAsTheirFirstColour) {
    struct Case {
        int32_t style;
        bool hot;
        bool replaced;
    };
    for (const Case c : {Case{CV_BUTTON_CLOSE, true, true}, Case{CV_BUTTON_MINIMIZE, true, true},
                         Case{CV_BUTTON_CLOSE, false, false}, Case{CV_BUTTON_TEXT, true, false}}) {
        Canvas canvas(kGlyphSize, kGlyphSize);
        Colours colours({kLightGreen});
        ButtonDrawInfo info = button(canvas, colours, c.style, kGlyphSize, kGlyphSize);
        info.hot = c.hot;
        drawButton(&info);
        const COLORREF expected = c.replaced ? 0x00FF9999 : kLightGreen;
        // The light blue is written into the caller's own list and stays there after the call, so
        // a list that is used again must have its first colour restored. The pixel checked next
        // shows that the new colour was already used for this drawing.
        EXPECT_EQ(colours.values[0], expected) << c.style;
        EXPECT_EQ(canvas.at(1, 1), expected) << c.style;
    }
}

TEST_F(ButtonTest, MissingOrEmptyColourListLeavesOutTheBackground) {
    for (const bool empty : {true, false}) {
        Canvas canvas(kGlyphSize, kGlyphSize);
        Colours colours({});
        ButtonDrawInfo info = button(canvas, colours, CV_BUTTON_CLOSE, kGlyphSize, kGlyphSize);
        // Hot is set on purpose: a caption button then wants to replace the first colour, and here
        // there is none. The first round has a list with count 0 and null data, the second no list
        // at all, and neither may be written to.
        info.hot = 1;
        if (!empty) info.colours = nullptr;
        drawButton(&info);
        // The face and the glyph, nothing else.
        EXPECT_EQ(canvas.at(2, 10), platform::getSysColor(platform::COLOR_BTNFACE));
        EXPECT_EQ(canvas.at(3, 3), kBlack);
    }
}

TEST_F(ButtonTest, ButtonFontIsSelectedWhileDrawingAndRestoredAfter) {
    // A gradient fill that notes the context's font while the button is drawn.
    static platform::Hgdiobj fontDuringDraw = 0;
    // The variable is static so that the lambda below needs no capture and still converts to a
    // plain function pointer. A static is initialised only once, hence the reset for a repeated
    // run.
    fontDuringDraw = 0;
    bind([](uint32_t, uint32_t, int32_t, int32_t, int32_t, int32_t, CvHandle dc) {
        fontDuringDraw = platform::getCurrentObject(dc, platform::OBJ_FONT);
    });
    Canvas canvas(kWidth, kHeight);
    const platform::Hgdiobj before = platform::getCurrentObject(canvas.dc(), platform::OBJ_FONT);
    Colours colours({kRed, kBlue});
    ButtonDrawInfo info = button(canvas, colours, CV_BUTTON_TEXT, kWidth, kHeight);
    drawButton(&info);

    // Zero would mean that the fill was never called. The two colours are there to make drawButton
    // call it, and that call is the only moment at which the button's font can be seen.
    ASSERT_NE(fontDuringDraw, 0u);
    EXPECT_NE(fontDuringDraw, before);
    EXPECT_EQ(platform::getCurrentObject(canvas.dc(), platform::OBJ_FONT), before);

    // Bold Arial with a 17-pixel cell.
    Canvas probe(4, 4);
    // The font is measured after drawButton has returned, so the handle must outlive the call;
    // selecting it out of the canvas's context does not end its life.
    platform::selectObject(probe.dc(), fontDuringDraw);
    platform::TextMetrics metrics;
    ASSERT_TRUE(platform::getTextMetrics(probe.dc(), &metrics));
    EXPECT_EQ(metrics.height, 17);
    EXPECT_EQ(metrics.weight, 800);
    // Takes the library's font out of the probe before the probe's context is deleted; Canvas
    // itself puts back only its bitmap.
    platform::selectObject(probe.dc(), platform::getStockObject(platform::SYSTEM_FONT));
}

}  // namespace
}  // namespace corvane::vetchdraw_test
