// The option editor on the real Playdeck and Bookmarks records, created
// without a modal loop and driven with real mouse and key input: its size
// and rows by value kind and mode, its title, the security level stored as
// it is typed, OK and Cancel, the file dialog, and the texts a user can get
// wrong.

#include <QApplication>
#include <QClipboard>

#include <memory>

#include "app/dialogs/security_level.h"
#include "tests/dialogs/editors_fixture.h"

namespace corvane::dialogs_test {
namespace {

using Editor = CEditOption;

// Opens a CEditOption on a record of the host's menus, works its controls by mouse, keys or
// messages, and compares the record, the dialog's result and the requests caught by hooks. Name
// and value reach the record only through OK, while the security level is written as it is typed,
// so the tests treat the two differently. Opening does not block, and a result of 0 means the
// dialog is still undecided. Tests that open a second editor destroy the first window beforehand.
// One test goes through run and its modal loop, and the last checks the level parsing without a
// window.
class OptionEditor : public EditorTest<CEditOption> {
protected:
    // The editor shown over the main window, without a modal loop.
    CEditOption& open(int menuIndex, int optionIndex, OptionList& list) {
        // The assignment deletes an earlier editor only after the new one is constructed, so a
        // test that reopens must have destroyed the old window itself.
        editor = std::make_unique<CEditOption>(host, menuIndex, optionIndex, list, host.mainWindowHandle());
        EXPECT_NE(editor->create(host.mainWindowHandle()), 0u);
        setActiveWindow(editor->hwnd());
        // Keeps the pointer off the buttons, so none is drawn hot until a test moves the mouse
        // there.
        Mouse(editor->hwnd()).park();
        pump();
        return *editor;
    }
    OptionList& playdeckOptions() { return host.menu(playdeck).Options; }
    // Counts on the menu having a submenu of this name; the result is used without a check.
    OptionList& playlists() { return findSubmenu(host.menu(playdeck), "Playlist")->Entries; }
    // A stored playlist, as "Add a playlist" makes one.
    int addPlaylist() {
        addUserOption(host.menu(playdeck), "Playlist");
        // The new option is taken to be the last entry, which makes its index the size less one.
        return static_cast<int>(playlists().size()) - 1;
    }
    Hwnd control(int id) const { return getDlgItem(editor->hwnd(), id); }
    bool shown(int id) const { return isWindowVisible(control(id)); }
    void click(int id) {
        Mouse mouse(editor->hwnd());
        mouse.click(centreOf(control(id)));
        // Lets whatever the click set off finish before the test looks at the result.
        pump();
    }
    void typeInto(int id, const char* text) {
        // The tests count on the caret being at the end once the field has the focus, so typed
        // text is added to what is there: "w" and a typed "x" give "wx".
        setFocus(control(id));
        typeText(editor->hwnd(), text);
        pump();
    }
};

TEST_F(OptionEditor, SizeRowsAndLabelsFollowTheValueKindAndTheMode) {
    struct Case {
        const char* what;
        bool singleUser;
        int32_t kind;
        // The height inside the border. The security strip takes 30, which is the difference
        // between 85 and 55, and the value row adds 25.
        int contentHeight;
        // Null where there is no value row, and then the label's text is not compared.
        const char* valueLabel;
        bool valueRow;
        bool browse;
    };
    const Case cases[] = {
        {"a text", false, ValueKind::Text, 85 + 25, "Phone text", true, false},
        {"a number", false, ValueKind::Number, 85 + 25, "Enter a number:", true, false},
        {"a file", false, ValueKind::File, 85 + 25, "Pick a file:", true, true},
        {"no value", false, ValueKind::NoValue, 85, nullptr, false, false},
        {"a text, single user", true, ValueKind::Text, 55 + 25, "Phone text", true, false},
        {"no value, single user", true, ValueKind::NoValue, 55, nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Mode and value kind are set before the editor is created, as rows and height are checked
        // right after opening. The same record serves each case, with its kind overwritten every
        // time.
        host.singleUser = c.singleUser;
        OptionRecord& option = *playdeckOptions()[2];  // Volume Up
        option.ValueKind = c.kind;
        CEditOption& dialog = open(playdeck, 2, playdeckOptions());
        EXPECT_EQ(widthOf(dialog.hwnd()), 400);
        EXPECT_EQ(heightOf(dialog.hwnd()), host.borderHeight() + c.contentHeight);
        // The title uses the option's fixed label, "Volume Up", and not the editable name, "Volume
        // +".
        EXPECT_EQ(getWindowText(dialog.hwnd()), "Edit option - Volume Up");
        EXPECT_EQ(getWindowText(control(Editor::kOptionIdLabel)), "Volume Up");
        EXPECT_EQ(getWindowText(control(Editor::kNameField)), "Volume +");
        EXPECT_TRUE(shown(Editor::kOptionIdLabel));
        EXPECT_TRUE(shown(Editor::kNameField));
        EXPECT_EQ(shown(Editor::kValueField), c.valueRow);
        EXPECT_EQ(shown(Editor::kValueLabel), c.valueRow);
        if (c.valueLabel != nullptr) {
            EXPECT_EQ(getWindowText(control(Editor::kValueLabel)), c.valueLabel);
        }
        EXPECT_EQ(shown(Editor::kBrowse), c.browse);
        // The security row is made in single-user mode too, but given no room.
        for (int id : {Editor::kAllUsers, Editor::kLevelField}) {
            EXPECT_NE(control(id), 0u);
            EXPECT_EQ(shown(id), !c.singleUser) << id;
        }
        EXPECT_TRUE(shown(IDOK));
        EXPECT_TRUE(shown(IDCANCEL));
        // The buttons sit at the bottom, above the security strip when there is one.
        const RECT ok = rectInParent(control(IDOK));
        const RECT client = getClientRect(dialog.hwnd());
        // The client area takes in the skin's bottom frame, so its thickness is added to the 30 of
        // the security strip, or to nothing in single-user mode.
        EXPECT_EQ(client.bottom - ok.bottom, (c.singleUser ? 0 : 30) + realVetchDraw().GetFrameBorderInfo()->bottom);
        if (c.browse) {
            EXPECT_EQ(rectInParent(control(Editor::kBrowse)).left, rectInParent(control(Editor::kValueField)).right)
                << "Browse stands at the right end of the value field";
        }
        editor->destroy();
    }
}

TEST_F(OptionEditor, ItRegistersWithTheMainWindowWithoutATaskbarButtonAndShowsTheMainIcon) {
    OptionList& list = playdeckOptions();
    CEditOption& dialog = open(playdeck, 0, list);
    ASSERT_EQ(host.openDialogs().size(), 1u);
    // The host keeps base class pointers, so the dialog's address is converted before the two are
    // compared.
    EXPECT_EQ(host.openDialogs()[0], static_cast<platform::Window*>(&dialog));
    EXPECT_EQ(getWindowLong(dialog.hwnd(), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    EXPECT_EQ(static_cast<Hicon>(sendMessage(dialog.hwnd(), WM_GETICON, 0, 0)), host.smallIcon());
    EXPECT_NE(getDlgItem(dialog.hwnd(), kTitleBarId), 0u) << "skinned";
    // Opened where its owner is, as a template at 0, 0 places it.
    EXPECT_EQ(getWindowRect(dialog.hwnd()).left, getWindowRect(host.mainWindowHandle()).left);
    EXPECT_EQ(getWindowRect(dialog.hwnd()).top, getWindowRect(host.mainWindowHandle()).top);
    editor->destroy();
    // The editor object still exists here. Destroying the window is what takes it off the host's
    // list, and it must do so exactly once.
    EXPECT_TRUE(host.openDialogs().empty());
    EXPECT_EQ(host.unregistrations(), 1);
}

TEST_F(OptionEditor, AnIndexThatIsNotThereIsRefusedAndLeavesNothingOpen) {
    OptionList& list = playdeckOptions();
    // Two bad option indexes with a good menu, then a bad menu with a good option index, so both
    // arguments have to be checked.
    for (const auto& [menu, option] : {std::pair{playdeck, 10}, std::pair{playdeck, -1}, std::pair{7, 0}}) {
        EXPECT_THROW(Editor::run(host, menu, option, list, host.mainWindowHandle()), platform::InvalidArgumentError)
            << menu << ", " << option;
    }
    // The refusal comes before the dialog is registered or its owner disabled. An owner left
    // disabled would lock the user out of the main window.
    EXPECT_EQ(host.registrations(), 0);
    EXPECT_TRUE(isWindowEnabled(host.mainWindowHandle()));
}

TEST_F(OptionEditor, AllUserAccessStoresTheLevelNegatedAndGreysTheField) {
    OptionRecord& option = *playdeckOptions()[0];
    option.SecurityRequired = 5;
    open(playdeck, 0, playdeckOptions());
    EXPECT_FALSE(isChecked(control(Editor::kAllUsers)));
    EXPECT_EQ(getWindowText(control(Editor::kLevelField)), "5");

    click(Editor::kAllUsers);
    EXPECT_TRUE(isChecked(control(Editor::kAllUsers)));
    // The sign says that every user has access and the size keeps the level, so unchecking the box
    // can bring the 5 back. It is stored at the click, without OK.
    EXPECT_EQ(option.SecurityRequired, -5);
    EXPECT_FALSE(isWindowEnabled(control(Editor::kLevelField)));
    // Setting a colour returns the one in place. It is not put back, since the background is not
    // looked at again.
    const auto grey = static_cast<COLORREF>(sendMessage(control(Editor::kLevelField), EM_SETBKGNDCOLOR, 0, 0));
    EXPECT_EQ(grey, kNoLevelFieldColour);

    click(Editor::kAllUsers);
    EXPECT_EQ(option.SecurityRequired, 5);
    EXPECT_TRUE(isWindowEnabled(control(Editor::kLevelField)));
}

TEST_F(OptionEditor, AnOptionForEveryUserOpensWithTheBoxCheckedAndItsLevelKept) {
    OptionRecord& option = *playdeckOptions()[0];
    option.SecurityRequired = -40;
    open(playdeck, 0, playdeckOptions());
    EXPECT_TRUE(isChecked(control(Editor::kAllUsers)));
    EXPECT_EQ(getWindowText(control(Editor::kLevelField)), "40");
    EXPECT_FALSE(isWindowEnabled(control(Editor::kLevelField)));
    // Filling the field on opening must not be taken for typing: a level stored from the text "40"
    // alone would lose its minus sign.
    EXPECT_EQ(option.SecurityRequired, -40) << "opening stores nothing new";
}

TEST_F(OptionEditor, TypingALevelStoresItAtOnceKeepingOnlyDigitsAndTheCaret) {
    OptionRecord& option = *playdeckOptions()[0];
    open(playdeck, 0, playdeckOptions());
    const Hwnd field = control(Editor::kLevelField);
    setFocus(field);
    // From 0 to -1 selects the whole text, so the first typed digit replaces the level shown at
    // opening.
    sendMessage(field, EM_SETSEL, 0, -1);
    typeText(editor->hwnd(), "1a2");
    pump();
    EXPECT_EQ(getWindowText(field), "12");
    EXPECT_EQ(option.SecurityRequired, 12);
    EXPECT_EQ(selectionOf(field), std::make_pair(2, 2));

    // In the middle: the letter goes, the caret stays between 1 and 2.
    sendMessage(field, EM_SETSEL, 1, 1);
    typeText(editor->hwnd(), "x");
    pump();
    EXPECT_EQ(getWindowText(field), "12");
    EXPECT_EQ(selectionOf(field), std::make_pair(1, 1));
    // The 5 goes in at the caret, so 152 proves that the caret really stood between the two digits
    // and was not merely reported there.
    typeText(editor->hwnd(), "5");
    pump();
    EXPECT_EQ(getWindowText(field), "152");
    EXPECT_EQ(option.SecurityRequired, 152);
    EXPECT_EQ(selectionOf(field), std::make_pair(2, 2));

    // Emptied, the field shows 0 selected, so the next digit replaces it.
    sendMessage(field, EM_SETSEL, 0, -1);
    typeKey(editor->hwnd(), Qt::Key_Backspace);
    pump();
    EXPECT_EQ(getWindowText(field), "0");
    EXPECT_EQ(option.SecurityRequired, 0);
    // Typed in front of an unselected 0, the 7 would have made 70.
    typeText(editor->hwnd(), "7");
    pump();
    EXPECT_EQ(getWindowText(field), "7");
    EXPECT_EQ(option.SecurityRequired, 7);

    // Cancel keeps what was stored: the level is not part of OK.
    click(IDCANCEL);
    EXPECT_EQ(editor->result(), IDCANCEL);
    EXPECT_EQ(option.SecurityRequired, 7);
}

TEST_F(OptionEditor, OkKeepsNameAndValueCancelThrowsThemAway) {
    OptionRecord& bookmark = addBookmark(host.menu(bookmarks), "Weather", "wap.weather.example");
    OptionList& list = host.menu(bookmarks).Options;
    // Index 1 is the record that addBookmark returned. The checks read it through that reference
    // and not through the dialog.
    open(bookmarks, 1, list);
    setWindowText(control(Editor::kNameField), "News");
    setWindowText(control(Editor::kValueField), "wap.news.example");
    click(IDCANCEL);
    EXPECT_EQ(editor->result(), IDCANCEL);
    EXPECT_EQ(textOf(bookmark.Name), "Weather");
    EXPECT_EQ(textOf(bookmark.Value), "wap.weather.example");
    // Closed before the same record is opened again, so the second editor starts from what the
    // record holds and not from the abandoned texts.
    editor->destroy();

    // Names with every character that means something in WML and XML.
    open(bookmarks, 1, list);
    const std::string name = "Tom & Jerry's <\"best\"> site";
    setWindowText(control(Editor::kNameField), name);
    typeInto(Editor::kValueField, "/x");
    click(IDOK);
    EXPECT_EQ(editor->result(), IDOK);
    // The record holds the characters as typed, with no escaping added.
    EXPECT_EQ(textOf(bookmark.Name), name);
    EXPECT_EQ(textOf(bookmark.Value), "wap.weather.example/x");
}

TEST_F(OptionEditor, ReturnInAFieldIsOkAndEscapeIsCancel) {
    OptionRecord& bookmark = addBookmark(host.menu(bookmarks), "Weather", "w");
    OptionList& list = host.menu(bookmarks).Options;
    open(bookmarks, 1, list);
    typeInto(Editor::kNameField, " now");
    // Sent while the name field has the focus, so the key has to get from the field to the
    // dialog's default button.
    typeKey(editor->hwnd(), Qt::Key_Return);
    pump();
    EXPECT_EQ(editor->result(), IDOK);
    EXPECT_EQ(textOf(bookmark.Name), "Weather now");
    editor->destroy();

    open(bookmarks, 1, list);
    typeInto(Editor::kNameField, " and then");
    // The name now ends in " and then" on screen only; the record must still hold what the first
    // round stored.
    typeKey(editor->hwnd(), Qt::Key_Escape);
    pump();
    EXPECT_EQ(editor->result(), IDCANCEL);
    EXPECT_EQ(textOf(bookmark.Name), "Weather now");
}

TEST_F(OptionEditor, AnAmpersandInANameIsNoKeyboardShortcut) {
    OptionRecord& bookmark = addBookmark(host.menu(bookmarks), "Tom & Jerry", "w");
    OptionList& list = host.menu(bookmarks).Options;
    open(bookmarks, 1, list);
    setFocus(control(IDOK));
    // A space follows the ampersand in the name. Read as a shortcut marker, it would claim the
    // very key pressed here.
    typeKey(editor->hwnd(), Qt::Key_Space);
    pump();
    EXPECT_EQ(editor->result(), IDOK) << "Space clicks the focused OK, whatever the fields hold";
    EXPECT_EQ(textOf(bookmark.Name), "Tom & Jerry");
}

TEST_F(OptionEditor, AnEmptyNameIsRefusedWithAMessageAndTheDialogStays) {
    OptionRecord& bookmark = addBookmark(host.menu(bookmarks), "Weather", "w");
    OptionList& list = host.menu(bookmarks).Options;
    std::vector<std::string> messages;
    // Answers the message box at once, so the test does not wait for a user, and keeps the text
    // for checking.
    setMessageBoxHook([&messages](const MessageBoxRequest& request) {
        messages.push_back(request.text);
        return IDOK;
    });
    open(bookmarks, 1, list);
    // A name of blanks alone counts as empty.
    for (const char* empty : {"", "   "}) {
        setWindowText(control(Editor::kNameField), empty);
        // The value is changed as well, to show that a refused name holds back the whole record
        // and not just the name.
        setWindowText(control(Editor::kValueField), "wap.other.example");
        click(IDOK);
        EXPECT_EQ(editor->result(), 0) << "still open";
        EXPECT_TRUE(isWindowVisible(editor->hwnd()));
        // The focus goes back to the field that needs correcting.
        EXPECT_EQ(getFocus(), control(Editor::kNameField));
        EXPECT_EQ(textOf(bookmark.Name), "Weather");
        EXPECT_EQ(textOf(bookmark.Value), "w") << "nothing of it is kept";
    }
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("name"), std::string::npos) << messages[0];
    // The same dialog must still work after two refusals.
    setWindowText(control(Editor::kNameField), "Other");
    click(IDOK);
    EXPECT_EQ(editor->result(), IDOK);
    EXPECT_EQ(textOf(bookmark.Name), "Other");
}

TEST_F(OptionEditor, LongTextsStopAt255BytesAndNeverSplitACharacter) {
    OptionRecord& bookmark = addBookmark(host.menu(bookmarks), std::string(255, 'n'), std::string(255, 'v'));
    OptionList& list = host.menu(bookmarks).Options;
    open(bookmarks, 1, list);
    EXPECT_EQ(getWindowText(control(Editor::kNameField)), std::string(255, 'n')) << "a full field shows whole";

    // Typing stops at the end of the field.
    const Hwnd value = control(Editor::kValueField);
    setFocus(value);
    // The caret is put behind the last of the 255 characters, so there is no room for a single one
    // of the three typed next.
    sendMessage(value, EM_SETSEL, 255, 255);
    typeText(editor->hwnd(), "xyz");
    pump();
    EXPECT_EQ(getWindowText(value).size(), 255u);

    // A pasted text is cut where the field ends.
    QApplication::clipboard()->setText(QString(300, 'p'));
    // Emptied first, so that the whole length is free for the pasted text.
    setWindowText(value, "");
    sendMessage(value, WM_PASTE, 0, 0);
    EXPECT_EQ(getWindowText(value), std::string(255, 'p'));

    // 200 two-byte letters are 400 bytes: the name keeps the 127 that fit.
    std::string accents;
    for (int i = 0; i < 200; ++i) accents += "\xC3\xA9";
    setWindowText(control(Editor::kNameField), accents);
    click(IDOK);
    EXPECT_EQ(editor->result(), IDOK);
    // 127 letters of two bytes make 254. A 255th byte would be the first half of the next letter,
    // so it is left out.
    EXPECT_EQ(textOf(bookmark.Name), accents.substr(0, 254));
    EXPECT_EQ(textOf(bookmark.Value), std::string(255, 'p'));
    // Index 255 is kept for the terminator, which is why 255 bytes is the longest text.
    EXPECT_EQ(bookmark.Name[255], '\0');
}

TEST_F(OptionEditor, ATextLeftAsItWasKeepsTheRecordsOwnBytes) {
    // A name from an older settings file in a single-byte code page: the
    // field cannot show it as it is, and OK must not change it for that.
    OptionRecord& bookmark = addBookmark(host.menu(bookmarks), "Caf\xE9", "w");
    OptionList& list = host.menu(bookmarks).Options;
    open(bookmarks, 1, list);
    // Only the value is edited. OK must therefore decide field by field whether there is anything
    // to write.
    typeInto(Editor::kValueField, "x");
    click(IDOK);
    EXPECT_EQ(editor->result(), IDOK);
    // A lone E9 byte is not valid UTF-8, so writing the field's text back would have altered the
    // name.
    EXPECT_EQ(textOf(bookmark.Name), "Caf\xE9");
    EXPECT_EQ(textOf(bookmark.Value), "wx");
}

TEST_F(OptionEditor, BrowsePutsTheChosenFileIntoTheValueAndItsTitleIntoTheName) {
    const int index = addPlaylist();
    OptionRecord& playlist = *playlists()[static_cast<std::size_t>(index)];
    setText(playlist.Value, "/music/old.m3u");
    std::vector<FileDialogRequest> requests;
    // The hook reads this by reference at every call, so assigning to it later changes the next
    // reply.
    std::optional<std::string> answer = std::string("/music/Party mix.m3u");
    setFileDialogHook([&](const FileDialogRequest& request) {
        requests.push_back(request);
        return answer;
    });
    open(playdeck, index, playlists());
    EXPECT_EQ(getWindowText(editor->hwnd()), "Edit option - Playlist name");
    click(Editor::kBrowse);
    ASSERT_EQ(requests.size(), 1u);
    // Asks for an existing file to open, even though the flags below include the overwrite prompt.
    EXPECT_FALSE(requests[0].save);
    EXPECT_EQ(requests[0].owner, editor->hwnd());
    // Description and pattern alternate between single bars, and a double bar ends the list. The
    // patterns of one entry are parted by semicolons.
    EXPECT_EQ(requests[0].filter, "Playlist Files (*.m3u, *.pls)|*.m3u;*.pls|All Files (*.*)|*.*||");
    EXPECT_EQ(requests[0].defaultExtension, "exe");
    // The dialog starts from the value the option already has.
    EXPECT_EQ(requests[0].initialFile, "/music/old.m3u");
    EXPECT_EQ(requests[0].flags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    EXPECT_EQ(getWindowText(control(Editor::kValueField)), "/music/Party mix.m3u");
    // The name is the file's name without its folder and extension.
    EXPECT_EQ(getWindowText(control(Editor::kNameField)), "Party mix");
    EXPECT_EQ(textOf(playlist.Value), "/music/old.m3u") << "nothing is kept before OK";

    // A cancelled file dialog leaves both fields as they were.
    answer = std::nullopt;
    click(Editor::kBrowse);
    EXPECT_EQ(getWindowText(control(Editor::kValueField)), "/music/Party mix.m3u");
    EXPECT_EQ(getWindowText(control(Editor::kNameField)), "Party mix");

    click(IDOK);
    EXPECT_EQ(textOf(playlist.Value), "/music/Party mix.m3u");
    EXPECT_EQ(textOf(playlist.Name), "Party mix");
}

TEST_F(OptionEditor, AFileWhosePathTheOptionCannotHoldIsRefusedWithAMessage) {
    const int index = addPlaylist();
    OptionRecord& playlist = *playlists()[static_cast<std::size_t>(index)];
    setText(playlist.Value, "/music/old.m3u");
    setText(playlist.Name, "Old");
    // The path is 1 + 260 + 4 = 265 bytes long, ten more than fit. It is refused whole, since a
    // shortened path would point to a different file.
    setFileDialogHook([](const FileDialogRequest&) { return std::optional<std::string>("/" + std::string(260, 'd') + ".m3u"); });
    std::vector<std::string> messages;
    setMessageBoxHook([&messages](const MessageBoxRequest& request) {
        messages.push_back(request.text);
        return IDOK;
    });
    open(playdeck, index, playlists());
    click(Editor::kBrowse);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("255"), std::string::npos) << messages[0];
    // Neither field changes, so the name cannot end up describing a file that was not taken.
    EXPECT_EQ(getWindowText(control(Editor::kValueField)), "/music/old.m3u");
    EXPECT_EQ(getWindowText(control(Editor::kNameField)), "Old");
}

TEST_F(OptionEditor, AFileOptionWithoutAFilterOffersExecutables) {
    const int index = addPlaylist();
    OptionRecord& option = *playlists()[static_cast<std::size_t>(index)];
    // Cleared before opening on an entry that otherwise has a playlist filter, so the fallback
    // depends on the missing filter alone.
    option.FileFilter = nullptr;
    std::string filter;
    setFileDialogHook([&filter](const FileDialogRequest& request) {
        filter = request.filter;
        // An empty answer cancels the file dialog; only the request matters here.
        return std::optional<std::string>();
    });
    open(playdeck, index, playlists());
    click(Editor::kBrowse);
    EXPECT_EQ(filter, "Executable Files (*.exe)|*.exe|All Files (*.*)|*.*||");
}

TEST_F(OptionEditor, ButtonsAreDrawnInTheirColoursAndStyles) {
    const int index = addPlaylist();
    open(playdeck, index, playlists());
    const ButtonCall ok = drawnLook(editor->hwnd(), IDOK);
    // The ampersand marks the shortcut letter and is still in the caption when the button is
    // drawn.
    EXPECT_EQ(ok.caption, "&OK");
    EXPECT_EQ(ok.style, CV_BUTTON_TEXT);
    // One colour means a plain fill. The pointer is parked, so this is the look at rest.
    EXPECT_EQ(ok.colours, (std::vector<uint32_t>{0xCCFFCC}));
    const ButtonCall cancel = drawnLook(editor->hwnd(), IDCANCEL);
    EXPECT_EQ(cancel.caption, "&Cancel");
    EXPECT_EQ(cancel.colours, (std::vector<uint32_t>{0xCCCCFF}));
    EXPECT_EQ(drawnLook(editor->hwnd(), Editor::kBrowse).style, CV_BUTTON_FOLDER);

    // Under the mouse: a gradient towards the strong colour.
    Mouse(editor->hwnd()).move(centreOf(control(IDCANCEL)));
    pump();
    EXPECT_EQ(drawnLook(editor->hwnd(), IDCANCEL).colours, (std::vector<uint32_t>{0xCCCCFF, 0x3333FF}));
    EXPECT_EQ(drawnLook(editor->hwnd(), IDCANCEL).hot, 1);
}

TEST_F(OptionEditor, RunShowsItModallyOverItsOwnerAndAnswersOk) {
    OptionRecord& bookmark = addBookmark(host.menu(bookmarks), "Weather", "w");
    // run does not return until the dialog closes, so the steps are handed over beforehand and
    // carried out from inside the modal loop.
    host.whenOpened([](platform::Window* dialog) {
        auto* opened = dynamic_cast<CEditOption*>(dialog);
        // A failed assertion leaves only this callback and not the test around it.
        ASSERT_NE(opened, nullptr);
        EXPECT_FALSE(isWindowEnabled(opened->host().mainWindowHandle())) << "its owner waits";
        setWindowText(getDlgItem(opened->hwnd(), CEditOption::kNameField), "Forecast");
        Mouse mouse(opened->hwnd());
        // Clicking OK is what ends the modal loop and lets run return.
        mouse.click(centreOf(getDlgItem(opened->hwnd(), IDOK)));
    });
    EXPECT_EQ(Editor::run(host, bookmarks, 1, host.menu(bookmarks).Options, host.mainWindowHandle()), IDOK);
    EXPECT_EQ(textOf(bookmark.Name), "Forecast");
    // The owner has to be usable again once run is back.
    EXPECT_TRUE(isWindowEnabled(host.mainWindowHandle()));
    EXPECT_TRUE(host.openDialogs().empty());
}

TEST(LevelText, OnlyDigitsCountAndTheCaretFollowsThem) {
    struct Case {
        const char* text;
        // The caret's place in the raw text; caretAfter is its place among the digits that are
        // kept.
        int caret;
        int32_t level;
        const char* shown;
        int caretAfter;
    };
    // The new caret counts the kept digits before the old one. In "1a2" with the caret at 2, only
    // the 1 is before it, which gives 1. Leading zeros go and are not counted, so "007" becomes
    // "7" with the caret at 1. A text without digits reads as 0 with the caret in front of it.
    // Eleven nines exceed 32 bits and stop at 2147483647, ten digits long.
    const Case cases[] = {
        {"1a2", 3, 12, "12", 2},       {"1a2", 2, 12, "12", 1}, {"", 0, 0, "0", 0},
        {"abc", 2, 0, "0", 0},         {"5a0", 3, 50, "50", 2}, {"007", 3, 7, "7", 1},
        {"0", 1, 0, "0", 1},           {" 42 ", 4, 42, "42", 2}, {"-5", 2, 5, "5", 1},
        {"99999999999", 11, 2147483647, "2147483647", 10},
    };
    for (const Case& c : cases) {
        const LevelText result = levelFromText(c.text, c.caret);
        EXPECT_EQ(result.level, c.level) << c.text;
        EXPECT_EQ(result.text, c.shown) << c.text;
        EXPECT_EQ(result.caret, c.caretAfter) << c.text;
    }
    EXPECT_EQ(levelFieldText(-50), "50");
    // The smallest 32-bit number has no positive counterpart in 32 bits, so the sign must be
    // dropped in a wider type or in the text.
    EXPECT_EQ(levelFieldText(std::numeric_limits<int32_t>::min()), "2147483648");
}

}  // namespace
}  // namespace corvane::dialogs_test
