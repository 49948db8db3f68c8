#pragma once
// CCustomList: an owner-drawn list box of fixed-height rows that keeps no
// texts. Each time a row is drawn it asks its parent for the row's text
// (WM_ROW_TEXT_WANTED with an empty std::string to fill and the row index),
// so the rows always show the parent's data as it is now.
//
// The list box sends WM_DRAWITEM to its parent; the parent hands it back to
// the list with reflectDrawItem (the control draws its own rows, as an
// owner-drawn control that handles its reflected draw-item message does).

#include "platform/controls.h"

namespace corvane {

class CCustomList : public platform::ListBox {
public:
    // Row colours (0x00BBGGRR).
    static constexpr platform::COLORREF kSelectedFocusedColour = 0xFF9999;
    static constexpr platform::COLORREF kSelectedColour = 0xFFCCCC;
    static constexpr platform::COLORREF kRowColour = 0xFFFFFF;
    static constexpr platform::COLORREF kDisabledTextColour = 0x999999;

    // Creates the list as a child of parent; the parent passes an owner-drawn
    // fixed-height style without stored strings (LBS_OWNERDRAWFIXED).
    platform::Hwnd create(platform::DWORD style, platform::DWORD exStyle, const platform::RECT& rect,
                          platform::Hwnd parent, int id);
    using platform::ListBox::create;

    // The list object behind a handle, or null when it is no CCustomList.
    static CCustomList* fromHandle(platform::Hwnd hwnd);

    // A parent's WM_DRAWITEM: when the record is a row of a CCustomList, that
    // list draws it and the answer is true; otherwise false (the parent draws).
    static bool reflectDrawItem(const platform::DrawItemInfo& item);

    // Draws one row: asks the parent for its text, fills the row with its
    // state's colour and writes the text left- and top-aligned.
    void DrawItem(const platform::DrawItemInfo& item);

    // A font given to the list (WM_SETFONT) makes its rows at least one line
    // of that font high, so that no row's text reaches into the next.
    platform::LRESULT handleMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;

private:
    void fitRowsToFont();
};

}  // namespace corvane
