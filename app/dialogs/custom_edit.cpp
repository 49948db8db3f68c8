/*
 * Builds a text field whose background follows focus and mouse, and whose keys can be filtered
 * before they reach the control. Messages pass PreTranslateMessage first, where a refused
 * character ends, and then handleMessage, which picks a handler or leaves the work to the base
 * class. The focus and mouse handlers keep two flags and have recolour turn them into one colour.
 * Notices to the parent are sent synchronously, so the mouse handlers check that the window still
 * exists before touching it again.
 */
#include "app/dialogs/custom_edit.h"

#include "app/dialogs/control_messages.h"
#include "platform/drawing.h"
#include "platform/gui.h"
#include "platform/menus.h"
#include "platform/messaging.h"

namespace corvane {

using namespace platform;

namespace {

bool isDigit(WPARAM c) { return c >= '0' && c <= '9'; }
// Control characters (Backspace, Tab, Return ...) are not typed text.
bool isPrintable(WPARAM c) { return c >= 0x20 && c != 0x7F; }

}  // namespace

Hwnd CCustomEdit::create(DWORD style, const RECT& rect, Hwnd parent, int id, const std::string& text) {
    const Hwnd self = Edit::create(childWindowAt(parent, id, style, rect, text));
    if (self == 0) return 0;
    // Or-ing the client edge in keeps the extended styles the window already has.
    setWindowLong(self, GWL_EXSTYLE, getWindowLong(self, GWL_EXSTYLE) | static_cast<std::intptr_t>(WS_EX_CLIENTEDGE));
    // A rich edit control sends no EN_CHANGE until its event mask asks for it.
    sendMessage(self, EM_SETEVENTMASK, 0, ENM_CHANGE);
    return self;
}

CCustomEdit* CCustomEdit::fromHandle(Hwnd hwnd) { return dynamic_cast<CCustomEdit*>(windowFromHandle(hwnd)); }

// Focus wins over hover: when the mouse leaves a focused field, hover_ becomes false but the
// background stays kFocusedColour. The flags must therefore be updated before this is called.
void CCustomEdit::recolour() {
    const Hwnd self = hwnd();
    if (self == 0) return;
    if (focused_) {
        sendMessage(self, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(kFocusedColour));
    } else if (hover_) {
        sendMessage(self, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(kHoverColour));
    } else {
        sendMessage(self, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(getSysColor(COLOR_WINDOW)));
    }
}

void CCustomEdit::notifyParent(UINT message) {
    const Hwnd self = hwnd();
    sendMessage(getParent(self), message, static_cast<WPARAM>(getDlgCtrlId(self)), reinterpret_cast<LPARAM>(this));
}

LRESULT CCustomEdit::onSetFocus(WPARAM wParam, LPARAM lParam) {
    Edit::handleMessage(WM_SETFOCUS, wParam, lParam);
    focused_ = true;
    recolour();
    return 0;
}

LRESULT CCustomEdit::onKillFocus(WPARAM wParam, LPARAM lParam) {
    Edit::handleMessage(WM_KILLFOCUS, wParam, lParam);
    focused_ = false;
    recolour();
    return 0;
}

LRESULT CCustomEdit::onMouseMove(WPARAM wParam, LPARAM lParam) {
    const Hwnd self = hwnd();
    if (!hover_) {
        // Set before the notice goes out, so a parent that asks hover() sees the new state and a
        // nested mouse move does not announce a second entry.
        hover_ = true;
        notifyParent(WM_CONTROL_ENTERED);
        if (!isWindow(self)) return 0;
        // Windows delivers WM_MOUSELEAVE once per request, so each entry has to ask again;
        // otherwise hover_ would stay set.
        trackMouseEvent(self, TME_LEAVE);
        recolour();
    }
    return Edit::handleMessage(WM_MOUSEMOVE, wParam, lParam);
}

LRESULT CCustomEdit::onMouseLeave() {
    hover_ = false;
    const Hwnd self = hwnd();
    notifyParent(WM_CONTROL_LEFT);
    if (isWindow(self)) recolour();
    return 0;
}

// A bare caret gives equal ends: a caret after three characters gives 3 and 3, while selecting the
// next two gives 3 and 5.
bool CCustomEdit::selectionEmpty() {
    DWORD start = 0;
    DWORD end = 0;
    sendMessage(hwnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return start == end;
}

void CCustomEdit::runCommand(int command) {
    const Hwnd self = hwnd();
    switch (command) {
    case kUndo: sendMessage(self, EM_UNDO, 0, 0); break;
    case kCut: sendMessage(self, WM_CUT, 0, 0); break;
    case kCopy: sendMessage(self, WM_COPY, 0, 0); break;
    // Only plain text: whatever else the clipboard holds stays out of the field.
    case kPaste: sendMessage(self, EM_PASTESPECIAL, CF_TEXT, 0); break;
    case kDelete: sendMessage(self, WM_CLEAR, 0, 0); break;
    case kSelectAll: sendMessage(self, EM_SETSEL, 0, -1); break;
    default: break;  // dismissed
    }
}

// Item states are worked out once, as the menu opens. The base class never sees the message, so
// this menu is the only one shown.
LRESULT CCustomEdit::onContextMenu() {
    const Hwnd self = hwnd();
    const Hmenu menu = createPopupMenu();
    if (menu == 0) return 0;
    const bool noSelection = selectionEmpty();
    const auto greyedWhen = [](bool condition) { return condition ? MF_GRAYED : MF_ENABLED; };
    appendMenu(menu, MF_STRING | greyedWhen(sendMessage(self, EM_CANUNDO, 0, 0) == 0), kUndo, "Undo");
    appendMenu(menu, MF_SEPARATOR, 0, "");
    appendMenu(menu, MF_STRING | greyedWhen(noSelection), kCut, "Cut");
    appendMenu(menu, MF_STRING | greyedWhen(noSelection), kCopy, "Copy");
    appendMenu(menu, MF_STRING | greyedWhen(sendMessage(self, EM_CANPASTE, CF_TEXT, 0) == 0), kPaste, "Paste");
    appendMenu(menu, MF_STRING | greyedWhen(noSelection), kDelete, "Delete");
    appendMenu(menu, MF_SEPARATOR, 0, "");
    appendMenu(menu, MF_STRING, kSelectAll, "Select All");
    const POINT cursor = getCursorPos();
    // With TPM_RETURNCMD the chosen id comes back as the result instead of as a WM_COMMAND; 0
    // means nothing was chosen.
    const auto command = static_cast<int>(trackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                                                         cursor.x, cursor.y, self));
    // The menu runs its own message loop, in which the field may be destroyed; the menu itself is
    // released either way.
    if (isWindow(self)) runCommand(command);
    destroyMenu(menu);
    return 0;
}

// Returning true swallows the message. With digits only, 'a' (0x61) is refused, '7' passes, and
// Backspace (0x08) passes because it is not printable, so editing keys keep working.
bool CCustomEdit::PreTranslateMessage(Msg& message) {
    if (message.hwnd == hwnd()) {
        if (message.message == WM_KEYDOWN && message.wParam == static_cast<WPARAM>(VK_RETURN)) {
            // The parent hears of Return first; the dialog's default command still follows.
            sendMessage(getParent(hwnd()), WM_FIELD_RETURN, reinterpret_cast<WPARAM>(this),
                        static_cast<LPARAM>(getDlgCtrlId(hwnd())));
        } else if (digitsOnly_ && message.message == WM_CHAR && isPrintable(message.wParam) &&
                   !isDigit(message.wParam)) {
            return true;  // refused: the key press leaves the text as it was
        }
    }
    return Edit::PreTranslateMessage(message);
}

LRESULT CCustomEdit::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFOCUS: return onSetFocus(wParam, lParam);
    case WM_KILLFOCUS: return onKillFocus(wParam, lParam);
    case WM_MOUSEMOVE: return onMouseMove(wParam, lParam);
    case WM_MOUSELEAVE: return onMouseLeave();
    case WM_CONTEXTMENU: return onContextMenu();
    default: return Edit::handleMessage(message, wParam, lParam);
    }
}

}  // namespace corvane
