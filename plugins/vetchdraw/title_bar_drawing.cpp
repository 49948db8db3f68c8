/*
 * Paints a dialog's title bar off screen into a bitmap for the host, and draws the system-menu
 * icon straight onto the host's device context. The rectangle is moved to the origin before
 * painting, so the painting code can use it as bitmap coordinates. The gradient procedure comes
 * from the shared library state; without one the text is still drawn.
 */
#include "plugins/vetchdraw/title_bar_drawing.h"

#include <cstdint>

#include "platform/drawing.h"
#include "plugins/vetchdraw/fonts.h"
#include "plugins/vetchdraw/library_state.h"

namespace corvane::vetchdraw {
namespace {

constexpr uint32_t kBlack = 0x00000000;
// Blue sits in the third byte and red in the lowest: 0x00A60010 is blue 0xA6, green 0, red 0x10.
constexpr uint32_t kActiveMiddle = 0x00A60010;    // dark blue
constexpr uint32_t kInactiveMiddle = 0x001B1BFF;  // red
constexpr uint32_t kTitleText = 0x00FFFFFF;
constexpr uint32_t kHotActiveText = 0x00FF9999;   // light blue
constexpr uint32_t kHotInactiveText = 0x00FF0000; // blue
// The text starts past the system-menu button and keeps clear of the
// caption buttons on the right.
constexpr int kTextGapAfterMenu = 5;
constexpr int kTextRightMargin = 20;

uint32_t textColour(const TitleBarDrawInfo& info) {
    if (!info.hot) return kTitleText;
    return info.active ? kHotActiveText : kHotInactiveText;
}

void paintTitleBar(platform::Hdc memory, const TitleBarDrawInfo& info) {
    const CvRect& r = info.rect;
    const GradientFillProc fill = libraryState().gradientFill;
    if (fill != nullptr) {
        const uint32_t middle = info.active ? kActiveMiddle : kInactiveMiddle;
        // Both fills use this same edge, so an odd width leaves no gap: a bar 201 wide splits at
        // 100.
        const int32_t mid = r.left + (r.right - r.left) / 2;
        fill(kBlack, middle, r.left, r.top, mid, r.bottom, memory);
        fill(middle, kBlack, mid, r.top, r.right, r.bottom, memory);
    }

    // With a bar 200 wide and a button metric of 18, the text runs from 23 to 180.
    platform::RECT text{r.left + platform::getSystemMetrics(platform::SM_CXSIZE) + kTextGapAfterMenu, r.top,
                        r.right - kTextRightMargin, r.bottom};
    platform::setBkMode(memory, platform::TRANSPARENT);
    platform::setTextColor(memory, textColour(info));
    const platform::Hgdiobj previousFont = platform::selectObject(memory, titleFont());
    // A title is shown as it is: an "&" in it is no mnemonic.
    platform::drawText(memory, info.title != nullptr ? info.title : "", -1, &text,
                       platform::DT_LEFT | platform::DT_VCENTER | platform::DT_SINGLELINE |
                           platform::DT_END_ELLIPSIS | platform::DT_NOPREFIX);
    if (previousFont != 0) platform::selectObject(memory, previousFont);
}

}  // namespace

void drawTitleBar(TitleBarDrawInfo& info) {
    CvRect& r = info.rect;
    // The old values are read before the assignment, so right and bottom become width and height:
    // {10, 5, 210, 24} turns into {0, 0, 200, 19}.
    r = CvRect{0, 0, r.right - r.left, r.bottom - r.top};
    if (info.bitmap == nullptr) return;

    const platform::Hbitmap bitmap = platform::createCompatibleBitmap(info.dc, r.right, r.bottom);
    if (bitmap == 0) return;
    const platform::Hdc memory = platform::createCompatibleDc(info.dc);
    if (memory == 0) {
        // The host's slot has not been written yet, so the bitmap still belongs to this function.
        platform::deleteObject(bitmap);
        return;
    }
    *info.bitmap = bitmap;
    const platform::Hgdiobj previousBitmap = platform::selectObject(memory, bitmap);
    paintTitleBar(memory, info);
    // A bitmap can be selected into only one device context at a time, so it is taken out before
    // the host uses it.
    if (previousBitmap != 0) platform::selectObject(memory, previousBitmap);
    platform::deleteDc(memory);
}

void drawSystemMenu(const SystemMenuDrawInfo& info) {
    if (info.hidden) return;
    const CvRect& r = info.rect;
    platform::drawIconEx(info.dc, r.left, r.top, info.icon, r.right - r.left, r.bottom - r.top, 0, 0,
                         platform::DI_NORMAL);
}

}  // namespace corvane::vetchdraw
