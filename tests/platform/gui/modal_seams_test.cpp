// Popup menus, the system menu, message boxes and file dialogs: through the
// three test hooks, and once each through the real Qt dialog or menu.

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "gui_fixture.h"
#include "platform/common_dialogs.h"
#include "platform/gui.h"
#include "platform/menus.h"

namespace gui_test {
namespace {

// Removes the hooks a test set, also when it fails.
struct HookReset {
    // Runs on every way out of the test, an ASSERT that returns early included, so a lambda
    // holding references to one test's locals is not left for the next test. The guard is declared
    // first and so destroyed last: by then the captured locals are gone, and nothing destroyed in
    // between may open a menu, box or dialog.
    ~HookReset() {
        setPopupMenuHook({});
        setMessageBoxHook({});
        setFileDialogHook({});
    }
};

// The order matters, as tests address the items by position too: 0 is "Undo", 1 the separator, 2
// the greyed "Cut", 3 "Select All". The caller owns the menu and has to destroy it.
Hmenu fieldMenu() {
    const Hmenu menu = createPopupMenu();
    appendMenu(menu, MF_STRING, 1000, "Undo");
    appendMenu(menu, MF_SEPARATOR, 0, "");
    appendMenu(menu, MF_STRING | MF_GRAYED, 1001, "Cut");
    appendMenu(menu, MF_STRING, 1005, "Select All");
    return menu;
}

// Runs one menu through the hook in both modes of trackPopupMenu(): with TPM_RETURNCMD the chosen
// id is the return value, without it the return value is only 1 and the id travels in a
// WM_COMMAND.
TEST(PopupMenus, TheHookSeesTheItemsAndItsChoiceIsReturned) {
    HookReset reset;
    MessageLog log({WM_COMMAND});
    WindowGuard guard;
    const Hwnd owner = guard.add(loggedWindow(log, popupSpec(0, 0, 100, 100)));
    const Hmenu menu = fieldMenu();
    PopupMenuRequest seen;
    setPopupMenuHook([&seen](const PopupMenuRequest& request) {
        // Copied, as the request is looked at after trackPopupMenu() has returned.
        seen = request;
        return std::uintptr_t{1000};
    });
    EXPECT_EQ(trackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 40, 50, owner), 1000);
    ASSERT_EQ(seen.items.size(), 4u);
    EXPECT_EQ(seen.items[0].text, "Undo");
    EXPECT_TRUE(seen.items[1].separator);
    // The state is compared as a whole, so a further flag on "Cut" would fail here as well.
    EXPECT_EQ(seen.items[2].state, MF_GRAYED);
    EXPECT_EQ(seen.at, (POINT{40, 50}));
    EXPECT_EQ(seen.owner, owner);
    EXPECT_FALSE(seen.systemMenu);
    // Gives a command that was wrongly posted the chance to arrive; without it the empty log would
    // prove nothing.
    pump();
    EXPECT_TRUE(log.entries().empty()) << "TPM_RETURNCMD sends no command";

    // Without TPM_RETURNCMD the owner gets the command.
    EXPECT_EQ(trackPopupMenu(menu, 0, 40, 50, owner), 1);
    pump();
    ASSERT_EQ(log.of(WM_COMMAND).size(), 1u);
    // The id picked by the hook, 1000 for "Undo", is the wParam.
    EXPECT_EQ(log.of(WM_COMMAND)[0].wParam, 1000u);

    // A greyed item cannot be chosen, and an unknown one neither.
    for (std::uintptr_t pick : {std::uintptr_t{1001}, std::uintptr_t{4242}}) {
        // Replaces the hook above. 1001 is in the menu but greyed, 4242 is in no item; the hook's
        // answer is therefore checked against the menu before it counts.
        setPopupMenuHook([pick](const PopupMenuRequest&) { return pick; });
        EXPECT_EQ(trackPopupMenu(menu, TPM_RETURNCMD, 0, 0, owner), 0);
    }
    EXPECT_TRUE(destroyMenu(menu));
    // The first call ended the handle's life, so a second one reports failure.
    EXPECT_FALSE(destroyMenu(menu));
}

// Each call answers with the state before it, so the expected values lag one step behind: item
// 1000 is enabled, then greyed, then enabled again.
TEST(PopupMenus, EnableMenuItemReturnsThePreviousState) {
    const Hmenu menu = fieldMenu();
    EXPECT_EQ(enableMenuItem(menu, 1000, MF_BYCOMMAND | MF_GRAYED), static_cast<int>(MF_ENABLED));
    EXPECT_EQ(enableMenuItem(menu, 1000, MF_BYCOMMAND | MF_ENABLED), static_cast<int>(MF_GRAYED));
    // Position 2 is "Cut" with id 1001. It is changed by position here and read back by command in
    // the next line, which shows that both ways reach the same item.
    EXPECT_EQ(enableMenuItem(menu, 2, MF_BYPOSITION | MF_ENABLED), static_cast<int>(MF_GRAYED));
    EXPECT_EQ(getMenuState(menu, 1001, MF_BYCOMMAND), MF_ENABLED);
    // An id that is not in the menu gives -1, which cannot be mistaken for one of the states.
    EXPECT_EQ(enableMenuItem(menu, 999, MF_BYCOMMAND | MF_GRAYED), -1);
    // The separator counts as an item, and the failed call for 999 added none.
    EXPECT_EQ(getMenuItemCount(menu), 4);
    EXPECT_EQ(getMenuItemId(menu, 3), 1005u);
    EXPECT_EQ(getMenuState(menu, 1, MF_BYPOSITION), MF_SEPARATOR);
    destroyMenu(menu);
}

TEST(PopupMenus, TheRealMenuReturnsTheItemChosenWithTheKeyboard) {
    MessageLog log({});
    WindowGuard guard;
    const Hwnd owner = guard.add(loggedWindow(log, popupSpec(0, 0, 200, 200)));
    const Hmenu menu = fieldMenu();
    // trackPopupMenu() blocks until the menu closes, so the key presses are queued beforehand; the
    // timer fires inside the menu's own event loop. No hook is set in this test, which is what
    // lets the real menu open.
    QTimer::singleShot(0, [] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        QTest::keyClick(popup, Qt::Key_Down);  // "Undo"
        QTest::keyClick(popup, Qt::Key_Down);  // skips the separator and the greyed "Cut"
        // Two steps down from no selection have reached "Select All", hence the 1005 expected
        // below.
        QTest::keyClick(popup, Qt::Key_Return);
    });
    EXPECT_EQ(trackPopupMenu(menu, TPM_RETURNCMD, 20, 20, owner), 1005);
    destroyMenu(menu);
}

TEST(SystemMenu, HasTheSystemCommandsGreyedByStyleAndSendsSysCommand) {
    HookReset reset;
    MessageLog log({WM_SYSCOMMAND});
    WindowGuard guard;
    WindowSpec params = popupSpec(0, 0, 100, 100);
    // The style has a minimize box but adds neither a maximize box nor a sizing border. That is
    // why SC_MINIMIZE is expected enabled below while SC_MAXIMIZE and SC_SIZE are greyed.
    params.style |= WS_SYSMENU | WS_MINIMIZEBOX;
    const Hwnd window = guard.add(loggedWindow(log, params));
    const Hmenu menu = getSystemMenu(window, false);
    ASSERT_NE(menu, 0u);
    // The same handle comes back on a second call, so changes made to the menu's items last
    // between calls.
    EXPECT_EQ(getSystemMenu(window, false), menu);
    EXPECT_EQ(getMenuItemCount(menu), 7);
    EXPECT_EQ(getMenuState(menu, SC_CLOSE, MF_BYCOMMAND), MF_ENABLED);
    EXPECT_EQ(getMenuState(menu, SC_MINIMIZE, MF_BYCOMMAND), MF_ENABLED);
    EXPECT_EQ(getMenuState(menu, SC_MAXIMIZE, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(getMenuState(menu, SC_SIZE, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(getMenuString(menu, SC_CLOSE, MF_BYCOMMAND), "&Close\tAlt+F4");

    // Greying all but Close and restoring the states afterwards.
    std::vector<std::pair<UINT, int>> previous;
    for (UINT item : {SC_MAXIMIZE, SC_MINIMIZE, SC_RESTORE, SC_MOVE, SC_SIZE}) {
        // enableMenuItem() returns the old state while setting the new one, so one call both saves
        // and greys. The pair keeps the command beside its state for the restore.
        previous.emplace_back(item, enableMenuItem(menu, item, MF_BYCOMMAND | MF_GRAYED));
    }
    // Picks SC_CLOSE, the one command left enabled; a greyed one would be refused as in the popup
    // test.
    setPopupMenuHook([](const PopupMenuRequest& request) {
        EXPECT_TRUE(request.systemMenu);
        return std::uintptr_t{SC_CLOSE};
    });
    // As with an ordinary popup, 1 means that the choice goes to the window, but for a system menu
    // it goes as WM_SYSCOMMAND and not as WM_COMMAND.
    EXPECT_EQ(trackPopupMenu(menu, TPM_RIGHTBUTTON, 11, 11, window), 1);
    // Puts back what was saved instead of enabling everything: SC_MAXIMIZE was greyed before and
    // becomes greyed again. This and the two checks come before pump(), after which the window no
    // longer exists.
    for (const auto& [item, state] : previous) enableMenuItem(menu, item, MF_BYCOMMAND | static_cast<UINT>(state));
    EXPECT_EQ(getMenuState(menu, SC_MINIMIZE, MF_BYCOMMAND), MF_ENABLED);
    EXPECT_EQ(getMenuState(menu, SC_MOVE, MF_BYCOMMAND), MF_ENABLED);
    pump();
    ASSERT_EQ(log.of(WM_SYSCOMMAND).size(), 1u);
    EXPECT_EQ(log.of(WM_SYSCOMMAND)[0].wParam, SC_CLOSE);
    EXPECT_FALSE(isWindow(window)) << "the default handling of SC_CLOSE closed it";
}

TEST(MessageBoxes, TheHookAnswersWithTheRequestAsShown) {
    HookReset reset;
    MessageBoxRequest seen;
    // The hook's return value becomes the result of messageBox(), so no box opens and the test
    // does not block.
    setMessageBoxHook([&seen](const MessageBoxRequest& request) {
        seen = request;
        return IDYES;
    });
    EXPECT_EQ(messageBox(0, "Remove the user?", "Corvane", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(seen.text, "Remove the user?");
    EXPECT_EQ(seen.caption, "Corvane");
    // Button set and icon arrive in one value, as the caller combined them.
    EXPECT_EQ(seen.type, MB_YESNO | MB_ICONQUESTION);
}

TEST(MessageBoxes, NothingIsOnScreenOnTheOffscreenPlatformThoughWindowsCanBeMade) {
    // A caller asks before it shows a box nobody would see.
    EXPECT_TRUE(guiAvailable());
    EXPECT_FALSE(onScreen());
    // Starts as true, so the false expected below can only come from the thread having run and
    // written it. join() makes the write complete before it is read.
    bool other = true;
    std::thread([&other] { other = onScreen(); }).join();
    EXPECT_FALSE(other) << "no GUI on another thread";
}

// One press on a real box and the result it must give. The name also becomes the last part of the
// test's name, so it has to be unique and made of letters and digits.
struct BoxCase {
    const char* name;
    UINT type;
    const char* press;  // button text; nullptr: Escape
    int result;
};

// GoogleTest finds this by argument type and prints the case's name in a failure in place of the
// raw bytes of the struct.
void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }

class RealMessageBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(RealMessageBox, ReturnsTheButtonPressedAndDisablesTheOwnerMeanwhile) {
    const BoxCase& c = GetParam();
    MessageLog log({});
    WindowGuard guard;
    const Hwnd owner = guard.add(loggedWindow(log, popupSpec(0, 0, 200, 200)));
    bool ownerDisabled = false;
    QString caption;
    // Queued before the call, as messageBox() does not return while the box is open; the timer
    // fires in the box's own event loop. The captures by reference hold because the locals outlive
    // that call.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Has to be read while the box is up: the owner is enabled again by the time messageBox()
        // returns, as checked below.
        ownerDisabled = !isWindowEnabled(owner);
        caption = box->windowTitle();
        if (c.press == nullptr) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        for (QAbstractButton* button : box->buttons()) {
            // The text must match exactly, with the ampersand of its shortcut if it has one, as in
            // "&Yes" against "OK" and "Cancel". With no match nothing is clicked and the box stays
            // open.
            if (button->text() == QString::fromLatin1(c.press)) button->click();
        }
    });
    EXPECT_EQ(messageBox(owner, "You need to set a password or create a user.", "No Users", c.type), c.result);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(isWindowEnabled(owner));
    EXPECT_EQ(caption, QString("No Users"));
}

INSTANTIATE_TEST_SUITE_P(Buttons, RealMessageBox,
                         ::testing::Values(BoxCase{"Ok", MB_OK, "OK", IDOK},
                                           BoxCase{"OkCancelEscape", MB_OKCANCEL, nullptr, IDCANCEL},
                                           BoxCase{"Yes", MB_YESNO | MB_ICONQUESTION, "&Yes", IDYES},
                                           BoxCase{"No", MB_YESNO, "&No", IDNO},
                                           BoxCase{"CancelOfThree", MB_YESNOCANCEL | MB_ICONWARNING, "Cancel", IDCANCEL}),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

// What a box says comes from elsewhere too (an update host's list of
// changes): markup in it is shown as the characters it is, never drawn.
TEST(RealMessageBoxText, MarkupIsShownAsPlainText) {
    const std::string text = "<h1 style=\"color:red\">Security update required</h1><p>Press <b>No</b> to install it now.";
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QLabel* label : box->findChildren<QLabel*>()) {
            if (!label->text().contains(QLatin1String("Security"))) continue;
            shown = label->text();
            format = label->textFormat();
        }
        box->buttons().front()->click();  // its one button, OK
    });
    EXPECT_EQ(messageBox(0, text, "There is a new version of Corvane available!", MB_OK), IDOK);
    EXPECT_EQ(shown.toStdString(), text);
    EXPECT_EQ(format, Qt::PlainText);
}

TEST(FileDialogs, FilterAndDefaultExtension) {
    // Label and patterns alternate between the bars. Each pair becomes "label (patterns)" with
    // spaces for the semicolons, and Qt's ";;" separates the pairs.
    EXPECT_EQ(qtFileFilter("Playlists|*.m3u;*.pls|All files|*.*||"), "Playlists (*.m3u *.pls);;All files (*.*)");
    EXPECT_EQ(qtFileFilter(""), "");
    EXPECT_EQ(withDefaultExtension("/tmp/a", "m3u"), "/tmp/a.m3u");
    EXPECT_EQ(withDefaultExtension("/tmp/a.txt", "m3u"), "/tmp/a.txt");
    // Only the last part of the path is searched for an extension; the dot in "dir.d" does not
    // count, so "a" still gets ".m3u".
    EXPECT_EQ(withDefaultExtension("/tmp/dir.d/a", "m3u"), "/tmp/dir.d/a.m3u");
    EXPECT_EQ(withDefaultExtension("/tmp/a", ""), "/tmp/a");
}

TEST(FileDialogs, TheHookChoosesAndCancelLeavesNothing) {
    HookReset reset;
    FileDialogRequest seen;
    setFileDialogHook([&seen](const FileDialogRequest& request) -> std::optional<std::string> {
        seen = request;
        return std::string("/tmp/a");
    });
    // The first argument is true for opening and false for saving, which the request carries the
    // other way round as save.
    FileDialog save(false, "m3u", "list", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "Playlists|*.m3u||");
    ASSERT_EQ(save.doModal(), IDOK);
    // The hook answered "/tmp/a"; the default extension is added after the choice, and the file
    // name follows the completed path.
    EXPECT_EQ(save.pathName(), "/tmp/a.m3u");
    EXPECT_EQ(save.fileName(), "a.m3u");
    EXPECT_TRUE(seen.save);
    EXPECT_EQ(seen.initialFile, "list");
    EXPECT_EQ(seen.flags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    EXPECT_EQ(seen.filter, "Playlists|*.m3u||");

    // An empty optional stands for a cancelled dialog: doModal() gives IDCANCEL and the path stays
    // empty.
    setFileDialogHook([](const FileDialogRequest&) -> std::optional<std::string> { return std::nullopt; });
    FileDialog open(true, "", "", OFN_FILEMUSTEXIST, "");
    EXPECT_EQ(open.doModal(), IDCANCEL);
    EXPECT_EQ(open.pathName(), "");
}

TEST(FileDialogs, AnExistingFileIsOpenedAsChosenAndItsTitleLeavesTheExtensionOut) {
    HookReset reset;
    const std::string folder = ::testing::TempDir() + "file_dialog_titles";
    std::filesystem::create_directories(folder);
    const std::string program = folder + "/player";
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // dialog code looks for it. It has no extension on purpose, while the default below is "exe".
    std::ofstream(program) << "#!/bin/sh\n";
    std::string answer = program;
    // Captures answer by reference, so each later assignment changes what this one hook returns.
    setFileDialogHook([&answer](const FileDialogRequest&) -> std::optional<std::string> { return answer; });

    FileDialog existing(true, "exe", "", OFN_HIDEREADONLY, "");
    ASSERT_EQ(existing.doModal(), IDOK);
    EXPECT_EQ(existing.pathName(), program) << "no extension is made up for a file that is there";
    EXPECT_EQ(existing.fileTitle(), "player");

    // No such file exists, so this time the default extension is added: "new list" becomes "new
    // list.exe", and the title drops it again.
    answer = folder + "/new list";
    FileDialog missing(true, "exe", "", OFN_HIDEREADONLY, "");
    ASSERT_EQ(missing.doModal(), IDOK);
    EXPECT_EQ(missing.pathName(), folder + "/new list.exe");
    EXPECT_EQ(missing.fileTitle(), "new list");

    // Only the last extension is taken off for the title: ".m3u" goes, ".2024" stays as part of
    // the name.
    answer = folder + "/Party mix.2024.m3u";
    FileDialog dotted(true, "exe", "", OFN_HIDEREADONLY, "");
    ASSERT_EQ(dotted.doModal(), IDOK);
    EXPECT_EQ(dotted.fileTitle(), "Party mix.2024");
    // A dot at the start of a name begins no extension; otherwise the title would be empty.
    answer = folder + "/.hidden";
    FileDialog hidden(true, "", "", OFN_HIDEREADONLY, "");
    ASSERT_EQ(hidden.doModal(), IDOK);
    EXPECT_EQ(hidden.fileTitle(), ".hidden");
    std::filesystem::remove_all(folder);
}

TEST(FileDialogs, TheRealOpenDialogReturnsTheFileChosenInIt) {
    const std::string path = std::string(::testing::TempDir()) + "platform_gui_chosen.m3u";
    std::ofstream(path) << "#EXTM3U\n";
    // Chooses the file from inside the dialog's event loop, as runFileDialog() blocks until the
    // dialog is closed.
    QTimer::singleShot(0, [&path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(QString::fromStdString(path));
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        // The direct connection runs it at once, after selectFile() has set the choice it
        // confirms.
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
    FileDialogRequest request;
    request.filter = "Playlists|*.m3u||";
    request.flags = OFN_FILEMUSTEXIST;
    const std::optional<std::string> chosen = runFileDialog(request);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, path);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace gui_test
