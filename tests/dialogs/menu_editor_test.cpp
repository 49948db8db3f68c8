// The menu editor on the real Playdeck and Bookmarks menus (and, where the
// plug-in's side must be watched, a menu of the test's own), created without
// a modal loop and driven with real mouse and key input: rows and sizes,
// the looks of its buttons, switching, removing, adding, dragging,
// scrolling, the security strip, nested levels and trying options out.

#include <QApplication>
#include <QClipboard>

#include <cstring>
#include <memory>

#include "app/dialogs/security_level.h"
#include "app/skin/skin_messages.h"
#include "platform/menus.h"
#include "tests/dialogs/editors_fixture.h"

namespace corvane::dialogs_test {
namespace {

using Dlg = CRemotePropDlg;

// The dialog's full width in pixels before it is narrowed. With 10 pixels off each side, a test
// expects 507 - 20 = 487.
constexpr int kTemplateWidth = 507;

class MenuEditor : public EditorTest<CRemotePropDlg> {
protected:
    // Opens one level of a menu: an empty path is the top, "Playlist" the list under that option.
    // An editor still open is destroyed first, so a test may call this again. The returned
    // reference holds only until the next call.
    CRemotePropDlg& open(int menuIndex, const std::string& path = "") {
        if (editor != nullptr && editor->hwnd() != 0) editor->destroy();
        editor = std::make_unique<CRemotePropDlg>(host, menuIndex, path, host.mainWindowHandle());
        EXPECT_NE(editor->create(host.mainWindowHandle()), 0u);
        setActiveWindow(editor->hwnd());
        Mouse(editor->hwnd()).park();
        pump();
        return *editor;
    }
    // Gives 0 when there is no control with that id, which the tests use to show that a button was
    // dropped or not made.
    Hwnd control(int id) const { return getDlgItem(editor->hwnd(), id); }
    Hwnd name(int row) const { return control(Dlg::kNameButton + row); }
    void click(Hwnd button) {
        Mouse(editor->hwnd()).click(centreOf(button));
        pump();
    }
    // Bookmarks with n stored bookmarks after its fixed option, named B1 ...
    MenuPlugin& bookmarksWith(int n) {
        // The stored bookmarks follow the fixed option, so B1 is row 1 and Bn is row n, n + 1 rows
        // in all. The tests call this before open(), so that the editor finds the records when it
        // builds its rows.
        MenuPlugin& menu = host.menu(bookmarks);
        for (int i = 1; i <= n; ++i) {
            addBookmark(menu, "B" + std::to_string(i), "wap.b" + std::to_string(i) + ".example");
        }
        return menu;
    }
    std::vector<std::string> namesOf(const OptionList& list) const {
        std::vector<std::string> names;
        for (const auto& record : list) names.push_back(textOf(record->Name));
        return names;
    }
    // Reads the Index stored in each record, in list order. After a change it should again be 0,
    // 1, 2 and so on, which the names alone cannot show.
    std::vector<int32_t> indexesOf(const OptionList& list) const {
        std::vector<int32_t> indexes;
        for (const auto& record : list) indexes.push_back(record->Index);
        return indexes;
    }
    // The rows whose name buttons the user can see, in order.
    std::vector<int> visibleRows() const {
        std::vector<int> rows;
        // Stops at the first missing id, so it relies on name buttons numbered without gaps from
        // row 0. Rows scrolled out of view still have a button; they are passed over because it is
        // hidden.
        for (int row = 0; name(row) != 0; ++row) {
            if (isWindowVisible(name(row))) rows.push_back(row);
        }
        return rows;
    }
    void scroll(int code, int position = 0) {
        // Built as a scroll bar sends it: the code in the low word, the position in the high word
        // and the bar's handle in LPARAM. The position matters only for codes such as
        // SB_THUMBTRACK.
        sendMessage(editor->hwnd(), WM_VSCROLL, makeWParam(code, position), static_cast<LPARAM>(control(Dlg::kScrollBar)));
        pump();
    }
};

TEST_F(MenuEditor, PlaydeckShowsItsTenOptionsWithoutAddingOrScrolling) {
    CRemotePropDlg& dialog = open(playdeck);
    EXPECT_EQ(getWindowText(dialog.hwnd()), "Playdeck properties");
    EXPECT_EQ(dialog.nameButtonCount(), 10u);
    EXPECT_EQ(dialog.removeButtonCount(), 0u);
    EXPECT_EQ(control(Dlg::kAddButton), 0u) << "Playdeck has no template at its top";
    EXPECT_EQ(widthOf(dialog.hwnd()), kTemplateWidth - 20);
    // Ten rows of 40 pixels make 400, and the security strip adds 30. The 35 pixels of an Add
    // button are missing because this level has none.
    EXPECT_EQ(heightOf(dialog.hwnd()), host.borderHeight() + 400 + 30);
    EXPECT_EQ(visibleRows().size(), 10u);
    EXPECT_FALSE(isWindowVisible(control(Dlg::kScrollBar)));
    for (int row = 0; row < 10; ++row) EXPECT_EQ(heightOf(name(row)), 40) << row;
    // Each row: the on/off button on the left, the name button beside it.
    EXPECT_EQ(rectInParent(control(Dlg::kOnOffButton)).right, rectInParent(name(0)).left);
    // Centred over its owner, narrowed by 10 pixels on each side.
    const RECT owner = getWindowRect(host.mainWindowHandle());
    EXPECT_EQ(getWindowRect(dialog.hwnd()).left, owner.left + 10);
    // The open editor is registered with its host, once.
    EXPECT_EQ(host.openDialogs().size(), 1u);
    // Without this style the dialog does not ask for a taskbar button of its own.
    EXPECT_EQ(getWindowLong(dialog.hwnd(), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
}

TEST_F(MenuEditor, NameButtonsAreCaptionedAndColouredByTheirOption) {
    MenuPlugin& menu = host.menu(playdeck);
    // Switched off before the editor opens, so the first drawing must already show it.
    menu.Options[1]->Active = 0;
    open(playdeck);
    struct Expect {
        int row;
        const char* caption;
        std::vector<uint32_t> colours;
        uint32_t text;
    };
    const Expect rows[] = {
        {0, "Next Track", {0xCCFFCC}, 0},
        {1, "Previous Track", {0xCCCCFF}, 0},         // switched off: red
        {9, "Playlist <EMPTY>", {0x333333}, 0xFFFFFF}, // no playlist stored yet
    };
    for (const Expect& e : rows) {
        // Compares what the button asks to have drawn, its style, colours, caption and text
        // colour, and not the pixels on the screen.
        const ButtonCall look = drawnLook(editor->hwnd(), Dlg::kNameButton + e.row);
        EXPECT_EQ(look.caption, e.caption);
        EXPECT_EQ(look.style, CV_BUTTON_TEXT);
        EXPECT_EQ(look.colours, e.colours) << e.caption;
        EXPECT_EQ(look.textColour, e.text) << e.caption;
    }
    EXPECT_EQ(drawnLook(editor->hwnd(), Dlg::kOnOffButton).style, CV_BUTTON_ON);
    EXPECT_EQ(drawnLook(editor->hwnd(), Dlg::kOnOffButton + 1).style, CV_BUTTON_OFF);
    EXPECT_EQ(drawnLook(editor->hwnd(), Dlg::kOnOffButton + 1).colours, (std::vector<uint32_t>{0xCCCCFF}));
    EXPECT_EQ(drawnLook(editor->hwnd(), Dlg::kOnOffButton).caption, "");

    // An empty submenu stays dark grey when switched off; with a playlist
    // it is yellow-green, the colour of an option that opens a submenu.
    menu.Options[9]->Active = 0;
    // The record was changed directly while the editor was open. The new look therefore has to
    // come from the option at the time of drawing, not from something remembered since open().
    EXPECT_EQ(drawnLook(editor->hwnd(), Dlg::kNameButton + 9).colours, (std::vector<uint32_t>{0x333333}));
    menu.Options[9]->Active = 1;
    addUserOption(menu, "Playlist");
    // One entry in the submenu is enough to drop "<EMPTY>" from the caption.
    const ButtonCall submenu = drawnLook(editor->hwnd(), Dlg::kNameButton + 9);
    EXPECT_EQ(submenu.caption, "Playlist");
    EXPECT_EQ(submenu.colours, (std::vector<uint32_t>{0xEEFF99}));

    // Under the mouse the second colour joins in.
    Mouse(editor->hwnd()).move(centreOf(name(9)));
    pump();
    EXPECT_EQ(drawnLook(editor->hwnd(), Dlg::kNameButton + 9).colours, (std::vector<uint32_t>{0xEEFF99, 0x99FF00}));
}

TEST_F(MenuEditor, ABookmarkLevelHasAddAndRemoveButtonsForTheUsersRows) {
    // Both modes run through the same checks. Each round has its own host, so neither the two
    // bookmarks nor the mode carries over to the next.
    for (bool singleUser : {false, true}) {
        SCOPED_TRACE(singleUser ? "single user" : "several users");
        EditorHost fresh;
        fresh.singleUser = singleUser;
        const int index = fresh.menuIndexOf("Bookmarks");
        MenuPlugin& menu = fresh.menu(index);
        addBookmark(menu, "B1", "a");
        addBookmark(menu, "B2", "b");
        CRemotePropDlg dialog(fresh, index, "", fresh.mainWindowHandle());
        ASSERT_NE(dialog.create(fresh.mainWindowHandle()), 0u);
        pump();
        EXPECT_EQ(getWindowText(dialog.hwnd()), "Bookmarks properties");
        // Three rows of 40 make 120, and the Add button takes 35. The 30 pixels of the security
        // strip are there only with several users: 185 in all against 155, plus the border.
        EXPECT_EQ(heightOf(dialog.hwnd()), fresh.borderHeight() + 120 + (singleUser ? 0 : 30) + 35);
        // Two bookmarks have the remove buttons 0 and 1, so number 2 must not exist. The fixed
        // option has none.
        EXPECT_EQ(getDlgItem(dialog.hwnd(), Dlg::kRemoveButton + 2), 0u);
        for (int j = 0; j < 2; ++j) {
            const Hwnd remove = getDlgItem(dialog.hwnd(), Dlg::kRemoveButton + j);
            ASSERT_NE(remove, 0u) << j;
            const RECT removeRect = rectInParent(remove);
            // Remove buttons count from the first user row and not from the top of the list. That
            // row is 1 here, so button j stands in row 1 + j.
            const RECT nameRect = rectInParent(getDlgItem(dialog.hwnd(), Dlg::kNameButton + 1 + j));
            EXPECT_EQ(removeRect.top, nameRect.top) << "remove button " << j << " belongs to row " << 1 + j;
            EXPECT_EQ(removeRect.left, nameRect.right);
            EXPECT_EQ(removeRect.right - removeRect.left, 40);
            EXPECT_EQ(drawnLook(dialog.hwnd(), Dlg::kRemoveButton + j).style, CV_BUTTON_REMOVE);
        }
        const ButtonCall add = drawnLook(dialog.hwnd(), Dlg::kAddButton);
        EXPECT_EQ(add.caption, "Add a bookmark");
        EXPECT_EQ(add.style, CV_BUTTON_ADD);
        EXPECT_EQ(add.colours, (std::vector<uint32_t>{0xCCFFCC}));
        EXPECT_EQ(heightOf(getDlgItem(dialog.hwnd(), Dlg::kAddButton)), 35);
        // The fixed option shows its ID, a stored bookmark its name.
        EXPECT_EQ(drawnLook(dialog.hwnd(), Dlg::kNameButton).caption, "Go to URL");
        EXPECT_EQ(drawnLook(dialog.hwnd(), Dlg::kNameButton + 1).caption, "B1");
        // With a single user the controls of the strip still exist but are hidden, so the test
        // asks for visibility and not for a missing handle.
        EXPECT_EQ(isWindowVisible(getDlgItem(dialog.hwnd(), Dlg::kAllUsers)), !singleUser);
        EXPECT_EQ(isWindowVisible(getDlgItem(dialog.hwnd(), Dlg::kLevelField)), !singleUser);
        dialog.destroy();
    }
}

TEST_F(MenuEditor, RemovingARowRenumbersTheRestAndDropsTheLastButtons) {
    MenuPlugin& menu = bookmarksWith(2);
    CRemotePropDlg& dialog = open(bookmarks);
    // Remove button 0 belongs to row 1, since row 0 is the fixed option.
    click(control(Dlg::kRemoveButton));  // row 1, B1
    EXPECT_EQ(namesOf(menu.Options), (std::vector<std::string>{"Go to URL", "B2"}));
    EXPECT_EQ(indexesOf(menu.Options), (std::vector<int32_t>{0, 1}));
    // Three rows became two, so the buttons with the highest numbers go: row 2's name and on/off
    // buttons, and remove button 1. The buttons left keep their ids and show the records that
    // moved up.
    for (int id : {Dlg::kNameButton + 2, Dlg::kOnOffButton + 2, Dlg::kRemoveButton + 1}) {
        EXPECT_EQ(control(id), 0u) << id;
    }
    EXPECT_EQ(drawnLook(dialog.hwnd(), Dlg::kNameButton + 1).caption, "B2") << "the last row shows what row 2 showed";
    EXPECT_EQ(heightOf(dialog.hwnd()), host.borderHeight() + 80 + 30 + 35);
}

TEST_F(MenuEditor, RemovingTheLastPlaylistLeavesAnEmptyLevelAndTheOwnerShowsIt) {
    MenuPlugin& menu = host.menu(playdeck);
    setText(addUserOption(menu, "Playlist")->Name, "Only one");
    open(playdeck, "Playlist");
    EXPECT_EQ(getWindowText(editor->hwnd()), "Playdeck - Playlist");
    EXPECT_EQ(drawnLook(editor->hwnd(), Dlg::kAddButton).caption, "Add a playlist");
    click(control(Dlg::kRemoveButton));
    // The submenu itself must still be found; only its entries are gone. That leaves a level with
    // no rows to which a playlist can be added again.
    EXPECT_TRUE(findSubmenu(menu, "Playlist")->Entries.empty());
    EXPECT_EQ(editor->nameButtonCount(), 0u);
    EXPECT_EQ(control(Dlg::kNameButton), 0u);
    // The 0 stands for no rows. The strip and the Add button remain, so the user can still add.
    EXPECT_EQ(heightOf(editor->hwnd()), host.borderHeight() + 0 + 30 + 35);
    EXPECT_TRUE(isWindowVisible(control(Dlg::kAddButton)));

    // Opening the top level destroys the editor of the playlist level. Its row 9 then shows the
    // list just emptied.
    open(playdeck);
    EXPECT_EQ(drawnLook(editor->hwnd(), Dlg::kNameButton + 9).caption, "Playlist <EMPTY>");
}

TEST_F(MenuEditor, SwitchingAnOptionSwitchesItsPartnerToo) {
    MenuPlugin& menu = host.menu(playdeck);
    open(playdeck);
    // The tests address rows by number, so this confirms that row 7 is the first of the pair.
    ASSERT_EQ(textOf(menu.Options[7]->ID), "Open Playdeck");
    click(control(Dlg::kOnOffButton + 7));
    EXPECT_EQ(menu.Options[7]->Active, 0);
    EXPECT_EQ(menu.Options[8]->Active, 0) << "Close Playdeck goes with it";
    EXPECT_EQ(drawnLook(editor->hwnd(), Dlg::kNameButton + 8).colours, (std::vector<uint32_t>{0xCCCCFF}));
    // The link works from both ends: a click on row 8 switches row 7 on again as well.
    click(control(Dlg::kOnOffButton + 8));
    EXPECT_EQ(menu.Options[7]->Active, 1);
    EXPECT_EQ(menu.Options[8]->Active, 1);

    // A partner outside the list is no partner.
    menu.Options[0]->LinkedIndex = 99;
    click(control(Dlg::kOnOffButton));
    EXPECT_EQ(menu.Options[0]->Active, 0);
    // This covers rows 7 and 8 too, which are on only because the pair was switched back above.
    for (std::size_t i = 1; i < menu.Options.size(); ++i) EXPECT_EQ(menu.Options[i]->Active, 1) << i;
}

TEST_F(MenuEditor, DraggingMovesAnOptionWithinItsGroupOnly) {
    MenuPlugin& menu = bookmarksWith(3);
    open(bookmarks);
    Mouse mouse(editor->hwnd());
    // The fixed option cannot go among the stored bookmarks.
    mouse.move(centreOf(name(0)));
    mouse.press(centreOf(name(0)));
    mouse.move(centreOf(name(2)));
    mouse.release(centreOf(name(2)));
    pump();
    // Row 0 is the fixed option and rows 1 to 3 are the user's. The drop on row 2 would have
    // crossed the border between the two groups, so the list stays as it was.
    EXPECT_EQ(namesOf(menu.Options), (std::vector<std::string>{"Go to URL", "B1", "B2", "B3"}));

    // Row 3 onto row 1: it takes row 1's place, the ones between move down.
    mouse.move(centreOf(name(3)));
    mouse.press(centreOf(name(3)));
    mouse.move(centreOf(name(1)));
    mouse.release(centreOf(name(1)));
    pump();
    EXPECT_EQ(namesOf(menu.Options), (std::vector<std::string>{"Go to URL", "B3", "B1", "B2"}));
    // The stored indexes must follow the new order. B3 came from 3 and now holds 1, while B1 and
    // B2 each went up by one.
    EXPECT_EQ(indexesOf(menu.Options), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(drawnLook(editor->hwnd(), Dlg::kNameButton + 1).caption, "B3") << "the rows draw the new order";
    EXPECT_EQ(host.registrations(), 1) << "releasing where the drag ended opened no option editor";
    // The drag must give the mouse back. If the capture stayed with the button, the next clicks
    // would go there.
    EXPECT_EQ(getCapture(), 0u);
}

TEST_F(MenuEditor, ADragOntoNothingOrOntoItselfChangesNothing) {
    MenuPlugin& menu = bookmarksWith(2);
    open(bookmarks);
    // The message carries the button being dragged as an object pointer, so it is looked up from
    // its handle.
    auto* source = CCustomButton::fromHandle(name(1));
    const RECT dialogRect = getWindowRect(editor->hwnd());
    // Three drops that must do nothing: on the dragged button itself, outside the dialog, and on
    // an on/off button, which is inside the dialog but is no name button.
    for (POINT at : {centreOf(name(1)), POINT{dialogRect.right + 40, dialogRect.top + 10},
                     centreOf(control(Dlg::kOnOffButton + 2))}) {
        // WPARAM points at the loop's own variable. That works because sendMessage returns only
        // after the message has been handled.
        sendMessage(editor->hwnd(), WM_BUTTON_DRAGGED, reinterpret_cast<WPARAM>(&at), reinterpret_cast<LPARAM>(source));
        EXPECT_EQ(namesOf(menu.Options), (std::vector<std::string>{"Go to URL", "B1", "B2"})) << at;
    }
    // A real drag that ends outside the dialog clicks nothing either.
    Mouse mouse(editor->hwnd());
    mouse.move(centreOf(name(2)));
    mouse.press(centreOf(name(2)));
    mouse.move(POINT{dialogRect.right + 40, dialogRect.top + 10});
    mouse.release(POINT{dialogRect.right + 40, dialogRect.top + 10});
    pump();
    EXPECT_EQ(namesOf(menu.Options), (std::vector<std::string>{"Go to URL", "B1", "B2"}));
    // The count of 1 is this editor alone, so the release did not open an option editor.
    EXPECT_EQ(host.registrations(), 1);
}

TEST_F(MenuEditor, DraggingKeepsPairedOptionsPaired) {
    MenuPlugin& menu = host.menu(playdeck);
    open(playdeck);
    Mouse mouse(editor->hwnd());
    mouse.move(centreOf(name(8)));  // Close Playdeck
    mouse.press(centreOf(name(8)));
    mouse.move(centreOf(name(0)));
    mouse.release(centreOf(name(0)));
    pump();
    // Close Playdeck went from row 8 to row 0, and the rows between moved down by one. So Open
    // Playdeck went from 7 to 8.
    ASSERT_EQ(textOf(menu.Options[0]->ID), "Close Playdeck");
    ASSERT_EQ(textOf(menu.Options[8]->ID), "Open Playdeck");
    // A link is a row number, so it has to be rewritten when rows move. With the old numbers, row
    // 8 would name itself as its partner, and the option now in row 0 would stay on.
    click(control(Dlg::kOnOffButton + 8));
    EXPECT_EQ(menu.Options[8]->Active, 0);
    EXPECT_EQ(menu.Options[0]->Active, 0) << "its partner, wherever it stands now";
    // Row 7 now holds an option outside the pair, which must not be switched with it.
    EXPECT_EQ(menu.Options[7]->Active, 1);
}

TEST_F(MenuEditor, ALevelOf25OptionsScrollsTenRowsAtATime) {
    // With the fixed option this makes 25 rows, numbered 0 to 24.
    bookmarksWith(24);
    CRemotePropDlg& dialog = open(bookmarks);
    // The height stops at ten rows: 400 pixels and not the 1000 that 25 rows would take.
    EXPECT_EQ(heightOf(dialog.hwnd()), host.borderHeight() + 400 + 30 + 35);
    const Hwnd bar = control(Dlg::kScrollBar);
    EXPECT_TRUE(isWindowVisible(bar));
    EXPECT_EQ(widthOf(bar), getSystemMetrics(SM_CXVSCROLL));
    // The name buttons end where the bar begins, so the rows give up its width.
    EXPECT_EQ(rectInParent(bar).right, rectInParent(name(0)).right + widthOf(bar));
    // The ten row numbers of a full page that starts at the given row.
    const auto rowsFrom = [](int first) {
        std::vector<int> rows;
        for (int row = first; row < first + 10; ++row) rows.push_back(row);
        return rows;
    };
    EXPECT_EQ(visibleRows(), rowsFrom(0));

    struct Step {
        int code;
        int position;
        int first;
    };
    // Each step starts where the last one ended. A page moves by 8, so 0 becomes 8. The bottom is
    // 25 - 10 = 15, and a line down from there stays at 15. After a line up to 14, a page up gives
    // 6, and the next would give -2 and stops at 0. The thumb goes straight to its position, and
    // the end of scrolling moves nothing.
    const Step steps[] = {
        {SB_PAGEDOWN, 0, 8}, {SB_BOTTOM, 0, 15}, {SB_LINEDOWN, 0, 15}, {SB_LINEUP, 0, 14},
        {SB_PAGEUP, 0, 6},   {SB_PAGEUP, 0, 0},  {SB_THUMBTRACK, 11, 11}, {SB_ENDSCROLL, 0, 11},
        {SB_TOP, 0, 0},
    };
    for (const Step& step : steps) {
        scroll(step.code, step.position);
        EXPECT_EQ(dialog.firstVisibleRow(), step.first) << "code " << step.code;
        // The bar's own position must agree with the dialog's, or the thumb would stand in the
        // wrong place. SB_CTL asks for a bar that is a control of its own.
        EXPECT_EQ(getScrollPos(bar, SB_CTL), step.first) << "code " << step.code;
        EXPECT_EQ(visibleRows(), rowsFrom(step.first)) << "code " << step.code;
    }
    // The rows shown fill the page from its top, 40 pixels each.
    scroll(SB_BOTTOM);
    // At the bottom, row 15 is the first one shown, so it stands directly under the Add button.
    EXPECT_EQ(rectInParent(name(15)).top, rectInParent(control(Dlg::kAddButton)).bottom);
    EXPECT_EQ(heightOf(name(24)), 40);

    // Another scroll bar's messages are not this one's.
    sendMessage(dialog.hwnd(), WM_VSCROLL, makeWParam(SB_TOP, 0), static_cast<LPARAM>(host.mainWindowHandle()));
    EXPECT_EQ(dialog.firstVisibleRow(), 15);

    // A click on the bar's upper arrow, as the user does it.
    const RECT barRect = getWindowRect(bar);
    // Three pixels below the bar's top edge is still on the upper arrow. One click goes back one
    // row, from 15 to 14.
    Mouse(dialog.hwnd()).click(POINT{(barRect.left + barRect.right) / 2, barRect.top + 3});
    pump();
    EXPECT_EQ(dialog.firstVisibleRow(), 14);
}

TEST_F(MenuEditor, TheWheelScrollsTheRowsOneANotchAsTheArrowsDo) {
    bookmarksWith(24);
    CRemotePropDlg& dialog = open(bookmarks);
    Mouse mouse(dialog.hwnd());
    struct Turn {
        const char* what;
        int delta;
        int first;
    };
    const Turn turns[] = {
        {"one notch towards the user", -WHEEL_DELTA, 1},
        {"three notches at once", -3 * WHEEL_DELTA, 4},
        {"half a notch of a fine wheel", -WHEEL_DELTA / 2, 4},
        {"and the other half", -WHEEL_DELTA / 2, 5},
        {"one notch away", WHEEL_DELTA, 4},
        {"past the top", 10 * WHEEL_DELTA, 0},
        {"past the bottom", -30 * WHEEL_DELTA, 15},
    };
    for (const Turn& turn : turns) {
        // Over a row's name button: the buttons leave the wheel to the dialog.
        mouse.wheel(centreOf(name(dialog.firstVisibleRow() + 2)), turn.delta);
        pump();
        EXPECT_EQ(dialog.firstVisibleRow(), turn.first) << turn.what;
        EXPECT_EQ(getScrollPos(control(Dlg::kScrollBar), SB_CTL), turn.first) << turn.what;
        EXPECT_TRUE(isWindowVisible(name(turn.first))) << turn.what;
    }
}

TEST_F(MenuEditor, TheWheelMovesNothingOnALevelThatFits) {
    CRemotePropDlg& dialog = open(playdeck);
    const RECT before = rectInParent(name(0));
    Mouse(dialog.hwnd()).wheel(centreOf(name(3)), -WHEEL_DELTA);
    pump();
    EXPECT_EQ(dialog.firstVisibleRow(), 0);
    EXPECT_EQ(rectInParent(name(0)), before);
}

TEST_F(MenuEditor, RemovingFromAScrolledLevelKeepsThePageFullUntilItFits) {
    MenuPlugin& menu = bookmarksWith(13);  // 14 options
    CRemotePropDlg& dialog = open(bookmarks);
    scroll(SB_BOTTOM);
    // 14 rows less a page of 10 gives 4, the last possible first row.
    EXPECT_EQ(dialog.firstVisibleRow(), 4);
    // Remove button 12 belongs to row 13, the last of the 14.
    click(control(Dlg::kRemoveButton + 12));  // the last one
    EXPECT_EQ(menu.Options.size(), 13u);
    // 13 rows allow at most 13 - 10 = 3 as the first row. Staying at 4 would leave an empty place
    // at the bottom of the page.
    EXPECT_EQ(dialog.firstVisibleRow(), 3);
    EXPECT_EQ(visibleRows().size(), 10u);
    // Removes rows 12, 11 and 10 in turn. The number goes down each time because every removal
    // also drops the last remove button.
    for (int i = 0; i < 3; ++i) click(control(Dlg::kRemoveButton + 11 - i));
    EXPECT_EQ(menu.Options.size(), 10u);
    EXPECT_EQ(visibleRows().size(), 10u);
    EXPECT_FALSE(isWindowVisible(control(Dlg::kScrollBar))) << "ten rows need no scroll bar";
    EXPECT_EQ(heightOf(dialog.hwnd()), host.borderHeight() + 400 + 30 + 35);
    EXPECT_EQ(rectInParent(name(0)).right, rectInParent(control(Dlg::kAddButton)).right) << "the rows take the bar's room";
}

TEST_F(MenuEditor, TheSecurityStripStoresTheMenusLevelAsItIsTyped) {
    MenuPlugin& menu = host.menu(playdeck);
    // A negative level means every user, and the number behind the sign is kept. So -1 shows as a
    // checked box with a 1 in a disabled field.
    ASSERT_EQ(menu.SecurityRequired, -1);
    open(playdeck);
    const Hwnd box = control(Dlg::kAllUsers);
    const Hwnd field = control(Dlg::kLevelField);
    EXPECT_TRUE(isChecked(box));
    EXPECT_EQ(getWindowText(field), "1");
    EXPECT_FALSE(isWindowEnabled(field));

    // A 5, a letter and a 0 come to 50, for every user while the box is checked.
    setWindowText(field, "5a0");
    pump();
    EXPECT_EQ(getWindowText(field), "50");
    EXPECT_EQ(menu.SecurityRequired, -50);
    click(box);
    // The box changes only the sign: 50 applies as a level, -50 keeps the number but lets everyone
    // in.
    EXPECT_EQ(menu.SecurityRequired, 50);
    EXPECT_TRUE(isWindowEnabled(field));
    click(box);
    EXPECT_EQ(menu.SecurityRequired, -50);
    // Leaves the box unchecked, so that the field is enabled for the typing that follows.
    click(box);

    // Typed letters never reach the field; digits do, where the caret is.
    setFocus(field);
    // Puts the caret between the 5 and the 0 of "50". The x is dropped and the 7 goes in there,
    // which gives "570".
    sendMessage(field, EM_SETSEL, 1, 1);
    typeText(editor->hwnd(), "x7");
    pump();
    EXPECT_EQ(getWindowText(field), "570");
    EXPECT_EQ(menu.SecurityRequired, 570);
    // Pasted letters are taken out, the caret staying after the pasted digits.
    QApplication::clipboard()->setText("4b2");
    sendMessage(field, EM_SETSEL, 0, 0);
    sendMessage(field, WM_PASTE, 0, 0);
    pump();
    // "4b2" pasted at the start loses its letter, and "42" before "570" makes "42570". The caret
    // ends at 2, behind the two digits that were kept.
    EXPECT_EQ(getWindowText(field), "42570");
    EXPECT_EQ(menu.SecurityRequired, 42570);
    EXPECT_EQ(selectionOf(field), std::make_pair(2, 2));
}

TEST_F(MenuEditor, ReturnClosesNothingEscapeCloses) {
    open(playdeck);
    // The focus is in the edit field, where a user who has typed a number would naturally press
    // Return.
    setFocus(control(Dlg::kLevelField));
    typeKey(editor->hwnd(), Qt::Key_Return);
    pump();
    EXPECT_TRUE(isWindowVisible(editor->hwnd()));
    // The result stays 0 until the dialog ends; only Escape below sets one.
    EXPECT_EQ(editor->result(), 0);
    typeKey(editor->hwnd(), Qt::Key_Escape);
    pump();
    EXPECT_EQ(editor->result(), IDCANCEL);
}

TEST_F(MenuEditor, TheSystemMenuOffersOnlyCloseAndCloses) {
    open(playdeck);
    std::vector<MenuItemView> items;
    // The hook takes the place of the popup menu. It keeps the items it was asked to show and
    // answers as if the user had chosen Close.
    setPopupMenuHook([&items](const PopupMenuRequest& request) -> std::uintptr_t {
        items = request.items;
        return SC_CLOSE;
    });
    POINT at = centreOf(getDlgItem(editor->hwnd(), kTitleBarId));
    sendMessage(editor->hwnd(), WM_OPEN_SYSTEM_MENU, reinterpret_cast<WPARAM>(&at), 0);
    pump();
    // Taken out again, so that later popup menus do not reach a lambda that refers to this test's
    // local list.
    setPopupMenuHook({});
    ASSERT_FALSE(items.empty());
    for (const MenuItemView& item : items) {
        if (item.separator) continue;
        // Checks both directions: Close must be enabled, and each other item must be grayed.
        // Separators are passed over, as they cannot be chosen.
        EXPECT_EQ((item.state & MF_GRAYED) == 0, item.id == SC_CLOSE) << item.text;
    }
    EXPECT_EQ(editor->result(), IDCANCEL) << "Close ends the dialog";
}

TEST_F(MenuEditor, OptionNamesWithAmpersandsAreNoKeyboardShortcuts) {
    MenuPlugin& menu = host.menu(bookmarks);
    addBookmark(menu, "Tom & Jerry", "a");
    addBookmark(menu, "&News", "b");
    open(bookmarks);
    // Space clicks the focused button, and nothing else.
    setFocus(control(Dlg::kOnOffButton));
    // In a button caption "&" marks the next character as a shortcut. The blank after the one in
    // "Tom & Jerry" could therefore make Space click that row instead of the focused button.
    typeKey(editor->hwnd(), Qt::Key_Space);
    pump();
    EXPECT_EQ(menu.Options[0]->Active, 0);
    EXPECT_EQ(host.registrations(), 1) << "no option editor opened";
    // Alt+N would click the row of "&News" if its ampersand were taken as a shortcut mark.
    typeKey(editor->hwnd(), Qt::Key_N, Qt::AltModifier);
    pump();
    EXPECT_EQ(host.registrations(), 1);
}

TEST_F(MenuEditor, AnOptionWithASubmenuOpensTheNextLevelOverThisOne) {
    MenuPlugin& menu = host.menu(playdeck);
    setText(addUserOption(menu, "Playlist")->Name, "Mix");
    open(playdeck);
    // The findings are kept outside the handler, because the nested editor is closed before they
    // are checked.
    std::string title;
    Hwnd nestedOwner = 0;
    std::size_t rows = 0;
    bool ownerEnabled = true;
    host.whenOpened([&](platform::Window* opened) {
        auto* nested = dynamic_cast<CRemotePropDlg*>(opened);
        ASSERT_NE(nested, nullptr);
        title = getWindowText(nested->hwnd());
        nestedOwner = getParent(nested->hwnd());
        rows = nested->nameButtonCount();
        ownerEnabled = isWindowEnabled(editor->hwnd());
        // The handler has to close the nested editor itself, so that the click which opened it can
        // come to an end.
        typeKey(nested->hwnd(), Qt::Key_Escape);
    });
    click(name(9));
    EXPECT_EQ(title, "Playdeck - Playlist");
    EXPECT_EQ(nestedOwner, editor->hwnd());
    EXPECT_EQ(rows, 1u);
    // The outer editor is disabled while the nested one is open and enabled again afterwards. Only
    // the outer one then remains among the open dialogs.
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(isWindowEnabled(editor->hwnd()));
    EXPECT_EQ(host.openDialogs().size(), 1u);
}

TEST_F(MenuEditor, AnOptionWithoutASubmenuOpensTheOptionEditor) {
    MenuPlugin& menu = host.menu(playdeck);
    open(playdeck);
    // Set before the click on row 2, whose option, Volume Up, opens no further level. The handler
    // types a new value and confirms it.
    host.whenOpened([](platform::Window* opened) {
        auto* optionEditor = dynamic_cast<CEditOption*>(opened);
        ASSERT_NE(optionEditor, nullptr);
        EXPECT_EQ(getWindowText(optionEditor->hwnd()), "Edit option - Volume Up");
        setWindowText(getDlgItem(optionEditor->hwnd(), CEditOption::kValueField), "5");
        sendMessage(optionEditor->hwnd(), WM_COMMAND, IDOK, 0);
    });
    click(name(2));
    EXPECT_EQ(textOf(menu.Options[2]->Value), "5");
    // This counts each dialog that was ever opened, closed ones included: the menu editor and the
    // option editor.
    EXPECT_EQ(host.registrations(), 2);
}

TEST_F(MenuEditor, AddingMakesARowOnlyWhenTheOptionEditorConfirms) {
    MenuPlugin& menu = host.menu(playdeck);
    // A reference to the menu's own list, so the checks after the clicks see what was added.
    OptionList& playlists = findSubmenu(menu, "Playlist")->Entries;
    // Answers the file dialog with this path at once. The Browse button in the handler below
    // brings it into the option editor.
    setFileDialogHook([](const FileDialogRequest&) { return std::optional<std::string>("/music/Party mix.m3u"); });
    open(playdeck, "Playlist");
    EXPECT_EQ(heightOf(editor->hwnd()), host.borderHeight() + 0 + 30 + 35);
    bool offeredMeanwhile = true;
    host.whenOpened([&](platform::Window* opened) {
        auto* optionEditor = dynamic_cast<CEditOption*>(opened);
        ASSERT_NE(optionEditor, nullptr);
        // Read while the option editor is still open, the only time at which the record is present
        // but not yet confirmed.
        offeredMeanwhile = optionEditor->record().Active != 0;
        Mouse mouse(optionEditor->hwnd());
        mouse.click(centreOf(getDlgItem(optionEditor->hwnd(), CEditOption::kBrowse)));
        mouse.click(centreOf(getDlgItem(optionEditor->hwnd(), IDOK)));
    });
    click(control(Dlg::kAddButton));
    EXPECT_FALSE(offeredMeanwhile) << "phones are not offered an option being added";
    ASSERT_EQ(playlists.size(), 1u);
    const OptionRecord& added = *playlists[0];
    // The name is made from the chosen file, without its folder and its ending, while the value
    // keeps the full path.
    EXPECT_EQ(textOf(added.Name), "Party mix");
    EXPECT_EQ(textOf(added.Value), "/music/Party mix.m3u");
    // The new record carries the name of the level it was added to, and its AddOption of 1 marks
    // it as one the user added.
    EXPECT_EQ(textOf(added.Submenu), "Playlist");
    EXPECT_EQ(added.AddOption, 1);
    EXPECT_EQ(added.Active, 1);
    EXPECT_EQ(added.Index, 0);
    EXPECT_EQ(editor->nameButtonCount(), 1u);
    EXPECT_NE(control(Dlg::kRemoveButton), 0u);
    EXPECT_EQ(heightOf(editor->hwnd()), host.borderHeight() + 40 + 30 + 35);

    // This handler cancels, so the record made for the second add has to disappear again, and no
    // buttons or height may be left over from it.
    host.whenOpened([](platform::Window* opened) { typeKey(dynamic_cast<Dialog*>(opened)->hwnd(), Qt::Key_Escape); });
    click(control(Dlg::kAddButton));
    EXPECT_EQ(playlists.size(), 1u) << "a cancelled add leaves nothing";
    EXPECT_EQ(editor->nameButtonCount(), 1u);
    EXPECT_EQ(control(Dlg::kRemoveButton + 1), 0u);
    EXPECT_EQ(heightOf(editor->hwnd()), host.borderHeight() + 40 + 30 + 35);
}

TEST_F(MenuEditor, AnAddToAScrollingLevelShowsTheNewRow) {
    MenuPlugin& menu = bookmarksWith(11);  // 12 options
    open(bookmarks);
    host.whenOpened([](platform::Window* opened) {
        auto* optionEditor = dynamic_cast<CEditOption*>(opened);
        ASSERT_NE(optionEditor, nullptr);
        setWindowText(getDlgItem(optionEditor->hwnd(), CEditOption::kNameField), "Newest");
        sendMessage(optionEditor->hwnd(), WM_COMMAND, IDOK, 0);
    });
    click(control(Dlg::kAddButton));
    ASSERT_EQ(menu.Options.size(), 13u);
    EXPECT_EQ(textOf(menu.Options[12]->Name), "Newest");
    // The new option is row 12 of 13. Showing it as the last of ten rows puts row 13 - 10 = 3 at
    // the top.
    EXPECT_EQ(editor->firstVisibleRow(), 3);
    EXPECT_TRUE(isWindowVisible(name(12)));
    EXPECT_NE(control(Dlg::kRemoveButton + 11), 0u);
}

TEST_F(MenuEditor, AMenuThatIsNotThereIsRefused) {
    EXPECT_THROW(CRemotePropDlg::run(host, 42, "", host.mainWindowHandle()), platform::InvalidArgumentError);
    // The refusal comes before anything is registered or the owner is disabled. Otherwise the main
    // window would stay locked with no dialog to unlock it.
    EXPECT_EQ(host.registrations(), 0);
    EXPECT_TRUE(isWindowEnabled(host.mainWindowHandle()));
}

// A menu of the test's own whose Execute keeps what it was handed.
struct Executed {
    // The texts are copied out of the record, so a call can still be checked after the option has
    // changed or gone.
    std::string id;
    int32_t index = 0;
    std::string submenu;
};
// Execute is a plain function pointer with no room for a test object, so the calls are collected
// in a static list. It outlives each test, and SetUp has to empty it.
std::vector<Executed>& executed() {
    static std::vector<Executed> calls;
    return calls;
}
// A failed EXPECT does not stop the function, so the pointer is tested again before its first
// field is read. The null result means there is nothing to report back.
ExecuteResult* recordExecute(OptionRecord* option, PostedField* fields) {
    EXPECT_NE(fields, nullptr);
    if (fields != nullptr) {
        EXPECT_EQ(fields[0].name, nullptr) << "no posted fields";
    }
    executed().push_back(Executed{textOf(option->ID), option->Index, textOf(option->Submenu)});
    return nullptr;
}

class OwnMenu : public MenuEditor {
protected:
    // Builds a menu of four rows: the fixed options Hello and Things, then two user options made
    // from the "Bookmark" template. Things opens a level of its own with the entries One and
    // Deeper.
    void SetUp() override {
        MenuEditor::SetUp();
        executed().clear();
        OptionRecord hello = makeOptionRecord();
        setText(hello.ID, "Hello");
        setText(hello.Name, "Hello");
        // Far above alice-like levels of 100, to show that trying an option out does not ask for a
        // level.
        hello.SecurityRequired = 1000000;
        OptionRecord things = makeOptionRecord();
        setText(things.ID, "Things");
        things.PhoneKind = PhoneKind::Submenu;
        things.ValueKind = ValueKind::Submenu;
        // Must come before the fields are set, as it would wipe them. Fields not named below stay
        // zero.
        std::memset(&definition, 0, sizeof definition);
        definition.AddTemplate = makeOptionRecord();
        definition.FirstUserOption = -1;
        entries[0] = makeOptionRecord();
        setText(entries[0].ID, "One");
        entries[1] = makeOptionRecord();
        setText(entries[1].ID, "Deeper");  // would open a fourth level
        setText(entries[1].Name, "Deeper");
        entries[1].ValueKind = ValueKind::Submenu;
        entryList[0] = &entries[0];
        entryList[1] = &entries[1];
        definition.Entries = entryList;
        definition.EntryCount = 2;
        definition.Name = "";
        things.SubmenuList = &definition;
        // The array takes copies, so both records have to be complete by now, including the
        // pointer from Things to its submenu.
        OptionRecord records[] = {hello, things};
        auto menu = std::make_unique<MenuPlugin>();
        menu->Name = "Sample";
        menu->MenuName = "Sample";
        menu->Execute = recordExecute;
        menu->AddTemplate = makeOptionRecord();
        setText(menu->AddTemplate.ID, "Bookmark");
        menu->CanAdd = 1;
        // Rows 0 and 1 are fixed, so the user's options, and with them the remove buttons, begin
        // at row 2.
        menu->FirstUserOption = 2;
        takeOverOptions(*menu, records, 2);
        // The menu now belongs to the host and the local pointer is empty. From here on it is
        // reached by its index, own.
        own = host.addMenu(std::move(menu));
        addUserOption(host.menu(own), "");
        addUserOption(host.menu(own), "");
    }
    // The definition points into these arrays. They are members and not locals of SetUp, so the
    // pointers stay good for the whole test.
    OptionRecord entries[2];
    OptionRecord* entryList[2] = {};
    SubmenuDefinition definition;
    int own = -1;
};

TEST_F(OwnMenu, TryingOutCarriesOutExactlyTheOptionOfThatRow) {
    open(own);
    // The row is the id less 3000. So rows 0, 3 and 2 are carried out, in that order, while 3004
    // and 4000 lie past the last row, 3.
    for (WPARAM id : {WPARAM{3000}, WPARAM{3003}, WPARAM{3002}, WPARAM{3004}, WPARAM{4000}}) {
        EXPECT_EQ(sendMessage(editor->hwnd(), WM_TRY_OPTION, id, 0), 0);
    }
    ASSERT_EQ(executed().size(), 3u) << "rows that are not there carry out nothing";
    EXPECT_EQ(executed()[0].id, "Hello") << "above every phone user's level, still tried out";
    EXPECT_EQ(executed()[1].id, "Bookmark");
    // Rows 2 and 3 both have the ID "Bookmark", so only the index tells them apart.
    EXPECT_EQ(executed()[1].index, 3) << "the option of the row, not the first with its ID";
    EXPECT_EQ(executed()[2].index, 2);

    // Drops the three calls from the top level, so that the count below is that of the nested
    // level alone.
    executed().clear();
    open(own, "Things");
    // The same id means the first row of the level that is open, which is now One and no longer
    // Hello.
    sendMessage(editor->hwnd(), WM_TRY_OPTION, 3000, 0);
    ASSERT_EQ(executed().size(), 1u);
    EXPECT_EQ(executed()[0].id, "One");
    // SetUp gave this entry no submenu name, so it must have been filled in before Execute was
    // called.
    EXPECT_EQ(executed()[0].submenu, "Things");
}

TEST_F(OwnMenu, AnEntryThatWouldOpenAFourthLevelOpensTheOptionEditor) {
    open(own, "Things");
    bool wasOptionEditor = false;
    bool nameShown = false;
    bool valueShown = true;
    host.whenOpened([&](platform::Window* opened) {
        auto* optionEditor = dynamic_cast<CEditOption*>(opened);
        wasOptionEditor = optionEditor != nullptr;
        // If some other dialog opens, it is ended here. The click can then return and the test
        // fails on its check instead of waiting for good.
        if (optionEditor == nullptr) {
            dynamic_cast<Dialog*>(opened)->endDialog(IDCANCEL);
            return;
        }
        nameShown = isWindowVisible(getDlgItem(optionEditor->hwnd(), CEditOption::kNameField));
        // The entry's value is of the submenu kind, so the option editor offers its name but no
        // value to type.
        valueShown = isWindowVisible(getDlgItem(optionEditor->hwnd(), CEditOption::kValueField));
        optionEditor->endDialog(IDCANCEL);
    });
    click(name(1));
    EXPECT_TRUE(wasOptionEditor);
    EXPECT_TRUE(nameShown);
    EXPECT_FALSE(valueShown);
}

TEST_F(OwnMenu, AddingWithoutAFirstUserRowMakesNoRemoveButtons) {
    // Changed after SetUp but before open(), so the editor builds its rows without a first user
    // row to count remove buttons from. All four rows and the Add button are still there.
    host.menu(own).FirstUserOption = -1;
    open(own);
    EXPECT_EQ(editor->nameButtonCount(), 4u);
    EXPECT_EQ(editor->removeButtonCount(), 0u);
    EXPECT_TRUE(isWindowVisible(control(Dlg::kAddButton)));
    EXPECT_EQ(visibleRows().size(), 4u);
    // With no remove button beside it, the name button reaches as far right as the Add button
    // above.
    EXPECT_EQ(rectInParent(name(3)).right, rectInParent(control(Dlg::kAddButton)).right) << "two-part rows";
}

}  // namespace
}  // namespace corvane::dialogs_test
