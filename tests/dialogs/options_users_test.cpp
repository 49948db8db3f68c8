// The users page: the sorted list with its new-user row, single-user mode,
// adding, updating and deleting users with every refusal and question, and
// what an apply hands back (and Cancel does not).

#include <filesystem>

#include "server/sessions.h"
#include "server/sha1_hex.h"
#include "app/dialogs/control_messages.h"
#include "tests/dialogs/options_fixture.h"
#include "tests/skin/recording_plugin.h"

namespace corvane::options_test {
namespace {

// Takes the password in plain text and digests it exactly as given, so pass it in lower case
// wherever a test compares it with what the page stores for a typed password.
UserRecord user(const std::string& name, int32_t security, bool autoLogin, const std::string& password) {
    UserRecord record;
    record.Name = name;
    record.Security = security;
    record.AutoLogin = autoLogin;
    record.PasswordDigest = sha1Hex(password);
    return record;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as who is in it.
std::vector<std::string> namesOf(const std::vector<UserRecord>& users) {
    std::vector<std::string> names;
    for (const UserRecord& each : users) names.push_back(each.Name);
    return names;
}

// Drives the page through its controls and reads results in three places: the controls, the page's
// working copy in dialog_->usersPage(), and host_, which the page's changes reach with Apply or
// OK. Call one of the two opening helpers first, since the other helpers reach the controls
// through the open dialog. Row numbers are those of the sorted list, not of the vector a test
// passes in.
class OptionsUsersPage : public OptionsTest {
protected:
    // A list of users, shown on the users page.
    void openWithUsers(std::vector<UserRecord> users) {
        // The host is filled before the dialog opens, because the page shows and edits copies of
        // what it finds there.
        host_.programGroup().setBool("Single user", false);
        host_.users() = std::move(users);
        open();
        showPage(COptionsDlg::UsersPage);
        boxes_.clear();  // the first start's message, when there are no users
    }
    // Takes a digest, not a password: a test that wants a stored password passes sha1Hex of its
    // lower-case form.
    void openSingleUser(const std::string& digest) {
        host_.programGroup().setBool("Single user", true);
        host_.singleUser().PasswordDigest = digest;
        open();
        showPage(COptionsDlg::UsersPage);
        boxes_.clear();  // the first start's message, when there is no password
    }

    Hwnd control(int id) const { return usersControl(id); }
    Hwnd list() const { return control(COptionsUsers::kListId); }
    // Password fields give their real content here, not what is drawn, so "********" in an
    // expectation is the placeholder text the page put into the field.
    std::string text(int id) const { return getWindowText(control(id)); }
    // The new-user row counts too and comes last: with two users it is row 2.
    int selectedRow() const { return static_cast<int>(sendMessage(list(), LB_GETCURSEL, 0, 0)); }

    // The rows as the list draws them: it asks the page for each one's text.
    std::vector<std::string> rows() const {
        std::vector<std::string> texts;
        const auto count = sendMessage(list(), LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            std::string row;
            // The page writes the text through the pointer in the first parameter. That works with
            // a local string because sendMessage returns only after the page has handled the
            // message; a posted message would find the string gone.
            sendMessage(dialog_->usersPage().hwnd(), WM_ROW_TEXT_WANTED, reinterpret_cast<WPARAM>(&row), i);
            texts.push_back(row);
        }
        return texts;
    }
    // Goes through real mouse input because LB_SETCURSEL moves the selection without sending
    // LBN_SELCHANGE, and the page would not fill its fields for the new row.
    void clickRow(int row) {
        RECT rect{};
        sendMessage(list(), LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
        // The item rectangle is in the list's client coordinates while the mouse takes screen
        // coordinates, hence the conversion of the row's centre.
        const POINT inside = clientToScreen(list(), POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
        gui_input::Mouse mouse(dialog_->hwnd());
        mouse.move(POINT{inside.x + 1, inside.y});
        mouse.move(inside);
        mouse.click(inside);
        pump();
    }
    // Fills the fields and presses "&Add/update user".
    void addOrUpdate(const std::string& name, const std::string& password, const std::string& verify,
                     const std::string& level = "") {
        // In single-user mode the name field is disabled and the name argument is ignored; tests
        // pass an empty one there.
        if (isWindowEnabled(control(COptionsUsers::kNameId))) typeInto(control(COptionsUsers::kNameId), name);
        typeInto(control(COptionsUsers::kPasswordId), password);
        typeInto(control(COptionsUsers::kVerifyId), verify);
        // An empty level leaves the field as the page filled it, for example 100 on the new-user
        // row. This helper therefore cannot type an empty level.
        if (!level.empty()) typeInto(control(COptionsUsers::kSecurityId), level);
        click(control(COptionsUsers::kAddUpdateId));
    }
    // The page's working copy, which may differ from host_.users() until an apply.
    std::vector<std::string> pageNames() const { return namesOf(dialog_->usersPage().users()); }

    // Finds the newest drawing of a button by its size and by "user" in its caption, or gives
    // nullptr. The right edge is enough to tell the two neighbours apart: by the layout,
    // add/update is 254 - 127 = 127 wide and delete is 382 - 254 = 128, both 40 high.
    const skin_test::ButtonCall* lastButtonAt(Hwnd button) {
        // Forces a pending repaint first; otherwise the record could still end with the caption
        // from before a mode change.
        updateWindow(button);
        const RECT client = getClientRect(button);
        const auto& calls = skin_test::drawRecord().buttons;
        // Searched from the end because the record also holds earlier drawings of the same button
        // with older captions.
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->rect.right == client.right && it->rect.bottom == client.bottom &&
                (it->caption.find("user") != std::string::npos)) {
                // Points into the shared draw record, so read it before further painting adds
                // calls, and fetch it again after a change.
                return &*it;
            }
        }
        return nullptr;
    }
};

// The names are chosen so that a plain byte order would fail: it would put the capitals first and
// give Alice, Bea, alice2, bob, carol.
TEST_F(OptionsUsersPage, ListsTheUsersSortedWithoutRegardToCaseAndEndsWithTheNewUserRow) {
    openWithUsers({user("bob", 1, true, "x"), user("Alice", 2, true, "x"), user("carol", 3, true, "x"),
                   user("alice2", 4, true, "x"), user("Bea", 5, true, "x")});
    EXPECT_EQ(rows(), (std::vector<std::string>{"Alice", "alice2", "Bea", "bob", "carol", "<NEW USER>"}));
    // Five users take rows 0 to 4, so the new-user row is 5.
    EXPECT_EQ(selectedRow(), 5) << "the new-user row is selected";
    EXPECT_EQ(getWindowText(control(COptionsUsers::kNameLabelId)), "User name");
    EXPECT_EQ(getWindowText(control(COptionsUsers::kPasswordLabelId)), "Password");
    EXPECT_EQ(getWindowText(control(COptionsUsers::kVerifyLabelId)), "Verify pass");
    EXPECT_EQ(getWindowText(control(COptionsUsers::kSecurityLabelId)), "Security level");
    EXPECT_EQ(getWindowText(control(COptionsUsers::kAutoLoginId)), "Allow auto-login with this user");
    EXPECT_EQ(getWindowText(control(COptionsUsers::kSingleUserId)), "Single user; only password required");
    EXPECT_FALSE(isChecked(control(COptionsUsers::kSingleUserId)));
    // The page works on copies.
    EXPECT_EQ(namesOf(host_.users()), (std::vector<std::string>{"bob", "Alice", "carol", "alice2", "Bea"}));
}

TEST_F(OptionsUsersPage, IsLaidOutByTheGraphicsPlugin) {
    openWithUsers({user("alice", 5, true, "x")});
    // Layout 100 on the page's client area, 382 x 220: B' = 195, t = 127, m = 258, d = 31.
    ASSERT_EQ(getClientRect(dialog_->usersPage().hwnd()), (RECT{0, 0, 382, 220}));
    auto inPage = [](Hwnd control) {
        const RECT rect = getWindowRect(control);
        const RECT page = getWindowRect(getParent(control));
        return RECT{rect.left - page.left, rect.top - page.top, rect.right - page.left, rect.bottom - page.top};
    };
    EXPECT_EQ(inPage(control(COptionsUsers::kNameLabelId)), (RECT{127, 9, 232, 31}));
    EXPECT_EQ(inPage(control(COptionsUsers::kSecurityLabelId)), (RECT{127, 102, 232, 124}));
    EXPECT_EQ(inPage(control(COptionsUsers::kNameId)), (RECT{232, 5, 382, 26}));
    EXPECT_EQ(inPage(control(COptionsUsers::kSecurityId)), (RECT{232, 98, 382, 119}));
    EXPECT_EQ(inPage(control(COptionsUsers::kAutoLoginId)), (RECT{127, 124, 382, 155}));
    EXPECT_EQ(inPage(control(COptionsUsers::kAddUpdateId)), (RECT{127, 155, 258, 195}));
    EXPECT_EQ(inPage(control(COptionsUsers::kDeleteId)), (RECT{258, 155, 382, 195}));
    EXPECT_EQ(inPage(list()), (RECT{0, 0, 124, 195}));
    EXPECT_EQ(inPage(control(COptionsUsers::kSingleUserId)), (RECT{0, 195, 382, 220}));
}

TEST_F(OptionsUsersPage, TheNewUserRowOffersLevel100AndAutoLogin) {
    openWithUsers({user("alice", 5, false, "x")});
    // The new-user row is already selected on opening, so the test leaves it and comes back. Alice
    // has level 5 and no auto-login, which means that the 100 and the tick cannot be left over
    // from her.
    clickRow(0);
    clickRow(1);
    EXPECT_EQ(text(COptionsUsers::kNameId), "<User name>");
    EXPECT_EQ(text(COptionsUsers::kPasswordId), "");
    EXPECT_EQ(text(COptionsUsers::kVerifyId), "");
    EXPECT_EQ(text(COptionsUsers::kSecurityId), "100");
    EXPECT_TRUE(isChecked(control(COptionsUsers::kAutoLoginId)));
    EXPECT_FALSE(isWindowEnabled(control(COptionsUsers::kDeleteId)));
}

TEST_F(OptionsUsersPage, SelectingAUserShowsItButNeverItsPassword) {
    openWithUsers({user("bob", 7, true, "x"), user("alice", 42, false, "x")});
    // Row 0 is alice although she was passed in second, because the page has sorted its copy.
    clickRow(0);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(text(COptionsUsers::kNameId), "alice");
    EXPECT_EQ(text(COptionsUsers::kSecurityId), "42");
    // Eight asterisks stand for a password that is one character long, so the placeholder does not
    // give its length away.
    EXPECT_EQ(text(COptionsUsers::kPasswordId), "********");
    EXPECT_EQ(text(COptionsUsers::kVerifyId), "********");
    EXPECT_FALSE(isChecked(control(COptionsUsers::kAutoLoginId)));
    EXPECT_TRUE(isWindowEnabled(control(COptionsUsers::kDeleteId)));
    // The style is checked separately, since the text read from the field is the same with or
    // without it.
    EXPECT_TRUE(getWindowLong(control(COptionsUsers::kPasswordId), GWL_STYLE) & ES_PASSWORD);
    EXPECT_TRUE(getWindowLong(control(COptionsUsers::kVerifyId), GWL_STYLE) & ES_PASSWORD);
    clickRow(1);
    EXPECT_EQ(text(COptionsUsers::kNameId), "bob");
    EXPECT_EQ(text(COptionsUsers::kSecurityId), "7");
    EXPECT_TRUE(isChecked(control(COptionsUsers::kAutoLoginId)));
}

TEST_F(OptionsUsersPage, SingleUserModeLeavesOnlyThePasswordAndAutoLogin) {
    // Set opposite to alice's auto-login, so the tick shows whose record the page is displaying
    // after each switch of mode.
    host_.singleUser().AutoLogin = false;
    openWithUsers({user("alice", 5, true, "x")});
    clickRow(0);
    // The caption is checked before the switch too, so that the later "Update user" is proved to
    // be a change.
    const skin_test::ButtonCall* drawn = lastButtonAt(control(COptionsUsers::kAddUpdateId));
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->caption, "&Add/update user");
    EXPECT_EQ(drawn->colours, (std::vector<uint32_t>{0xCCFFCC}));

    click(control(COptionsUsers::kSingleUserId));
    for (const int id : {COptionsUsers::kListId, COptionsUsers::kNameId, COptionsUsers::kNameLabelId,
                         COptionsUsers::kSecurityId, COptionsUsers::kSecurityLabelId, COptionsUsers::kDeleteId}) {
        EXPECT_FALSE(isWindowEnabled(control(id))) << id;
    }
    for (const int id : {COptionsUsers::kPasswordId, COptionsUsers::kVerifyId, COptionsUsers::kPasswordLabelId,
                         COptionsUsers::kVerifyLabelId, COptionsUsers::kAutoLoginId, COptionsUsers::kAddUpdateId}) {
        EXPECT_TRUE(isWindowEnabled(control(id))) << id;
    }
    EXPECT_EQ(text(COptionsUsers::kPasswordId), "********");
    EXPECT_EQ(text(COptionsUsers::kVerifyId), "********");
    EXPECT_FALSE(isChecked(control(COptionsUsers::kAutoLoginId))) << "the single user's auto-login";
    drawn = lastButtonAt(control(COptionsUsers::kAddUpdateId));
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->caption, "Update user");

    // The second click goes back to the list of users. Row 0 was selected before the switch and
    // must still be, or the fields would not show alice.
    click(control(COptionsUsers::kSingleUserId));
    EXPECT_TRUE(isWindowEnabled(list()));
    EXPECT_TRUE(isWindowEnabled(control(COptionsUsers::kDeleteId)));
    EXPECT_EQ(text(COptionsUsers::kNameId), "alice") << "the selected row is shown again";
    EXPECT_TRUE(isChecked(control(COptionsUsers::kAutoLoginId)));
    EXPECT_EQ(lastButtonAt(control(COptionsUsers::kAddUpdateId))->caption, "&Add/update user");
    const skin_test::ButtonCall* remove = nullptr;
    updateWindow(control(COptionsUsers::kDeleteId));
    // Runs to the end without a break, so the pointer is left on the newest drawing. The caption
    // alone identifies this button.
    for (const auto& call : skin_test::drawRecord().buttons) {
        if (call.caption == "&Delete user") remove = &call;
    }
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->colours, (std::vector<uint32_t>{0xCCCCFF}));
}

TEST_F(OptionsUsersPage, AddingAUserSortsItInAndSelectsIt) {
    openWithUsers({user("bob", 1, true, "x"), user("Dora", 2, true, "x")});
    click(control(COptionsUsers::kAutoLoginId));  // off for the new user
    // The two spellings differ in case and are still accepted: for listed users the passwords are
    // compared without regard to case. In single-user mode the same pair is refused.
    addOrUpdate("Carol", "SeCrEt", "secret", "5");
    EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0].text);
    EXPECT_EQ(rows(), (std::vector<std::string>{"bob", "Carol", "Dora", "<NEW USER>"}));
    EXPECT_EQ(selectedRow(), 1);
    // The index is the row number, because the page's vector is sorted like the list: Carol falls
    // between bob and Dora.
    const UserRecord carol = dialog_->usersPage().users()[1];
    EXPECT_EQ(carol.Security, 5);
    EXPECT_FALSE(carol.AutoLogin);
    EXPECT_EQ(carol.PasswordDigest, sha1Hex("secret")) << "the digest of the lower-cased password";
    // The fields stay as typed.
    EXPECT_EQ(text(COptionsUsers::kNameId), "Carol");
    EXPECT_EQ(text(COptionsUsers::kPasswordId), "SeCrEt");
    EXPECT_TRUE(isWindowEnabled(control(COptionsUsers::kDeleteId)));
    EXPECT_TRUE(host_.users().size() == 2u) << "nothing reaches the main window before an apply";

    // Apply hands the whole sorted copy back, so the host's list takes on the page's order.
    click(button(COptionsDlg::kApplyId));
    EXPECT_EQ(namesOf(host_.users()), (std::vector<std::string>{"bob", "Carol", "Dora"}));
    EXPECT_FALSE(host_.programGroup().lookup("Single user").Bool);
}

// Text that does not parse does not stop the add; the user is stored with level 0.
TEST_F(OptionsUsersPage, ALevelThatIsNoNumberIsZero) {
    openWithUsers({});
    addOrUpdate("dave", "secret", "secret", "high");
    ASSERT_EQ(dialog_->usersPage().users().size(), 1u);
    EXPECT_EQ(dialog_->usersPage().users()[0].Security, 0);
}

// Each refusal is a message box; the page's users stay as they were.
struct RefusalCase {
    // Becomes the last part of the test's name, so it must be unique in the list and made of
    // letters, digits and underscores.
    const char* name;
    const char* user;
    const char* password;
    const char* verify;
    const char* text;
    const char* caption;
    // Only the button set, such as MB_OK or MB_YESNO, without icon flags.
    UINT type;
};

class AddRefusal : public OptionsUsersPage, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(AddRefusal, IsAMessageAndAddsNothing) {
    const RefusalCase& c = GetParam();
    openWithUsers({user("alice", 5, true, "x")});
    addOrUpdate(c.user, c.password, c.verify);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, c.text);
    EXPECT_EQ(boxes_[0].caption, c.caption);
    // The low four bits of a message box type hold the button set; the mask keeps an icon or a
    // default button from mattering.
    EXPECT_EQ(boxes_[0].type & 0xF, c.type);
    EXPECT_EQ(boxes_[0].owner, dialog_->hwnd());
    EXPECT_EQ(pageNames(), (std::vector<std::string>{"alice"}));
    // Alice and the new-user row: the list on screen did not grow either.
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_EQ(text(COptionsUsers::kNameId), c.user) << "what was typed stays";
}

// Each case has a single fault, so only one message can be right. "secret" has six characters and
// would not raise the short-password question. In the placeholder case both fields agree and hold
// eight characters, so neither the comparison nor the length check can be what stops it.
INSTANTIATE_TEST_SUITE_P(
    OptionsUsersPage, AddRefusal,
    ::testing::Values(
        RefusalCase{"NameLeftAsThePlaceholder", "<User name>", "secret", "secret", "Please enter a username", "",
                    MB_OK},
        RefusalCase{"EmptyName", "", "secret", "secret", "Please enter a username", "", MB_OK},
        RefusalCase{"BlankName", "   ", "secret", "secret", "Please enter a username", "", MB_OK},
        RefusalCase{"PasswordsDiffer", "bob", "secret", "secrets", "Passwords don't match", "", MB_OK},
        RefusalCase{"NameTakenInOtherCase", "ALICE", "secret", "secret", "Username already exists", "", MB_OK},
        RefusalCase{"TheSingleUsersStoredName", "SINGLE_USER", "secret", "secret",
                    "SINGLE_USER is the name the single user is stored under; please enter another username", "",
                    MB_OK},
        RefusalCase{"PasswordLeftAsThePlaceholder", "bob", "********", "********",
                    "You didn't enter a password, please create one", "Please enter a password", MB_YESNO}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// The questions about empty and short passwords; No stops.
struct QuestionCase {
    // Used as the last part of the test's name, under the same rule as in RefusalCase.
    const char* name;
    const char* password;
    const char* question;  // nullptr: none
    // Queued in every case, also where no question is expected.
    int answer;
    bool added;
};

class PasswordQuestion : public OptionsUsersPage, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(PasswordQuestion, IsAskedOnlyForEmptyAndShortPasswords) {
    const QuestionCase& c = GetParam();
    openWithUsers({});
    // Queued after the page is open, because the first start's message for an empty list would
    // otherwise use up the answer.
    answerNextBoxes({c.answer});
    addOrUpdate("bob", c.password, c.password);
    if (c.question == nullptr) {
        EXPECT_TRUE(boxes_.empty());
    } else {
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, c.question);
        EXPECT_EQ(boxes_[0].caption, "Are you sure?");
        EXPECT_EQ(boxes_[0].type & 0xF, MB_YESNO);
    }
    ASSERT_EQ(dialog_->usersPage().users().size(), c.added ? 1u : 0u);
    if (c.added) {
        // The passwords in the cases are already lower case, so digesting them as written gives
        // the stored value.
        EXPECT_EQ(dialog_->usersPage().users()[0].PasswordDigest, sha1Hex(c.password));
    }
}

// The cases sit on both sides of the limit: four characters raise the question and five do not. An
// empty password gets its own question and not the short one as well. The five-character case
// queues IDNO, so a question asked by mistake would also show as a user who was not added.
INSTANTIATE_TEST_SUITE_P(
    OptionsUsersPage, PasswordQuestion,
    ::testing::Values(QuestionCase{"EmptyAllowed", "", "Allow password to be empty?", IDYES, true},
                      QuestionCase{"EmptyRefused", "", "Allow password to be empty?", IDNO, false},
                      QuestionCase{"FourCharactersAllowed", "abcd", "User a short password? (Less than 5 chars)",
                                   IDYES, true},
                      QuestionCase{"FourCharactersRefused", "abcd", "User a short password? (Less than 5 chars)",
                                   IDNO, false},
                      QuestionCase{"FiveCharactersAskNothing", "abcde", nullptr, IDNO, true}),
    [](const ::testing::TestParamInfo<QuestionCase>& info) { return info.param.name; });

// Unlike for listed users, a difference in case alone is a mismatch here, and the working copy
// keeps its old digest.
TEST_F(OptionsUsersPage, SingleUserPasswordsAreComparedExactly) {
    openSingleUser("");
    addOrUpdate("", "SeCrEt", "secret");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Passwords don't match");
    EXPECT_EQ(dialog_->usersPage().singleUser().PasswordDigest, "");
}

TEST_F(OptionsUsersPage, TheSingleUserNeedsAPasswordOfItsOwnFirst) {
    openSingleUser("");
    // The placeholder means "keep the stored password", which cannot be done while none is stored,
    // so the page refuses instead of digesting the asterisks.
    addOrUpdate("", "********", "********");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "There is no current password, please create one");
    EXPECT_EQ(boxes_[0].caption, "Please enter a password");
    EXPECT_EQ(boxes_[0].type & 0xF, MB_YESNO);
    EXPECT_EQ(dialog_->usersPage().singleUser().PasswordDigest, "");

    // Emptied so that the next check speaks of the second attempt alone.
    boxes_.clear();
    click(control(COptionsUsers::kAutoLoginId));
    // Both fields are typed in the same case because this mode compares them exactly; the digest
    // is still that of the lower-cased text.
    addOrUpdate("", "Solo-Pass", "Solo-Pass");
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(dialog_->usersPage().singleUser().PasswordDigest, sha1Hex("solo-pass"));
    // The click flipped only the page's copy. The host keeps the old value until OK, so the two
    // must be opposite at this point.
    EXPECT_EQ(dialog_->usersPage().singleUser().AutoLogin, !host_.singleUser().AutoLogin);

    click(button(IDOK));
    // Checks the stored digest with the server's own function on the password as typed:
    // passwordDigest("Solo-Pass") has to equal the page's sha1Hex("solo-pass"), or the user could
    // not log in with it.
    EXPECT_EQ(host_.singleUser().PasswordDigest, passwordDigest("Solo-Pass"));
    EXPECT_TRUE(host_.programGroup().lookup("Single user").Bool);
}

TEST_F(OptionsUsersPage, TheSingleUsersPasswordStaysWhenThePlaceholderIsLeft) {
    openSingleUser(sha1Hex("solo"));
    click(control(COptionsUsers::kAutoLoginId));
    // Pressed directly instead of through addOrUpdate, so the password fields keep exactly what
    // the page put there.
    click(control(COptionsUsers::kAddUpdateId));
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(dialog_->usersPage().singleUser().PasswordDigest, sha1Hex("solo"));
    EXPECT_FALSE(dialog_->usersPage().singleUser().AutoLogin);
}

TEST_F(OptionsUsersPage, UpdatingKeepsThePasswordBehindThePlaceholder) {
    openWithUsers({user("alice", 5, true, "alicepw")});
    clickRow(0);
    typeInto(control(COptionsUsers::kSecurityId), "9");
    click(control(COptionsUsers::kAutoLoginId));
    // Differs from the stored name in case only. The search for a taken name has to leave out the
    // record being updated, or no user could be saved under its own name.
    typeInto(control(COptionsUsers::kNameId), "Alice");
    click(control(COptionsUsers::kAddUpdateId));
    EXPECT_TRUE(boxes_.empty()) << "its own name in other case is no clash";
    const UserRecord alice = dialog_->usersPage().users()[0];
    EXPECT_EQ(alice.Name, "Alice");
    EXPECT_EQ(alice.Security, 9);
    EXPECT_FALSE(alice.AutoLogin);
    EXPECT_EQ(alice.PasswordDigest, sha1Hex("alicepw"));

    // The updated user is still selected, so this is a second update and not an add. The two
    // spellings of the password differ in case and are accepted, as when adding.
    addOrUpdate("Alice", "NewPass", "newpass");
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(dialog_->usersPage().users()[0].PasswordDigest, sha1Hex("newpass"));
}

TEST_F(OptionsUsersPage, UpdatingIsRefusedForATakenNameOrPasswordsThatDiffer) {
    openWithUsers({user("alice", 5, true, "alicepw"), user("bob", 1, true, "bobpw")});
    clickRow(1);
    // The passwords stay at the placeholder, which an update accepts, so the taken name is the
    // only reason to refuse.
    addOrUpdate("ALICE", "********", "********");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "User name already exists");
    // A new password typed differently twice would lock bob out.
    addOrUpdate("bob", "newpass", "newpasss");
    // The boxes are not cleared between attempts: the count rises by one for each refusal, and the
    // index picks the newest.
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[1].text, "Passwords don't match");
    addOrUpdate("", "********", "********");
    ASSERT_EQ(boxes_.size(), 3u);
    EXPECT_EQ(boxes_[2].text, "Please enter a username");
    // Bob stays selected through all three refusals, and neither his name nor his digest may have
    // changed by the end.
    EXPECT_EQ(pageNames(), (std::vector<std::string>{"alice", "bob"}));
    EXPECT_EQ(dialog_->usersPage().users()[1].PasswordDigest, sha1Hex("bobpw"));
}

TEST_F(OptionsUsersPage, DeletingRemovesTheSelectedUserOnly) {
    openWithUsers({user("alice", 5, true, "x"), user("bob", 1, true, "x")});
    click(control(COptionsUsers::kDeleteId));  // the new-user row is selected: nothing happens
    EXPECT_EQ(pageNames(), (std::vector<std::string>{"alice", "bob"}));
    clickRow(0);
    click(control(COptionsUsers::kDeleteId));
    EXPECT_TRUE(boxes_.empty()) << "no confirmation";
    EXPECT_EQ(pageNames(), (std::vector<std::string>{"bob"}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"bob", "<NEW USER>"}));
    // The selection falls back to the new-user row, which has moved up from row 2 to row 1, so a
    // second press of the button cannot delete bob as well.
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(text(COptionsUsers::kNameId), "<User name>");
    EXPECT_FALSE(isWindowEnabled(control(COptionsUsers::kDeleteId)));
    click(button(IDOK));
    EXPECT_EQ(namesOf(host_.users()), (std::vector<std::string>{"bob"}));
}

// Makes each kind of change once. The list goes from alice, bob to alice, bob, carol; then alice
// becomes Alicia, and row 2, carol, is deleted. Last come the switch to single-user mode and a new
// password there.
TEST_F(OptionsUsersPage, CancelThrowsAwayEveryChangeOfThePage) {
    openWithUsers({user("alice", 5, true, "alicepw"), user("bob", 1, false, "bobpw")});
    // Copies taken by value before any change; a reference to the host's list would compare it
    // with itself.
    const std::vector<UserRecord> before = host_.users();
    const UserRecord singleBefore = host_.singleUser();
    addOrUpdate("carol", "secret", "secret", "5");
    clickRow(0);
    // "other" has five characters, just enough not to raise the short-password question, which
    // would break the check for no boxes.
    addOrUpdate("Alicia", "other", "other", "99");
    clickRow(2);
    click(control(COptionsUsers::kDeleteId));
    click(control(COptionsUsers::kSingleUserId));
    addOrUpdate("", "solopass", "solopass");
    // The text after the assertion is evaluated only when it fails, and then there is a first box
    // to read.
    ASSERT_TRUE(boxes_.empty()) << boxes_[0].text;

    click(button(IDCANCEL));
    EXPECT_FALSE(dialogOpen());
    ASSERT_EQ(host_.users().size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(host_.users()[i].Name, before[i].Name);
        EXPECT_EQ(host_.users()[i].Security, before[i].Security);
        EXPECT_EQ(host_.users()[i].AutoLogin, before[i].AutoLogin);
        EXPECT_EQ(host_.users()[i].PasswordDigest, before[i].PasswordDigest);
    }
    EXPECT_EQ(host_.singleUser().PasswordDigest, singleBefore.PasswordDigest);
    EXPECT_FALSE(host_.programGroup().lookup("Single user").Bool);
    EXPECT_EQ(host_.saves, 0);
}

TEST_F(OptionsUsersPage, AnApplyKeepsThePhonesTheMainWindowRemembersMeanwhile) {
    UserRecord alice = user("alice", 5, true, "alicepw");
    alice.Identities.push_back(UidRecord{"gw.test", "", "", KeySource::Cookie, "kept"});
    alice.Identities.push_back(UidRecord{"gw.test", "", "", KeySource::Cookie, "logged-out"});
    // The host has bob first and alice second, while the page sorts alice first. Matching records
    // by position in the apply would give her phones to bob.
    openWithUsers({user("bob", 1, true, "bobpw"), alice});
    // While the dialog is open a phone logs in as alice and another logs out.
    host_.users()[1].Identities.push_back(UidRecord{"gw.test", "Phone", "key", KeySource::SessionField, "new"});
    // Removes "logged-out": the list was kept, logged-out, new and is now kept, new. The page's
    // copy from the opening still holds the removed entry and lacks the new one, so an apply must
    // take the identities from the host and the other fields from the page.
    host_.users()[1].Identities.erase(host_.users()[1].Identities.begin() + 1);
    host_.singleUser().Identities.push_back(UidRecord{"10.0.0.1", "", "", KeySource::SubscriberNumber, "single"});
    clickRow(0);
    // Changes the name's case and the level together, so the apply has to find the host's record
    // for a user whose name was edited.
    addOrUpdate("Alice", "********", "********", "7");
    click(button(COptionsDlg::kApplyId));
    ASSERT_EQ(namesOf(host_.users()), (std::vector<std::string>{"Alice", "bob"}));
    // The digest strings are unique labels here, so their order shows which identities survived.
    auto digests = [](const UserRecord& record) {
        std::vector<std::string> found;
        for (const UidRecord& identity : record.Identities) found.push_back(identity.Digest);
        return found;
    };
    EXPECT_EQ(digests(host_.users()[0]), (std::vector<std::string>{"kept", "new"}));
    EXPECT_EQ(host_.users()[0].Security, 7);
    ASSERT_EQ(host_.singleUser().Identities.size(), 1u) << "the single user's phones stay too";
    EXPECT_EQ(host_.singleUser().Identities[0].Digest, "single");

    // After the save the main window's list is the page's: the next apply finds alice in its new place.
    host_.users()[0].Identities.push_back(UidRecord{"gw.test", "", "", KeySource::Cookie, "later"});
    click(button(IDOK));
    EXPECT_EQ(digests(host_.users()[0]), (std::vector<std::string>{"kept", "new", "later"}));
    // Bob never had a phone; an entry here would mean that identities went to the wrong user.
    EXPECT_TRUE(host_.users()[1].Identities.empty());
}

TEST_F(OptionsUsersPage, NamesWithMarkupAnd255CharactersAreSavedAndReadBackWhole) {
    openWithUsers({});
    const std::string markup = "<b> & \"quoted\" 'o'";
    // 250 letters and the five characters that XML treats specially make 255, so the name tests
    // length and escaping together.
    const std::string longName = std::string(250, 'n') + "<&\"'>";
    ASSERT_EQ(longName.size(), 255u);
    addOrUpdate(markup, "secret", "secret", "3");
    // After the first add the new user is selected, so pressing the button again would rename it.
    // Row 1 is the new-user row at this point.
    clickRow(1);
    addOrUpdate(longName, "secret2", "secret2", "4");
    ASSERT_TRUE(boxes_.empty()) << boxes_[0].text;
    click(button(IDOK));
    // OK must have finished, and with it the save, before the file is read.
    ASSERT_FALSE(dialogOpen());

    std::vector<UserRecord> users;
    UserRecord single;
    PreferenceGroup group;
    MenuList menus;
    // Loads into fresh local objects rather than the host's, so the values checked below come from
    // the file.
    const auto loaded = loadSettings(SettingsHost{host_.programFolder(), "", users, single, group, menus});
    ASSERT_TRUE(loaded.has_value());
    EXPECT_FALSE(loaded->Damage.has_value()) << describeDamage(*loaded->Damage);
    ASSERT_EQ(users.size(), 2u);
    // The markup name comes first because "<" sorts before "n".
    EXPECT_EQ(users[0].Name, markup);
    EXPECT_EQ(users[0].Security, 3);
    EXPECT_EQ(users[1].Name, longName);
    EXPECT_EQ(users[1].PasswordDigest, sha1Hex("secret2"));
}

}  // namespace
}  // namespace corvane::options_test
