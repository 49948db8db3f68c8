// Painting: WM_PAINT with BeginPaint/EndPaint onto the backing image, the
// erase step, drawing outside WM_PAINT, and rendering a window to PNG.

#include <QImage>

#include <cstdio>

#include "gui_fixture.h"
#include "platform/controls.h"
#include "platform/drawing.h"

namespace gui_test {
namespace {

// Paints its client area in one colour on WM_PAINT.
Reaction paintsIn(COLORREF colour, int* paints = nullptr) {
    // The colour and the pointer are captured by value, so the counter behind the pointer has to
    // outlive the window that uses this reaction.
    return [colour, paints](Hwnd hwnd, UINT message, WPARAM, LPARAM, bool& handled) -> LRESULT {
        // Leaves handled untouched, so that other messages, the erase step among them, still get
        // their default treatment.
        if (message != WM_PAINT) return 0;
        handled = true;
        PaintInfo paint;
        const Hdc dc = beginPaint(hwnd, paint);
        // Fills the whole client area and not just the invalid part, so after a full repaint
        // nothing drawn earlier remains.
        const RECT client = getClientRect(hwnd);
        fillSolidRect(dc, &client, colour);
        endPaint(hwnd, paint);
        if (paints != nullptr) ++*paints;
        return 0;
    };
}

QColor pixelOf(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

std::string temporaryPng(const char* name) { return std::string(::testing::TempDir()) + name; }

TEST(Paint, RenderShowsWhatTheWindowAndItsChildrenPainted) {
    MessageLog log({WM_PAINT, WM_ERASEBKGND});
    WindowGuard guard;
    const Hwnd top = guard.add(loggedWindow(log, popupSpec(0, 0, 120, 80), paintsIn(RGB(0, 0, 255))));
    // Placed at 20, 10 with 40 x 30 pixels, the child covers x from 20 to 59 and y from 10 to 39.
    const Hwnd child = loggedWindow(log, childSpec(top, 1, 20, 10, 40, 30), paintsIn(RGB(255, 0, 0)));
    ASSERT_NE(child, 0u);
    const std::string path = temporaryPng("platform_gui_render.png");
    ASSERT_TRUE(renderWindowToPng(top, path));

    QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(120, 80));
    EXPECT_EQ(pixelOf(image, 5, 5), QColor(0, 0, 255));
    EXPECT_EQ(pixelOf(image, 25, 15), QColor(255, 0, 0));
    // The child's last pixel, with the parent's blue one step further at 60, 40: right and bottom
    // edges are exclusive.
    EXPECT_EQ(pixelOf(image, 59, 39), QColor(255, 0, 0));
    EXPECT_EQ(pixelOf(image, 60, 40), QColor(0, 0, 255));
    EXPECT_FALSE(log.of(WM_PAINT).empty());
    EXPECT_FALSE(log.of(WM_ERASEBKGND).empty()) << "a new window's first paint erases";
    std::remove(path.c_str());
}

TEST(Paint, DefaultEraseFillsTheBackgroundAndAWindowMayEraseNothing) {
    MessageLog log({WM_ERASEBKGND});
    WindowGuard guard;
    // The top window paints only its erase step (the default) and nothing else.
    const Hwnd top = guard.add(loggedWindow(log, popupSpec(0, 0, 60, 40)));
    const std::string path = temporaryPng("platform_gui_erase.png");
    ASSERT_TRUE(renderWindowToPng(top, path));
    QImage image(QString::fromStdString(path));
    const COLORREF face = getSysColor(COLOR_BTNFACE);
    EXPECT_EQ(pixelOf(image, 30, 20), QColor(GetRValue(face), GetGValue(face), GetBValue(face)));

    // A window that answers the erase itself and paints red keeps red after a
    // repaint that erases again.
    int paints = 0;
    const Hwnd child = loggedWindow(log, childSpec(top, 1, 0, 0, 60, 40), [&paints](Hwnd hwnd, UINT message, WPARAM w, LPARAM l, bool& handled) -> LRESULT {
        if (message == WM_ERASEBKGND) {
            handled = true;
            // Claims the erase as done without drawing anything; the result 1 tells the caller
            // that no background is needed.
            return 1;
        }
        // Makes a new reaction for each message, which works because the count lives in the test
        // and not in the reaction.
        return paintsIn(RGB(255, 0, 0), &paints)(hwnd, message, w, l, handled);
    });
    // Gets the child's first painting out of the way, so the count taken next is a true baseline.
    renderWindowToPng(top, path);
    const int before = paints;
    invalidateRect(child, nullptr, true);
    // No pump() follows: the paint has to have happened by the time this call returns.
    updateWindow(child);
    EXPECT_GT(paints, before) << "UpdateWindow paints an invalid window at once";
    renderWindowToPng(top, path);
    // The file was written anew, while image still holds the picture from before the child
    // existed.
    image.load(QString::fromStdString(path));
    EXPECT_EQ(pixelOf(image, 30, 20), QColor(255, 0, 0));
    std::remove(path.c_str());
}

TEST(Paint, BeginPaintReportsTheInvalidPart) {
    MessageLog log({});
    WindowGuard guard;
    RECT seen{};
    const Hwnd top = guard.add(loggedWindow(log, popupSpec(0, 0, 100, 100), [&seen](Hwnd hwnd, UINT message, WPARAM, LPARAM, bool& handled) -> LRESULT {
        if (message != WM_PAINT) return 0;
        handled = true;
        PaintInfo paint;
        beginPaint(hwnd, paint);
        seen = paint.rcPaint;
        endPaint(hwnd, paint);
        return 0;
    }));
    // Lets the window's first paint pass. Otherwise the whole client area would still be invalid
    // and the rectangle seen would be larger than the part asked for.
    pump();
    // Left, top, right and bottom, so an area of 20 x 20 pixels.
    const RECT part{10, 20, 30, 40};
    invalidateRect(top, &part, false);
    updateWindow(top);
    EXPECT_EQ(seen, part);
}

TEST(Paint, DrawingThroughGetDcShowsUntilTheWindowIsPaintedAgain) {
    MessageLog log({});
    WindowGuard guard;
    const Hwnd top = guard.add(loggedWindow(log, popupSpec(0, 0, 50, 50), paintsIn(RGB(0, 255, 0))));
    const std::string path = temporaryPng("platform_gui_getdc.png");
    ASSERT_TRUE(renderWindowToPng(top, path));  // painted green once
    const Hdc dc = getDC(top);
    ASSERT_NE(dc, 0u);
    const RECT square{0, 0, 10, 10};
    fillSolidRect(dc, &square, RGB(255, 255, 0));
    EXPECT_TRUE(releaseDC(top, dc));
    // Nothing is invalid, so rendering sends no new paint and shows the kept image with the yellow
    // square in it.
    ASSERT_TRUE(renderWindowToPng(top, path));
    QImage image(QString::fromStdString(path));
    EXPECT_EQ(pixelOf(image, 5, 5), QColor(255, 255, 0));
    EXPECT_EQ(pixelOf(image, 20, 20), QColor(0, 255, 0));

    // Now the window has to paint again, and its green fill covers the square.
    invalidateRect(top, nullptr, false);
    ASSERT_TRUE(renderWindowToPng(top, path));
    image.load(QString::fromStdString(path));
    EXPECT_EQ(pixelOf(image, 5, 5), QColor(0, 255, 0));
    // Without a window there is nothing to render, which is reported as false.
    EXPECT_FALSE(renderWindowToPng(0, path));
    std::remove(path.c_str());
}

}  // namespace
}  // namespace gui_test

namespace gui_test {
namespace {

// A dialog with one of each standard control, rendered as a person would
// see it; the picture stays in the test folder for a look.
TEST(Paint, ASampleDialogWithEveryStandardControlRendersToPng) {
    MessageLog log({});
    WindowGuard guard;
    const Hwnd top = guard.add(loggedWindow(log, popupSpec(0, 0, 360, 240), [](Hwnd, UINT message, WPARAM, LPARAM lParam, bool& handled) -> LRESULT {
        if (message != WM_DRAWITEM) return 0;
        handled = true;
        const auto* item = reinterpret_cast<const DrawItemInfo*>(lParam);
        // A COLORREF holds blue in the high byte and red in the low one: 0xFF9999 is red 99, green
        // 99, blue FF, which is how the checks at the end spell it for QColor.
        fillSolidRect(item->hdc, &item->rcItem, item->ctlType == ODT_LISTBOX && (item->itemState & ODS_SELECTED) ? 0xFF9999 : 0xCCFFCC);
        RECT text = item->rcItem;
        // For list rows itemData is the number given with LB_ADDSTRING, 1 or 2; the button is told
        // apart by its type first.
        const char* caption = item->ctlType == ODT_BUTTON ? "Owner" : item->itemData == 1 ? "First row" : "Second row";
        setBkMode(item->hdc, TRANSPARENT);
        drawText(item->hdc, caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return 1;
    }));
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    createWindow(0, "STATIC", "Port:", WS_CHILD | WS_VISIBLE, 10, 14, 40, 20, top, 1);
    const Hwnd field = createWindow(0, "RichEdit20A", "8080", child, 60, 10, 120, 24, top, 2);
    createWindow(0, "BUTTON", "Run on startup", child | BS_AUTOCHECKBOX, 10, 44, 160, 20, top, 3);
    const Hwnd check = getDlgItem(top, 3);
    sendMessage(check, BM_SETCHECK, BST_CHECKED, 0);
    createWindow(0, "BUTTON", "&OK", child, 10, 200, 80, 26, top, IDOK);
    createWindow(0, "BUTTON", "&Owner", child | BS_OWNERDRAW, 100, 200, 80, 26, top, 5);
    const Hwnd list = createWindow(0, "LISTBOX", "", child | LBS_OWNERDRAWFIXED, 10, 74, 170, 60, top, 6);
    // An owner-drawn list without LBS_HASSTRINGS keeps the lParam as the item's data and does not
    // read it as a text pointer. The combo box below does hold strings and gets a pointer.
    sendMessage(list, LB_ADDSTRING, 0, 1);
    sendMessage(list, LB_ADDSTRING, 0, 2);
    // The index counts from 0, so this selects "Second row".
    sendMessage(list, LB_SETCURSEL, 1, 0);
    const Hwnd combo = createWindow(0, "COMBOBOX", "", child | CBS_DROPDOWNLIST, 10, 144, 170, 24, top, 7);
    sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Playdeck"));
    sendMessage(combo, CB_SETCURSEL, 0, 0);
    const Hwnd bar = createWindow(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 330, 10, 18, 180, top, 8);
    ScrollInfo info;
    info.fMask = SIF_ALL;
    info.nMax = 99;
    // With a page of 20 the highest position is 99 - 20 + 1 = 80, so 40 lies well inside the
    // range.
    info.nPage = 20;
    info.nPos = 40;
    setScrollInfo(bar, SB_CTL, info, true);
    // Again blue first: 0xFFCCCC is a light blue. The wParam of 0 says that the colour given is to
    // be used, not the system's.
    sendMessage(field, EM_SETBKGNDCOLOR, 0, 0xFFCCCC);

    const std::string path = std::string(::testing::TempDir()) + "platform_gui_sample_dialog.png";
    ASSERT_TRUE(renderWindowToPng(top, path));
    const QImage image(QString::fromStdString(path));
    ASSERT_EQ(image.size(), QSize(360, 240));
    // The sample points avoid the captions: this one is two pixels inside the corner of the button
    // at 100, 200.
    EXPECT_EQ(pixelOf(image, 102, 202), QColor(0xCC, 0xFF, 0xCC)) << "the owner-drawn button, drawn by the parent";
    // The list starts at y 74; 25 pixels further down has to fall into the second row, so the
    // check depends on the row height.
    EXPECT_EQ(pixelOf(image, 12, 74 + 25), QColor(0x99, 0x99, 0xFF)) << "the selected list row";
    // Near the right edge of the field, which ends at x 180, and so clear of the short text
    // "8080".
    EXPECT_EQ(pixelOf(image, 178, 20), QColor(0xCC, 0xCC, 0xFF)) << "the field's background";
    const COLORREF face = getSysColor(COLOR_BTNFACE);
    // A spot between the controls on the left, which end at x 180, and the scroll bar at 330.
    EXPECT_EQ(pixelOf(image, 250, 120), QColor(GetRValue(face), GetGValue(face), GetBValue(face)))
        << "the dialog background";
}

// The standard controls that take the focus show it with a mark that is
// there only while they have it: their unfocused look stays as it was.
TEST(Paint, CheckBoxesPushButtonsAndDropDownListsAreMarkedOnlyWhileFocused) {
    WindowGuard guard;
    const Hwnd top = guard.add(createWindow(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 120, 0, 0));
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    const Hwnd check = createWindow(0, "BUTTON", "Enable logfile", child | BS_AUTOCHECKBOX, 10, 10, 160, 20, top, 1);
    const Hwnd push = createWindow(0, "BUTTON", "Push", child, 10, 40, 80, 26, top, 2);
    const Hwnd combo = createWindow(0, "COMBOBOX", "", child | CBS_DROPDOWNLIST, 10, 80, 170, 24, top, 3);
    sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Bug Report"));
    sendMessage(combo, CB_SETCURSEL, 0, 0);
    const Hwnd elsewhere = createWindow(0, "BUTTON", "Elsewhere", child, 200, 10, 90, 26, top, 4);
    const auto pictureOf = [top](Hwnd control, const char* name) {
        pump();
        const std::string path = temporaryPng(name);
        EXPECT_TRUE(renderWindowToPng(top, path));
        const RECT rect = getWindowRect(control);
        const RECT origin = getWindowRect(top);
        return QImage(QString::fromStdString(path))
            .copy(rect.left - origin.left, rect.top - origin.top, rect.right - rect.left, rect.bottom - rect.top);
    };
    for (const Hwnd control : {check, push, combo}) {
        setFocus(elsewhere);
        const QImage before = pictureOf(control, "platform_gui_unfocused.png");
        setFocus(control);
        const QImage focused = pictureOf(control, "platform_gui_focused.png");
        setFocus(elsewhere);
        const QImage after = pictureOf(control, "platform_gui_unfocused_again.png");
        EXPECT_NE(focused, before) << "control " << getDlgCtrlId(control) << " shows no focus";
        EXPECT_EQ(after, before) << "control " << getDlgCtrlId(control) << " looks different after the focus left";
    }
}

}  // namespace
}  // namespace gui_test
