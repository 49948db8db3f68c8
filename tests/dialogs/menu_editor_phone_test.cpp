// What a phone sees of the menu editor's changes: the editor works on the
// real Playdeck and Bookmarks records that the request cycle serves, so a
// phone logged in through answerRequest sees every change at once, and the
// next save of the settings keeps it.

#include <cstdlib>
#include <optional>
#include <string>

#include "server/request_cycle.h"
#include "server/sha1_hex.h"
#include "server/wml.h"
#include "settings/settings_file.h"
#include "tests/dialogs/editors_fixture.h"
#include "tests/settings/temp_folder.h"

namespace corvane::dialogs_test {
namespace {

using Dlg = CRemotePropDlg;

// A phone of user alice (level 100), speaking to the request cycle directly.
class PhoneOfAlice {
public:
    // Keeps a reference, not a copy. The fixture builds the phone before SetUp fills the context,
    // so the phone sees the pointers set later.
    explicit PhoneOfAlice(const ServerContext& context) : context_(context) {}

    // Sends one complete request and returns the whole answer, status line and headers included.
    // Nothing is kept between calls, so a logged-in page needs the session in its target.
    std::string get(const std::string& target) const {
        ConnectionRecord connection{};
        connection.peerAddress = "127.0.0.1";
        connection.peerHost = "127.0.0.1";
        connection.localAddress = "127.0.0.1";
        return answerRequest(context_,
                             "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\nUser-Agent: TestPhone/1.0\r\n"
                             "Accept: text/vnd.wap.wml\r\n\r\n",
                             connection);
    }
    // Logs in once; every later page carries the session.
    bool logIn() {
        const std::string deck = get("/");
        const std::string marker = "name=\"Session\" value=\"";
        const std::size_t at = deck.find(marker);
        if (at == std::string::npos) return false;
        // The 40 characters after the marker are taken as the session. A deck without the marker
        // has already returned false, so a failed start shows up as a failed login and not as an
        // odd session.
        session_ = deck.substr(at + marker.size(), 40);
        // rfind from position 0 can match only at the very start, so this tests the status line. A
        // redirect (302) counts as logged in, any other answer does not.
        return get("/Login/?Session=" + session_ + "&Username=alice&Password=secret1").rfind("HTTP/1.0 302", 0) == 0;
    }
    // The path must have no query of its own, because "?Session=" is appended as the first
    // parameter.
    std::string page(const std::string& path) const { return get(path + "?Session=" + session_); }

private:
    const ServerContext& context_;
    std::string session_;
};

class MenuEditorAndPhone : public EditorTest<CRemotePropDlg> {
protected:
    // The order matters: the base sets up first, then users, groups and context are filled, and
    // the login comes last because it already goes through that context.
    void SetUp() override {
        EditorTest::SetUp();
        // The old value is kept as an optional, so TearDown can tell a variable that was not set
        // from one that was set to an empty string.
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfigHome_ = old;
        ::setenv("XDG_CONFIG_HOME", folder.file("config").c_str(), 1);
        program.ID = kProgramGroupId;
        // Several users, so that alice has to log in and her level of 100 counts against a menu's
        // level.
        program.setBool("Single user", false);
        UserRecord alice;
        alice.Name = "alice";
        alice.Security = 100;
        alice.AutoLogin = true;
        // The digest of the same password that logIn() sends in its query. Change one and the
        // other must follow.
        alice.PasswordDigest = sha1Hex("secret1");
        users.push_back(alice);
        single.Name = kSingleUserName;
        context.ProgramFolder = folder.path().string();
        // The same menu list the editor changes, not a copy of it. This is why a click in the
        // editor shows in the phone's next page.
        context.Menus = &host.menuPlugins();
        context.Users = &users;
        context.SingleUser = &single;
        context.ProgramGroup = &program;
        ASSERT_TRUE(phone.logIn());
    }
    void TearDown() override {
        EditorTest::TearDown();
        if (oldConfigHome_) {
            ::setenv("XDG_CONFIG_HOME", oldConfigHome_->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
    }

    CRemotePropDlg& open(int menuIndex) {
        editor = std::make_unique<CRemotePropDlg>(host, menuIndex, "", host.mainWindowHandle());
        EXPECT_NE(editor->create(host.mainWindowHandle()), 0u);
        Mouse(editor->hwnd()).park();
        pump();
        return *editor;
    }
    void click(int id) {
        Mouse(editor->hwnd()).click(centreOf(getDlgItem(editor->hwnd(), id)));
        pump();
    }
    // Everything but the menu list is the same on each call, so a test can save from the host's
    // menus and load the same settings for a second, fresh list.
    SettingsHost settingsHost(MenuList& menus) {
        return SettingsHost{folder.path().string(), "/opt/Corvane/Corvane", users, single, program, menus};
    }

    corvane::testing::TempFolder folder;
    std::optional<std::string> oldConfigHome_;
    std::vector<UserRecord> users;
    UserRecord single;
    PreferenceGroup program;
    // Declared before phone, which refers to it. Members are destroyed in reverse order, so the
    // context outlives the phone.
    ServerContext context;
    PhoneOfAlice phone{context};
};

TEST_F(MenuEditorAndPhone, AnOptionSwitchedOffIsGoneFromThePhoneAtOnce) {
    // Without a player, Playdeck offers only the option that starts it.
    ASSERT_NE(phone.page("/Playdeck/").find("Open Playdeck"), std::string::npos) << phone.page("/Playdeck/");
    open(playdeck);
    // Makes sure that row 7 is the option meant, since the button ids below are counted from the
    // row number.
    ASSERT_EQ(textOf(host.menu(playdeck).Options[7]->ID), "Open Playdeck");
    click(Dlg::kOnOffButton + 7);
    // The same session asks again, without a new login or a save in between.
    EXPECT_EQ(phone.page("/Playdeck/").find("Open Playdeck"), std::string::npos) << phone.page("/Playdeck/");
    click(Dlg::kOnOffButton + 7);
    EXPECT_NE(phone.page("/Playdeck/").find("Open Playdeck"), std::string::npos);
}

TEST_F(MenuEditorAndPhone, ABookmarkAddedAndSwitchedOffReachesThePhoneAndTheSettingsFile) {
    // The name holds characters with a meaning in WML markup, so a missing escape, or one undone
    // wrongly on the way to the file, would change it.
    const std::string name = "Tom & Jerry's <\"best\"> site";
    open(bookmarks);
    // Set before the click on Add, because that click opens the option editor. The handler fills
    // in both fields and confirms with IDOK in place of a user.
    host.whenOpened([&name](platform::Window* opened) {
        auto* optionEditor = dynamic_cast<CEditOption*>(opened);
        ASSERT_NE(optionEditor, nullptr);
        setWindowText(getDlgItem(optionEditor->hwnd(), CEditOption::kNameField), name);
        setWindowText(getDlgItem(optionEditor->hwnd(), CEditOption::kValueField), "wap.example.org");
        sendMessage(optionEditor->hwnd(), WM_COMMAND, IDOK, 0);
    });
    click(Dlg::kAddButton);
    // The fixed option "Go to URL" in row 0 and the new bookmark in row 1.
    ASSERT_EQ(host.menu(bookmarks).Options.size(), 2u);
    const std::string shown = escapeWml(name);
    EXPECT_NE(phone.page("/Bookmarks/").find(shown), std::string::npos) << phone.page("/Bookmarks/");
    EXPECT_EQ(phone.page("/Bookmarks/").find(name), std::string::npos) << "never unescaped in the deck";

    click(Dlg::kOnOffButton + 1);
    // Only row 1 was switched off, so the bookmark goes and the fixed option stays on the page.
    EXPECT_EQ(phone.page("/Bookmarks/").find(shown), std::string::npos);
    EXPECT_NE(phone.page("/Bookmarks/").find("Go to URL"), std::string::npos);

    // The next save keeps the bookmark as it is now; a program that starts
    // again from that file has it back, switched off, with its name whole.
    ASSERT_TRUE(saveSettings(settingsHost(host.menuPlugins())));
    // A second, fresh set of menus. The bookmark was added only to the host's list, so here it can
    // come only from the saved file.
    LoadedPlugins again = loadPlugins(CORVANE_BIN_DIR);
    std::optional<LoadedSettings> loaded = loadSettings(settingsHost(again.Menus));
    ASSERT_TRUE(loaded.has_value());
    ASSERT_FALSE(loaded->Damage.has_value());
    MenuPlugin* reloaded = nullptr;
    for (auto& menu : again.Menus) {
        if (menu->Name == "Bookmarks") reloaded = menu.get();
    }
    ASSERT_NE(reloaded, nullptr);
    for (PreferenceGroup& group : loaded->Groups) {
        // Loading returns groups and leaves the menu to be filled by this call. The options are
        // then sorted before the checks below rely on their positions.
        if (group.ID == "Bookmarks") applyMenuGroup(group, *reloaded);
    }
    sortOptions(*reloaded);
    ASSERT_EQ(reloaded->Options.size(), 2u);
    EXPECT_EQ(textOf(reloaded->Options[1]->Name), name);
    EXPECT_EQ(textOf(reloaded->Options[1]->Value), "wap.example.org");
    EXPECT_EQ(reloaded->Options[1]->Active, 0);
    EXPECT_EQ(reloaded->Options[1]->AddOption, 1);
}

TEST_F(MenuEditorAndPhone, AMenuLevelAboveTheUsersHidesTheWholeMenu) {
    // Shows that the menu was on the phone's first page before the change, so its absence later
    // means something.
    ASSERT_NE(phone.page("/").find("Bookmarks"), std::string::npos);
    open(bookmarks);
    const Hwnd field = getDlgItem(editor->hwnd(), Dlg::kLevelField);
    click(Dlg::kAllUsers);  // every user had access; now a level applies
    setFocus(field);
    // Selects the whole text, so that the typed digits replace the old number and are not added to
    // it.
    sendMessage(field, EM_SETSEL, 0, -1);
    typeText(editor->hwnd(), "150");
    pump();
    // 150 is above alice's 100, so the menu disappears. With 100 typed below, the levels are equal
    // and the menu comes back.
    EXPECT_EQ(host.menu(bookmarks).SecurityRequired, 150);
    EXPECT_EQ(phone.page("/").find("Bookmarks"), std::string::npos) << phone.page("/");
    sendMessage(field, EM_SETSEL, 0, -1);
    typeText(editor->hwnd(), "100");
    pump();
    EXPECT_NE(phone.page("/").find("Bookmarks"), std::string::npos) << "alice's own level is enough";
}

}  // namespace
}  // namespace corvane::dialogs_test
