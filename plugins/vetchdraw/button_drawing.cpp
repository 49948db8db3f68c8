#include "plugins/vetchdraw/button_drawing.h"

#include <cstdint>
#include <span>

#include "platform/drawing.h"
#include "plugins/vetchdraw/fonts.h"
#include "plugins/vetchdraw/icon_art.h"
#include "plugins/vetchdraw/library_icons.h"
#include "plugins/vetchdraw/library_state.h"

namespace corvane::vetchdraw {
namespace {

using platform::Hdc;
using platform::RECT;

// First background colour of a close or minimize button under the mouse.
constexpr uint32_t kHotCaptionButtonColour = 0x00FF9999;
// Below this depth a two-colour button is painted in its first colour only.
constexpr int kLeastGradientBitsPerPixel = 15;
// Space an "add" button keeps for its icon in front of the caption.
constexpr int kAddIconRoom = 37;
// How far inside the button's edge the keyboard focus mark runs.
constexpr int kFocusMarkInset = 3;

RECT toRect(const CvRect& rect) { return RECT{rect.left, rect.top, rect.right, rect.bottom}; }

int width(const CvRect& rect) { return rect.right - rect.left; }
int height(const CvRect& rect) { return rect.bottom - rect.top; }

// Other styles get no outline even when focused, so their rectangle also keeps its full size.
bool hasFocusOutline(int32_t style) {
    return style == CV_BUTTON_TEXT_PLAIN || style == CV_BUTTON_TEXT || style == CV_BUTTON_ON ||
           style == CV_BUTTON_OFF;
}

// The span points into the caller's own array, so writing through it changes the caller's colours.
// The count is tested before the cast because a negative one would turn into a huge size.
std::span<uint32_t> colourList(const ButtonDrawInfo& info) {
    if (info.colours == nullptr || info.colours->data == nullptr || info.colours->count <= 0) return {};
    return {info.colours->data, static_cast<std::size_t>(info.colours->count)};
}

void gradient(uint32_t from, uint32_t to, int32_t left, int32_t top, int32_t right, int32_t bottom, Hdc dc) {
    // With no routine set nothing is painted, and the plain button face shows where the gradient
    // would be.
    const GradientFillProc fill = libraryState().gradientFill;
    if (fill != nullptr) fill(from, to, left, top, right, bottom, dc);
}

void line(Hdc dc, int x1, int y1, int x2, int y2) {
    platform::moveToEx(dc, x1, y1, nullptr);
    platform::lineTo(dc, x2, y2);
}

// The focus outline on the rectangle's last column and row, then the
// rectangle shrinks to what lies inside it.
void drawFocusOutline(Hdc dc, CvRect& rect) {
    // Right and bottom lie just outside the rectangle, so they step in by one to become drawable.
    // For 0,0,100,30 the outline runs along column 99 and row 29, and 1,1,99,29 is left for the
    // button.
    rect.right -= 1;
    rect.bottom -= 1;
    platform::moveToEx(dc, rect.left, rect.top, nullptr);
    platform::lineTo(dc, rect.right, rect.top);
    platform::lineTo(dc, rect.right, rect.bottom);
    platform::lineTo(dc, rect.left, rect.bottom);
    platform::lineTo(dc, rect.left, rect.top);
    rect.left += 1;
    rect.top += 1;
}

// The keyboard focus: a dotted rectangle just inside the face, in the
// colour the caller gave the caption, so it shows on the button's own
// colours (dark on the light ones, white on dark grey) whatever its style.
void drawFocusMark(Hdc dc, const CvRect& rect, uint32_t colour) {
    const platform::Hpen pen = platform::createPen(platform::PS_DOT, 1, colour);
    const platform::Hgdiobj previousPen = platform::selectObject(dc, pen);
    const platform::Hgdiobj previousBrush = platform::selectObject(dc, platform::getStockObject(platform::NULL_BRUSH));
    platform::rectangle(dc, rect.left + kFocusMarkInset, rect.top + kFocusMarkInset, rect.right - kFocusMarkInset,
                        rect.bottom - kFocusMarkInset);
    platform::selectObject(dc, previousBrush);
    platform::selectObject(dc, previousPen);
    platform::deleteObject(pen);
}

// No colours leave the face as it is, one fills it evenly, and two run from left to right. Three
// or more form a cycle that ends in the first colour again; the colour depth is tested for two
// colours only.
void drawBackground(Hdc dc, const CvRect& inner, std::span<const uint32_t> colours) {
    const std::size_t n = colours.size();
    if (n == 0) return;
    if (n == 1) {
        const RECT rect = toRect(inner);
        platform::fillSolidRect(dc, &rect, colours[0]);
        return;
    }
    if (n == 2) {
        if (platform::getDeviceCaps(dc, platform::BITSPIXEL) < kLeastGradientBitsPerPixel) {
            const RECT rect = toRect(inner);
            platform::fillSolidRect(dc, &rect, colours[0]);
        } else {
            gradient(colours[0], colours[1], inner.left, inner.top, inner.right, inner.bottom, dc);
        }
        return;
    }
    // A closed cycle of segments, each reaching one pixel into the next so
    // no column is left between them by the rounding.
    const float segment = static_cast<float>(width(inner)) / static_cast<float>(n);
    // With left 0, width 100 and three colours a segment is 33.33 wide: the first two run from 0
    // to 34 and from 33 to 67, and the last from 66 to 100.
    const float left = static_cast<float>(inner.left);
    for (std::size_t i = 1; i < n; ++i) {
        const auto from = static_cast<int32_t>(left + static_cast<float>(i - 1) * segment);
        const auto to = static_cast<int32_t>(left + static_cast<float>(i) * segment + 1.0f);
        gradient(colours[i - 1], colours[i], from, inner.top, to, inner.bottom, dc);
    }
    // The last segment ends exactly at inner.right instead of at a rounded position, so it neither
    // falls short of the edge nor runs over it.
    const auto lastFrom = static_cast<int32_t>(left + static_cast<float>(n - 1) * segment);
    gradient(colours[n - 1], colours[0], lastFrom, inner.top, inner.right, inner.bottom, dc);
}

void drawCentredIcon(Hdc dc, const CvRect& rect, platform::Hicon icon, int size) {
    if (icon == 0) return;
    // A 16 pixel icon in a button 100 wide starts 42 pixels from its left edge. An icon larger
    // than the button gets a negative offset and sticks out on both sides.
    const int x = rect.left + (width(rect) - size) / 2;
    const int y = rect.top + (height(rect) - size) / 2;
    platform::drawIconEx(dc, x, y, icon, size, size, 0, 0, platform::DI_NORMAL);
}

void drawCaption(const ButtonDrawInfo& info, const CvRect& rect) {
    const Hdc dc = info.dc;
    const char* caption = info.caption != nullptr ? info.caption : "";
    constexpr uint32_t kFormat = platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE;
    platform::setBkMode(dc, platform::TRANSPARENT);
    platform::setTextColor(dc, info.textColour);
    RECT place = toRect(rect);
    if (!info.disabled) {
        platform::drawText(dc, caption, -1, &place, kFormat);
        return;
    }
    // Embossed: the shadow one pixel right and down, the grey text over it.
    RECT shadow{place.left + 1, place.top + 1, place.right + 1, place.bottom + 1};
    // The shadow takes the normal text colour set above and has to come first, since the grey text
    // must lie on top of it. The transparent mode keeps the second text from wiping out the first.
    platform::drawText(dc, caption, -1, &shadow, kFormat);
    platform::setTextColor(dc, info.disabledTextColour);
    platform::drawText(dc, caption, -1, &place, kFormat);
}

// The caption behind a plus icon, the pair centred as a group.
void drawAddCaption(const ButtonDrawInfo& info, const CvRect& rect) {
    const Hdc dc = info.dc;
    const char* caption = info.caption != nullptr ? info.caption : "";
    platform::SIZE extent;
    // If measuring fails the caption counts as zero wide, so only the icon's room is centred and
    // the text still follows it.
    if (!platform::getTextExtentPoint32(dc, caption, -1, &extent)) extent = {};
    const int groupWidth = extent.cx + kAddIconRoom;
    // In a button 120 wide a caption of 43 makes a group of 80, so the icon starts at 20 and the
    // text at 57. A caption wider than the remaining room makes this negative, and the group then
    // begins left of the button.
    const int groupLeft = (width(rect) - groupWidth) / 2;
    const int previousMode = platform::setBkMode(dc, platform::TRANSPARENT);
    RECT text{rect.left + groupLeft + kAddIconRoom, rect.top, rect.right, rect.bottom};
    platform::drawText(dc, caption, -1, &text, platform::DT_LEFT | platform::DT_VCENTER | platform::DT_SINGLELINE);
    const platform::Hicon icon = libraryIcon(kIconDarkGreenPlus);
    if (icon != 0) {
        platform::drawIconEx(dc, rect.left + groupLeft, rect.top + (height(rect) - kIconSize) / 2, icon, kIconSize,
                             kIconSize, 0, 0, platform::DI_NORMAL);
    }
    // Zero is what setBkMode returns on failure, so there is no earlier mode to put back.
    if (previousMode != 0) platform::setBkMode(dc, previousMode);
}

// A two-pixel-wide X, one pixel lower and further right while pressed.
void drawCloseGlyph(Hdc dc, const CvRect& rect, bool pressed) {
    const int s = pressed ? 1 : 0;
    const int l = rect.left + s, t = rect.top + s, r = rect.right + s, b = rect.bottom + s;
    // The first two lines fall to the right and the last two fall to the left, each pair one pixel
    // apart to give the stroke its width. The end points differ between the pairs because lineTo
    // stops short of its end pixel: in a 20 by 20 button both strokes cover columns 3 to 16.
    line(dc, l + 4, t + 3, r - 3, b - 4);
    line(dc, l + 3, t + 3, r - 4, b - 4);
    line(dc, r - 5, t + 3, l + 2, b - 4);
    line(dc, r - 4, t + 3, l + 3, b - 4);
}

// A two-pixel-high bar near the bottom, shifted like the close glyph.
void drawMinimizeGlyph(Hdc dc, const CvRect& rect, bool pressed) {
    const int s = pressed ? 1 : 0;
    const int l = rect.left + s, r = rect.right + s, b = rect.bottom + s;
    line(dc, l + 3, b - 5, r - 5, b - 5);
    line(dc, l + 3, b - 4, r - 5, b - 4);
}

void drawContent(const ButtonDrawInfo& info, const CvRect& rect) {
    const Hdc dc = info.dc;
    switch (info.style) {
    case CV_BUTTON_TEXT_PLAIN:
    case CV_BUTTON_TEXT: drawCaption(info, rect); break;
    case CV_BUTTON_ICON: drawCentredIcon(dc, rect, info.icon, kSmallIconSize); break;
    case CV_BUTTON_CLOSE: drawCloseGlyph(dc, rect, info.pressed != 0); break;
    case CV_BUTTON_ON: drawCentredIcon(dc, rect, libraryIcon(kIconDarkGreenCheck), kIconSize); break;
    case CV_BUTTON_OFF:
        drawCentredIcon(dc, rect, libraryIcon(info.hot ? kIconDarkRedCross : kIconRedCross), kIconSize);
        break;
    case CV_BUTTON_ADD: drawAddCaption(info, rect); break;
    case CV_BUTTON_REMOVE: drawCentredIcon(dc, rect, libraryIcon(kIconRedMinus), kIconSize); break;
    case CV_BUTTON_FOLDER: drawCentredIcon(dc, rect, libraryState().folderIcon, kSmallIconSize); break;
    case CV_BUTTON_MINIMIZE: drawMinimizeGlyph(dc, rect, info.pressed != 0); break;
    default: break;  // an unknown style gets its face and background only
    }
}

}  // namespace

void drawButton(ButtonDrawInfo& info) {
    const Hdc dc = info.dc;
    const platform::Hgdiobj previousFont = platform::selectObject(dc, buttonFont());

    CvRect& rect = info.rect;
    if (info.focused && hasFocusOutline(info.style)) drawFocusOutline(dc, rect);

    const RECT face = toRect(rect);
    platform::drawFrameControl(dc, &face, platform::DFC_BUTTON,
                               platform::DFCS_BUTTONPUSH | (info.pressed ? platform::DFCS_PUSHED : 0));

    // Inside the face's edge; a pressed button's content moves one pixel
    // down and to the right.
    CvRect inner{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    if (info.pressed) {
        inner.left += 1;
        inner.top += 1;
    } else {
        inner.right -= 1;
        inner.bottom -= 1;
    }

    const std::span<uint32_t> colours = colourList(info);
    if (info.hot && (info.style == CV_BUTTON_CLOSE || info.style == CV_BUTTON_MINIMIZE) && !colours.empty()) {
        colours[0] = kHotCaptionButtonColour;
    }
    drawBackground(dc, inner, colours);
    drawContent(info, rect);
    if (info.focused) drawFocusMark(dc, rect, info.disabled ? info.disabledTextColour : info.textColour);

    if (previousFont != 0) platform::selectObject(dc, previousFont);
}

}  // namespace corvane::vetchdraw
