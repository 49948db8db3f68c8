/*
 * Runs a modal dialog that edits the name, value and security setting of one option in a list.
 * OnInitDialog checks the indices, sizes the window for the rows this option needs, has it
 * skinned, and then creates the controls and lays them out through the graphics plug-in. Name and
 * value live in the fields while the dialog is open and reach the record only in OnOK, so leaving
 * by another way keeps the old texts.
 */
#include "app/dialogs/edit_option.h"

#include <vector>

#include "app/skin/graphics_host.h"
#include "app/skin/skin_registry.h"
#include "platform/common_dialogs.h"
#include "platform/gui.h"
#include "platform/messaging.h"

namespace corvane {

using namespace platform;

namespace {

constexpr DWORD kLabelStyle = WS_CHILD | WS_VISIBLE;
constexpr DWORD kFieldStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
// Controls are created without a size; layout() gives them their places.
constexpr RECT kNoRoom{0, 0, 0, 0};

const char* const kEmptyNameText = "Please enter a name for the option: it is the text the phone shows for it.";
const char* const kLongPathText =
    "The path of that file is longer than 255 characters, more than an option can keep. "
    "Please choose a file with a shorter path.";

// At most kMaxTextBytes bytes of text, never cutting a character of
// several bytes in two.
std::string fitted(std::string text) {
    if (text.size() <= static_cast<std::size_t>(CEditOption::kMaxTextBytes)) return text;
    // text[cut] is the first byte to be dropped. While it is a UTF-8 continuation byte, the cut
    // moves back to the start of that character. With a limit of 255 and a two-byte character at
    // 254 and 255, the cut ends at 254 and the whole character goes.
    std::size_t cut = CEditOption::kMaxTextBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
    return text;
}

// An empty text counts as blank too, since nothing is found in it.
bool blank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

Hwnd makeLabel(StaticLabel& label, Hwnd parent, int id, const std::string& text) {
    return label.create(childWindowAt(parent, id, kLabelStyle, kNoRoom, text));
}

const char* valueLabelText(int32_t kind) {
    if (kind == ValueKind::Number) return "Enter a number:";
    if (kind == ValueKind::File) return "Pick a file:";
    return "Phone text";
}

}  // namespace

CEditOption::CEditOption(MenuEditingHost& host, int menuIndex, int optionIndex, OptionList& list, Hwnd owner)
    : MenuEditingDialog(host, popupTemplate(owner, kWidth, kBaseHeight)), menuIndex_(menuIndex),
      optionIndex_(optionIndex), list_(list) {}

// The dialog object lives only for this call; the result is what endDialog was given, IDOK after a
// successful OnOK.
std::intptr_t CEditOption::run(MenuEditingHost& host, int menuIndex, int optionIndex, OptionList& list, Hwnd owner) {
    CEditOption dialog(host, menuIndex, optionIndex, list, owner);
    return dialog.doModal(owner);
}

// Valid only once OnInitDialog has accepted the indices: the cast would turn a negative index into
// a huge one.
OptionRecord& CEditOption::record() const { return *list_.at(static_cast<std::size_t>(optionIndex_)); }

// A submenu option is edited like one without a value, so its dialog gets no extra height for a
// value row and the plug-in is told NoValue.
int32_t CEditOption::editedKind() const {
    const int32_t kind = record().ValueKind;
    return kind == ValueKind::Submenu ? ValueKind::NoValue : kind;
}

bool CEditOption::OnInitDialog() {
    // Checked before anything registers, so that a refused dialog leaves nothing behind.
    const auto menuCount = static_cast<int>(host().menuPlugins().size());
    if (menuIndex_ < 0 || menuIndex_ >= menuCount || optionIndex_ < 0 ||
        optionIndex_ >= static_cast<int>(list_.size())) {
        // The window already exists at this point, so it is destroyed before the exception leaves.
        destroy();
        throw InvalidArgumentError("the option editor was asked for an option that is not there");
    }
    beginInitialisation();
    // Read once and kept, so that the height below and the hidden row in layout() agree.
    singleUser_ = host().singleUserMode();
    const OptionRecord& option = record();
    const Hwnd self = hwnd();

    makeLabel(optionIdLabel_, self, kOptionIdLabel, textOf(option.ID));
    makeLabel(valueLabel_, self, kValueLabel, valueLabelText(editedKind()));

    const RECT outer = getWindowRect(self);
    // A single-user option without a value gets just the border and base height; a file option
    // with several users gets both extra rows.
    const int height = graphics().borderHeight() + kBaseHeight + (singleUser_ ? 0 : kSecurityRowHeight) +
                       (editedKind() == ValueKind::NoValue ? 0 : kValueRowHeight);
    moveWindow(self, outer.left, outer.top, kWidth, height, true);

    const std::string title = "Edit option - " + textOf(option.ID);
    host().skins().SkinDialog(self, title, false);
    setWindowText(self, title);

    createControls();
    security_.show(record().SecurityRequired);
    layout();
    return true;
}

void CEditOption::createControls() {
    const Hwnd self = hwnd();
    const OptionRecord& option = record();
    nameField_.create(kFieldStyle, kNoRoom, self, kNameField, textOf(option.Name));
    valueField_.create(kFieldStyle, kNoRoom, self, kValueField, textOf(option.Value));
    // Typing stops where the record's fields end.
    sendMessage(nameField_.hwnd(), EM_SETLIMITTEXT, kMaxTextBytes, 0);
    sendMessage(valueField_.hwnd(), EM_SETLIMITTEXT, kMaxTextBytes, 0);
    // Read back from the fields instead of copied from the record: OnOK then compares two texts
    // that went through the same control, and a change made by the control itself does not pass
    // for an edit.
    nameShown_ = getWindowText(nameField_.hwnd());
    valueShown_ = getWindowText(valueField_.hwnd());
    browse_.create("&Browse", CCustomButton::kDialogStyle, kNoRoom, self, kBrowse);
    ok_.create("&OK", CCustomButton::kDialogStyle, kNoRoom, self, IDOK);
    cancel_.create("&Cancel", CCustomButton::kDialogStyle, kNoRoom, self, IDCANCEL);
    for (Hwnd control : {nameField_.hwnd(), valueField_.hwnd(), optionIdLabel_.hwnd(), valueLabel_.hwnd()}) {
        giveSkinFont(control);
    }
    security_.create(self, graphics());
}

void CEditOption::layout() {
    // Without the OK button the controls are not there yet, and there is nothing to place.
    if (ok_.hwnd() == 0) return;
    // By layout index: 1 OK, 2 Cancel, 3 value label, 4 value field, 5 name
    // field, 6 option id label, 7 Browse, 8 check box, 9 its label, 10 level field.
    const Hwnd controls[11] = {0,
                               ok_.hwnd(),
                               cancel_.hwnd(),
                               valueLabel_.hwnd(),
                               valueField_.hwnd(),
                               nameField_.hwnd(),
                               optionIdLabel_.hwnd(),
                               browse_.hwnd(),
                               security_.box(),
                               security_.label(),
                               security_.field()};
    std::vector<CvRect> rects(11);
    rects[0] = layoutArea();
    // Slot 0 holds the area and has no window, so this loop and the one that moves the controls
    // start at 1.
    for (std::size_t i = 1; i < rects.size(); ++i) rects[i] = clientRectOf(controls[i]);
    OptionEditLayout extra{};
    extra.valueKind = editedKind();
    extra.hideBottomRow = singleUser_ ? 1 : 0;
    LayoutRectList list{rects.data(), static_cast<int32_t>(rects.size())};
    graphics().layoutDialog(CV_LAYOUT_OPTION_EDITOR, &list, &extra);
    for (std::size_t i = 1; i < rects.size(); ++i) place(controls[i], rects[i]);
}

void CEditOption::browse() {
    const OptionRecord& option = record();
    const std::string filter = option.FileFilter != nullptr ? option.FileFilter : kDefaultFileFilter;
    FileDialog dialog(true, kDefaultFileExtension, getWindowText(valueField_.hwnd()), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                      filter, hwnd());
    // A file dialog that was cancelled leaves the value as it was.
    if (dialog.doModal() != IDOK || !isWindow(valueField_.hwnd())) return;
    // A path that is too long is refused, not cut, because a shortened path would name another
    // file. Both fields keep their texts.
    if (dialog.pathName().size() > static_cast<std::size_t>(kMaxTextBytes)) {
        messageBox(hwnd(), kLongPathText, "", MB_OK | MB_ICONWARNING);
        return;
    }
    setWindowText(valueField_.hwnd(), dialog.pathName());
    // The file's title replaces whatever name was there; as a mere label it may be shortened.
    setWindowText(nameField_.hwnd(), fitted(dialog.fileTitle()));
}

void CEditOption::OnOK() {
    const std::string name = getWindowText(nameField_.hwnd());
    // Checked before the record is touched: a blank name leaves both texts unchanged and the
    // dialog open, with the focus back in the name field.
    if (blank(name)) {
        messageBox(hwnd(), kEmptyNameText, "", MB_OK | MB_ICONWARNING);
        if (isWindow(nameField_.hwnd())) setFocus(nameField_.hwnd());
        return;
    }
    OptionRecord& option = record();
    // A text left as it was shown keeps the record's own bytes, also those
    // the field could not show as they are.
    if (name != nameShown_) setText(option.Name, fitted(name));
    const std::string value = getWindowText(valueField_.hwnd());
    if (value != valueShown_) setText(option.Value, fitted(value));
    endDialog(IDOK);
}

bool CEditOption::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (security_.onCommand(wParam)) return true;
    // The id is in the low word. A keyboard click adds BN_CLICKED, which is 0, in the high word,
    // so it lands in the same case as a mouse click.
    switch (loWord(wParam)) {
    case kBrowse:
        browse();
        return true;
    default:
        return MenuEditingDialog::OnCommand(wParam, lParam);
    }
}

// False tells the caller that the item is none of these three buttons. OK gets the single colour
// 0xCCFFCC at rest, and 0xCCFFCC followed by 0x33FF33 under the mouse.
bool CEditOption::drawButton(const DrawItemInfo& item) {
    ButtonLook look;
    const CCustomButton* button = CCustomButton::fromHandle(item.hwndItem);
    const bool hot = button != nullptr && button->hover();
    switch (static_cast<int>(item.ctlId)) {
    case IDOK: look.colours = buttonColours(0xCCFFCC, 0x33FF33, hot); break;
    case IDCANCEL: look.colours = buttonColours(0xCCCCFF, 0x3333FF, hot); break;
    case kBrowse:
        look.colours = buttonColours(0xCCFFCC, 0x33FF33, hot);
        look.style = CV_BUTTON_FOLDER;
        break;
    default: return false;
    }
    look.caption = getWindowText(item.hwndItem);
    paintCustomButton(item, look, graphics());
    return true;
}

}  // namespace corvane
