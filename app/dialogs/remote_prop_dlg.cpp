#include "app/dialogs/remote_prop_dlg.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "app/dialogs/control_messages.h"
#include "app/dialogs/edit_option.h"
#include "app/skin/graphics_host.h"
#include "app/skin/skin_registry.h"
#include "menu/execute_option.h"
#include "platform/drawing.h"
#include "platform/gui.h"
#include "platform/messaging.h"

namespace corvane {

using namespace platform;

namespace {

// The empty pop-up template the main window is made from too: 338 × 202
// dialog units of its 8-point font, in pixels.
constexpr int kTemplateWidth = 507;
constexpr int kTemplateHeight = 328;
// The first sizing takes this much off each side.
constexpr int kNarrowing = 10;

constexpr RECT kNoRoom{0, 0, 0, 0};

// Button colours (0x00BBGGRR): the light one, and the strong one while hot.
struct Colours {
    uint32_t light;
    uint32_t strong;
};
constexpr Colours kGreen{0xCCFFCC, 0x33FF33};
constexpr Colours kRed{0xCCCCFF, 0x3333FF};
constexpr Colours kYellowGreen{0xEEFF99, 0x99FF00};
constexpr Colours kDarkGrey{0x333333, 0x666666};
constexpr Colours kRemoveGrey{0xBBBBBB, 0xFFFFFF};

std::string nameCaption(const OptionRecord& record) {
    const bool named = record.ValueKind == ValueKind::File || record.PhoneKind == PhoneKind::List || record.AddOption;
    return named ? textOf(record.Name) : textOf(record.ID);
}

// A row button's window text is the option's name, which the drawing never
// shows; its ampersands are doubled so that a name like "Tom & Jerry" is no
// keyboard shortcut (the Space key would click that row from anywhere).
std::string withoutMnemonic(const std::string& name) {
    std::string text;
    for (char c : name) {
        text += c;
        if (c == '&') text += '&';
    }
    return text;
}

bool hasEmptySubmenu(const OptionRecord& record) {
    const MenuPage* page = pageOf(record);
    return page != nullptr && page->Entries.empty();
}

// Centred over the owner (over the screen without one), and kept on the screen.
POINT centredOver(Hwnd owner, int width, int height) {
    const int screenWidth = getSystemMetrics(SM_CXSCREEN);
    const int screenHeight = getSystemMetrics(SM_CYSCREEN);
    RECT over{0, 0, screenWidth, screenHeight};
    if (owner != 0) over = getWindowRect(owner);
    int x = over.left + ((over.right - over.left) - width) / 2;
    int y = over.top + ((over.bottom - over.top) - height) / 2;
    x = std::max(0, std::min(x, screenWidth - width));
    y = std::max(0, std::min(y, screenHeight - height));
    return POINT{x, y};
}

}  // namespace

CRemotePropDlg::CRemotePropDlg(MenuEditingHost& host, int menuIndex, std::string path, Hwnd owner)
    : MenuEditingDialog(host, popupTemplate(owner, kTemplateWidth, kTemplateHeight)), menuIndex_(menuIndex),
      path_(std::move(path)) {}

void CRemotePropDlg::run(MenuEditingHost& host, int menuIndex, const std::string& path, Hwnd owner) {
    CRemotePropDlg dialog(host, menuIndex, path, owner);
    dialog.doModal(owner);
}

MenuPlugin& CRemotePropDlg::menu() const { return *host().menuPlugins().at(static_cast<std::size_t>(menuIndex_)); }

int CRemotePropDlg::firstUserRow() const {
    // A level that allows adding but names no first user row would make
    // every row a user row without a remove button to match: then the
    // options the user adds simply stay, like the plug-in's own.
    const int32_t first = firstUserOptionOf(menu(), path_);
    return canAddOf(menu(), path_) != 0 && first >= 0 ? first : -1;
}

bool CRemotePropDlg::OnInitDialog() {
    // Checked before anything registers, so that a refused dialog leaves nothing behind.
    if (menuIndex_ < 0 || menuIndex_ >= static_cast<int>(host().menuPlugins().size())) {
        destroy();
        throw InvalidArgumentError("the menu editor was asked for a menu that is not there");
    }
    beginInitialisation();
    const Hwnd self = hwnd();
    MenuPlugin& plugin = menu();

    std::string title;
    if (path_.empty()) {
        list_ = &plugin.Options;
        title = plugin.Name + " properties";
    } else {
        list_ = &entriesOf(plugin, path_);
        title = plugin.Name + " - " + path_;
    }
    setWindowText(self, title);

    // Every record of the list has its row: the list is this level's by
    // construction, and a record without buttons would put every later
    // row's buttons onto the wrong record.
    for (std::size_t row = 0; row < list_->size(); ++row) addRowButtons(row);
    if (canAddOf(plugin, path_) != 0) {
        addButton_ = std::make_unique<CCustomButton>();
        addButton_->create("Add button", CCustomButton::kDialogStyle, kNoRoom, self, kAddButton);
    }

    security_.create(self, graphics());

    scrollBar_.create(childWindowAt(self, kScrollBar, WS_CHILD | SBS_VERT | SBS_RIGHTALIGN, kNoRoom));
    showWindow(scrollBar_.hwnd(), SW_SHOW);

    // The level is stored as it is typed, as the option editor stores an option's.
    security_.show(plugin.SecurityRequired);
    security_.levelField().setDigitsOnly(true);

    sizeToRows();
    host().skins().SkinDialog(self, title, false);
    layout();
    return true;
}

void CRemotePropDlg::addRowButtons(std::size_t row) {
    const Hwnd self = hwnd();
    const std::string name = withoutMnemonic(textOf((*list_)[row]->Name));
    auto nameButton = std::make_unique<CCustomButton>();
    nameButton->create(name, CCustomButton::kDialogStyle, kNoRoom, self,
                       kNameButton + static_cast<int>(nameButtons_.size()));
    nameButtons_.push_back(std::move(nameButton));
    auto onOff = std::make_unique<CCustomButton>();
    onOff->create(name, CCustomButton::kDialogStyle, kNoRoom, self, kOnOffButton + static_cast<int>(onOffButtons_.size()));
    onOffButtons_.push_back(std::move(onOff));
    if (isUserRow(row)) {
        auto remove = std::make_unique<CCustomButton>();
        remove->create(name, CCustomButton::kDialogStyle, kNoRoom, self,
                       kRemoveButton + static_cast<int>(removeButtons_.size()));
        removeButtons_.push_back(std::move(remove));
    }
}

void CRemotePropDlg::sizeToRows() {
    const Hwnd self = hwnd();
    RECT rect = getWindowRect(self);
    if (!narrowed_) {
        rect.left += kNarrowing;
        rect.right -= kNarrowing;
        narrowed_ = true;
    }
    const auto count = static_cast<int>(list_->size());
    const int rows = count <= kPageRows ? kRowHeight * count : kRowHeight * kPageRows;
    const int security = host().singleUserMode() ? 0 : kSecurityRowHeight;
    const int add = addButton_ != nullptr ? kAddRowHeight : 0;
    const int width = rect.right - rect.left;
    const int height = graphics().borderHeight() + rows + security + add;
    moveWindow(self, rect.left, rect.top, width, height, true);
    const POINT at = centredOver(getParent(self), width, height);
    moveWindow(self, at.x, at.y, width, height, true);
    layout();
}

void CRemotePropDlg::layout() {
    if (security_.box() == 0) return;
    const std::size_t count = std::min(list_->size(), std::min(nameButtons_.size(), onOffButtons_.size()));
    const int firstUser = firstUserRow();
    const bool scrolling = list_->size() > static_cast<std::size_t>(kPageRows);

    std::vector<CvRect> rects(6);
    rects[0] = layoutArea();
    if (addButton_ != nullptr) rects[5] = clientRectOf(addButton_->hwnd());
    for (std::size_t row = 0; row < count; ++row) {
        rects.push_back(clientRectOf(nameButtons_[row]->hwnd()));
        rects.push_back(clientRectOf(onOffButtons_[row]->hwnd()));
        if (isUserRow(row)) {
            const std::size_t remove = row - static_cast<std::size_t>(firstUser);
            rects.push_back(remove < removeButtons_.size() ? clientRectOf(removeButtons_[remove]->hwnd()) : CvRect{});
        }
    }
    rects[1] = clientRectOf(security_.box());
    rects[2] = clientRectOf(security_.label());
    rects[3] = clientRectOf(security_.field());

    // The range is set before the first visible row is taken from the bar:
    // after a removal the bar's clamped position is the one that fills the page.
    firstVisible_ = 0;
    const bool showLastRow = std::exchange(showLastRow_, false);
    if (scrolling) {
        ScrollInfo info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
        info.nMin = 0;
        info.nMax = static_cast<int>(list_->size()) - 1;
        info.nPage = kPageRows;
        info.nPos = thumbPosition_ != -1 ? thumbPosition_ : getScrollPos(scrollBar_.hwnd(), SB_CTL);
        if (showLastRow) info.nPos = info.nMax;  // the bar takes it to the last page
        firstVisible_ = setScrollInfo(scrollBar_.hwnd(), SB_CTL, info, true);
    }
    rects[4] = clientRectOf(scrollBar_.hwnd());

    OptionListLayout extra{};
    extra.header = addButton_ != nullptr ? 1 : 0;
    extra.firstThreePartRow = firstUser >= 0 ? firstUser : std::numeric_limits<int32_t>::max();
    extra.hideBottomRow = host().singleUserMode() ? 1 : 0;
    extra.scrolling = scrolling ? 1 : 0;
    extra.pageRows = kPageRows;
    extra.firstVisibleRow = firstVisible_;
    LayoutRectList list{rects.data(), static_cast<int32_t>(rects.size())};
    graphics().layoutDialog(CV_LAYOUT_MENU_EDITOR, &list, &extra);

    place(security_.box(), rects[1]);
    place(security_.field(), rects[3]);
    place(security_.label(), rects[2]);
    // A level that fits needs no scroll bar: it would only cover the rows.
    if (scrolling) {
        place(scrollBar_.hwnd(), rects[4]);
    } else {
        showWindow(scrollBar_.hwnd(), SW_HIDE);
    }
    if (addButton_ != nullptr) place(addButton_->hwnd(), rects[5]);
    std::size_t index = 6;
    for (std::size_t row = 0; row < count; ++row) {
        place(nameButtons_[row]->hwnd(), rects[index++]);
        place(onOffButtons_[row]->hwnd(), rects[index++]);
        if (isUserRow(row)) {
            const std::size_t remove = row - static_cast<std::size_t>(firstUser);
            if (remove < removeButtons_.size()) place(removeButtons_[remove]->hwnd(), rects[index]);
            ++index;
        }
    }
    host().skins().RepositionSkin(hwnd());
}

void CRemotePropDlg::openRow(std::size_t row) {
    const OptionRecord& option = *(*list_)[row];
    // Only the menu's own options open a level of their own: the menu tree
    // has no level below a submenu's entries, so such an entry is edited in
    // the option editor (its name and level) instead.
    const bool opensLevel = path_.empty() && option.ValueKind == ValueKind::Submenu &&
                            findSubmenu(menu(), textOf(option.ID)) != nullptr;
    try {
        if (opensLevel) {
            run(host(), menuIndex_, textOf(option.ID), hwnd());
        } else {
            CEditOption::run(host(), menuIndex_, static_cast<int>(row), *list_, hwnd());
        }
    } catch (const InvalidArgumentError&) {
        // The list is this dialog's own and cannot have shrunk meanwhile; a
        // refused editor has shown nothing and changed nothing.
    }
    if (isWindow(hwnd())) invalidateRect(hwnd(), nullptr, true);
}

void CRemotePropDlg::switchRow(std::size_t row) {
    OptionRecord& option = *(*list_)[row];
    option.Active = option.Active ? 0 : 1;
    const int32_t partner = option.LinkedIndex;
    if (partner >= 0 && static_cast<std::size_t>(partner) < list_->size()) {
        (*list_)[static_cast<std::size_t>(partner)]->Active = option.Active;
        repaintRow(static_cast<std::size_t>(partner));
    }
    repaintRow(row);
}

void CRemotePropDlg::removeUserRow(std::size_t userRow) {
    const int firstUser = firstUserRow();
    if (firstUser < 0) return;
    const std::size_t position = static_cast<std::size_t>(firstUser) + userRow;
    if (position >= list_->size() || removeButtons_.empty()) return;
    eraseOption(*list_, position);
    // The rows are slots: the last one of each kind goes. The clicked button
    // may be among them and is still handling its click, so its object is
    // kept until the dialog goes.
    for (auto* buttons : {&nameButtons_, &onOffButtons_, &removeButtons_}) {
        std::unique_ptr<CCustomButton> last = std::move(buttons->back());
        buttons->pop_back();
        last->destroy();
        retired_.push_back(std::move(last));
    }
    sizeToRows();
    invalidateRect(hwnd(), nullptr, true);
}

void CRemotePropDlg::addOption() {
    OptionRecord* added = addUserOption(menu(), path_);
    if (added == nullptr) return;
    const std::size_t position = list_->size() - 1;
    added->Index = static_cast<int32_t>(position);
    // Phones are served while the editor is open: the option is offered to
    // them once the user has confirmed it.
    const uint8_t active = added->Active;
    added->Active = 0;
    std::intptr_t result = IDCANCEL;
    try {
        result = CEditOption::run(host(), menuIndex_, static_cast<int>(position), *list_, hwnd());
    } catch (const InvalidArgumentError&) {
        result = IDCANCEL;
    }
    if (result != IDOK || !isWindow(hwnd())) {
        if (!list_->empty() && list_->back().get() == added) list_->pop_back();
        return;
    }
    added->Active = active;
    addRowButtons(position);
    // The new option is shown: a level that scrolls goes to its end.
    showLastRow_ = true;
    sizeToRows();
    invalidateRect(hwnd(), nullptr, true);
}

void CRemotePropDlg::onDragged(const POINT& cursor, const CCustomButton* source) {
    std::size_t from = nameButtons_.size();
    for (std::size_t row = 0; row < nameButtons_.size(); ++row) {
        if (nameButtons_[row].get() == source) from = row;
    }
    if (from >= nameButtons_.size() || from >= list_->size()) return;
    std::size_t to = nameButtons_.size();
    for (std::size_t row = 0; row < nameButtons_.size() && row < list_->size(); ++row) {
        if (row != from && ptInRect(getWindowRect(nameButtons_[row]->hwnd()), cursor)) to = row;
    }
    if (to >= nameButtons_.size()) return;  // over nothing, or over itself
    // The plug-in's own options and the ones the user added stay apart.
    const int32_t split = firstUserOptionOf(menu(), path_);
    if (split >= 0 && ((static_cast<int32_t>(from) < split) != (static_cast<int32_t>(to) < split))) return;

    (*list_)[from]->Index = static_cast<int32_t>(to);
    nameButtons_[from]->ReleasePress();
    repaintRow(from);
    if (to > from) {
        for (std::size_t row = to; row > from; --row) {
            --(*list_)[row]->Index;
            repaintRow(row);
        }
    } else {
        for (std::size_t row = to; row < from; ++row) {
            ++(*list_)[row]->Index;
            repaintRow(row);
        }
    }
    nameButtons_[to]->StartPress(false);
    sortOptions(menu());
}

void CRemotePropDlg::onScroll(int code, int position, Hwnd bar) {
    if (bar != scrollBar_.hwnd() || bar == 0) return;
    thumbPosition_ = -1;
    eraseAllowed_ = false;
    ScrollInfo info;
    info.fMask = SIF_ALL;
    getScrollInfo(bar, SB_CTL, info);
    int next = info.nPos;
    switch (code) {
    case SB_LINEUP: next = info.nPos - 1; break;
    case SB_LINEDOWN: next = info.nPos + 1; break;
    case SB_PAGEUP: next = info.nPos - kPageStep; break;
    case SB_PAGEDOWN: next = info.nPos + kPageStep; break;
    case SB_TOP: next = info.nMin; break;
    case SB_BOTTOM: next = info.nMax; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: thumbPosition_ = position; break;
    default: break;  // SB_ENDSCROLL
    }
    if (next != info.nPos) setScrollPos(bar, SB_CTL, next, true);  // the bar keeps it within its range
    layout();
    eraseAllowed_ = true;
}

void CRemotePropDlg::onWheel(int delta) {
    const Hwnd bar = scrollBar_.hwnd();
    // A level that fits has nothing to scroll.
    if (bar == 0 || !isWindowVisible(bar)) return;
    wheelTurned_ += delta;
    while (wheelTurned_ >= WHEEL_DELTA) {
        wheelTurned_ -= WHEEL_DELTA;
        onScroll(SB_LINEUP, 0, bar);
    }
    while (wheelTurned_ <= -WHEEL_DELTA) {
        wheelTurned_ += WHEEL_DELTA;
        onScroll(SB_LINEDOWN, 0, bar);
    }
}

void CRemotePropDlg::tryOut(WPARAM id) {
    if (id < static_cast<WPARAM>(kNameButton)) return;
    const std::size_t row = id - static_cast<WPARAM>(kNameButton);
    if (row >= nameButtons_.size() || row >= list_->size()) return;
    // The path a phone picks the option by: an added option carries its
    // Index, an entry of a submenu its parent's ID, so that exactly this
    // option is carried out.
    const std::string value = phoneValue(*(*list_)[row]);
    executeOption(menu(), path_.empty() ? value : path_ + "/" + value, {}, kTryOutSecurity);
}

void CRemotePropDlg::repaintRow(std::size_t row) {
    if (row < nameButtons_.size()) invalidateRect(nameButtons_[row]->hwnd(), nullptr, true);
    if (row < onOffButtons_.size()) invalidateRect(onOffButtons_[row]->hwnd(), nullptr, true);
    const int firstUser = firstUserRow();
    if (isUserRow(row)) {
        const std::size_t remove = row - static_cast<std::size_t>(firstUser);
        if (remove < removeButtons_.size()) invalidateRect(removeButtons_[remove]->hwnd(), nullptr, true);
    }
}

bool CRemotePropDlg::drawButton(const DrawItemInfo& item) {
    const CCustomButton* button = CCustomButton::fromHandle(item.hwndItem);
    const bool hot = button != nullptr && button->hover();
    ButtonLook look;
    const auto paint = [&](Colours colours) {
        look.colours = buttonColours(colours.light, colours.strong, hot);
        paintCustomButton(item, look, graphics());
        return true;
    };
    const int id = static_cast<int>(item.ctlId);
    if (id == kAddButton && addButton_ != nullptr) {
        const OptionRecord addTemplate = addTemplateOf(menu(), path_);
        look.caption = addTemplate.AddCaption != nullptr ? addTemplate.AddCaption : kDefaultAddCaption;
        look.style = CV_BUTTON_ADD;
        return paint(kGreen);
    }
    const auto rowOf = [&](int first, std::size_t count) -> std::size_t {
        if (id < first || static_cast<std::size_t>(id - first) >= count) return count;
        return static_cast<std::size_t>(id - first);
    };
    const std::size_t rows = std::min(list_->size(), nameButtons_.size());
    if (const std::size_t row = rowOf(kNameButton, rows); row < rows) {
        const OptionRecord& option = *(*list_)[row];
        look.caption = nameCaption(option);
        look.style = CV_BUTTON_TEXT;
        if (hasEmptySubmenu(option)) {
            look.caption += " <EMPTY>";
            look.textColour = 0xFFFFFF;
            return paint(kDarkGrey);
        }
        if (!option.Active) return paint(kRed);
        if (option.PhoneKind == PhoneKind::Submenu) return paint(kYellowGreen);
        return paint(kGreen);
    }
    if (const std::size_t row = rowOf(kOnOffButton, rows); row < rows) {
        const bool active = (*list_)[row]->Active != 0;
        look.style = active ? CV_BUTTON_ON : CV_BUTTON_OFF;
        return paint(active ? kGreen : kRed);
    }
    if (const std::size_t remove = rowOf(kRemoveButton, removeButtons_.size()); remove < removeButtons_.size()) {
        look.style = CV_BUTTON_REMOVE;
        return paint(kRemoveGrey);
    }
    return false;
}

bool CRemotePropDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Buttons are told apart by their id alone, whatever the notification:
    // the second click of a double click is a click as well.
    const int id = loWord(wParam);
    const auto inRange = [id](int first, std::size_t count) {
        return id >= first && static_cast<std::size_t>(id - first) < count;
    };
    const std::size_t rows = std::min(list_ != nullptr ? list_->size() : 0, nameButtons_.size());
    if (inRange(kNameButton, rows)) {
        openRow(static_cast<std::size_t>(id - kNameButton));
        return true;
    }
    if (inRange(kOnOffButton, std::min(rows, onOffButtons_.size()))) {
        switchRow(static_cast<std::size_t>(id - kOnOffButton));
        return true;
    }
    if (inRange(kRemoveButton, removeButtons_.size())) {
        removeUserRow(static_cast<std::size_t>(id - kRemoveButton));
        return true;
    }
    if (security_.onCommand(wParam)) return true;
    switch (id) {
    case kAddButton:
        if (addButton_ != nullptr) addOption();
        return true;
    case IDOK:
        return true;  // Return closes nothing here
    case static_cast<int>(SC_CLOSE):
        postMessage(hwnd(), WM_CLOSE, 0, 0);
        return true;
    default:
        return MenuEditingDialog::OnCommand(wParam, lParam);  // Escape's Cancel closes the dialog
    }
}

LRESULT CRemotePropDlg::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_VSCROLL:
        onScroll(loWord(wParam), hiWord(wParam), static_cast<Hwnd>(lParam));
        return 0;
    case WM_MOUSEWHEEL:
        onWheel(wheelDeltaOf(wParam));
        return 0;
    case WM_BUTTON_DRAGGED:
        if (wParam != 0) onDragged(*reinterpret_cast<const POINT*>(wParam), reinterpret_cast<const CCustomButton*>(lParam));
        return 0;
    case WM_TRY_OPTION:
        tryOut(wParam);
        return 0;
    case WM_ERASEBKGND:
        if (!eraseAllowed_) return 1;  // a scroll step repaints the rows it moved
        return MenuEditingDialog::handleMessage(message, wParam, lParam);
    case WM_DESTROY: {
        const LRESULT result = MenuEditingDialog::handleMessage(message, wParam, lParam);
        for (auto* buttons : {&nameButtons_, &onOffButtons_, &removeButtons_}) {
            for (auto& button : *buttons) button->destroy();
        }
        if (addButton_ != nullptr) addButton_->destroy();
        return result;
    }
    default:
        return MenuEditingDialog::handleMessage(message, wParam, lParam);
    }
}

}  // namespace corvane
