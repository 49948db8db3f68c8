// The owner-drawn, fixed-height list box without strings.

#include <algorithm>

#include "platform/controls.h"
#include "platform/drawing.h"
#include "platform/gui.h"
#include "platform/messaging.h"

namespace platform {

// Keeps one pointer-sized value per row and leaves the drawing of rows to the parent window, which
// is sent WM_DRAWITEM for the rows in view. Messages come in through handleMessage, which changes
// the items, the selection, the scroll position or the row height and then invalidates, so that a
// later WM_PAINT runs paint. Mouse presses and keys go through select, which clamps, scrolls and
// tells the parent. A selected_ of -1 means no selection, and top_ is the index of the first row
// shown.
Hwnd ListBox::create(WindowSpec params) {
    params.classStyle |= CS_DBLCLKS;
    return Window::create(params);
}

// Counts whole rows only: a client height of 100 with rows of 16 gives 6. The result is at least
// 1, so Page Up and Page Down still move in a tiny window.
int ListBox::visibleRows() const {
    const RECT client = getClientRect(hwnd());
    return std::max(1, client.bottom / std::max(1, rowHeight_));
}

// The result is in client coordinates and follows the scroll position. With top_ 3 and rows of 16,
// index 1 gives a top of -32, above the visible area.
RECT ListBox::rowRect(int index) const {
    const RECT client = getClientRect(hwnd());
    const int top = (index - top_) * rowHeight_;
    return RECT{0, top, client.right, top + rowHeight_};
}

int ListBox::rowAt(int y) const {
    // Division truncates toward zero, so without this test a y of -5 would hit the top row.
    if (y < 0) return -1;
    const int index = top_ + y / std::max(1, rowHeight_);
    return index < static_cast<int>(items_.size()) ? index : -1;
}

void ListBox::notify(int code) {
    // The parent hears of selection changes and double clicks only if the list has the LBS_NOTIFY
    // style.
    if (!(static_cast<DWORD>(getWindowLong(hwnd(), GWL_STYLE)) & LBS_NOTIFY)) return;
    sendMessage(getParent(hwnd()), WM_COMMAND, makeWParam(getDlgCtrlId(hwnd()), code), static_cast<LPARAM>(hwnd()));
}

void ListBox::select(int index, bool notifyParent) {
    const int count = static_cast<int>(items_.size());
    // An empty list must leave here, because the clamp below would get an upper bound of -1, under
    // its lower one.
    if (count == 0) return;
    index = std::clamp(index, 0, count - 1);
    // The selected row is scrolled into view.
    if (index < top_) top_ = index;
    // Makes the chosen row the last whole one: with 6 rows visible, index 8 sets top_ to 3.
    if (index >= top_ + visibleRows()) top_ = index - visibleRows() + 1;
    if (index == selected_) return;
    selected_ = index;
    invalidateRect(hwnd(), nullptr, true);
    // Comes last, so a parent that asks for LB_GETCURSEL in its handler already gets the new row.
    if (notifyParent) notify(LBN_SELCHANGE);
}

void ListBox::paint(Hdc dc) {
    const Hwnd self = hwnd();
    const RECT client = getClientRect(self);
    fillSolidRect(dc, &client, getSysColor(COLOR_WINDOW));
    const bool disabled = !isWindowEnabled(self);
    const Hwnd parent = getParent(self);
    // The extra row is the one cut off at the bottom: at height 100 with rows of 16, the seventh
    // shows 4 pixels.
    const int last = std::min(static_cast<int>(items_.size()), top_ + visibleRows() + 1);
    for (int index = top_; index < last; ++index) {
        DrawItemInfo item;
        item.ctlType = ODT_LISTBOX;
        item.ctlId = static_cast<UINT>(getDlgCtrlId(self));
        item.itemId = static_cast<UINT>(index);
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = (index == selected_ ? ODS_SELECTED : 0) | (focused_ && index == selected_ ? ODS_FOCUS : 0) |
                         (disabled ? ODS_DISABLED : 0);
        item.hwndItem = self;
        item.hdc = dc;
        item.rcItem = rowRect(index);
        item.itemData = items_[static_cast<std::size_t>(index)];
        sendMessage(parent, WM_DRAWITEM, static_cast<WPARAM>(item.ctlId), reinterpret_cast<LPARAM>(&item));
        // The parent's handler may destroy the list, and the loop must not go on for a window that
        // is gone.
        if (!isWindow(self)) return;
    }
}

LRESULT ListBox::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const Hwnd self = hwnd();
    // Taken before the message changes anything, so LB_ADDSTRING can return it as the new item's
    // index, while LB_DELETESTRING has to read the size again.
    const int count = static_cast<int>(items_.size());
    switch (message) {
    case WM_CREATE: {
        MeasureItemInfo measure;
        measure.ctlType = ODT_LISTBOX;
        measure.ctlId = static_cast<UINT>(getDlgCtrlId(self));
        // Stands as the row height if the parent leaves the structure alone.
        measure.itemHeight = 16;
        const auto* params = reinterpret_cast<const WindowSpec*>(lParam);
        measure.itemWidth = static_cast<UINT>(std::max(0, params->width));
        sendMessage(params->parent, WM_MEASUREITEM, measure.ctlId, reinterpret_cast<LPARAM>(&measure));
        rowHeight_ = std::max<int>(1, static_cast<int>(measure.itemHeight));
        return 0;
    }
    case WM_GETDLGCODE:
        // Inside a dialog, this keeps the arrow keys for the list instead of letting them move the
        // focus.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING:
        items_.push_back(static_cast<std::uintptr_t>(lParam));
        invalidateRect(self, nullptr, true);
        return count;
    case LB_INSERTSTRING: {
        const int at = static_cast<int>(static_cast<std::intptr_t>(wParam));
        if (at > count) return LB_ERR;
        // A negative position, usually -1, appends.
        const int index = at < 0 ? count : at;
        items_.insert(items_.begin() + index, static_cast<std::uintptr_t>(lParam));
        // Keeps the selection on the same item: with row 2 selected, an insert at 2 makes it 3.
        // With no selection, -1 is below any index and stays.
        if (selected_ >= index) ++selected_;
        invalidateRect(self, nullptr, true);
        return index;
    }
    case LB_DELETESTRING: {
        const auto index = static_cast<int>(wParam);
        if (index < 0 || index >= count) return LB_ERR;
        items_.erase(items_.begin() + index);
        if (selected_ == index) selected_ = -1;
        // Row 4 becomes 3 when row 1 goes. A selection just cleared to -1 fails this test, as
        // index is not negative.
        if (selected_ > index) --selected_;
        // Holds top_ on an existing row; for an emptied list the inner value is -1 and the result
        // 0.
        top_ = std::max(0, std::min(top_, static_cast<int>(items_.size()) - 1));
        invalidateRect(self, nullptr, true);
        return static_cast<LRESULT>(items_.size());
    }
    case LB_RESETCONTENT:
        items_.clear();
        selected_ = -1;
        top_ = 0;
        invalidateRect(self, nullptr, true);
        return 0;
    case LB_GETCOUNT:
        return count;
    case LB_GETCURSEL:
        return selected_ < 0 ? LB_ERR : selected_;
    case LB_SETCURSEL: {
        const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
        if (index < 0 || index >= count) {
            if (selected_ >= 0) invalidateRect(self, nullptr, true);
            selected_ = -1;
            // The selection is cleared for every index out of range, but only -1 counts as a
            // request to do so and returns 0.
            return index == -1 ? 0 : LB_ERR;
        }
        // The program's own change sends the parent no LBN_SELCHANGE.
        select(index, false);
        return index;
    }
    case LB_GETITEMDATA: {
        const auto index = static_cast<int>(wParam);
        return index >= 0 && index < count ? static_cast<LRESULT>(items_[wParam]) : LB_ERR;
    }
    case LB_SETITEMDATA: {
        const auto index = static_cast<int>(wParam);
        if (index < 0 || index >= count) return LB_ERR;
        items_[wParam] = static_cast<std::uintptr_t>(lParam);
        invalidateRect(self, nullptr, true);
        return 0;
    }
    case LB_SETITEMHEIGHT:
        rowHeight_ = std::max(1, loWord(static_cast<WPARAM>(lParam)));
        invalidateRect(self, nullptr, true);
        return 0;
    case LB_GETITEMHEIGHT:
        return rowHeight_;
    case LB_GETTOPINDEX:
        return top_;
    case LB_SETTOPINDEX:
        if (static_cast<int>(wParam) >= count) return LB_ERR;
        top_ = static_cast<int>(wParam);
        invalidateRect(self, nullptr, true);
        return 0;
    case LB_GETITEMRECT:
        if (static_cast<int>(wParam) >= count || lParam == 0) return LB_ERR;
        *reinterpret_cast<RECT*>(lParam) = rowRect(static_cast<int>(wParam));
        return 0;
    case WM_LBUTTONDOWN: {
        if (getFocus() != self) setFocus(self);
        const int row = rowAt(yFromLParam(lParam));
        if (row >= 0) select(row, true);
        return 0;
    }
    // Arrives only because create adds CS_DBLCLKS; without it the second press would be another
    // WM_LBUTTONDOWN.
    case WM_LBUTTONDBLCLK: {
        const int row = rowAt(yFromLParam(lParam));
        if (row >= 0) {
            select(row, true);
            notify(LBN_DBLCLK);
        }
        return 0;
    }
    case WM_KEYDOWN: {
        if (count == 0) return 0;
        const int current = selected_ < 0 ? -1 : selected_;
        int next = current;
        switch (static_cast<int>(wParam)) {
        case VK_UP: next = current <= 0 ? 0 : current - 1; break;
        // With no selection, current is -1 and Down picks row 0.
        case VK_DOWN: next = current + 1; break;
        case VK_HOME: next = 0; break;
        case VK_END: next = count - 1; break;
        // May leave the range, which select corrects: from row 2 with 6 visible, -4 becomes 0.
        case VK_PRIOR: next = current - visibleRows(); break;
        case VK_NEXT: next = current + visibleRows(); break;
        default: return 0;
        }
        select(next, true);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        focused_ = message == WM_SETFOCUS;
        invalidateRect(self, nullptr, true);
        return 0;
    case WM_ENABLE:
        invalidateRect(self, nullptr, true);
        return 0;
    case WM_SIZE:
        // A list made taller shows rows it had scrolled away (a selection
        // made while it was small), rather than space below its last row.
        top_ = std::clamp(top_, 0, std::max(0, count - visibleRows()));
        invalidateRect(self, nullptr, true);
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased, since paint fills the whole client area itself.
        return 1;
    case WM_PAINT: {
        // A nonzero wParam is a device context from the sender, drawn on directly without
        // beginPaint and endPaint.
        if (wParam != 0) {
            paint(static_cast<Hdc>(wParam));
            return 0;
        }
        PaintInfo info;
        const Hdc dc = beginPaint(self, info);
        paint(dc);
        endPaint(self, info);
        return 0;
    }
    default:
        return defaultProc(message, wParam, lParam);
    }
}

}  // namespace platform
