#include "tests/dialogs/text_fit.h"

#include <optional>
#include <sstream>

#include "app/dialogs/control_messages.h"
#include "graphics_plugin_abi.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/drawing.h"
#include "platform/gui.h"
#include "platform/messaging.h"

namespace corvane::text_fit {

using namespace platform;

namespace {

// Where the parts of a control's box go that are not its text.
constexpr int kCheckMarkRoom = 13 + 4;  // the box and the gap before the label
constexpr int kButtonEdge = 2;          // the raised face's edge on each side
constexpr int kAddIconRoom = 37;        // the plus icon before an add button's caption
constexpr int kTitleBarId = 2000;
constexpr int kTitleTextRightGap = 20;
constexpr int kTitleTextGapAfterMenu = 5;
constexpr int kComboTextLeft = 4;
constexpr int kComboArrowWidth = 18;

// The caption and style an owner-drawn button was last drawn with.
struct DrawnButton {
    std::string caption;
    int32_t style = 0;
};
std::optional<DrawnButton> lastDrawn;

void noteButton(ButtonDrawInfo* info) {
    lastDrawn = DrawnButton{info->caption != nullptr ? info->caption : "", info->style};
}

// Asks the button's parent to draw it into a scratch bitmap; what it handed
// the graphics plug-in is noted instead of drawn.
std::optional<DrawnButton> drawnLook(Hwnd button, GraphicsHost& graphics) {
    GraphicsPlugin* real = graphics.active();
    if (real == nullptr) return std::nullopt;
    GraphicsPlugin noting = *real;
    noting.DrawButton = noteButton;
    graphics.use(&noting);
    lastDrawn.reset();
    const RECT client = getClientRect(button);
    const Hdc screen = getDC(button);
    const Hdc memory = createCompatibleDc(screen);
    const Hbitmap bitmap = createCompatibleBitmap(screen, std::max<int>(1, client.right), std::max<int>(1, client.bottom));
    const Hgdiobj old = selectObject(memory, bitmap);
    DrawItemInfo item;
    item.ctlType = ODT_BUTTON;
    item.ctlId = static_cast<UINT>(getDlgCtrlId(button));
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = isWindowEnabled(button) ? 0 : ODS_DISABLED;
    item.hwndItem = button;
    item.hdc = memory;
    item.rcItem = client;
    sendMessage(getParent(button), WM_DRAWITEM, static_cast<WPARAM>(item.ctlId), reinterpret_cast<LPARAM>(&item));
    selectObject(memory, old);
    deleteObject(bitmap);
    deleteDc(memory);
    releaseDC(button, screen);
    graphics.use(real);
    return lastDrawn;
}

// The font the graphics plug-in gives windows: its window font, which its
// buttons' captions are drawn in as well (the button font is made with the
// same face, cell height and weight).
Hfont skinFont(GraphicsHost& graphics) {
    WindowSpec params;
    params.style = WS_POPUP;
    const Hwnd scratch = createWindow(params, [](Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        return defWindowProc(hwnd, message, wParam, lParam);
    });
    graphics.setWindowFont(static_cast<CvHandle>(scratch));
    const auto font = static_cast<Hfont>(sendMessage(scratch, WM_GETFONT, 0, 0));
    destroyWindow(scratch);
    return font != 0 ? font : static_cast<Hfont>(getStockObject(DEFAULT_GUI_FONT));
}

Hfont fontOf(Hwnd control) {
    const auto font = static_cast<Hfont>(sendMessage(control, WM_GETFONT, 0, 0));
    return font != 0 ? font : static_cast<Hfont>(getStockObject(DEFAULT_GUI_FONT));
}

// The extent of text as DrawText lays it out in font: on one line, or
// broken between words within width.
SIZE extentOf(Hfont font, const std::string& text, std::uint32_t format, int width) {
    const Hdc dc = createCompatibleDc(0);
    const Hgdiobj old = selectObject(dc, font);
    RECT rect{0, 0, width, 0};
    drawText(dc, text.c_str(), static_cast<int>(text.size()), &rect, format | DT_CALCRECT);
    selectObject(dc, old);
    deleteDc(dc);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

bool isEmpty(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

class Walk {
public:
    Walk(Hwnd window, GraphicsHost& graphics) : window_(window), graphics_(graphics), skinFont_(skinFont(graphics)) {}

    std::vector<CutText> run() {
        checkTitleBar();
        for (const Hwnd control : enumChildWindows(window_)) {
            if (!isWindowVisible(control) || isEmpty(getClientRect(control))) continue;
            check(control);
        }
        return std::move(cuts_);
    }

private:
    void check(Hwnd control) {
        Window* object = windowFromHandle(control);
        if (dynamic_cast<StaticLabel*>(object) != nullptr) {
            checkLabel(control);
        } else if (dynamic_cast<Button*>(object) != nullptr) {
            checkButton(control);
        } else if (auto* sheet = dynamic_cast<PropertySheet*>(object)) {
            checkTabs(control, *sheet);
        } else if (dynamic_cast<ComboBox*>(object) != nullptr) {
            checkComboItems(control);
        } else if (dynamic_cast<ListBox*>(object) != nullptr) {
            checkListRows(control);
        }
    }

    // The title text runs from beside the system-menu icon to 20 pixels
    // before the right edge, and ends in "..." where it is too long.
    void checkTitleBar() {
        const Hwnd bar = getDlgItem(window_, kTitleBarId);
        if (bar == 0) return;
        const RECT client = getClientRect(bar);
        const int width =
            client.right - kTitleTextRightGap - getSystemMetrics(SM_CXSIZE) - kTitleTextGapAfterMenu;
        expectFits(bar, "title bar", getWindowText(bar),
                   extentOf(skinFont_, getWindowText(bar), DT_SINGLELINE, 0), SIZE{width, client.bottom});
    }

    void checkLabel(Hwnd label) {
        const RECT client = getClientRect(label);
        const std::string text = getWindowText(label);
        expectFits(label, "label", text, extentOf(fontOf(label), text, DT_WORDBREAK, client.right),
                   SIZE{client.right, client.bottom});
    }

    void checkButton(Hwnd button) {
        const DWORD type = static_cast<DWORD>(getWindowLong(button, GWL_STYLE)) & BS_TYPEMASK;
        const RECT client = getClientRect(button);
        if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) {
            const std::string text = getWindowText(button);
            expectFits(button, "check box", text, extentOf(fontOf(button), text, DT_SINGLELINE, 0),
                       SIZE{client.right - kCheckMarkRoom, client.bottom});
            return;
        }
        const SIZE face{client.right - 2 * kButtonEdge, client.bottom - 2 * kButtonEdge};
        if (type != BS_OWNERDRAW) {
            const std::string text = getWindowText(button);
            expectFits(button, "button", text, extentOf(fontOf(button), text, DT_SINGLELINE, 0), face);
            return;
        }
        const std::optional<DrawnButton> drawn = drawnLook(button, graphics_);
        if (!drawn) {
            cuts_.push_back(CutText{windowName(button), controlName(button, "owner-drawn button"), getWindowText(button),
                                    {}, {}});
            cuts_.back().text += " (not drawn through the graphics host given)";
            return;
        }
        SIZE needed = extentOf(skinFont_, drawn->caption, DT_SINGLELINE, 0);
        switch (drawn->style) {
        case CV_BUTTON_TEXT_PLAIN:
        case CV_BUTTON_TEXT:
            break;
        case CV_BUTTON_ADD:
            needed.cx += kAddIconRoom;
            break;
        default:
            return;  // an icon or a glyph, no text
        }
        if (drawn->caption.empty()) return;
        expectFits(button, "button", drawn->caption, needed, face);
    }

    void checkTabs(Hwnd sheetWindow, const PropertySheet& sheet) {
        for (int i = 0; i < sheet.pageCount(); ++i) {
            const RECT tab = sheet.tabRect(i);
            const std::string& caption = sheet.page(i)->caption();
            expectFits(sheetWindow, "tab " + std::to_string(i), caption,
                       extentOf(fontOf(sheetWindow), caption, DT_SINGLELINE, 0),
                       SIZE{tab.right - tab.left - 2 * kButtonEdge, tab.bottom - tab.top});
        }
    }

    // The box shows the chosen item left of its arrow button.
    void checkComboItems(Hwnd combo) {
        const RECT client = getClientRect(combo);
        const int arrow = std::min<int>(client.bottom, kComboArrowWidth);
        const int count = static_cast<int>(sendMessage(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            std::string text(static_cast<std::size_t>(sendMessage(combo, CB_GETLBTEXTLEN, i, 0)), '\0');
            std::vector<char> buffer(text.size() + 1, '\0');
            sendMessage(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buffer.data()));
            text = buffer.data();
            expectFits(combo, "drop-down list item " + std::to_string(i), text,
                       extentOf(fontOf(combo), text, DT_SINGLELINE | DT_NOPREFIX, 0),
                       SIZE{client.right - 1 - arrow - 2 - kComboTextLeft, client.bottom});
        }
    }

    // An owner-drawn list without strings asks its parent for each row's text.
    void checkListRows(Hwnd list) {
        const int count = static_cast<int>(sendMessage(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            std::string text;
            sendMessage(getParent(list), WM_ROW_TEXT_WANTED, reinterpret_cast<WPARAM>(&text), static_cast<LPARAM>(i));
            RECT row{};
            sendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&row));
            expectFits(list, "list row " + std::to_string(i), text,
                       extentOf(fontOf(list), text, DT_SINGLELINE | DT_NOPREFIX, 0),
                       SIZE{row.right - row.left, row.bottom - row.top});
        }
    }

    void expectFits(Hwnd control, const std::string& kind, const std::string& text, SIZE needed, SIZE room) {
        if (text.empty() || (needed.cx <= room.cx && needed.cy <= room.cy)) return;
        cuts_.push_back(CutText{windowName(control), controlName(control, kind), text, needed, room});
    }

    std::string windowName(Hwnd control) const {
        std::string name = "\"" + getWindowText(window_) + "\"";
        for (Hwnd up = getParent(control); up != 0 && up != window_; up = getParent(up)) {
            if (auto* page = dynamic_cast<PropertyPage*>(windowFromHandle(up))) name += ", page \"" + page->caption() + "\"";
        }
        return name;
    }

    static std::string controlName(Hwnd control, const std::string& kind) {
        return kind + " (id " + std::to_string(getDlgCtrlId(control)) + ")";
    }

    Hwnd window_;
    GraphicsHost& graphics_;
    Hfont skinFont_;
    std::vector<CutText> cuts_;
};

}  // namespace

std::string describe(const CutText& cut) {
    std::ostringstream out;
    out << cut.window << ": " << cut.control << " \"" << cut.text << "\" needs " << cut.needed.cx << " x "
        << cut.needed.cy << " pixels, its box leaves " << cut.room.cx << " x " << cut.room.cy;
    return out.str();
}

std::string describe(const std::vector<CutText>& cuts) {
    std::string all;
    for (const CutText& cut : cuts) all += describe(cut) + "\n";
    return all;
}

std::vector<CutText> cutTexts(Hwnd window, GraphicsHost& graphics) { return Walk(window, graphics).run(); }

}  // namespace corvane::text_fit
