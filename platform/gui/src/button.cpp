// The button control: push, owner-drawn push and check boxes.

#include <algorithm>

#include "platform/controls.h"
#include "platform/drawing.h"
#include "platform/gui.h"
#include "platform/messaging.h"

namespace platform {

// Runs push buttons, owner-drawn buttons, check boxes and static labels inside a parent window.
// Messages reach Button::handleMessage, which turns mouse, key and focus input into bits of state_
// and asks for a repaint; paint() then reads style, text and font afresh. A finished mouse press,
// a released space bar and BM_CLICK all end in click(), which tells the parent through WM_COMMAND.
// A mouse press lasts as long as the capture, and losing the capture is what clears tracking_.
// StaticLabel only paints. CS_DBLCLKS is added here because owner-drawn buttons report a second
// click separately.
Hwnd Button::create(WindowSpec params) {
    params.classStyle |= CS_DBLCLKS;
    return Window::create(params);
}

// The button type is a number held in the bits under BS_TYPEMASK, not a set of flags, so it is
// masked out and compared whole.
bool Button::ownerDrawn() const {
    return (static_cast<DWORD>(getWindowLong(hwnd(), GWL_STYLE)) & BS_TYPEMASK) == BS_OWNERDRAW;
}

// Both kinds are painted alike; they differ in click(), where only BS_AUTOCHECKBOX flips its own
// mark.
bool Button::isCheckBox() const {
    const DWORD type = static_cast<DWORD>(getWindowLong(hwnd(), GWL_STYLE)) & BS_TYPEMASK;
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
}

void Button::setPushed(bool pushed) {
    // Mouse moves call this over and over during a press; leaving early keeps them from causing a
    // repaint each time.
    if (this->pushed() == pushed) return;
    state_ = pushed ? (state_ | BST_PUSHED) : (state_ & ~BST_PUSHED);
    invalidateRect(hwnd(), nullptr, true);
}

void Button::click() {
    const Hwnd self = hwnd();
    if ((static_cast<DWORD>(getWindowLong(self, GWL_STYLE)) & BS_TYPEMASK) == BS_AUTOCHECKBOX) {
        // The mark flips before the parent hears of the click, so a BM_GETCHECK sent from its
        // handler reads the new value. A plain BS_CHECKBOX stays as it is until someone sends
        // BM_SETCHECK.
        state_ ^= BST_CHECKED;
        invalidateRect(self, nullptr, true);
    }
    const Hwnd parent = getParent(self);
    if (parent != 0) {
        // The parent's handler may destroy this button, so no member is touched after this call,
        // and the callers of click() return at once.
        sendMessage(parent, WM_COMMAND, makeWParam(getDlgCtrlId(self), BN_CLICKED), static_cast<LPARAM>(self));
    }
}

void Button::paint(Hdc dc) {
    const Hwnd self = hwnd();
    RECT client = getClientRect(self);
    if (ownerDrawn()) {
        DrawItemInfo item;
        item.ctlType = ODT_BUTTON;
        item.ctlId = static_cast<UINT>(getDlgCtrlId(self));
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = (pushed() ? ODS_SELECTED : 0) | ((state_ & BST_FOCUS) ? ODS_FOCUS : 0) |
                         (isWindowEnabled(self) ? 0 : ODS_DISABLED);
        item.hwndItem = self;
        item.hdc = dc;
        item.rcItem = client;
        sendMessage(getParent(self), WM_DRAWITEM, static_cast<WPARAM>(item.ctlId), reinterpret_cast<LPARAM>(&item));
        return;
    }
    const std::string text = getWindowText(self);
    const Hfont font = static_cast<Hfont>(sendMessage(self, WM_GETFONT, 0, 0));
    const Hgdiobj oldFont = selectObject(dc, font != 0 ? font : getStockObject(DEFAULT_GUI_FONT));
    setBkMode(dc, TRANSPARENT);
    setTextColor(dc, isWindowEnabled(self) ? getSysColor(COLOR_BTNTEXT) : getSysColor(COLOR_GRAYTEXT));
    if (isCheckBox()) {
        fillSolidRect(dc, &client, getSysColor(COLOR_BTNFACE));
        const int box = 13;
        const int top = (client.bottom - box) / 2;
        const RECT frame{0, top, box, top + box};
        fillSolidRect(dc, &frame, getSysColor(COLOR_BTNSHADOW));
        const RECT inside{1, top + 1, box - 1, top + box - 1};
        fillSolidRect(dc, &inside, pushed() ? getSysColor(COLOR_BTNFACE) : getSysColor(COLOR_WINDOW));
        if (state_ & BST_CHECKED) {
            const Hpen pen = createPen(PS_SOLID, 2, getSysColor(COLOR_WINDOWTEXT));
            const Hgdiobj oldPen = selectObject(dc, pen);
            moveToEx(dc, 3, top + 6, nullptr);
            lineTo(dc, 5, top + 9);
            lineTo(dc, 10, top + 3);
            selectObject(dc, oldPen);
            deleteObject(pen);
        }
        RECT label{box + 4, 0, client.right, client.bottom};
        drawText(dc, text.c_str(), static_cast<int>(text.size()), &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (state_ & BST_FOCUS) {
            // The focus runs round the label, as the standard check box marks it.
            RECT extent = label;
            drawText(dc, text.c_str(), static_cast<int>(text.size()), &extent, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
            const int textHeight = extent.bottom - extent.top;
            const int top = (client.bottom - textHeight) / 2;
            const RECT mark{label.left - 2, std::max(0, top - 1), std::min<int>(client.right, extent.right + 2),
                            std::min<int>(client.bottom, top + textHeight + 1)};
            drawFocusRect(dc, &mark);
        }
    } else {
        drawFrameControl(dc, &client, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed() ? DFCS_PUSHED : 0));
        if (pushed()) {
            client.left += 1;
            client.top += 1;
        }
        drawText(dc, text.c_str(), static_cast<int>(text.size()), &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (state_ & BST_FOCUS) {
            const RECT mark{client.left + 3, client.top + 3, client.right - 3, client.bottom - 3};
            drawFocusRect(dc, &mark);
        }
    }
    selectObject(dc, oldFont);
}

LRESULT Button::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const Hwnd self = hwnd();
    switch (message) {
    case WM_GETDLGCODE: {
        const DWORD type = static_cast<DWORD>(getWindowLong(self, GWL_STYLE)) & BS_TYPEMASK;
        if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        return DLGC_BUTTON;
    }
    case WM_LBUTTONDBLCLK:
        // An owner-drawn button reports the second click; others take it as a press.
        if (ownerDrawn()) {
            sendMessage(getParent(self), WM_COMMAND, makeWParam(getDlgCtrlId(self), BN_DOUBLECLICKED),
                        static_cast<LPARAM>(self));
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (getFocus() != self) setFocus(self);
        // setFocus sends messages to other windows, and a handler may have destroyed this button
        // by now.
        if (!isWindow(self)) return 0;
        // The capture comes before tracking_: if the button already held it, the resulting
        // WM_CAPTURECHANGED would clear a flag set earlier.
        setCapture(self);
        tracking_ = true;
        setPushed(true);
        return 0;
    case WM_MOUSEMOVE:
        if (tracking_ && getCapture() == self) {
            // Dragging off the button lets it up and dragging back presses it again, while the
            // press itself goes on.
            setPushed(ptInRect(getClientRect(self), POINT{xFromLParam(lParam), yFromLParam(lParam)}));
        }
        return 0;
    case WM_LBUTTONUP: {
        if (!tracking_ || getCapture() != self) return 0;
        const bool inside = ptInRect(getClientRect(self), POINT{xFromLParam(lParam), yFromLParam(lParam)});
        releaseCapture();  // WM_CAPTURECHANGED ends the tracking
        // Releasing the capture runs handlers too, hence the second look at the window. A release
        // outside the button cancels the click.
        if (inside && isWindow(self)) click();
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Whoever takes the capture (the button itself included) ends the click tracking.
        if (tracking_) {
            tracking_ = false;
            setPushed(false);
        }
        return 0;
    case WM_KEYDOWN:
        // spaceDown_ swallows the repeated key-down messages of a held key.
        if (wParam == static_cast<WPARAM>(VK_SPACE) && !spaceDown_) {
            spaceDown_ = true;
            setPushed(true);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == static_cast<WPARAM>(VK_SPACE) && spaceDown_) {
            // The key state is cleared before click(), since the button may be gone afterwards.
            spaceDown_ = false;
            setPushed(false);
            click();
        }
        return 0;
    case WM_SETFOCUS:
        state_ |= BST_FOCUS;
        invalidateRect(self, nullptr, true);
        return 0;
    case WM_KILLFOCUS:
        state_ &= ~BST_FOCUS;
        // Moving the focus away with the space bar held cancels the press without a click.
        if (spaceDown_) {
            spaceDown_ = false;
            setPushed(false);
        }
        invalidateRect(self, nullptr, true);
        return 0;
    case WM_ENABLE:
        invalidateRect(self, nullptr, true);
        return 0;
    case BM_CLICK:
        click();
        return 0;
    case BM_GETSTATE:
        return state_;
    case BM_SETSTATE:
        // Changes the pushed look only; the parent gets no WM_COMMAND.
        setPushed(wParam != 0);
        return 0;
    case BM_GETCHECK:
        return state_ & BST_CHECKED;
    case BM_SETCHECK:
        state_ = (wParam == static_cast<WPARAM>(BST_CHECKED)) ? (state_ | BST_CHECKED) : (state_ & ~BST_CHECKED);
        invalidateRect(self, nullptr, true);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the paint covers the whole button
    case WM_PAINT:
        // A nonzero wParam is a device context supplied by the sender, which is drawn on directly,
        // without beginPaint and endPaint.
        if (wParam != 0) {
            paint(static_cast<Hdc>(wParam));
        } else {
            PaintInfo info;
            const Hdc dc = beginPaint(self, info);
            paint(dc);
            endPaint(self, info);
        }
        return 0;
    default:
        return defaultProc(message, wParam, lParam);
    }
}

Hwnd StaticLabel::create(WindowSpec params) { return Window::create(params); }

LRESULT StaticLabel::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const Hwnd self = hwnd();
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_ERASEBKGND:
        // WM_PAINT fills the whole client area itself, so erasing first would only add flicker.
        return 1;
    case WM_PAINT: {
        PaintInfo info;
        const Hdc dc = wParam != 0 ? static_cast<Hdc>(wParam) : beginPaint(self, info);
        RECT client = getClientRect(self);
        fillSolidRect(dc, &client, getSysColor(COLOR_BTNFACE));
        const Hfont font = static_cast<Hfont>(sendMessage(self, WM_GETFONT, 0, 0));
        const Hgdiobj oldFont = selectObject(dc, font != 0 ? font : getStockObject(DEFAULT_GUI_FONT));
        setBkMode(dc, TRANSPARENT);
        setTextColor(dc, isWindowEnabled(self) ? getSysColor(COLOR_WINDOWTEXT) : getSysColor(COLOR_GRAYTEXT));
        const DWORD style = static_cast<DWORD>(getWindowLong(self, GWL_STYLE));
        // Any alignment value other than centre or right is drawn left-aligned.
        const std::uint32_t align = (style & 0x3) == SS_CENTER ? DT_CENTER : (style & 0x3) == SS_RIGHT ? DT_RIGHT : DT_LEFT;
        const std::string text = getWindowText(self);
        drawText(dc, text.c_str(), static_cast<int>(text.size()), &client, align | DT_WORDBREAK);
        selectObject(dc, oldFont);
        if (wParam == 0) endPaint(self, info);
        return 0;
    }
    default:
        return defaultProc(message, wParam, lParam);
    }
}

}  // namespace platform
