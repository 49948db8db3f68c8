#include "plugins/vetchdraw/layout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "menu_plugin_abi.h"

namespace corvane::vetchdraw {
namespace {

// Coordinates are worked out in 64 bits so that no sum or difference of two
// record values can overflow; each result is stored back as the 32-bit value
// the record holds. Integer division truncates toward zero, as the geometry
// below expects.
using Coord = int64_t;

struct Area {
    Coord left;
    Coord top;
    Coord right;
    Coord bottom;

    Coord width() const { return right - left; }
};

Area areaOf(const CvRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

void place(CvRect& rect, Coord left, Coord top, Coord right, Coord bottom) {
    rect.left = static_cast<int32_t>(left);
    rect.top = static_cast<int32_t>(top);
    rect.right = static_cast<int32_t>(right);
    rect.bottom = static_cast<int32_t>(bottom);
}

void clear(CvRect& rect) { place(rect, 0, 0, 0, 0); }

// A row edge of the menu editor, truncated toward zero. Kept inside the
// 32-bit range so that an absurd area cannot make the conversion overflow.
Coord truncated(double value) {
    if (std::isnan(value)) return 0;
    constexpr double low = std::numeric_limits<int32_t>::min();
    constexpr double high = std::numeric_limits<int32_t>::max();
    return static_cast<Coord>(std::clamp(value, low, high));
}

// Type 3: close and minimize on the right, the system-menu icon on the left.
void layoutTitleBar(std::span<CvRect> rects) {
    if (rects.size() < 4) return;
    const Area a = areaOf(rects[0]);
    place(rects[1], a.right - 18, a.top + 2, a.right - 2, a.bottom - 1);
    place(rects[2], a.left + 3, a.top + 2, a.left + 19, a.bottom - 1);
    place(rects[3], a.right - 34, a.top + 2, a.right - 18, a.bottom - 1);
}

// Type 4: the server button across the top, Options and Help across the
// bottom, and between them one row per menu plug-in (its on/off button on the
// left, its name button beside it) sharing the height evenly.
void layoutMainWindow(std::span<CvRect> rects) {
    constexpr std::size_t fixedCount = 4;
    if (rects.size() < fixedCount) return;
    const Area a = areaOf(rects[0]);
    place(rects[1], a.left, a.top, a.right, a.top + 30);
    place(rects[2], a.left, a.bottom - 30, a.right - 100, a.bottom);
    place(rects[3], a.right - 100, a.bottom - 30, a.right, a.bottom);

    // Every menu plug-in brings a pair of rectangles; a list that does not
    // split into pairs has no row shape we could trust.
    const std::size_t rowRects = rects.size() - fixedCount;
    if (rowRects % 2 != 0) return;
    const Coord rows = static_cast<Coord>(rowRects / 2);
    if (rows == 0) return;

    // The remainder of the division stays unused below the last row.
    const Coord step = ((a.bottom - a.top) - 60) / rows;
    for (Coord k = 0; k < rows; ++k) {
        const Coord y0 = a.top + 30 + k * step;
        const Coord y1 = y0 + step;
        const auto name = static_cast<std::size_t>(fixedCount + 2 * k);
        place(rects[name], a.left + 45, y0, a.right, y1);
        place(rects[name + 1], a.left, y0, a.left + 45, y1);
    }
}

// The option rows of the menu editor start at rectangle 6. Each row is a name
// and a state button; below a header, rows from the first three-part row on
// carry a third button as well. Calls visit(row number, first index, parts)
// for every row that fits whole into the list.
template <typename Visit>
void forEachOptionRow(std::size_t count, const OptionListLayout& layout, Visit visit) {
    std::size_t index = 6;
    for (Coord number = 0;; ++number) {
        const bool threePart = layout.header != 0 && number >= layout.firstThreePartRow;
        const std::size_t parts = threePart ? 3 : 2;
        if (index + parts > count) return;
        visit(number, index, parts);
        index += parts;
    }
}

// Type 5: the bottom row of three buttons, an optional header, an optional
// scroll bar on the right, and the option rows filling the rest.
void layoutMenuEditor(std::span<CvRect> rects, const OptionListLayout& layout) {
    // The highest index written: the header (5), else the scroll bar (4),
    // else the bottom row (1 to 3); the option rows only take what fits.
    std::size_t needed = 1;
    if (layout.hideBottomRow == 0) needed = 4;
    if (layout.scrolling != 0) needed = 5;
    if (layout.header != 0) needed = 6;
    if (rects.size() < needed) return;
    const Area a = areaOf(rects[0]);

    Coord rowsBottom = a.bottom;
    if (layout.hideBottomRow == 0) {
        const Coord mid = a.left + a.width() / 2;
        // The level field gives up what "Required security" needs to stay on
        // one line in the window font; a level is a few digits.
        constexpr Coord levelFieldWidth = 103;
        place(rects[1], a.left + 40, a.bottom - 26, mid - 5, a.bottom - 4);
        place(rects[2], mid, a.bottom - 25, a.right - levelFieldWidth, a.bottom);
        place(rects[3], a.right - levelFieldWidth, a.bottom - 27, a.right - 5, a.bottom - 3);
        rowsBottom = a.bottom - 30;
    }

    Coord headerHeight = 0;
    if (layout.header != 0) {
        headerHeight = 35;
        place(rects[5], a.left, a.top, a.right, a.top + headerHeight);
    }
    const Coord rowsTop = a.top + headerHeight;

    Coord rowCount = 0;
    forEachOptionRow(rects.size(), layout, [&](Coord, std::size_t, std::size_t) { ++rowCount; });

    // While scrolling, a window of ten rows from the first visible one is
    // placed, and the row height is that of a page.
    constexpr Coord scrollWindowRows = 10;
    Coord rowsRight = a.right;
    Coord firstShown = 0;
    Coord lastShown = rowCount - 1;
    Coord heightRows = rowCount;
    if (layout.scrolling != 0) {
        const Coord barWidth = Coord{rects[4].right} - rects[4].left;
        place(rects[4], a.right - barWidth, rowsTop, a.right, rowsBottom);
        rowsRight = a.right - barWidth;
        firstShown = layout.firstVisibleRow;
        lastShown = firstShown + scrollWindowRows - 1;
        heightRows = std::min<Coord>(heightRows, layout.pageRows);
    }
    // A page of no rows shows none (and gives no row height to divide by).
    const bool anyShown = heightRows > 0;
    const double rowHeight =
        anyShown ? static_cast<double>(rowsBottom - headerHeight - a.top) / static_cast<double>(heightRows) : 0.0;

    Coord slot = 0;
    forEachOptionRow(rects.size(), layout, [&](Coord number, std::size_t first, std::size_t parts) {
        if (!anyShown || number < firstShown || number > lastShown) {
            // Scrolled out: the row's controls collapse and take no slot.
            for (std::size_t i = 0; i < parts; ++i) clear(rects[first + i]);
            return;
        }
        const double top = static_cast<double>(rowsTop);
        const Coord y0 = truncated(static_cast<double>(slot) * rowHeight + top);
        const Coord y1 = truncated(static_cast<double>(slot + 1) * rowHeight + top);
        ++slot;
        const bool threePart = parts == 3;
        place(rects[first], a.left + 45, y0, threePart ? rowsRight - 40 : rowsRight, y1);
        place(rects[first + 1], a.left, y0, a.left + 45, y1);
        if (threePart) place(rects[first + 2], rowsRight - 40, y0, rowsRight, y1);
    });
}

// Value kinds edited in a value field, and those that have a name field. The
// kinds 4 and 8 carry no name of their own in the option record but are laid
// out as numbers and texts are.
bool hasValueRow(int32_t kind) {
    return kind == CV_VALUE_NUMBER || kind == CV_VALUE_TEXT || kind == 4 || kind == 8 || kind == CV_VALUE_FILE;
}

bool hasNameRow(int32_t kind) { return hasValueRow(kind) || kind == CV_VALUE_NONE; }

// Type 6: name and value rows at the top as the value kind needs them, the
// security row at the bottom, and OK and Cancel above it.
void layoutOptionEditor(std::span<CvRect> rects, const OptionEditLayout& layout) {
    const std::size_t needed = layout.hideBottomRow != 0 ? 8 : 11;
    if (rects.size() < needed) return;
    const Area a = areaOf(rects[0]);

    for (std::size_t i = 3; i <= 7; ++i) clear(rects[i]);

    Coord buttonsBottom = a.bottom;
    if (layout.hideBottomRow == 0) {
        // "Required security" starts where the check box ends (its caption
        // ends well before that), so that it stays on one line in the window font.
        place(rects[8], a.left + 5, a.bottom - 26, a.left + 155, a.bottom - 4);
        place(rects[9], a.left + 155, a.bottom - 25, a.right - 100, a.bottom);
        place(rects[10], a.right - 100, a.bottom - 27, a.right - 5, a.bottom - 3);
        buttonsBottom = a.bottom - 30;
    }

    const Coord mid = a.left + a.width() / 2;
    place(rects[1], a.left, buttonsBottom - 30, mid, buttonsBottom);
    place(rects[2], mid, buttonsBottom - 30, a.right, buttonsBottom);

    const int32_t kind = layout.valueKind;
    if (hasValueRow(kind)) {
        place(rects[3], a.left + 2, a.top + 29, a.left + 140, a.top + 50);
        place(rects[4], a.left + 140, a.top + 26, a.right, a.top + 50);
    }
    if (hasNameRow(kind)) {
        place(rects[6], a.left + 2, a.top + 2, a.left + 140, a.top + 25);
        place(rects[5], a.left + 140, a.top, a.right, a.top + 25);
    }
    if (kind == CV_VALUE_FILE) {
        // The Browse button takes the right end of the value field.
        place(rects[7], a.right - 25, a.top + 26, a.right, a.top + 50);
        rects[4].right = static_cast<int32_t>(a.right - 25);
    }
}

// Type 7: OK takes the first third of the strip, Cancel and Apply halve the rest.
void layoutOptionsDialog(std::span<CvRect> rects) {
    if (rects.size() < 4) return;
    const Area a = areaOf(rects[0]);
    const Coord x = a.left + a.width() / 3;
    const Coord m = x + (a.right - x) / 2;
    place(rects[1], a.left, a.top, x, a.bottom);
    place(rects[2], x, a.top, m, a.bottom);
    place(rects[3], m, a.top, a.right, a.bottom);
}

// Type 8: two labelled rows, the message text, and Send and Cancel below.
void layoutMessageSender(std::span<CvRect> rects) {
    if (rects.size() < 8) return;
    const Area a = areaOf(rects[0]);
    const Coord mid = a.left + a.width() / 2;
    // A drop-down list's window is as high as its opened list, so it reaches to the bottom.
    place(rects[1], a.left + 175, a.top, a.right, a.bottom);
    place(rects[2], a.left, a.top + 2, a.left + 175, a.top + 25);
    place(rects[3], a.left + 175, a.top + 25, a.right, a.top + 50);
    place(rects[4], a.left, a.top + 25, a.left + 175, a.top + 50);
    place(rects[5], a.left, a.top + 50, a.right, a.bottom - 35);
    place(rects[6], a.left, a.bottom - 35, mid, a.bottom);
    place(rects[7], mid, a.bottom - 35, a.right, a.bottom);
}

// Type 100: the user list on the left third; four labelled fields, the
// auto-login box and the two buttons on the right; the single-user box in a
// strip along the bottom, which the page area gives up.
void layoutUsersPage(std::span<CvRect> rects) {
    if (rects.size() < 14) return;
    const Area a = areaOf(rects[0]);
    const Coord pageBottom = a.bottom - 25;
    rects[0].bottom = static_cast<int32_t>(pageBottom);

    // The labels are as wide as "Security level" in the window font; the
    // add button is the wider of the two, for "Add/update user" in the
    // button font, inside the focus outline and the raised edge.
    constexpr Coord labelWidth = 105;
    constexpr Coord addButtonExtra = 4;
    const Coord t = a.left + a.width() / 3;
    const Coord m = t + (a.right - t) / 2 + addButtonExtra;
    const Coord d = (pageBottom - a.top - 40) / 5;
    const auto y = [&](Coord k) { return a.top + k * d; };

    for (Coord k = 1; k <= 4; ++k) {
        const auto label = static_cast<std::size_t>(k);
        place(rects[label], t, y(k - 1) + 9, t + labelWidth, y(k));
        place(rects[label + 4], t + labelWidth, y(k - 1) + 5, a.right, y(k) - 5);
    }
    place(rects[9], t, y(4), a.right, pageBottom - 40);
    place(rects[10], t, pageBottom - 40, m, pageBottom);
    place(rects[11], m, pageBottom - 40, a.right, pageBottom);
    place(rects[12], a.left, a.top, t - 3, pageBottom);
    place(rects[13], a.left, a.bottom - 25, a.right, a.bottom);
}

// Type 101: start-with-Windows, the port, the page limit and the log file, one row each.
void layoutMainPage(std::span<CvRect> rects) {
    if (rects.size() < 9) return;
    const Area a = areaOf(rects[0]);
    place(rects[1], a.left + 2, a.top + 2, a.right, a.top + 27);
    place(rects[2], a.left + 3, a.top + 30, a.left + 55, a.top + 52);
    place(rects[3], a.left + 55, a.top + 28, a.left + 154, a.top + 51);
    // The two check boxes are as wide as their captions in the window font;
    // the fields beside them give up the difference (a page size is a few digits).
    constexpr Coord limitBoxWidth = 293;
    constexpr Coord logBoxWidth = 123;
    place(rects[4], a.left, a.top + 52, a.left + limitBoxWidth, a.top + 77);
    place(rects[5], a.left + limitBoxWidth, a.top + 52, a.right, a.top + 77);
    place(rects[6], a.right - 25, a.top + 77, a.right, a.top + 102);
    place(rects[7], a.left + logBoxWidth, a.top + 77, a.right - 25, a.top + 102);
    place(rects[8], a.left, a.top + 79, a.left + logBoxWidth, a.top + 102);
}

// Type 102: the HTTPS box across the top; below it the QR code on the
// left, and on the right the port, the addresses, the fingerprint's
// caption, its first groups in large type and the whole fingerprint.
void layoutPhonesPage(std::span<CvRect> rects) {
    if (rects.size() < 9) return;
    const Area a = areaOf(rects[0]);
    place(rects[1], a.left + 2, a.top + 2, a.right, a.top + 27);
    // The code stays small enough to leave the addresses a line of their own
    // and big enough for whole four-pixel modules of an address's code.
    constexpr Coord largestCode = 150;
    const Coord top = a.top + 30;
    const Coord side = std::max<Coord>(0, std::min({a.bottom - top - 2, a.width() / 2, largestCode}));
    place(rects[4], a.left + 2, top, a.left + 2 + side, top + side);
    const Coord left = a.left + side + 10;
    constexpr Coord portLabelWidth = 50;
    place(rects[2], left, top + 3, left + portLabelWidth, top + 23);
    place(rects[3], left + portLabelWidth, top, std::min(a.right - 2, left + portLabelWidth + 70), top + 23);
    place(rects[5], left, top + 27, a.right - 2, top + 73);
    place(rects[6], left, top + 76, a.right - 2, top + 94);
    place(rects[7], left, top + 94, a.right - 2, top + 122);
    place(rects[8], left, top + 124, a.right - 2, std::max(top + 124, a.bottom - 2));
}

}  // namespace

void layoutDialog(int32_t type, std::span<CvRect> rects, const void* extra) {
    if (rects.empty()) return;
    switch (type) {
        case CV_LAYOUT_TITLE_BAR:
            layoutTitleBar(rects);
            break;
        case CV_LAYOUT_MAIN_WINDOW:
            layoutMainWindow(rects);
            break;
        case CV_LAYOUT_MENU_EDITOR:
            if (extra != nullptr) layoutMenuEditor(rects, *static_cast<const OptionListLayout*>(extra));
            break;
        case CV_LAYOUT_OPTION_EDITOR:
            if (extra != nullptr) layoutOptionEditor(rects, *static_cast<const OptionEditLayout*>(extra));
            break;
        case CV_LAYOUT_OPTIONS_DIALOG:
            layoutOptionsDialog(rects);
            break;
        case CV_LAYOUT_MESSAGE_SENDER:
            layoutMessageSender(rects);
            break;
        case CV_LAYOUT_USERS_PAGE:
            layoutUsersPage(rects);
            break;
        case CV_LAYOUT_MAIN_PAGE:
            layoutMainPage(rects);
            break;
        case CV_LAYOUT_PHONES_PAGE:
            layoutPhonesPage(rects);
            break;
        default:
            // A dialog this plug-in does not know keeps the host's rectangles.
            break;
    }
}

}  // namespace corvane::vetchdraw
