#include "app/dialogs/custom_button.h"

#include "app/dialogs/control_messages.h"
#include "app/skin/graphics_host.h"
#include "platform/drawing.h"
#include "platform/gui.h"
#include "platform/messaging.h"

namespace corvane {

using namespace platform;

Hwnd CCustomButton::create(const std::string& caption, DWORD style, const RECT& rect, Hwnd parent, int id) {
    return Button::create(childWindowAt(parent, id, style, rect, caption));
}

CCustomButton* CCustomButton::fromHandle(Hwnd hwnd) { return dynamic_cast<CCustomButton*>(windowFromHandle(hwnd)); }

void CCustomButton::ReleasePress() {
    const Hwnd self = hwnd();
    if (self == 0) return;
    pressing_ = false;
    // Only our own capture is given up; another window's is not ours to end.
    if (getCapture() == self) releaseCapture();
    setPushedLook(false);
}

void CCustomButton::StartPress(bool armed) {
    const Hwnd self = hwnd();
    if (self == 0) return;
    setCapture(self);
    pressing_ = true;
    setPushedLook(armed);
    armed_ = armed;
}

void CCustomButton::setPushedLook(bool pushed) {
    // The pushed look is the button control's own highlight state, which the
    // parent's draw-item handler sees as the selected state.
    Button::handleMessage(BM_SETSTATE, pushed ? 1 : 0, 0);
}

bool CCustomButton::overWindow(POINT screen) const { return ptInRect(getWindowRect(hwnd()), screen); }

void CCustomButton::notifyParent(UINT message, WPARAM wParam) {
    sendMessage(getParent(hwnd()), message, wParam, reinterpret_cast<LPARAM>(this));
}

LRESULT CCustomButton::onMouseMove(WPARAM flags, LPARAM lParam) {
    const Hwnd self = hwnd();
    if (!hover_) {
        hover_ = true;
        notifyParent(WM_CONTROL_ENTERED, static_cast<WPARAM>(getDlgCtrlId(self)));
        if (!isWindow(self)) return 0;
        trackMouseEvent(self, TME_LEAVE);
        invalidateRect(self, nullptr, true);  // the parent draws it hot now
        return Button::handleMessage(WM_MOUSEMOVE, flags, lParam);
    }
    if (pressing_) {
        POINT screen = clientToScreen(self, POINT{xFromLParam(lParam), yFromLParam(lParam)});
        if (overWindow(screen) && armed_) {
            setPushedLook(true);
        } else {
            setPushedLook(false);
            if (flags & MK_LBUTTON) {
                sendMessage(getParent(self), WM_BUTTON_DRAGGED, reinterpret_cast<WPARAM>(&screen),
                            reinterpret_cast<LPARAM>(this));
                if (!isWindow(self)) return 0;
            }
        }
    }
    return Button::handleMessage(WM_MOUSEMOVE, flags, lParam);
}

LRESULT CCustomButton::onMouseLeave() {
    hover_ = false;
    const Hwnd self = hwnd();
    notifyParent(WM_CONTROL_LEFT, static_cast<WPARAM>(getDlgCtrlId(self)));
    if (isWindow(self)) invalidateRect(self, nullptr, true);
    return 0;
}

LRESULT CCustomButton::onLeftButtonDown(WPARAM wParam, LPARAM lParam) {
    const Hwnd self = hwnd();
    Button::handleMessage(WM_LBUTTONDOWN, wParam, lParam);  // takes the focus
    if (!isWindow(self)) return 0;
    // Taking the capture anew ends the standard click tracking, so that the
    // standard release sends no click of its own: the click is ours alone.
    setCapture(self);
    pressing_ = true;
    setPushedLook(true);
    armed_ = true;
    return 0;
}

LRESULT CCustomButton::onLeftButtonUp(WPARAM wParam, LPARAM lParam) {
    const Hwnd self = hwnd();
    Button::handleMessage(WM_LBUTTONUP, wParam, lParam);
    if (!isWindow(self)) return 0;
    const bool wasArmed = armed_;
    armed_ = true;  // the next ordinary press is armed again
    if (!pressing_) return 0;
    pressing_ = false;
    if (getCapture() == self) releaseCapture();
    setPushedLook(false);
    const POINT screen = clientToScreen(self, POINT{xFromLParam(lParam), yFromLParam(lParam)});
    if (overWindow(screen) && wasArmed) {
        sendMessage(getParent(self), WM_COMMAND, static_cast<WPARAM>(getDlgCtrlId(self)), 0);
    }
    return 0;
}

LRESULT CCustomButton::onCaptureChanged(WPARAM wParam, LPARAM lParam) {
    Button::handleMessage(WM_CAPTURECHANGED, wParam, lParam);
    // A press whose capture went to another window (a message box, another
    // button's press) is over: its release will never reach us, and a later
    // move must not go on dragging.
    if (pressing_ && static_cast<Hwnd>(lParam) != hwnd()) {
        pressing_ = false;
        setPushedLook(false);
    }
    return 0;
}

LRESULT CCustomButton::onPaint() {
    const Hwnd self = hwnd();
    PaintInfo paint;
    const Hdc dc = beginPaint(self, paint);
    const RECT client = getClientRect(self);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // Draw into a memory context and copy it in one block, so the screen
    // never shows a half-drawn button.
    const Hdc memory = createCompatibleDc(dc);
    const Hbitmap bitmap = createCompatibleBitmap(dc, width, height);  // 0 for an empty button
    if (memory != 0 && bitmap != 0) {
        const Hgdiobj oldBitmap = selectObject(memory, bitmap);
        Button::handleMessage(WM_PAINT, static_cast<WPARAM>(memory), 0);
        bitBlt(dc, client.left, client.top, width, height, memory, client.left, client.top, SRCCOPY);
        selectObject(memory, oldBitmap);
    }
    if (bitmap != 0) deleteObject(bitmap);
    if (memory != 0) deleteDc(memory);
    endPaint(self, paint);
    return 0;
}

LRESULT CCustomButton::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEMOVE: return onMouseMove(wParam, lParam);
    case WM_MOUSELEAVE: return onMouseLeave();
    case WM_LBUTTONDOWN: return onLeftButtonDown(wParam, lParam);
    case WM_LBUTTONUP: return onLeftButtonUp(wParam, lParam);
    case WM_CAPTURECHANGED: return onCaptureChanged(wParam, lParam);
    case WM_RBUTTONDOWN: return 0;  // neither the focus nor a press from the right button
    case WM_ERASEBKGND: return 1;   // the paint covers the whole button
    case WM_PAINT:
        // A context in wParam is a paint into someone else's context: the standard painting does that.
        if (wParam != 0) return Button::handleMessage(message, wParam, lParam);
        return onPaint();
    default: return Button::handleMessage(message, wParam, lParam);
    }
}

std::vector<std::uint32_t> buttonColours(std::uint32_t light, std::uint32_t strong, bool hot) {
    if (hot) return {light, strong};
    return {light};
}

ButtonDrawInfo makeButtonDrawInfo(const DrawItemInfo& item, bool hot, const ButtonLook& look, ColourList& colours) {
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    ButtonDrawInfo info{};
    info.pressed = (item.itemState & ODS_SELECTED) ? 1 : 0;
    info.hot = hot ? 1 : 0;
    info.focused = look.showFocus && (item.itemState & ODS_FOCUS) ? 1 : 0;
    info.disabled = disabled ? 1 : 0;
    info.rect = CvRect{item.rcItem.left, item.rcItem.top, item.rcItem.right, item.rcItem.bottom};
    info.dc = static_cast<CvHandle>(item.hdc);
    info.colours = &colours;
    info.textColour = disabled ? getSysColor(COLOR_BTNHIGHLIGHT) : look.textColour;
    info.disabledTextColour = getSysColor(COLOR_GRAYTEXT);
    info.caption = look.caption.c_str();
    info.style = look.style;
    info.icon = look.icon;
    return info;
}

void paintCustomButton(const GraphicsHost& host, const DrawItemInfo& item, const ButtonLook& look) {
    if (look.colours.empty()) return;
    const CCustomButton* button = CCustomButton::fromHandle(item.hwndItem);
    // A fresh copy every paint: the plug-in may overwrite the first colour.
    std::vector<std::uint32_t> colours = look.colours;
    ColourList list{colours.data(), static_cast<int32_t>(colours.size())};
    ButtonDrawInfo info = makeButtonDrawInfo(item, button != nullptr && button->hover(), look, list);
    host.drawButton(&info);
}

void paintCustomButton(const DrawItemInfo& item, const ButtonLook& look) {
    if (const GraphicsHost* host = mainGraphicsHost()) paintCustomButton(*host, item, look);
}

}  // namespace corvane
