#include "app/dialogs/options_users.h"

#include <algorithm>

#include "app/dialogs/control_messages.h"
#include "app/dialogs/dialog_layout.h"
#include "app/skin/graphics_host.h"
#include "platform/common_dialogs.h"
#include "platform/gui.h"
#include "platform/messaging.h"
#include "server/sessions.h"
#include "settings/atoi32.h"

namespace corvane {

using namespace platform;

namespace {

constexpr DWORD kLabelStyle = WS_CHILD | WS_VISIBLE;
constexpr DWORD kFieldStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kCheckBoxStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// LBS_NOTIFY makes the list report selection changes, which OnCommand needs to refill the fields.
// LBS_OWNERDRAWFIXED leaves the drawing of the rows to the program, as they have no text of their
// own.
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED |
                             LBS_NOINTEGRALHEIGHT;
constexpr RECT kNoPlace{0, 0, 0, 0};

// A password digest is 40 hex digits; anything else means none was set.
constexpr std::size_t kDigestLength = 40;

// An empty text counts as blank too, since the search finds nothing in it.
bool blank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

// "Anna" and "ANNA" are the same user here; sortUsers folds case in the same way.
bool sameName(const std::string& a, const std::string& b) { return lowerCaseAscii(a) == lowerCaseAscii(b); }

// A name the settings file would take for the single user's record when it
// reads the users back.
bool reservedName(const std::string& name) { return name == kSingleUserName; }

const std::string kReservedNameText =
    std::string(kSingleUserName) + " is the name the single user is stored under; please enter another username";

}  // namespace

COptionsUsers::COptionsUsers(OptionsHost& host) : PropertyPage("Users"), host_(host) {}

bool COptionsUsers::OnInitDialog() {
    PropertyPage::OnInitDialog();
    createControls();
    const PreferenceGroup& group = host_.programGroup();
    // Single-user mode is the default when the preference is missing. The box has to be set before
    // showFields, which reads the mode from it.
    setChecked(kSingleUserId, group.contains("Single user") ? group.lookup("Single user").Bool : true);
    single_ = host_.singleUser();
    const std::vector<UserRecord>& users = host_.users();
    entries_.clear();
    // Origin is the record's index in the main window's list; it stays with the entry when sorting
    // moves it.
    for (std::size_t i = 0; i < users.size(); ++i) entries_.push_back(Entry{users[i], i});
    resetRows();
    // Index entries_.size() is the new-user row: with three users the rows 0 to 2 are theirs and
    // row 3 is the new one. It stays last, so the sort below does not disturb this selection.
    sendMessage(list_.hwnd(), LB_SETCURSEL, entries_.size(), 0);
    showFields();
    sortUsers();
    layout();
    return true;
}

void COptionsUsers::createControls() {
    const Hwnd page = hwnd();
    nameLabel_.create(childWindowAt(page, kNameLabelId, kLabelStyle, kNoPlace, "User name"));
    passwordLabel_.create(childWindowAt(page, kPasswordLabelId, kLabelStyle, kNoPlace, "Password"));
    verifyLabel_.create(childWindowAt(page, kVerifyLabelId, kLabelStyle, kNoPlace, "Verify pass"));
    securityLabel_.create(childWindowAt(page, kSecurityLabelId, kLabelStyle, kNoPlace, "Security level"));
    name_.create(kFieldStyle, kNoPlace, page, kNameId);
    password_.create(kFieldStyle | ES_PASSWORD, kNoPlace, page, kPasswordId);
    verify_.create(kFieldStyle | ES_PASSWORD, kNoPlace, page, kVerifyId);
    security_.create(kFieldStyle, kNoPlace, page, kSecurityId);
    autoLogin_.create(childWindowAt(page, kAutoLoginId, kCheckBoxStyle, kNoPlace, "Allow auto-login with this user"));
    addUpdate_.create("&Add/update user", CCustomButton::kDialogStyle, kNoPlace, page, kAddUpdateId);
    delete_.create("&Delete user", CCustomButton::kDialogStyle, kNoPlace, page, kDeleteId);
    list_.create(kListStyle, WS_EX_CLIENTEDGE, kNoPlace, page, kListId);
    singleUser_.create(
        childWindowAt(page, kSingleUserId, kCheckBoxStyle, kNoPlace, "Single user; only password required"));
    for (const Hwnd control : {nameLabel_.hwnd(), passwordLabel_.hwnd(), verifyLabel_.hwnd(), securityLabel_.hwnd(),
                               name_.hwnd(), password_.hwnd(), verify_.hwnd(), security_.hwnd(), autoLogin_.hwnd(),
                               list_.hwnd(), singleUser_.hwnd()}) {
        host_.graphics().setWindowFont(control);
    }
}

void COptionsUsers::layout() {
    layoutControls(host_.graphics(), CV_LAYOUT_USERS_PAGE, getClientRect(hwnd()),
                   {nameLabel_.hwnd(), passwordLabel_.hwnd(), verifyLabel_.hwnd(), securityLabel_.hwnd(), name_.hwnd(),
                    password_.hwnd(), verify_.hwnd(), security_.hwnd(), autoLogin_.hwnd(), addUpdate_.hwnd(),
                    delete_.hwnd(), list_.hwnd(), singleUser_.hwnd()});
}

std::vector<UserRecord> COptionsUsers::users() const {
    std::vector<UserRecord> copies;
    // Gives the users as edited so far, in sorted order, whether or not they have been applied.
    for (const Entry& entry : entries_) copies.push_back(entry.User);
    return copies;
}

bool COptionsUsers::singleUserMode() const { return checked(kSingleUserId); }

// With nothing selected the list answers LB_ERR, which is -1 and so never equals the new-user
// row's index.
int COptionsUsers::selectedRow() const { return static_cast<int>(sendMessage(list_.hwnd(), LB_GETCURSEL, 0, 0)); }

bool COptionsUsers::checked(int id) const {
    return sendMessage(getDlgItem(hwnd(), id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void COptionsUsers::setChecked(int id, bool on) {
    sendMessage(getDlgItem(hwnd(), id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

std::string COptionsUsers::fieldText(int id) const { return getWindowText(getDlgItem(hwnd(), id)); }

void COptionsUsers::setFieldText(int id, const std::string& text) { setWindowText(getDlgItem(hwnd(), id), text); }

// One row per user and the new-user row; the rows hold no texts.
void COptionsUsers::resetRows() {
    sendMessage(list_.hwnd(), LB_RESETCONTENT, 0, 0);
    // The <= adds the extra row for a new user: no users give one row, three users give four.
    for (std::size_t i = 0; i <= entries_.size(); ++i) sendMessage(list_.hwnd(), LB_ADDSTRING, 0, 0);
}

// Refills the fields from the stored copies, so anything typed but not yet added or updated is
// lost. In single-user mode the name and level fields are disabled but keep their texts. When no
// branch fits the selected row, the fields stay as they are.
void COptionsUsers::showFields() {
    const bool single = singleUserMode();
    for (const Hwnd control : {list_.hwnd(), name_.hwnd(), nameLabel_.hwnd(), security_.hwnd(), securityLabel_.hwnd()}) {
        enableWindow(control, !single);
    }
    const int row = selectedRow();
    if (single) {
        // Only a digest is stored, so there is no password to show. This text stands for "leave it
        // as it is", and the update methods compare against it.
        setFieldText(kPasswordId, kUnchangedPassword);
        setFieldText(kVerifyId, kUnchangedPassword);
        setChecked(kAutoLoginId, single_.AutoLogin);
    } else if (isUserRow(row)) {
        const UserRecord& user = entries_[static_cast<std::size_t>(row)].User;
        setFieldText(kNameId, user.Name);
        setFieldText(kSecurityId, std::to_string(user.Security));
        setFieldText(kPasswordId, kUnchangedPassword);
        setFieldText(kVerifyId, kUnchangedPassword);
        setChecked(kAutoLoginId, user.AutoLogin);
    } else if (row == static_cast<int>(entries_.size())) {
        setFieldText(kNameId, kNamePlaceholder);
        setFieldText(kPasswordId, "");
        setFieldText(kVerifyId, "");
        setFieldText(kSecurityId, std::to_string(kNewUserSecurity));
        setChecked(kAutoLoginId, true);
    }
    enableWindow(delete_.hwnd(), !single && isUserRow(row));
}

void COptionsUsers::tell(const std::string& text, const std::string& caption, UINT type) {
    messageBox(getTopLevel(hwnd()), text, caption, type);
}

bool COptionsUsers::askYes(const std::string& text) {
    return messageBox(getTopLevel(hwnd()), text, "Are you sure?", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// True means go on: either there was nothing to ask or the user said yes. The empty case is tested
// first because it is also shorter than five: "" gets the first question, "abcd" the second,
// "abcde" none.
bool COptionsUsers::passwordQuestionsAnswered(const std::string& password) {
    if (password.empty()) return askYes("Allow password to be empty?");
    if (password.size() < 5) return askYes("User a short password? (Less than 5 chars)");
    return true;
}

void COptionsUsers::addOrUpdate() {
    const std::string password = fieldText(kPasswordId);
    const std::string verify = fieldText(kVerifyId);
    if (singleUserMode()) {
        updateSingleUser(password, verify);
    } else {
        const std::string name = fieldText(kNameId);
        const int row = selectedRow();
        if (row == static_cast<int>(entries_.size())) {
            addUser(name, lowerCaseAscii(password), lowerCaseAscii(verify));
        } else if (isUserRow(row)) {
            updateUser(static_cast<std::size_t>(row), name, lowerCaseAscii(password), lowerCaseAscii(verify));
        }
    }
    if (whenSomeoneCanLogIn_ && someoneCanLogIn()) whenSomeoneCanLogIn_();
}

bool COptionsUsers::someoneCanLogIn() const {
    return singleUserMode() ? single_.PasswordDigest.size() == kDigestLength : !entries_.empty();
}

void COptionsUsers::updateSingleUser(const std::string& password, const std::string& verify) {
    if (password != verify) {
        tell("Passwords don't match");
        return;
    }
    if (!passwordQuestionsAnswered(password)) return;
    // With no valid digest stored there is no password to keep, so leaving the field untouched is
    // refused; otherwise the mode would have no usable password.
    if (single_.PasswordDigest.size() != kDigestLength && password == kUnchangedPassword) {
        tell("There is no current password, please create one", "Please enter a password", MB_YESNO);
        return;
    }
    single_.AutoLogin = checked(kAutoLoginId);
    // Auto-login can be changed alone: an untouched password field keeps the digest already there.
    if (password != kUnchangedPassword) single_.PasswordDigest = passwordDigest(password);
    SetModified(true);
}

// Every check comes before the first change, so a refusal or a "no" leaves the list and the typed
// fields as they were.
void COptionsUsers::addUser(const std::string& name, const std::string& password, const std::string& verify) {
    if (name == kNamePlaceholder || blank(name)) {
        tell("Please enter a username");
        return;
    }
    if (reservedName(name)) {
        tell(kReservedNameText);
        return;
    }
    if (password != verify) {
        tell("Passwords don't match");
        return;
    }
    if (!passwordQuestionsAnswered(password)) return;
    // This text means "unchanged" in the password field, so a new user cannot have it as a
    // password.
    if (password == kUnchangedPassword) {
        tell("You didn't enter a password, please create one", "Please enter a password", MB_YESNO);
        return;
    }
    for (const Entry& entry : entries_) {
        if (sameName(entry.User.Name, name)) {
            tell("Username already exists");
            return;
        }
    }
    UserRecord user;
    user.AutoLogin = checked(kAutoLoginId);
    user.PasswordDigest = passwordDigest(password);
    user.Name = name;
    user.Security = atoi32(fieldText(kSecurityId));
    // An empty Origin says there is no live record to start from, so OnApply takes this entry
    // whole.
    entries_.push_back(Entry{std::move(user), std::nullopt});
    // Keeps the row count at entries plus one. It does not matter where the row goes, as names are
    // looked up by index when drawn.
    sendMessage(list_.hwnd(), LB_ADDSTRING, 0, 0);
    SetModified(true);
    sortUsers();
    // Sorting may have put the new entry anywhere, so it is found again by its name.
    selectUserNamed(name);
}

void COptionsUsers::updateUser(std::size_t index, const std::string& name, const std::string& password,
                               const std::string& verify) {
    if (blank(name)) {
        tell("Please enter a username");
        return;
    }
    if (reservedName(name)) {
        tell(kReservedNameText);
        return;
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // Skipping the entry itself lets a user keep the name or change only its case, such as
        // "anna" to "Anna".
        if (i != index && sameName(entries_[i].User.Name, name)) {
            tell("User name already exists");
            return;
        }
    }
    // A new password typed twice differently would lock the user out.
    if (password != verify) {
        tell("Passwords don't match");
        return;
    }
    // The reference points into entries_, and sorting moves records between its places, so every
    // field has to be written before sortUsers.
    UserRecord& user = entries_[index].User;
    if (password != kUnchangedPassword) user.PasswordDigest = passwordDigest(password);
    user.AutoLogin = checked(kAutoLoginId);
    user.Security = atoi32(fieldText(kSecurityId));
    user.Name = name;
    SetModified(true);
    sortUsers();
    selectUserNamed(name);
}

void COptionsUsers::deleteUser() {
    const int row = selectedRow();
    if (singleUserMode() || !isUserRow(row)) return;
    // Row and entry are removed together to keep the two in step. The row number was read
    // beforehand, because deleting the selected row also changes the selection.
    sendMessage(list_.hwnd(), LB_DELETESTRING, static_cast<WPARAM>(row), 0);
    entries_.erase(entries_.begin() + row);
    // Moves to the new-user row: after one of three users is deleted, that is row 2. showFields
    // then clears the fields and disables the delete button.
    sendMessage(list_.hwnd(), LB_SETCURSEL, entries_.size(), 0);
    showFields();
    SetModified(true);
}

// Names that differ only in case keep their order. The list's selection is an index and does not
// follow the moved entry, so callers that need it select again.
void COptionsUsers::sortUsers() {
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return lowerCaseAscii(a.User.Name) < lowerCaseAscii(b.User.Name);
    });
    invalidateRect(list_.hwnd(), nullptr, true);
}

void COptionsUsers::selectUserNamed(const std::string& name) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].User.Name == name) {
            sendMessage(list_.hwnd(), LB_SETCURSEL, i, 0);
            break;
        }
    }
    // Setting the selection by message raises no LBN_SELCHANGE, so showFields does not run. The
    // button has to be enabled here, since it was disabled while the new-user row was selected.
    enableWindow(delete_.hwnd(), true);
}

bool COptionsUsers::OnApply() {
    // Name, level, auto-login and password are the page's; the remembered
    // phones are the main window's as they are now.
    std::vector<UserRecord>& live = host_.users();
    // Built apart from the live list, because the loop still reads live records by their old index
    // while the new order takes shape.
    std::vector<UserRecord> applied;
    applied.reserve(entries_.size());
    for (const Entry& entry : entries_) {
        // With live users Bob, Anna and entries sorted to Anna (Origin 1), Bob (Origin 0), each
        // still starts from its own record. The live copy supplies what this page does not edit.
        // An index beyond the live list falls back to the page's own copy.
        UserRecord user = entry.Origin && *entry.Origin < live.size() ? live[*entry.Origin] : entry.User;
        user.Name = entry.User.Name;
        user.Security = entry.User.Security;
        user.AutoLogin = entry.User.AutoLogin;
        user.PasswordDigest = entry.User.PasswordDigest;
        applied.push_back(std::move(user));
    }
    live = std::move(applied);
    UserRecord& single = host_.singleUser();
    // Only these two values are copied, so the rest of the single user's record stays as the main
    // window has it.
    single.PasswordDigest = single_.PasswordDigest;
    single.AutoLogin = single_.AutoLogin;
    host_.programGroup().setBool("Single user", singleUserMode());
    return PropertyPage::OnApply();
}

void COptionsUsers::settingsSaved() {
    // OnApply wrote the live list in the order of entries_, so entry i now belongs to live record
    // i. This may run only after a successful save and before entries_ changes again: if the old
    // list is put back instead, the old indexes are still the right ones.
    for (std::size_t i = 0; i < entries_.size(); ++i) entries_[i].Origin = i;
}

bool COptionsUsers::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (loWord(wParam)) {
    case kAddUpdateId:
        addOrUpdate();
        break;
    case kDeleteId:
        deleteUser();
        break;
    case kListId:
        // Other notifications from the list must not refill the fields, as that would discard what
        // the user is typing.
        if (hiWord(wParam) == LBN_SELCHANGE) showFields();
        break;
    case kSingleUserId:
        showFields();
        // The button's caption depends on the mode, so it has to be drawn again when the box
        // changes.
        invalidateRect(addUpdate_.hwnd(), nullptr, true);
        invalidateRect(list_.hwnd(), nullptr, true);
        break;
    default:
        break;
    }
    return PropertyPage::OnCommand(wParam, lParam);
}

void COptionsUsers::drawButton(const DrawItemInfo& item) {
    ButtonLook look;
    look.style = CV_BUTTON_TEXT;
    // handleMessage passes on only the two button identifiers, so the other case is the delete
    // button.
    if (static_cast<int>(item.ctlId) == kAddUpdateId) {
        // Single-user mode has one user only, so there is nothing to add.
        look.caption = singleUserMode() ? "Update user" : "&Add/update user";
        look.colours = buttonColours(0xCCFFCC, 0x33FF33, addUpdate_.hover());
    } else {
        look.caption = "&Delete user";
        look.colours = buttonColours(0xCCCCFF, 0x3333FF, delete_.hover());
    }
    paintCustomButton(item, look, host_.graphics());
}

LRESULT COptionsUsers::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ROW_TEXT_WANTED: {
        auto* text = reinterpret_cast<std::string*>(wParam);
        const auto row = static_cast<std::size_t>(lParam);
        // Any index past the entries gets the new-user text. A negative row becomes a huge
        // unsigned number and ends up there as well, never outside entries_.
        if (text != nullptr) *text = row < entries_.size() ? entries_[row].User.Name : kNewUserRow;
        return 0;
    }
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DrawItemInfo*>(lParam);
        // The list gets the first chance to draw its own rows; what it does not take is tested
        // against the two buttons.
        if (CCustomList::reflectDrawItem(item)) return 1;
        const int id = static_cast<int>(item.ctlId);
        if (id != kAddUpdateId && id != kDeleteId) break;
        drawButton(item);
        return 1;
    }
    case WM_SIZE:
        PropertyPage::handleMessage(message, wParam, lParam);
        // The handle is 0 until createControls has made the box, and a size message before that
        // has nothing to place.
        if (autoLogin_.hwnd() != 0) layout();
        return 0;
    default:
        break;
    }
    return PropertyPage::handleMessage(message, wParam, lParam);
}

}  // namespace corvane
