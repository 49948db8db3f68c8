#pragma once
// The vocabulary of the GUI half (rectangles, points, handles and colours
// come from the drawing API): window styles,
// messages, notification codes and key codes with the numbers the program and
// its plug-ins know them by, and the packing of message parameters.

#include <cstdint>

#include "platform/drawing.h"
#include "platform/message_types.h"

namespace platform {

// A popup menu handle; 0 is none.
using Hmenu = std::uintptr_t;
using DWORD = std::uint32_t;

// PtInRect: whether the point lies in [left, right) x [top, bottom).
inline constexpr bool ptInRect(const RECT& rect, POINT point) {
    // The right and bottom edges are outside, so rectangles that touch never both claim a point:
    // with left 10 and right 20, x = 10 and x = 19 hit and x = 20 misses. An empty or inverted
    // rectangle contains no point.
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Packing of message parameters.
inline constexpr LPARAM makeLParam(int low, int high) {
    // Each half is cut to 16 bits first, or a negative low would set every bit of the high half.
    // The step through uint32_t stops a negative high from sign-extending into a wider LPARAM. For
    // example (-5, 10) packs to 0x000AFFFB, which xFromLParam and yFromLParam turn back into -5
    // and 10. Values outside -32768..32767 do not survive that signed round trip.
    return static_cast<LPARAM>(static_cast<std::uint32_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}
inline constexpr WPARAM makeWParam(int low, int high) {
    // Same packing for an id and a code: makeWParam(7, BN_DOUBLECLICKED) is 0x00050007, from which
    // loWord gives 7 and hiWord gives 5.
    return static_cast<WPARAM>(static_cast<std::uint32_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}
// Unsigned, 0 to 65535, so a packed coordinate of -5 would come back as 65531; coordinates need
// xFromLParam and yFromLParam.
inline constexpr int loWord(std::uintptr_t value) { return static_cast<int>(value & 0xFFFF); }
// The mask after the shift drops anything above bit 31 when the value is 64 bits wide.
inline constexpr int hiWord(std::uintptr_t value) { return static_cast<int>((value >> 16) & 0xFFFF); }
// GET_X_LPARAM / GET_Y_LPARAM: signed, so that captured moves left of or above a window are negative.
inline constexpr int xFromLParam(LPARAM lParam) { return static_cast<std::int16_t>(lParam & 0xFFFF); }
// The cast to int16_t restores the sign: 0xFFFD000A gives y = -3, where hiWord would give 65533.
inline constexpr int yFromLParam(LPARAM lParam) { return static_cast<std::int16_t>((lParam >> 16) & 0xFFFF); }

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
// Two bits, one of which is WS_BORDER, so a nonzero (style & WS_CAPTION) is also true of a window
// with just a border. Test for a caption by comparing the masked value with WS_CAPTION.
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
// The same bit as WS_GROUP, as WS_MAXIMIZEBOX is the same as WS_TABSTOP: on a control it concerns
// keyboard navigation, on a top-level window the title bar boxes. Know which kind of window it is
// before testing either.
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;

inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
// Never activated: the desktop gives it no focus, even when it is shown or clicked.
inline constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

// Class styles.
inline constexpr DWORD CS_VREDRAW = 0x0001;
inline constexpr DWORD CS_HREDRAW = 0x0002;
inline constexpr DWORD CS_DBLCLKS = 0x0008;
inline constexpr DWORD CS_CLASSDC = 0x0040;

// Button styles and states.
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD BS_CHECKBOX = 0x0002;
// The button kinds are numbers, not flags: 3 contains the bits of both BS_DEFPUSHBUTTON and
// BS_CHECKBOX.
inline constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
inline constexpr DWORD BS_OWNERDRAW = 0x000B;
// Isolates the button kind before comparing, as in (style & BS_TYPEMASK) == BS_AUTOCHECKBOX; a
// bare bit test for BS_CHECKBOX would also match BS_AUTOCHECKBOX and BS_OWNERDRAW.
inline constexpr DWORD BS_TYPEMASK = 0x000F;
inline constexpr int BST_UNCHECKED = 0x0000;
inline constexpr int BST_CHECKED = 0x0001;
// A bit beside the check state, so a checked button that is pressed and focused reads 0x000D; mask
// before comparing with BST_CHECKED.
inline constexpr int BST_PUSHED = 0x0004;
inline constexpr int BST_FOCUS = 0x0008;

// Static, edit, list box, combo box and scroll bar styles.
inline constexpr DWORD SS_LEFT = 0x0000;
// Control styles use the low 16 bits and each class reads them its own way: 0x0001 is also
// BS_DEFPUSHBUTTON, LBS_NOTIFY and SBS_VERT.
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD LBS_NOTIFY = 0x0001;
inline constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD LBS_HASSTRINGS = 0x0040;
inline constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD SBS_VERT = 0x0001;
inline constexpr DWORD SBS_RIGHTALIGN = 0x0004;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
// These commands are plain numbers, so they are compared whole and never combined.
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// SetWindowPos.
inline constexpr Hwnd HWND_TOP = 0;
// The SWP_NO flags switch parts of the call off, so flags of 0 apply position, size and order
// together.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
// Needed to leave the stacking order alone: an insertAfter of 0 is HWND_TOP, not "no change".
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;

// Get/SetWindowLong indices.
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_ID = -12;
inline constexpr int GWL_USERDATA = -21;

// Window messages.
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_ICONERASEBKGND = 0x0027;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_QUERYDRAGICON = 0x0037;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_GETICON = 0x007F;
inline constexpr UINT WM_SETICON = 0x0080;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
// Each request through trackMouseEvent yields one of these, so a window that wants the next leave
// must ask again.
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr UINT WM_CUT = 0x0300;
inline constexpr UINT WM_COPY = 0x0301;
inline constexpr UINT WM_PASTE = 0x0302;
inline constexpr UINT WM_CLEAR = 0x0303;
inline constexpr UINT WM_UNDO = 0x0304;
inline constexpr UINT WM_GETDLGCODE = 0x0087;

// Mouse key flags in wParam of mouse messages.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
// Mask bits that combine, unlike the VK_ codes: a left drag with Ctrl held carries 0x0009. Shift
// is 0x0004 here but VK_SHIFT is 0x10.
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;

// WM_MOUSEWHEEL: wParam holds the MK_ key flags in its low word and the
// signed distance turned in its high word, WHEEL_DELTA for one notch (away
// from the user is positive); lParam the cursor's screen point. It goes to
// the window under the cursor; the default procedure hands it on to the
// parent of a child window, so the nearest window that scrolls takes it.
inline constexpr int WHEEL_DELTA = 120;
inline constexpr int wheelDeltaOf(WPARAM wParam) { return static_cast<std::int16_t>((wParam >> 16) & 0xFFFF); }

// WM_SETICON and WM_GETICON: which of a window's two icons.
inline constexpr WPARAM ICON_SMALL = 0;
inline constexpr WPARAM ICON_BIG = 1;

// WM_ACTIVATE states.
inline constexpr int WA_INACTIVE = 0;
inline constexpr int WA_ACTIVE = 1;
// Both active states are nonzero, so comparing with WA_INACTIVE is enough when the cause does not
// matter.
inline constexpr int WA_CLICKACTIVE = 2;

// WM_SIZE kinds.
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;

// WM_SETCURSOR hit test code for the client area.
inline constexpr int HTCLIENT = 1;

// Virtual key codes.
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_F1 = 0x70;

// TrackMouseEvent.
inline constexpr DWORD TME_LEAVE = 0x00000002;
inline constexpr DWORD TME_CANCEL = 0x80000000;

// Dialog command identifiers.
inline constexpr int IDOK = 1;
// These double as control ids: by default Dialog::OnCommand runs OnOK for id 1 and OnCancel for id
// 2, so an unrelated control must not take either number.
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Button messages and notifications.
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_CLICK = 0x00F5;
// Being 0, it leaves the packed wParam equal to the bare id: makeWParam(IDOK, BN_CLICKED) is 1.
inline constexpr int BN_CLICKED = 0;
inline constexpr int BN_DOUBLECLICKED = 5;

// WM_GETDLGCODE answers.
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
// The answers are bits that a control may combine, so each is tested with a mask.
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;
inline constexpr LRESULT DLGC_STATIC = 0x0100;
inline constexpr LRESULT DLGC_BUTTON = 0x2000;

// Owner drawing.
inline constexpr UINT ODT_LISTBOX = 2;
inline constexpr UINT ODT_COMBOBOX = 3;
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODA_DRAWENTIRE = 0x0001;
// The ODA_ bits say why drawing is asked for, the ODS_ bits what state to draw. The numbers
// overlap, 0x0004 being ODA_FOCUS in itemAction but ODS_DISABLED in itemState.
inline constexpr UINT ODA_SELECT = 0x0002;
inline constexpr UINT ODA_FOCUS = 0x0004;
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_FOCUS = 0x0010;

// The record of WM_DRAWITEM (lParam points to it; wParam is the control id).
struct DrawItemInfo {
    // An ODT_ value, which tells a parent with several kinds of owner-drawn control how to read
    // the rest. Since just the address travels, the record must stay alive until the handler
    // returns.
    UINT ctlType = 0;
    UINT ctlId = 0;
    UINT itemId = 0;
    UINT itemAction = 0;
    // ODS_ bits combined, so a selected item with the focus has 0x0011.
    UINT itemState = 0;
    Hwnd hwndItem = 0;
    Hdc hdc = 0;
    RECT rcItem;
    std::uintptr_t itemData = 0;
};

// The header of every WM_NOTIFY record (lParam points to it).
struct NotifyHeader {
    // A receiver reads this common part first and casts lParam to a larger record only once the
    // sender and code have settled which one it is.
    Hwnd hwndFrom = 0;
    std::uintptr_t idFrom = 0;
    UINT code = 0;
};

// System commands (WM_SYSCOMMAND wParam, system menu items).
inline constexpr UINT SC_SIZE = 0xF000;
// Windows uses the low four bits of a system command internally, so handlers there compare (wParam
// & 0xFFF0): 0xF012 then still counts as SC_MOVE.
inline constexpr UINT SC_MOVE = 0xF010;
inline constexpr UINT SC_MINIMIZE = 0xF020;
inline constexpr UINT SC_MAXIMIZE = 0xF030;
inline constexpr UINT SC_CLOSE = 0xF060;
inline constexpr UINT SC_RESTORE = 0xF120;

}  // namespace platform
