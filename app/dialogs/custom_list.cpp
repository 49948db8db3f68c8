#include "app/dialogs/custom_list.h"

#include <string>

#include "app/dialogs/control_messages.h"
#include "platform/drawing.h"
#include "platform/gui.h"
#include "platform/messaging.h"

namespace corvane {

using namespace platform;

Hwnd CCustomList::create(DWORD style, DWORD exStyle, const RECT& rect, Hwnd parent, int id) {
    return ListBox::create(childWindowAt(parent, id, style, rect, {}, exStyle));
}

CCustomList* CCustomList::fromHandle(Hwnd hwnd) { return dynamic_cast<CCustomList*>(windowFromHandle(hwnd)); }

bool CCustomList::reflectDrawItem(const DrawItemInfo& item) {
    if (item.ctlType != ODT_LISTBOX) return false;
    CCustomList* list = fromHandle(item.hwndItem);
    if (list == nullptr) return false;
    list->DrawItem(item);
    return true;
}

void CCustomList::DrawItem(const DrawItemInfo& item) {
    const Hwnd self = hwnd();
    std::string text;
    sendMessage(getParent(self), WM_ROW_TEXT_WANTED, reinterpret_cast<WPARAM>(&text),
                static_cast<LPARAM>(item.itemId));
    if (!isWindow(self)) return;

    const Hdc dc = item.hdc;
    const int saved = saveDc(dc);  // the row's colours and font stay with this row
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    COLORREF background = kRowColour;
    if ((item.itemState & ODS_SELECTED) && !disabled) {
        background = getFocus() == self ? kSelectedFocusedColour : kSelectedColour;
    }
    RECT row = item.rcItem;
    fillSolidRect(dc, &row, background);  // also leaves it as the text background
    if (disabled) setTextColor(dc, kDisabledTextColour);
    const Hfont font = static_cast<Hfont>(sendMessage(self, WM_GETFONT, 0, 0));
    selectObject(dc, font != 0 ? font : getStockObject(DEFAULT_GUI_FONT));
    // The row text is data (a user name), not a label: an '&' in it is shown, not taken as a mnemonic.
    drawText(dc, text.c_str(), static_cast<int>(text.size()), &row, DT_LEFT | DT_TOP | DT_NOCLIP | DT_NOPREFIX);
    if (saved != 0) restoreDc(dc, saved);
}

LRESULT CCustomList::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = ListBox::handleMessage(message, wParam, lParam);
    if (message == WM_SETFONT) fitRowsToFont();
    return result;
}

void CCustomList::fitRowsToFont() {
    const Hwnd self = hwnd();
    const auto font = static_cast<Hfont>(sendMessage(self, WM_GETFONT, 0, 0));
    if (font == 0) return;
    // A memory context measures also while the list has no size yet.
    const Hdc dc = createCompatibleDc(0);
    const Hgdiobj old = selectObject(dc, font);
    TextMetrics metrics;
    const bool measured = getTextMetrics(dc, &metrics);
    selectObject(dc, old);
    deleteDc(dc);
    if (!measured) return;
    const auto rowHeight = static_cast<int>(sendMessage(self, LB_GETITEMHEIGHT, 0, 0));
    if (metrics.height > rowHeight) sendMessage(self, LB_SETITEMHEIGHT, 0, makeLParam(metrics.height, 0));
}

}  // namespace corvane
