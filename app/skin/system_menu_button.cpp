/*
 * Runs the icon button of a title bar: the plug-in paints it, and clicks turn into messages to the
 * dialog two levels up. Painting calls the plug-in only while no bitmap is kept, and a new client
 * size drops the kept one.
 */
#include "app/skin/system_menu_button.h"

#include "app/skin/graphics_host.h"
#include "app/skin/program_icon.h"
#include "app/skin/skin_messages.h"
#include "platform/gui.h"
#include "platform/messaging.h"

namespace corvane {

using namespace platform;

namespace {

constexpr WPARAM kSmallIcon = 0;  // WM_GETICON's ICON_SMALL

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

Hwnd CSystemMenu::create(Hwnd titleBar) {
    WindowSpec params;
    params.style = WS_CHILD | WS_VISIBLE;
    params.parent = titleBar;
    params.id = kSystemMenuButtonId;
    params.text = "SystemMenu";
    params.classStyle = kSkinClassStyle;
    return Window::create(params);
}

// The button's parent is the title bar, and the title bar's parent is the dialog.
Hwnd CSystemMenu::dialog() const { return getParent(getParent(hwnd())); }

void CSystemMenu::onPaint() {
    const Hwnd self = hwnd();
    PaintInfo paint;
    const Hdc dc = beginPaint(self, paint);
    const RECT client = getClientRect(self);
    if (!sameRect(client, cached_)) {
        bitmap_.reset();
        cached_ = client;
    }
    // While the plug-in's bitmap is kept the picture painted with it stays on the window.
    if (bitmap_.empty()) {
        Hicon icon = static_cast<Hicon>(sendMessage(dialog(), WM_GETICON, kSmallIcon, 0));
        if (icon == 0) icon = programIcon();
        SystemMenuDrawInfo info{};
        // The plug-in gets the slot itself to store its bitmap in. If it leaves the slot empty,
        // the next paint calls it again.
        info.bitmap = bitmap_.slot();
        info.dc = dc;
        info.rect = CvRect{client.left, client.top, client.right, client.bottom};
        info.three = 3;
        info.hidden = 0;
        info.icon = icon;
        host_.drawSystemMenu(&info);
    }
    // Needed even when nothing was drawn: it closes beginPaint, which marks the area as painted so
    // that WM_PAINT stops coming.
    endPaint(self, paint);
}

LRESULT CSystemMenu::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const Hwnd self = hwnd();
    switch (message) {
    case WM_PAINT:
        onPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the plug-in paints the whole button
    case WM_LBUTTONDOWN: {
        POINT screen = clientToScreen(self, POINT{xFromLParam(lParam), yFromLParam(lParam)});
        // The message carries the address of a local variable. That works only because sendMessage
        // returns after the dialog has handled it; a posted message would arrive with a dangling
        // pointer.
        sendMessage(dialog(), WM_OPEN_SYSTEM_MENU, reinterpret_cast<WPARAM>(&screen), 0);
        // The menu may have closed the dialog and this button with it, so only the local handle is
        // read before this test.
        if (!isWindow(self)) return 0;
        return defaultProc(message, wParam, lParam);
    }
    case WM_LBUTTONDBLCLK:
        // Posted, so this handler has returned before the dialog starts to close.
        postMessage(dialog(), WM_CLOSE, 0, 0);
        return 0;
    case WM_RBUTTONDOWN:
        setCapture(self);
        return 0;
    case WM_RBUTTONUP:
        releaseCapture();
        return 0;
    default:
        return defaultProc(message, wParam, lParam);
    }
}

}  // namespace corvane
