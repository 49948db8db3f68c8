#pragma once
// The standard controls, each a window of the message core whose procedure
// is the control's standard behaviour. A control of the program derives from
// one and passes on (calls the base handleMessage for) what it does not
// handle itself, as a subclassed control calls the standard procedure.
// createWindow(exStyle, className, ...) makes layer-owned ones by class name.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui_types.h"
#include "platform/window.h"

namespace platform {

// ------------------------------------------------------------------ button
// Push button, owner-drawn push button (BS_OWNERDRAW: the parent draws it on
// WM_DRAWITEM), check box and automatic check box (BS_AUTOCHECKBOX).
// Click tracking: a press takes the capture and shows the button pushed
// while the mouse is over it; the release over it clicks (WM_COMMAND with
// BN_CLICKED and the button's handle to the parent). Losing the capture
// ends the tracking without a click. A double click on an owner-drawn button
// sends BN_DOUBLECLICKED instead of starting a press. Space presses and
// releases it; BM_CLICK clicks it. WM_PAINT with a device context in wParam
// paints into that context (so a subclass can paint through a memory context).
class Button : public Window {
public:
    // CreateWindowEx of the button class (which has double clicks).
    Hwnd create(WindowSpec params);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool pushed() const { return (state_ & BST_PUSHED) != 0; }

protected:
    void paint(Hdc dc);

private:
    void setPushed(bool pushed);
    void click();
    bool ownerDrawn() const;
    bool isCheckBox() const;

    int state_ = 0;  // BST_PUSHED, BST_FOCUS and the check
    bool tracking_ = false;
    bool spaceDown_ = false;
};

// ------------------------------------------------------------------ static
// A label: its text in its font, left-aligned (SS_CENTER, SS_RIGHT), on the
// dialog background; a mnemonic in the text moves the focus to the next control.
class StaticLabel : public Window {
public:
    Hwnd create(WindowSpec params);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// -------------------------------------------------------------------- edit
inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_REPLACESEL = 0x00C2;
inline constexpr UINT EM_SETLIMITTEXT = 0x00C5;
inline constexpr UINT EM_CANUNDO = 0x00C6;
inline constexpr UINT EM_UNDO = 0x00C7;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_CANPASTE = WM_USER + 50;
inline constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
inline constexpr UINT EM_PASTESPECIAL = WM_USER + 64;
inline constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
inline constexpr UINT EM_SETEVENTMASK = WM_USER + 69;
inline constexpr LPARAM ENM_CHANGE = 0x00000001;
inline constexpr UINT CF_TEXT = 1;
inline constexpr int EN_CHANGE = 0x0300;

// A single-line or (ES_MULTILINE) multi-line text field that behaves like
// a rich-edit control: ES_PASSWORD shows bullets, ES_READONLY refuses typing;
// EN_CHANGE (WM_COMMAND to the parent) for every change of the text once
// EM_SETEVENTMASK has switched on ENM_CHANGE (a field made with the plain
// "EDIT" class has it on from the start); undo, cut, copy, paste of plain
// text, clear (WM_CLEAR), select all (EM_SETSEL 0, -1), EM_GETSEL and
// EM_SETSEL in characters, EM_SETBKGNDCOLOR. Keys and mouse input reach the
// text only through this procedure, so a subclass or a pre-translation can
// refuse them.
class Edit : public Window {
public:
    Edit();
    ~Edit() override;
    Hwnd create(WindowSpec params);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // For the plain "EDIT" class: change notifications without EM_SETEVENTMASK.
    void notifyChangesAlways() { eventMask_ |= ENM_CHANGE; }

private:
    struct Native;
    std::unique_ptr<Native> native_;
    LPARAM eventMask_ = 0;
};

}  // namespace platform

namespace platform {

// ---------------------------------------------------------------- tooltips
inline constexpr UINT TTN_NEEDTEXTA = static_cast<UINT>(-520);
inline constexpr UINT TTF_IDISHWND = 0x0001;
inline constexpr UINT TTF_SUBCLASS = 0x0010;

// The record of TTN_NEEDTEXTA (WM_NOTIFY lParam): the owner puts the text
// into text (up to 79 characters) or points textPointer at its own.
struct ToolTipTextRequest {
    NotifyHeader header;  // hwndFrom: the tooltip; idFrom: the tool's window (TTF_IDISHWND)
    const char* textPointer = nullptr;
    char text[80] = {};
    std::uintptr_t instance = 0;
    UINT flags = 0;
    LPARAM lParam = 0;
};

// A tooltip control for the controls of one owner window: when the mouse
// rests on a tool for the initial delay, it asks the owner for the text
// (WM_NOTIFY with TTN_NEEDTEXTA, TTF_IDISHWND, idFrom = the tool's handle)
// and shows it near the cursor until the mouse moves to another window or a
// button goes down. An empty text shows nothing. As the standard tooltip
// does, it shows only for an owner that takes input and is not behind
// another window of the program, and a tip shown goes the moment the owner
// is disabled (a modal dialog or a message box opens over it), deactivated
// or hidden.
class ToolTip : public Window {
public:
    ToolTip();
    ~ToolTip() override;
    Hwnd create(Hwnd owner);
    bool addTool(Hwnd tool);
    bool removeTool(Hwnd tool);
    void setInitialDelay(unsigned milliseconds) { initialDelay_ = milliseconds; }
    bool showing() const;
    const std::string& shownText() const { return text_; }
    Hwnd shownTool() const { return shownTool_; }

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct OwnerWatch;
    void onMouse(Hwnd target, POINT screen, bool buttonDown);
    // Whether the owner may show a tip now.
    bool ownerTakesInput() const;
    void show();
    void hide();

    Hwnd owner_ = 0;
    std::unique_ptr<OwnerWatch> watch_;
    std::vector<Hwnd> tools_;
    Hwnd pending_ = 0;
    Hwnd shownTool_ = 0;
    POINT cursor_{};
    std::string text_;
    unsigned initialDelay_ = 500;
    int observer_ = 0;
};

}  // namespace platform

namespace platform {

// ---------------------------------------------------------------- list box
inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr UINT LB_GETITEMRECT = 0x0198;
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_SETITEMDATA = 0x019A;
inline constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
inline constexpr LRESULT LB_ERR = -1;
inline constexpr int LBN_SELCHANGE = 1;
inline constexpr int LBN_DBLCLK = 2;
inline constexpr UINT WM_MEASUREITEM = 0x002C;

// The record of WM_MEASUREITEM (lParam points to it).
struct MeasureItemInfo {
    UINT ctlType = 0;
    UINT ctlId = 0;
    UINT itemId = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    std::uintptr_t itemData = 0;
};

// An owner-drawn list box of fixed-height rows without strings
// (LBS_OWNERDRAWFIXED): LB_ADDSTRING stores lParam as the row's item data.
// The row height comes from the parent's WM_MEASUREITEM at creation (16
// when it leaves it) or LB_SETITEMHEIGHT. Each visible row is drawn by the
// parent on WM_DRAWITEM (selected, focus and disabled states); the rest of
// the list is window-coloured. A click or the arrow keys select a row and,
// with LBS_NOTIFY, send LBN_SELCHANGE (LB_SETCURSEL does not); a double
// click sends LBN_DBLCLK. The selected row is scrolled into view; a list
// made taller scrolls back so that no space is left below its last row.
class ListBox : public Window {
public:
    Hwnd create(WindowSpec params);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int rowAt(int y) const;
    RECT rowRect(int index) const;
    void select(int index, bool notify);
    void notify(int code);
    void paint(Hdc dc);
    int visibleRows() const;

    std::vector<std::uintptr_t> items_;
    int selected_ = -1;
    int top_ = 0;
    int rowHeight_ = 16;
    bool focused_ = false;
};

// -------------------------------------------------------- drop-down list
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
inline constexpr LRESULT CB_ERR = -1;
inline constexpr int CBN_SELCHANGE = 1;
inline constexpr int CBN_DROPDOWN = 7;
inline constexpr int CBN_CLOSEUP = 8;

// A drop-down list (CBS_DROPDOWNLIST): a box showing the selected string;
// a click opens the list below it, a click on a row selects it (CBN_SELCHANGE)
// and closes it, a click elsewhere or Escape closes it. The arrow keys change
// the selection while it is closed (CBN_SELCHANGE); CB_SETCURSEL sends nothing.
// The box is as high as its face; a taller height given to it is the room
// its list drops into. The list opens just under the face, or just above it
// where the screen ends below.
class ComboBox : public Window {
public:
    ComboBox();
    ~ComboBox() override;
    Hwnd create(WindowSpec params);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Item {
        std::string text;
        std::uintptr_t data = 0;
    };
    void open();
    void close(bool notifyCloseUp = true);
    void choose(int index);
    void notify(int code);
    int dropRowAt(POINT screen) const;
    void paint(Hdc dc);
    void paintDropDown(Hwnd dropDown);
    // The height of the face for the box's font.
    int faceHeight() const;
    // Keeps the window at its face's height; a taller height given is the
    // list's room (face included), as the standard control takes it.
    void fitToFace();
    // Where the list opens, in screen coordinates.
    RECT dropDownRect() const;

    std::vector<Item> items_;
    int selected_ = -1;
    int hot_ = -1;
    Hwnd dropDown_ = 0;
    int droppedHeight_ = 0;
    static constexpr int rowHeight = 18;
    static constexpr std::size_t maxDroppedRows = 12;
};

// -------------------------------------------------------------- scroll bar
inline constexpr int SB_CTL = 2;
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINEDOWN = 1;
inline constexpr int SB_PAGEUP = 2;
inline constexpr int SB_PAGEDOWN = 3;
inline constexpr int SB_THUMBPOSITION = 4;
inline constexpr int SB_THUMBTRACK = 5;
inline constexpr int SB_TOP = 6;
inline constexpr int SB_BOTTOM = 7;
inline constexpr int SB_ENDSCROLL = 8;
inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
inline constexpr UINT SIF_TRACKPOS = 0x0010;
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
inline constexpr UINT SBM_SETPOS = 0x00E0;
inline constexpr UINT SBM_GETPOS = 0x00E1;
inline constexpr UINT SBM_SETRANGE = 0x00E2;
inline constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
inline constexpr UINT SBM_GETSCROLLINFO = 0x00EA;

struct ScrollInfo {
    UINT cbSize = sizeof(ScrollInfo);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

// SetScrollInfo / GetScrollInfo / SetScrollPos / GetScrollPos of a scroll
// bar control (bar = SB_CTL). The position is kept within
// [nMin, nMax - max(nPage - 1, 0)]. setScrollInfo returns the new position.
int setScrollInfo(Hwnd hwnd, int bar, const ScrollInfo& info, bool redraw);
bool getScrollInfo(Hwnd hwnd, int bar, ScrollInfo& info);
int setScrollPos(Hwnd hwnd, int bar, int position, bool redraw);
int getScrollPos(Hwnd hwnd, int bar);

// A vertical scroll bar control (SBS_VERT): arrows at both ends, the track
// between and a thumb sized by the page. It sends WM_VSCROLL to its parent
// (wParam: the code, and for SB_THUMBTRACK and SB_THUMBPOSITION the position
// in the high word; lParam: the bar): SB_LINEUP/SB_LINEDOWN on the arrows,
// SB_PAGEUP/SB_PAGEDOWN on the track, repeated while the button is held;
// SB_THUMBTRACK while the thumb is dragged, SB_THUMBPOSITION at its release;
// SB_ENDSCROLL when a button is released. The parent moves the position.
// With SBS_RIGHTALIGN the bar has the system's scroll bar width
// (SM_CXVSCROLL) and its right edge where the creation rectangle's is.
class ScrollBar : public Window {
public:
    Hwnd create(WindowSpec params);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    const ScrollInfo& info() const { return info_; }
    int set(const ScrollInfo& info, bool redraw);

private:
    enum class Part { None, LineUp, LineDown, PageUp, PageDown, Thumb };
    struct Geometry {
        int arrow = 0;
        int trackTop = 0;
        int trackBottom = 0;
        int thumbTop = 0;
        int thumbBottom = 0;
    };
    Geometry geometry(int position) const;
    Part partAt(int y) const;
    int maxPosition() const;
    void scroll(int code, int position = 0);
    void paint(Hdc dc);

    ScrollInfo info_;
    Part pressed_ = Part::None;
    bool tracking_ = false;
    int dragOffset_ = 0;
    int lastY_ = 0;
};

}  // namespace platform
