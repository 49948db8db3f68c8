// DrawTitleBar and DrawSystemMenu through the built library.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/vetchdraw/drawing_fixture.h"

namespace corvane::vetchdraw_test {
namespace {

// A COLORREF is laid out 0x00BBGGRR, so this is red 16, green 0, blue 166.
constexpr COLORREF kDarkBlue = 0x00A60010;
// Red 255, green 27, blue 27. The green stays well below the 128 that textInk asks for, so the bar
// is not counted as text.
constexpr COLORREF kTitleRed = 0x001B1BFF;
constexpr int kBarWidth = 300;
constexpr int kBarHeight = 19;

// Title text is white (or light blue); neither title bar colour has any green.
bool textInk(COLORREF c) { return green(c) >= 128; }

// render() has the library draw a bar and keeps the result in canvas_, and bar() reads it. Call
// render() first, as bar() dereferences the canvas unchecked. Each render() replaces the canvas,
// so a reference taken from bar() does not outlive the next one.
class TitleBarTest : public VetchDrawTest {
protected:
    // Renders a title bar placed at (10, 5) and copies its bitmap onto a canvas.
    void render(const char* title, bool active, bool hot, int width = kBarWidth) {
        platform::Hbitmap bitmap = 0;
        TitleBarDrawInfo info{};
        info.bitmap = &bitmap;
        info.dc = window_.dc();
        // Placed away from the origin so that the move can be seen: {10, 5, 310, 24} has to come
        // back as {0, 0, 300, 19}.
        info.rect = CvRect{10, 5, 10 + width, 5 + kBarHeight};
        info.title = title;
        info.three = 3;
        info.active = active ? 1 : 0;
        info.hot = hot ? 1 : 0;
        EXPECT_EQ(drawTitleBar(&info), 0);
        // Moved to the origin in place.
        EXPECT_EQ(info.rect.left, 0);
        EXPECT_EQ(info.rect.top, 0);
        EXPECT_EQ(info.rect.right, width);
        EXPECT_EQ(info.rect.bottom, kBarHeight);
        ASSERT_NE(bitmap, 0u);
        platform::BitmapDimensions size;
        ASSERT_TRUE(platform::getBitmapDimensions(bitmap, &size));
        EXPECT_EQ(size.width, width);
        EXPECT_EQ(size.height, kBarHeight);

        // The bitmap is the host's now: free to select, and to delete.
        const platform::Hdc memory = platform::createCompatibleDc(window_.dc());
        // GDI lets a bitmap be selected into one device context at a time, so a nonzero result
        // also shows that the library no longer has it selected.
        const platform::Hgdiobj previous = platform::selectObject(memory, bitmap);
        ASSERT_NE(previous, 0u);
        canvas_ = std::make_unique<Canvas>(width, kBarHeight);
        platform::bitBlt(canvas_->dc(), 0, 0, width, kBarHeight, memory, 0, 0, platform::SRCCOPY);
        // The old bitmap goes back first, because GDI does not delete a bitmap that is still
        // selected and the deleteObject check below would fail.
        platform::selectObject(memory, previous);
        platform::deleteDc(memory);
        EXPECT_TRUE(platform::deleteObject(bitmap));
    }

    const Canvas& bar() const { return *canvas_; }

private:
    // Only supplies a device context to be compatible with; its size has no bearing on the bar's.
    Canvas window_{4, 4};
    std::unique_ptr<Canvas> canvas_;
};

TEST_F(TitleBarTest, ActiveBarRunsBlackToDarkBlueToBlack) {
    render("Ab", true, false);
    for (int y : {0, 9, kBarHeight - 1}) {
        EXPECT_EQ(bar().at(0, y), kBlack);
        EXPECT_EQ(bar().at(kBarWidth / 2, y), kDarkBlue);
        // Blue climbs 166 over 150 pixels, about 1.1 a pixel, so the columns next to the middle
        // and at the far end are one step off the pure colour. The tolerance of 3 covers that step
        // and rounding.
        EXPECT_LE(colourDistance(bar().at(kBarWidth / 2 - 1, y), kDarkBlue), 3);
        EXPECT_LE(colourDistance(bar().at(kBarWidth - 1, y), kBlack), 3);
    }
    // Column 75 is halfway up the first ramp: blue 166/2 = 83 (0x53) and red 16/2 = 8.
    EXPECT_LE(colourDistance(bar().at(kBarWidth / 4, 0), 0x00530008), 3);
}

TEST_F(TitleBarTest, InactiveBarIsRedInTheMiddle) {
    render("Ab", false, false);
    EXPECT_EQ(bar().at(0, 0), kBlack);
    EXPECT_EQ(bar().at(kBarWidth / 2, 0), kTitleRed);
    EXPECT_LE(colourDistance(bar().at(kBarWidth - 1, 0), kBlack), 3);
}

TEST_F(TitleBarTest, TitleTextColourByActiveAndHot) {
    struct Case {
        bool active;
        bool hot;
        COLORREF text;
    };
    for (const Case c : {Case{true, false, kWhite}, Case{false, false, kWhite}, Case{true, true, 0x00FF9999},
                         Case{false, true, 0x00FF0000}}) {
        render("Corvane", c.active, c.hot);
        // Only pixels of exactly the expected colour count, so any edge pixels blended with the
        // gradient are left out.
        const Canvas::Box exact = bar().boxOf([&](COLORREF p) { return p == c.text; });
        EXPECT_GT(exact.count, 10) << c.active << c.hot;
        // Single line, vertically centred, starting after the system-menu button.
        EXPECT_GE(exact.left, 18 + 5);
        EXPECT_LE(exact.left, 18 + 5 + 3);
        // top + bottom is twice the text's centre, so a difference of 4 from the height of 19
        // allows the centre to be 2 pixels off 9.5.
        EXPECT_LE(std::abs((exact.top + exact.bottom) - kBarHeight), 4);
    }
}

TEST_F(TitleBarTest, LongTitleEndsInAnEllipsisTwentyPixelsBeforeTheEdge) {
    constexpr int kWidth = 160;
    std::string title;
    // Six times 12 characters make 72, far more than 160 pixels can show.
    for (int i = 0; i < 6; ++i) title += "Menu editor ";
    render(title.c_str(), true, false, kWidth);
    const Canvas::Box text = bar().boxOf(textInk);
    ASSERT_GT(text.count, 30);
    EXPECT_LE(text.right, kWidth - 20);
    // Cut where the next letter would not fit with the dots.
    EXPECT_GE(text.right, kWidth - 20 - 16);
    // The last ink is three dots on the baseline, not letters cut off.
    const Canvas::Box tail = bar().boxOf(textInk, text.right - 12, 0, text.right, kBarHeight);
    EXPECT_LE(tail.bottom - tail.top, 4);
    EXPECT_GE(tail.top, text.top + 6);

    // A short title is left whole.
    render("Menu editor", true, false, kWidth);
    const Canvas::Box whole = bar().boxOf(textInk);
    EXPECT_LT(whole.right, kWidth - 40);
}

TEST_F(TitleBarTest, NoGradientWithoutTheHostsFill) {
    // Without the host's fill the background is skipped, but the bitmap must still be made at full
    // size, as render() checks, and the title drawn on it.
    bind(nullptr);
    render("Ab", true, false);
    EXPECT_EQ(bar().at(kBarWidth / 2, 0), kBlack);  // a new bitmap is black
    EXPECT_GT(bar().boxOf(textInk).count, 5);
}

TEST_F(TitleBarTest, NothingIsRenderedWithoutASlotOrWithAnEmptyBar) {
    Canvas window(4, 4);
    TitleBarDrawInfo info{};
    info.dc = window.dc();
    info.rect = CvRect{3, 3, 100, 22};
    info.title = "x";
    // info{} left the bitmap pointer null, so there is nowhere to hand a result to, although the
    // rectangle is valid.
    EXPECT_EQ(drawTitleBar(&info), 0);  // no slot

    platform::Hbitmap bitmap = 0;
    info.bitmap = &bitmap;
    // Left equals right, so the width is 0 while the height is still 19. The slot has to stay 0,
    // which tells the host that there is nothing to delete.
    info.rect = CvRect{5, 5, 5, 24};
    EXPECT_EQ(drawTitleBar(&info), 0);
    EXPECT_EQ(bitmap, 0u);
    EXPECT_EQ(drawTitleBar(nullptr), 0);
}

class SystemMenuTest : public VetchDrawTest {};

TEST_F(SystemMenuTest, IconIsStretchedOverTheButtonUnlessHidden) {
    constexpr COLORREF kMagenta = 0x00FF00FF;
    // Opaque magenta has equal red and blue, so it reads the same in the icon's pixel order and in
    // a COLORREF.
    const std::vector<uint32_t> pixels(16 * 16, 0xFFFF00FF);
    const platform::Hicon icon = platform::createIconFromPixels(16, 16, pixels.data());
    for (const bool hidden : {false, true}) {
        Canvas canvas(40, 40);
        SystemMenuDrawInfo info{};
        info.dc = canvas.dc();
        // 30 x 20 from a 16 x 16 icon: the two directions scale differently, so an icon drawn at
        // its own size or kept square would fail the box checks.
        info.rect = CvRect{3, 4, 33, 24};
        info.three = 3;
        info.hidden = hidden;
        info.icon = icon;
        drawSystemMenu(&info);
        const Canvas::Box box = canvas.boxOf([](COLORREF p) { return p == kMagenta; });
        if (hidden) {
            EXPECT_EQ(box.count, 0);
            continue;
        }
        EXPECT_EQ(box.left, 3);
        EXPECT_EQ(box.top, 4);
        EXPECT_EQ(box.right, 33);
        EXPECT_EQ(box.bottom, 24);
        // The box edges alone would also match a picture with holes; a count equal to the area
        // shows that every pixel was covered.
        EXPECT_EQ(box.count, 30 * 20);
    }
    // Both rounds draw the same icon, so it is destroyed only after the loop.
    platform::destroyIcon(icon);
}

}  // namespace
}  // namespace corvane::vetchdraw_test
