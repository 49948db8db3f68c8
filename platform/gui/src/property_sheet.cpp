// Property sheets embedded in a dialog, and their pages.

#include "platform/dialog.h"
#include "platform/drawing.h"
#include "platform/gui.h"
#include "platform/messaging.h"

namespace platform {

namespace {

// Runs a set of dialog pages inside one child window that draws its own tabs and holds the OK,
// Cancel and Apply buttons. create() makes the buttons, places them by handing itself a WM_SIZE
// and activates page 0; a page gets its window when it is first activated. An edited page reports
// through SetModified, whose message makes the sheet recompute the state of Apply. Button clicks
// come in as WM_COMMAND and run through pressButton to the pages, and a successful OK or Cancel is
// then passed on to the parent.
WindowSpec pageTemplate() {
    WindowSpec params;
    params.style = WS_CHILD;
    params.exStyle = WS_EX_CONTROLPARENT;
    return params;
}

constexpr int tabWidth = 80;
constexpr int buttonWidth = 75;
constexpr int buttonHeight = 23;
constexpr int gap = 6;

}  // namespace

PropertyPage::PropertyPage(std::string caption) : Dialog(pageTemplate()), caption_(std::move(caption)) {}

// The flag is cleared after OnOK, so a change that OnOK itself reports does not leave the page
// modified. The sheet gets no message about it; pressButton refreshes Apply once its loop is done.
bool PropertyPage::OnApply() {
    OnOK();
    modified_ = false;
    return true;
}

// The flag is stored before the message goes out because the sheet's handler reads it back through
// changed() while the message is being handled.
void PropertyPage::SetModified(bool changed) {
    modified_ = changed;
    if (sheet_ != nullptr && sheet_->hwnd() != 0) {
        sendMessage(sheet_->hwnd(), changed ? PSM_CHANGED : PSM_UNCHANGED, static_cast<WPARAM>(hwnd()), 0);
    }
}

// The sheet keeps the plain pointer, so the page must stay alive as long as the sheet uses it. Tab
// order is the order of these calls.
void PropertySheet::addPage(PropertyPage* page) {
    if (page == nullptr) throw InvalidArgumentError("a property sheet page must not be null");
    page->sheet_ = this;
    pages_.push_back(page);
}

Hwnd PropertySheet::create(Hwnd parent, int x, int y, int width, int height, int id) {
    const Hwnd sheet = Window::create(childWindowAt(parent, id, WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                                    RECT{x, y, x + width, y + height}, {}, WS_EX_CONTROLPARENT));
    if (sheet == 0) return 0;
    const DWORD buttonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    createWindow(0, "BUTTON", "OK", buttonStyle, 0, 0, buttonWidth, buttonHeight, sheet, IDOK);
    createWindow(0, "BUTTON", "Cancel", buttonStyle, 0, 0, buttonWidth, buttonHeight, sheet, IDCANCEL);
    // Apply starts disabled and is enabled by updateApplyButton once a page reports a change.
    createWindow(0, "BUTTON", "&Apply", buttonStyle | WS_DISABLED, 0, 0, buttonWidth, buttonHeight, sheet, ID_APPLY_NOW);
    // The buttons were all made at 0,0; this message moves them into place, so it has to follow
    // their creation.
    handleMessage(WM_SIZE, SIZE_RESTORED, makeLParam(width, height));
    if (!pages_.empty()) setActivePage(0);
    return sheet;
}

RECT PropertySheet::pageArea() const {
    const RECT client = getClientRect(hwnd());
    return RECT{4, tabHeight + 4, client.right - 4, client.bottom - buttonStripHeight};
}

// Tabs have a fixed width and start 2 pixels in: index 0 spans x 2 to 82, index 1 spans 82 to 162.
// Painting and hit testing both use this rectangle.
RECT PropertySheet::tabRect(int index) const {
    return RECT{2 + index * tabWidth, 2, 2 + (index + 1) * tabWidth, tabHeight + 2};
}

bool PropertySheet::setActivePage(int index) {
    if (index < 0 || index >= pageCount() || hwnd() == 0) return false;
    PropertyPage* next = page(index);
    // A page that was never activated has no window, and changed() and pressButton pass over it.
    // If creation fails, active_ is still untouched and the old page stays in front.
    if (next->hwnd() == 0) {
        if (next->create(hwnd()) == 0) return false;
        const RECT area = pageArea();
        moveWindow(next->hwnd(), area.left, area.top, area.right - area.left, area.bottom - area.top, true);
    }
    // Activating the current page again skips the hiding but still runs OnSetActive.
    if (active_ >= 0 && active_ != index && page(active_)->hwnd() != 0) showWindow(page(active_)->hwnd(), SW_HIDE);
    active_ = index;
    showWindow(next->hwnd(), SW_SHOW);
    next->OnSetActive();
    invalidateRect(hwnd(), nullptr, true);
    return true;
}

bool PropertySheet::changed() const {
    for (const PropertyPage* page : pages_) {
        if (page->hwnd() != 0 && page->isModified()) return true;
    }
    return false;
}

void PropertySheet::updateApplyButton() {
    if (const Hwnd apply = getDlgItem(hwnd(), ID_APPLY_NOW)) enableWindow(apply, changed());
}

// The result tells the WM_COMMAND handler whether the parent may hear of the button. OK and Apply
// do the same work here; they differ only in what that handler does afterwards.
bool PropertySheet::pressButton(WPARAM button) {
    switch (button) {
    case PSBTN_OK:
    case PSBTN_APPLYNOW:
        // Every page made so far hands its values over, in page order.
        for (int i = 0; i < pageCount(); ++i) {
            PropertyPage* each = page(i);
            if (each->hwnd() == 0) continue;
            if (!each->OnApply()) {
                // The page that refuses is brought to the front and the loop stops. With three
                // pages made and the second refusing, the first has already applied its values and
                // the third is not asked.
                setActivePage(i);
                updateApplyButton();
                return false;
            }
        }
        updateApplyButton();
        return true;
    case PSBTN_CANCEL:
        for (PropertyPage* each : pages_) {
            if (each->hwnd() != 0) each->OnCancel();
        }
        return true;
    default:
        return false;
    }
}

void PropertySheet::paint() {
    PaintInfo info;
    const Hdc dc = beginPaint(hwnd(), info);
    const RECT client = getClientRect(hwnd());
    fillSolidRect(dc, &client, getSysColor(COLOR_BTNFACE));
    const Hfont font = static_cast<Hfont>(sendMessage(hwnd(), WM_GETFONT, 0, 0));
    const Hgdiobj oldFont = selectObject(dc, font != 0 ? font : getStockObject(DEFAULT_GUI_FONT));
    setBkMode(dc, TRANSPARENT);
    for (int i = 0; i < pageCount(); ++i) {
        RECT tab = tabRect(i);
        // Inactive tabs begin 2 pixels lower, so the active one stands out.
        if (i != active_) tab.top += 2;
        fillSolidRect(dc, &tab, getSysColor(COLOR_BTNSHADOW));
        // The face leaves one pixel of shadow at the left, top and right but none at the bottom,
        // which keeps the tab open towards the page.
        RECT face{tab.left + 1, tab.top + 1, tab.right - 1, tab.bottom};
        fillSolidRect(dc, &face, i == active_ ? getSysColor(COLOR_BTNHIGHLIGHT) : getSysColor(COLOR_BTNFACE));
        const std::string& text = page(i)->caption();
        drawText(dc, text.c_str(), static_cast<int>(text.size()), &face, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    const RECT area = pageArea();
    const RECT frame{area.left - 1, area.top - 1, area.right + 1, area.bottom + 1};
    fillSolidRect(dc, &frame, getSysColor(COLOR_BTNSHADOW));
    selectObject(dc, oldFont);
    endPaint(hwnd(), info);
}

LRESULT PropertySheet::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Unlike a click on the button, this message does not notify the parent, and the result of
    // pressButton is dropped.
    case PSM_PRESSBUTTON:
        pressButton(wParam);
        return 0;
    case PSM_CHANGED:
    case PSM_UNCHANGED:
        updateApplyButton();
        return 0;
    case WM_COMMAND: {
        const int id = loWord(wParam);
        if (id == ID_APPLY_NOW) {
            pressButton(PSBTN_APPLYNOW);
        } else if (id == IDOK || id == IDCANCEL) {
            // The parent gets the command only after the pages accepted it; a refused OK ends
            // here.
            if (pressButton(id == IDOK ? PSBTN_OK : PSBTN_CANCEL)) {
                sendMessage(getParent(hwnd()), WM_COMMAND, makeWParam(id, BN_CLICKED), static_cast<LPARAM>(hwnd()));
            }
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
        for (int i = 0; i < pageCount(); ++i) {
            if (ptInRect(tabRect(i), POINT{xFromLParam(lParam), yFromLParam(lParam)})) {
                setActivePage(i);
                break;
            }
        }
        return 0;
    case WM_SIZE: {
        const int width = loWord(static_cast<WPARAM>(lParam));
        const int height = hiWord(static_cast<WPARAM>(lParam));
        const int top = height - buttonStripHeight + (buttonStripHeight - buttonHeight) / 2;
        // Places the row so that it ends one gap from the right edge. At width 400, x starts at
        // 400 - 6 - 225 - 12 = 157, the buttons stand at 157, 238 and 319, and the last ends at
        // 394.
        int x = width - gap - 3 * buttonWidth - 2 * gap;
        for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW}) {
            if (const Hwnd button = getDlgItem(hwnd(), id)) moveWindow(button, x, top, buttonWidth, buttonHeight, true);
            x += buttonWidth + gap;
        }
        if (active_ >= 0 && page(active_)->hwnd() != 0) {
            const RECT area = pageArea();
            moveWindow(page(active_)->hwnd(), area.left, area.top, area.right - area.left, area.bottom - area.top, true);
        }
        return 0;
    }
    // paint() fills the whole client area, so no separate erasing is needed.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paint();
        return 0;
    default:
        return defaultProc(message, wParam, lParam);
    }
}

}  // namespace platform
