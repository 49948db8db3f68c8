// The drop-down list: the box, and a pop-up list while it is open. The box
// holds the mouse capture while the list is open, so that a click anywhere
// either picks a row or closes the list. As the standard control, the box
// keeps the height of its face whatever height it is given: a taller one
// is the room its list may drop into, so that a layout that gives a
// drop-down list the height of its opened list covers nothing below it.

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/controls.h"
#include "platform/drawing.h"
#include "platform/gui.h"
#include "platform/messaging.h"

namespace platform {

// Keeps the rows in items_, the chosen one in selected_ (-1 for none) and the highlighted one in
// hot_, and shows them as a box with a pop-up list. The CB_ messages fill and query the rows;
// mouse and keys move hot_ while the list is open, and choose() stores a picked row and tells the
// parent. A nonzero dropDown_ means that the list is open. open() creates that window, and close()
// clears the handle before destroying it, so that messages sent on the way find the list already
// closed.
ComboBox::ComboBox() = default;

ComboBox::~ComboBox() {
    // The list's window procedure holds this object's pointer, so the list must not outlive the
    // box. No notification is sent from here.
    if (dropDown_ != 0) destroyWindow(std::exchange(dropDown_, 0));
}

Hwnd ComboBox::create(WindowSpec params) { return Window::create(params); }

void ComboBox::notify(int code) {
    sendMessage(getParent(hwnd()), WM_COMMAND, makeWParam(getDlgCtrlId(hwnd()), code), static_cast<LPARAM>(hwnd()));
}

int ComboBox::faceHeight() const {
    const Hdc dc = createCompatibleDc(0);
    if (dc == 0) return rowHeight + 4;
    const Hfont font = static_cast<Hfont>(sendMessage(hwnd(), WM_GETFONT, 0, 0));
    const Hgdiobj old = selectObject(dc, font != 0 ? font : getStockObject(DEFAULT_GUI_FONT));
    TextMetrics metrics;
    const bool measured = getTextMetrics(dc, &metrics);
    selectObject(dc, old);
    deleteDc(dc);
    // The text's cell, two pixels of space above and below it, and the edge.
    return (measured ? metrics.height : rowHeight) + 6;
}

void ComboBox::fitToFace() {
    const Hwnd self = hwnd();
    const RECT client = getClientRect(self);
    const int face = faceHeight();
    if (client.bottom == face) return;
    if (client.bottom > face) droppedHeight_ = client.bottom;
    setWindowPos(self, 0, 0, 0, client.right, face, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT ComboBox::dropDownRect() const {
    const RECT box = getWindowRect(hwnd());
    const int rows = static_cast<int>(std::min<std::size_t>(items_.size(), maxDroppedRows));
    int height = std::max(1, rows * rowHeight + 2);
    // The room the box was given below its face, in whole rows.
    const int room = droppedHeight_ - (box.bottom - box.top) - 2;
    if (room >= rowHeight) height = std::min(height, room / rowHeight * rowHeight + 2);
    const int width = box.right - box.left;
    const int screenWidth = getSystemMetrics(SM_CXSCREEN);
    const int screenHeight = getSystemMetrics(SM_CYSCREEN);
    // Just under the face, unless the screen ends there: then just above it.
    int top = box.bottom;
    if (top + height > screenHeight && box.top - height >= 0) top = box.top - height;
    const int left = std::clamp<int>(box.left, 0, std::max(0, screenWidth - width));
    return RECT{left, top, left + width, top + height};
}

void ComboBox::open() {
    if (dropDown_ != 0 || hwnd() == 0) return;
    notify(CBN_DROPDOWN);
    const RECT place = dropDownRect();
    WindowSpec params;
    params.style = WS_POPUP;
    params.exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    params.parent = getTopLevel(hwnd());
    params.x = place.left;
    params.y = place.top;
    params.width = place.right - place.left;
    params.height = place.bottom - place.top;
    hot_ = selected_;
    dropDown_ = createWindow(params, [this](Hwnd list, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_PAINT) {
            paintDropDown(list);
            return 0;
        }
        if (message == WM_ERASEBKGND) return 1;
        if (message == WM_NCDESTROY && dropDown_ == list) dropDown_ = 0;
        return defWindowProc(list, message, wParam, lParam);
    });
    if (dropDown_ == 0) return;
    showWindow(dropDown_, SW_SHOWNA);
    setCapture(hwnd());
    invalidateRect(hwnd(), nullptr, true);
}

void ComboBox::close(bool notifyCloseUp) {
    if (dropDown_ == 0) return;
    const Hwnd list = std::exchange(dropDown_, 0);
    destroyWindow(list);
    if (getCapture() == hwnd()) releaseCapture();
    invalidateRect(hwnd(), nullptr, true);
    if (notifyCloseUp) notify(CBN_CLOSEUP);
}

void ComboBox::choose(int index) {
    // A row out of range is ignored, so callers may pass hot_ even when it is -1. Picking the
    // current row again is silent.
    if (index < 0 || index >= static_cast<int>(items_.size()) || index == selected_) return;
    selected_ = index;
    invalidateRect(hwnd(), nullptr, true);
    notify(CBN_SELCHANGE);
}

// Takes screen coordinates, as the mouse messages reach the box and not the list. Gives -1 for a
// point outside the list or past the last row.
int ComboBox::dropRowAt(POINT screen) const {
    if (dropDown_ == 0) return -1;
    const RECT list = getWindowRect(dropDown_);
    if (!ptInRect(list, screen)) return -1;
    // The 1 is the top border. If rowHeight were 16, a point 40 pixels below the top would give
    // (40 - 1) / 16 = 2, the third row.
    const int row = (screen.y - list.top - 1) / rowHeight;
    return row >= 0 && row < static_cast<int>(items_.size()) ? row : -1;
}

void ComboBox::paint(Hdc dc) {
    const Hwnd self = hwnd();
    const RECT client = getClientRect(self);
    fillSolidRect(dc, &client, getSysColor(COLOR_BTNSHADOW));
    RECT inside{1, 1, client.right - 1, client.bottom - 1};
    fillSolidRect(dc, &inside, isWindowEnabled(self) ? getSysColor(COLOR_WINDOW) : getSysColor(COLOR_BTNFACE));
    const int arrowWidth = std::min(client.bottom, 18);
    RECT arrow{client.right - 1 - arrowWidth, 1, client.right - 1, client.bottom - 1};
    drawFrameControl(dc, &arrow, DFC_BUTTON, DFCS_BUTTONPUSH | (dropDown_ != 0 ? DFCS_PUSHED : 0));
    const int cx = (arrow.left + arrow.right) / 2;
    const int cy = (arrow.top + arrow.bottom) / 2;
    for (int i = 0; i < 4; ++i) {
        const RECT line{cx - 3 + i, cy - 1 + i, cx + 4 - i, cy + i};
        fillSolidRect(dc, &line, getSysColor(COLOR_BTNTEXT));
    }
    // With the focus and the list closed, the shown value is highlighted
    // and marked, as the standard drop-down list shows its focus.
    const bool focused = getFocus() == self && dropDown_ == 0;
    const RECT field{2, 2, arrow.left - 1, client.bottom - 2};
    if (focused) fillSolidRect(dc, &field, getSysColor(COLOR_HIGHLIGHT));
    if (selected_ >= 0) {
        const Hfont font = static_cast<Hfont>(sendMessage(self, WM_GETFONT, 0, 0));
        const Hgdiobj old = selectObject(dc, font != 0 ? font : getStockObject(DEFAULT_GUI_FONT));
        setBkMode(dc, TRANSPARENT);
        setTextColor(dc, !isWindowEnabled(self) ? getSysColor(COLOR_GRAYTEXT)
                         : focused              ? getSysColor(COLOR_HIGHLIGHTTEXT)
                                                : getSysColor(COLOR_WINDOWTEXT));
        RECT text{4, 1, arrow.left - 2, client.bottom - 1};
        const std::string& value = items_[static_cast<std::size_t>(selected_)].text;
        drawText(dc, value.c_str(), static_cast<int>(value.size()), &text,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        selectObject(dc, old);
    }
    if (focused) drawFocusRect(dc, &field);
}

void ComboBox::paintDropDown(Hwnd list) {
    PaintInfo info;
    const Hdc dc = beginPaint(list, info);
    const RECT client = getClientRect(list);
    fillSolidRect(dc, &client, getSysColor(COLOR_WINDOWFRAME));
    RECT inside{1, 1, client.right - 1, client.bottom - 1};
    fillSolidRect(dc, &inside, getSysColor(COLOR_WINDOW));
    const Hgdiobj old = selectObject(dc, getStockObject(DEFAULT_GUI_FONT));
    setBkMode(dc, TRANSPARENT);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // Rows start one pixel down, inside the border. dropRowAt() uses the same offset, and the
        // two must stay in step or clicks pick the wrong row.
        RECT row{1, 1 + static_cast<int>(i) * rowHeight, client.right - 1, 1 + static_cast<int>(i + 1) * rowHeight};
        const bool hot = static_cast<int>(i) == hot_;
        if (hot) fillSolidRect(dc, &row, getSysColor(COLOR_HIGHLIGHT));
        setTextColor(dc, hot ? getSysColor(COLOR_HIGHLIGHTTEXT) : getSysColor(COLOR_WINDOWTEXT));
        // The indent comes after the fill, so the highlight bar still covers the full width.
        row.left += 3;
        drawText(dc, items_[i].text.c_str(), static_cast<int>(items_[i].text.size()), &row,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    selectObject(dc, old);
    endPaint(list, info);
}

LRESULT ComboBox::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const Hwnd self = hwnd();
    const int count = static_cast<int>(items_.size());
    switch (message) {
    case WM_GETDLGCODE:
        // While the list is open, Return and Escape are the list's.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (dropDown_ != 0 ? DLGC_WANTALLKEYS : 0);
    case CB_ADDSTRING:
        items_.push_back(Item{lParam != 0 ? reinterpret_cast<const char*>(lParam) : "", 0});
        return count;
    case CB_INSERTSTRING: {
        const int at = static_cast<int>(static_cast<std::intptr_t>(wParam));
        if (at > count) return CB_ERR;
        const int index = at < 0 ? count : at;
        items_.insert(items_.begin() + index, Item{lParam != 0 ? reinterpret_cast<const char*>(lParam) : "", 0});
        if (selected_ >= index) ++selected_;
        return index;
    }
    case CB_DELETESTRING: {
        const auto index = static_cast<int>(wParam);
        if (index < 0 || index >= count) return CB_ERR;
        items_.erase(items_.begin() + index);
        if (selected_ == index) selected_ = -1;
        if (selected_ > index) --selected_;
        invalidateRect(self, nullptr, true);
        return static_cast<LRESULT>(items_.size());
    }
    case CB_RESETCONTENT:
        items_.clear();
        selected_ = -1;
        invalidateRect(self, nullptr, true);
        return 0;
    case CB_GETCOUNT:
        return count;
    case CB_GETCURSEL:
        return selected_ < 0 ? CB_ERR : selected_;
    case CB_SETCURSEL: {
        const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
        selected_ = index >= 0 && index < count ? index : -1;
        invalidateRect(self, nullptr, true);
        return selected_ < 0 ? CB_ERR : selected_;
    }
    case CB_GETLBTEXTLEN:
        return static_cast<int>(wParam) < count ? static_cast<LRESULT>(items_[wParam].text.size()) : CB_ERR;
    case CB_GETLBTEXT: {
        if (static_cast<int>(wParam) >= count || lParam == 0) return CB_ERR;
        const std::string& text = items_[wParam].text;
        std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
        return static_cast<LRESULT>(text.size());
    }
    case CB_GETITEMDATA:
        return static_cast<int>(wParam) < count ? static_cast<LRESULT>(items_[wParam].data) : CB_ERR;
    case CB_SETITEMDATA:
        if (static_cast<int>(wParam) >= count) return CB_ERR;
        items_[wParam].data = static_cast<std::uintptr_t>(lParam);
        return 0;
    case CB_SHOWDROPDOWN:
        if (wParam != 0) {
            open();
        } else {
            close();
        }
        return 1;
    case CB_GETDROPPEDSTATE:
        return dropDown_ != 0 ? 1 : 0;
    case WM_GETTEXTLENGTH:
        return selected_ < 0 ? 0 : static_cast<LRESULT>(items_[static_cast<std::size_t>(selected_)].text.size());
    case WM_GETTEXT: {
        if (wParam == 0 || lParam == 0) return 0;
        const std::string text = selected_ < 0 ? std::string() : items_[static_cast<std::size_t>(selected_)].text;
        const std::size_t copied = std::min<std::size_t>(wParam - 1, text.size());
        std::memcpy(reinterpret_cast<char*>(lParam), text.data(), copied);
        reinterpret_cast<char*>(lParam)[copied] = '\0';
        return static_cast<LRESULT>(copied);
    }
    case WM_LBUTTONDOWN: {
        if (getFocus() != self) setFocus(self);
        if (dropDown_ == 0) {
            open();
            return 0;
        }
        const POINT screen = clientToScreen(self, POINT{xFromLParam(lParam), yFromLParam(lParam)});
        const int row = dropRowAt(screen);
        close();
        if (row >= 0) choose(row);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (dropDown_ != 0) {
            const int row = dropRowAt(clientToScreen(self, POINT{xFromLParam(lParam), yFromLParam(lParam)}));
            if (row >= 0 && row != hot_) {
                hot_ = row;
                invalidateRect(dropDown_, nullptr, true);
            }
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture to someone else closes the list.
        if (dropDown_ != 0 && static_cast<Hwnd>(lParam) != self) close();
        return 0;
    case WM_KEYDOWN:
        switch (static_cast<int>(wParam)) {
        case VK_ESCAPE:
            close();
            return 0;
        case VK_RETURN:
            if (dropDown_ != 0) {
                const int row = hot_;
                close();
                choose(row);
            }
            return 0;
        case VK_UP:
        case VK_DOWN: {
            const int from = dropDown_ != 0 ? hot_ : selected_;
            const int next = std::clamp(from + (wParam == VK_UP ? -1 : 1), 0, std::max(0, count - 1));
            if (dropDown_ != 0) {
                hot_ = next;
                invalidateRect(dropDown_, nullptr, true);
            } else {
                choose(next);
            }
            return 0;
        }
        default:
            return 0;
        }
    case WM_SETFOCUS:
        invalidateRect(self, nullptr, true);
        return 0;
    case WM_KILLFOCUS:
        close();
        invalidateRect(self, nullptr, true);
        return 0;
    case WM_SIZE:
        fitToFace();
        return 0;
    case WM_SETFONT:
        defaultProc(message, wParam, lParam);
        fitToFace();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PaintInfo info;
        const Hdc dc = wParam != 0 ? static_cast<Hdc>(wParam) : beginPaint(self, info);
        paint(dc);
        if (wParam == 0) endPaint(self, info);
        return 0;
    }
    case WM_DESTROY:
        close(false);
        return defaultProc(message, wParam, lParam);
    default:
        return defaultProc(message, wParam, lParam);
    }
}

}  // namespace platform
