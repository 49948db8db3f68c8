// Property sheets embedded in a dialog, their row of tabs, and their pages.

#include <algorithm>

#include "gui_state.h"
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

bool isWithin(Hwnd hwnd, Hwnd ancestor) {
    for (Hwnd h = hwnd; h != 0; h = (getWindowLong(h, GWL_STYLE) & WS_CHILD) ? getParent(h) : 0) {
        if (h == ancestor) return true;
    }
    return false;
}

// SetWindowPos(HWND_TOP) for a child: first among its siblings, and so
// first in the dialog's Tab order.
void putFirstAmongSiblings(Hwnd child) {
    detail::WidgetState* parent = detail::widgetState(getParent(child));
    if (parent == nullptr) return;
    auto& siblings = parent->children;
    const auto found = std::find(siblings.begin(), siblings.end(), child);
    if (found != siblings.end()) std::rotate(siblings.begin(), found, found + 1);
}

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
    tabs_ = createWindow(childWindowAt(sheet, tabStripId, WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                       RECT{0, 0, width, tabHeight + 2}),
                         [this](Hwnd strip, UINT message, WPARAM wParam, LPARAM lParam) {
                             return tabStripMessage(strip, message, wParam, lParam);
                         });
    const DWORD buttonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    createWindow(0, "BUTTON", "OK", buttonStyle, 0, 0, buttonWidth, buttonHeight, sheet, IDOK);
    createWindow(0, "BUTTON", "Cancel", buttonStyle, 0, 0, buttonWidth, buttonHeight, sheet, IDCANCEL);
    createWindow(0, "BUTTON", "&Apply", buttonStyle | WS_DISABLED, 0, 0, buttonWidth, buttonHeight, sheet, ID_APPLY_NOW);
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
    if (next->hwnd() == 0) {
        if (next->create(hwnd()) == 0) return false;
        putFirstAmongSiblings(next->hwnd());
        const RECT area = pageArea();
        moveWindow(next->hwnd(), area.left, area.top, area.right - area.left, area.bottom - area.top, true);
    }
    const Hwnd leaving = active_ >= 0 && active_ != index ? page(active_)->hwnd() : 0;
    // The focus must not stay behind in a page nobody sees.
    const bool focusLeaves = leaving != 0 && getFocus() != 0 && isWithin(getFocus(), leaving);
    if (leaving != 0) showWindow(leaving, SW_HIDE);
    active_ = index;
    showWindow(next->hwnd(), SW_SHOW);
    next->OnSetActive();
    if (focusLeaves && isWindow(next->hwnd())) {
        const Hwnd first = getNextDlgTabItem(next->hwnd(), 0, false);
        setFocus(first != 0 ? first : tabs_);
    }
    invalidateRect(hwnd(), nullptr, true);
    if (tabs_ != 0) invalidateRect(tabs_, nullptr, true);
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
    const RECT area = pageArea();
    const RECT frame{area.left - 1, area.top - 1, area.right + 1, area.bottom + 1};
    fillSolidRect(dc, &frame, getSysColor(COLOR_BTNSHADOW));
    endPaint(hwnd(), info);
}

void PropertySheet::paintTabs(Hwnd strip) {
    PaintInfo info;
    const Hdc dc = beginPaint(strip, info);
    const RECT client = getClientRect(strip);
    fillSolidRect(dc, &client, getSysColor(COLOR_BTNFACE));
    const Hfont font = static_cast<Hfont>(sendMessage(hwnd(), WM_GETFONT, 0, 0));
    const Hgdiobj oldFont = selectObject(dc, font != 0 ? font : getStockObject(DEFAULT_GUI_FONT));
    setBkMode(dc, TRANSPARENT);
    setTextColor(dc, getSysColor(COLOR_BTNTEXT));
    for (int i = 0; i < pageCount(); ++i) {
        RECT tab = tabRect(i);
        if (i != active_) tab.top += 2;
        fillSolidRect(dc, &tab, getSysColor(COLOR_BTNSHADOW));
        RECT face{tab.left + 1, tab.top + 1, tab.right - 1, tab.bottom};
        fillSolidRect(dc, &face, i == active_ ? getSysColor(COLOR_BTNHIGHLIGHT) : getSysColor(COLOR_BTNFACE));
        const std::string& text = page(i)->caption();
        drawText(dc, text.c_str(), static_cast<int>(text.size()), &face, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (i == active_ && getFocus() == strip) {
            const RECT mark{face.left + 2, face.top + 2, face.right - 2, face.bottom - 1};
            drawFocusRect(dc, &mark);
        }
    }
    selectObject(dc, oldFont);
    endPaint(strip, info);
}

LRESULT PropertySheet::tabStripMessage(Hwnd strip, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
        const auto key = static_cast<int>(wParam);
        const int step = key == VK_LEFT || key == VK_UP ? -1 : key == VK_RIGHT || key == VK_DOWN ? 1 : 0;
        // The arrows stop at the first and the last tab.
        if (step != 0 && active_ + step >= 0 && active_ + step < pageCount()) setActivePage(active_ + step);
        return 0;
    }
    case WM_LBUTTONDOWN:
        for (int i = 0; i < pageCount(); ++i) {
            if (ptInRect(tabRect(i), POINT{xFromLParam(lParam), yFromLParam(lParam)})) {
                setFocus(strip);
                if (isWindow(strip)) setActivePage(i);
                break;
            }
        }
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        invalidateRect(strip, nullptr, true);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paintTabs(strip);
        return 0;
    case WM_NCDESTROY:
        if (tabs_ == strip) tabs_ = 0;
        return defWindowProc(strip, message, wParam, lParam);
    default:
        return defWindowProc(strip, message, wParam, lParam);
    }
}

bool PropertySheet::sheetKey(const Msg& message) {
    if (message.message != WM_KEYDOWN || getKeyState(VK_CONTROL) >= 0 || pageCount() == 0) return false;
    int step = 0;
    switch (static_cast<int>(message.wParam)) {
    case VK_TAB: step = getKeyState(VK_SHIFT) < 0 ? -1 : 1; break;
    case VK_NEXT: step = 1; break;
    case VK_PRIOR: step = -1; break;
    default: return false;
    }
    const int count = pageCount();
    setActivePage(((active_ + step) % count + count) % count);
    return true;
}

LRESULT PropertySheet::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case PSM_PRESSBUTTON:
        pressButton(wParam);
        return 0;
    case PSM_ISDIALOGMESSAGE:
        return lParam != 0 && sheetKey(*reinterpret_cast<const Msg*>(lParam)) ? 1 : 0;
    case PSM_CHANGED:
    case PSM_UNCHANGED:
        updateApplyButton();
        return 0;
    case WM_COMMAND: {
        const int id = loWord(wParam);
        if (id == ID_APPLY_NOW) {
            pressButton(PSBTN_APPLYNOW);
        } else if (id == IDOK || id == IDCANCEL) {
            if (pressButton(id == IDOK ? PSBTN_OK : PSBTN_CANCEL)) {
                sendMessage(getParent(hwnd()), WM_COMMAND, makeWParam(id, BN_CLICKED), static_cast<LPARAM>(hwnd()));
            }
        }
        return 0;
    }
    case WM_SIZE: {
        const int width = loWord(static_cast<WPARAM>(lParam));
        const int height = hiWord(static_cast<WPARAM>(lParam));
        if (tabs_ != 0) moveWindow(tabs_, 0, 0, width, tabHeight + 2, true);
        const int top = height - buttonStripHeight + (buttonStripHeight - buttonHeight) / 2;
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
