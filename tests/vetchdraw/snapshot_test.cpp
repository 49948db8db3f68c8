// One picture of VetchDraw's look for people to check by eye: buttons of
// every style, both title bar states, a frame and the icons, written to
// the build tree as vetchdraw_snapshot.png.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plugins/vetchdraw/icon_art.h"
#include "tests/vetchdraw/drawing_fixture.h"

namespace corvane::vetchdraw_test {
namespace {

using SnapshotTest = VetchDrawTest;

constexpr COLORREF kDialog = 0x00C8D0D4;

TEST_F(SnapshotTest, WritesAPictureOfButtonsTitleBarsAndIcons) {
    Canvas canvas(700, 430, kDialog);
    const platform::Hdc dc = canvas.dc();

    // A button drawn into its own context and copied in, as a window paints it.
    const auto button = [&](int x, int y, int width, int height, int32_t style, std::vector<uint32_t> colours,
                            const char* caption, bool hot = false, bool pressed = false, bool focused = false,
                            bool disabled = false) {
        Canvas face(width, height, kDialog);
        Colours list(std::move(colours));
        ButtonDrawInfo info = VetchDrawTest::button(face, list, style, width, height);
        info.caption = caption;
        info.hot = hot;
        info.pressed = pressed;
        info.focused = focused;
        info.disabled = disabled;
        if (disabled) {
            info.textColour = platform::getSysColor(platform::COLOR_BTNHIGHLIGHT);
            info.disabledTextColour = platform::getSysColor(platform::COLOR_GRAYTEXT);
        }
        drawButton(&info);
        platform::bitBlt(dc, x, y, width, height, face.dc(), 0, 0, platform::SRCCOPY);
    };

    // Title bars, active and inactive, with the close and minimize buttons.
    Canvas window(4, 4);
    int row = 10;
    for (const bool active : {true, false}) {
        platform::Hbitmap bitmap = 0;
        TitleBarDrawInfo info{&bitmap, window.dc(), CvRect{0, 0, 500, 19},
                              active ? "Corvane - active title bar" : "Menu editor - inactive", 3, active, 0, {}};
        drawTitleBar(&info);
        const platform::Hdc memory = platform::createCompatibleDc(window.dc());
        const platform::Hgdiobj previous = platform::selectObject(memory, bitmap);
        platform::bitBlt(dc, 10, row, 500, 19, memory, 0, 0, platform::SRCCOPY);
        platform::selectObject(memory, previous);
        platform::deleteDc(memory);
        platform::deleteObject(bitmap);
        button(10 + 500 - 20, row + 2, 16, 15, CV_BUTTON_CLOSE, {0x00FFCCCC, 0x00FF3333}, "X", !active);
        button(10 + 500 - 38, row + 2, 16, 15, CV_BUTTON_MINIMIZE, {0x00FFCCCC, 0x00FF3333}, "_");
        row += 24;
    }

    // Push buttons in the program's colours.
    button(10, 70, 100, 30, CV_BUTTON_TEXT, {0x00FFCCCC}, "&Options");
    button(120, 70, 100, 30, CV_BUTTON_TEXT, {0x00FFCCCC, 0x00FF3333}, "&Help", true, false, true);
    button(230, 70, 100, 30, CV_BUTTON_TEXT, {0x00CCFFCC, 0x0033FF33}, "&OK", true, true);
    button(340, 70, 100, 30, CV_BUTTON_TEXT, {0x00CCCCFF}, "&Cancel", false, false, false, true);
    button(10, 110, 100, 30, CV_BUTTON_TEXT, {0x000000FF, 0x0000FF00, 0x00FF0000}, "Cycle");
    button(120, 110, 100, 30, CV_BUTTON_TEXT, {0x00333333, 0x00666666}, "Empty");

    // State, add, remove and folder buttons.
    button(10, 150, 44, 40, CV_BUTTON_ON, {0x00CCFFCC}, "");
    button(60, 150, 44, 40, CV_BUTTON_OFF, {0x00CCCCFF}, "");
    button(110, 150, 44, 40, CV_BUTTON_OFF, {0x00CCCCFF, 0x003333FF}, "", true);
    button(160, 150, 160, 40, CV_BUTTON_ADD, {0x00CCFFCC, 0x0033FF33}, "Add option");
    button(330, 150, 44, 40, CV_BUTTON_REMOVE, {0x00CCCCFF}, "");
    button(380, 150, 44, 40, CV_BUTTON_FOLDER, {0x00FFCCCC}, "");

    // A frame around a small area: the eight pieces.
    const CvRect pieces[] = {{440, 70, 453, 83}, {497, 70, 510, 83}, {497, 127, 510, 140}, {440, 127, 453, 140},
                             {453, 70, 497, 74}, {453, 136, 497, 140}, {506, 83, 510, 127}, {440, 83, 444, 127}};
    for (int32_t piece = 1; piece <= 8; ++piece) {
        FrameDrawInfo info{piece, piece, dc, pieces[piece - 1]};
        drawFrame(&info);
    }

    // The seven icons at both sizes, and each 32 x 32 picture magnified.
    const int ids[] = {vetchdraw::kIconRedCross,      vetchdraw::kIconGreenCheck,     vetchdraw::kIconDarkRedCross,
                       vetchdraw::kIconDarkGreenCheck, vetchdraw::kIconDarkGreenPlus, vetchdraw::kIconRedMinus,
                       vetchdraw::kIconQuillHand};
    int x = 10;
    for (const int id : ids) {
        const std::vector<uint32_t> large = vetchdraw::iconPixels(id, vetchdraw::kIconSize);
        const std::vector<uint32_t> small = vetchdraw::iconPixels(id, vetchdraw::kSmallIconSize);
        const platform::Hicon icon = platform::createIconFromPixels(32, 32, large.data());
        platform::addIconImage(icon, 16, 16, small.data());
        platform::drawIconEx(dc, x, 200, icon, 32, 32, 0, 0, platform::DI_NORMAL);
        platform::drawIconEx(dc, x + 36, 208, icon, 16, 16, 0, 0, platform::DI_NORMAL);
        // Each pixel of the small image as a 2 x 2 block, to judge it.
        Canvas zoom(32, 32, kDialog);
        const std::vector<uint32_t> small2(small);
        const platform::Hicon smallOnly = platform::createIconFromPixels(16, 16, small2.data());
        platform::drawIconEx(zoom.dc(), 0, 0, smallOnly, 16, 16, 0, 0, platform::DI_NORMAL);
        platform::stretchBlt(dc, x + 18, 240, 32, 32, zoom.dc(), 0, 0, 16, 16, platform::SRCCOPY);
        platform::destroyIcon(smallOnly);
        platform::drawIconEx(dc, x - 8 + 0, 280, icon, 0, 0, 0, 0, platform::DI_NORMAL);
        // And the large picture three times over.
        Canvas big(32, 32, kDialog);
        platform::drawIconEx(big.dc(), 0, 0, icon, 32, 32, 0, 0, platform::DI_NORMAL);
        platform::stretchBlt(dc, (x - 10) / 72 * 98 + 10, 325, 96, 96, big.dc(), 0, 0, 32, 32, platform::SRCCOPY);
        platform::destroyIcon(icon);
        x += 72;
    }

    const std::string path = std::string(VETCHDRAW_SNAPSHOT_DIR) + "/vetchdraw_snapshot.png";
    ASSERT_TRUE(platform::saveDcPng(dc, path.c_str()));
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace corvane::vetchdraw_test
