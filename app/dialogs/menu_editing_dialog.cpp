/*
 * Gives the menu editing dialogs their common window handling. A derived dialog calls
 * beginInitialisation once its window exists; that fills smallIcon_ and registered_, which
 * handleMessage reads later for WM_GETICON and WM_DESTROY. Messages go to the skin protocol first,
 * and what it leaves is handled here, with sizes and button drawing passed on to the derived
 * layout and drawButton.
 */
#include "app/dialogs/menu_editing_dialog.h"

#include "app/dialogs/control_messages.h"
#include "app/skin/graphics_host.h"
#include "app/skin/skin_registry.h"
#include "app/skin/system_menu_popup.h"
#include "platform/gui.h"
#include "platform/messaging.h"

namespace corvane {

using namespace platform;

namespace {
constexpr WPARAM kSmallIcon = 0;  // WM_GETICON's ICON_SMALL
}  // namespace

WindowSpec MenuEditingDialog::popupTemplate(Hwnd owner, int width, int height) {
    WindowSpec params = Dialog::defaultTemplate();
    params.style = WS_POPUP | WS_VISIBLE;
    params.exStyle = WS_EX_APPWINDOW;
    if (owner != 0) {
        const RECT rect = getWindowRect(owner);
        params.x = rect.left;
        params.y = rect.top;
    }
    params.width = width;
    params.height = height;
    return params;
}

MenuEditingDialog::MenuEditingDialog(MenuEditingHost& host, WindowSpec dialogTemplate)
    : Dialog(std::move(dialogTemplate)), host_(host), protocol_(openCloseOnlySystemMenu) {}

GraphicsHost& MenuEditingDialog::graphics() const { return host_.skins().host(); }

void MenuEditingDialog::beginInitialisation() {
    const Hwnd self = hwnd();
    const auto exStyle = static_cast<DWORD>(getWindowLong(self, GWL_EXSTYLE));
    setWindowLong(self, GWL_EXSTYLE, static_cast<std::intptr_t>(exStyle & ~WS_EX_APPWINDOW));
    const Hwnd mainWindow = host_.mainWindowHandle();
    if (mainWindow != 0) {
        smallIcon_ = static_cast<Hicon>(sendMessage(mainWindow, WM_GETICON, kSmallIcon, 0));
        // The cast to Window* comes before the cast to WPARAM, so that the number is the address
        // of the Window part. The closing message sends the same value, which lets the two be
        // matched.
        sendMessage(mainWindow, WM_DIALOG_OPENED, reinterpret_cast<WPARAM>(static_cast<Window*>(this)), 0);
        registered_ = true;
    }
}

CvRect MenuEditingDialog::layoutArea() const {
    const RECT client = getClientRect(hwnd());
    CvRect area{client.left, client.top, client.right, client.bottom};
    graphics().AdjustClientRect(area);
    return area;
}

CvRect MenuEditingDialog::clientRectOf(Hwnd control) {
    const RECT rect = getClientRect(control);
    return CvRect{rect.left, rect.top, rect.right, rect.bottom};
}

void MenuEditingDialog::place(Hwnd control, const CvRect& rect) {
    // Each WM_SIZE runs the layout, so a control may not have been created yet; its handle is then
    // 0.
    if (control == 0) return;
    moveWindow(control, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, true);
    // A rectangle from 10 to 10 has no width and counts as no room. The style bit is the control's
    // own, so a hidden parent does not make a shown control look hidden.
    const bool room = rect.right > rect.left && rect.bottom > rect.top;
    const bool shown = (getWindowLong(control, GWL_STYLE) & WS_VISIBLE) != 0;
    if (room != shown) showWindow(control, room ? SW_SHOW : SW_HIDE);
}

void MenuEditingDialog::giveSkinFont(Hwnd control) const { graphics().setWindowFont(static_cast<CvHandle>(control)); }

LRESULT MenuEditingDialog::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (protocol_.handle(hwnd(), message, wParam, lParam, result)) return result;
    switch (message) {
    case WM_SIZE: {
        // The base class takes the new size first; the controls are placed after it.
        const LRESULT answer = Dialog::handleMessage(message, wParam, lParam);
        layout();
        return answer;
    }
    case WM_DRAWITEM:
        return drawButton(*reinterpret_cast<const DrawItemInfo*>(lParam)) ? 1 : 0;
    case WM_FIELD_RETURN:
        return 0;  // Return goes on to the dialog's default command
    case WM_GETICON:
        if (wParam == kSmallIcon && smallIcon_ != 0) return static_cast<LRESULT>(smallIcon_);
        return Dialog::handleMessage(message, wParam, lParam);
    case WM_DESTROY:
        if (registered_) {
            // Cleared before the send, so that the closing is reported once even if the message
            // comes again meanwhile. A dialog that found no main window reports nothing.
            registered_ = false;
            sendMessage(host_.mainWindowHandle(), WM_DIALOG_CLOSED, reinterpret_cast<WPARAM>(static_cast<Window*>(this)),
                        0);
        }
        return Dialog::handleMessage(message, wParam, lParam);
    default:
        return Dialog::handleMessage(message, wParam, lParam);
    }
}

}  // namespace corvane
