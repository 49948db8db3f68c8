// Dialogs driven by real input: modal loops ending with their result, the
// dialog keys (Return, Escape, Tab order, mnemonics), property sheets.

#include <QImage>
#include <QTimer>

#include "gui_fixture.h"
#include "platform/controls.h"
#include "platform/dialog.h"

namespace gui_test {
namespace {

// The style includes the tab stop, so a button made with it takes part in the Tab order. The "No
// stop" button spells out its own style to leave that bit out.
constexpr DWORD pushStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// A dialog with an OK, a Cancel and an "&Options" button, a field-like window
// that takes characters, and a label; it records every command.
class SampleDialog : public Dialog {
public:
    SampleDialog() : Dialog(sampleTemplate()) {}

    // It is static because it runs while the base class is being constructed, before this object's
    // own members exist.
    static WindowSpec sampleTemplate() {
        WindowSpec params = Dialog::defaultTemplate();
        params.x = 50;
        params.y = 50;
        params.width = 300;
        params.height = 150;
        return params;
    }

    // The creation order matters, as Tab and the label's mnemonic follow it. The hook runs last,
    // so it finds the handles of the controls filled in.
    bool OnInitDialog() override {
        Dialog::OnInitDialog();
        field = createWindow(childSpec(hwnd(), 10, 10, 10, 100, 20), [](Hwnd h, UINT m, WPARAM w, LPARAM l) {
            // Answering WM_GETDLGCODE this way asks for characters, so a plain letter typed here
            // counts as text and not as a mnemonic.
            return m == WM_GETDLGCODE ? DLGC_WANTCHARS : defWindowProc(h, m, w, l);
        });
        label = createWindow(0, "STATIC", "&Name:", WS_CHILD | WS_VISIBLE, 120, 10, 60, 20, hwnd(), 11);
        options = createWindow(0, "BUTTON", "&Options", pushStyle, 10, 40, 80, 25, hwnd(), 101);
        disabled = createWindow(0, "BUTTON", "&Disabled", pushStyle | WS_DISABLED, 100, 40, 80, 25, hwnd(), 102);
        noStop = createWindow(0, "BUTTON", "No stop", WS_CHILD | WS_VISIBLE, 190, 40, 80, 25, hwnd(), 103);
        ok = createWindow(0, "BUTTON", "OK", pushStyle, 10, 100, 80, 25, hwnd(), IDOK);
        cancel = createWindow(0, "BUTTON", "Cancel", pushStyle, 100, 100, 80, 25, hwnd(), IDCANCEL);
        if (onInit) onInit(*this);
        return true;
    }

    bool OnCommand(WPARAM wParam, LPARAM lParam) override {
        // The id is recorded before the base class handles the command, so a command that ends the
        // dialog is listed too.
        commands.push_back(loWord(wParam));
        return Dialog::OnCommand(wParam, lParam);
    }

    std::function<void(SampleDialog&)> onInit;
    std::vector<int> commands;
    Hwnd field = 0, label = 0, options = 0, disabled = 0, noStop = 0, ok = 0, cancel = 0;
};

TEST(ModalDialog, EndsWithTheResultOfTheButtonClickedAndGivesTheOwnerBack) {
    MessageLog log({});
    WindowGuard guard;
    const Hwnd owner = guard.add(loggedWindow(log, popupSpec(400, 300, 100, 100)));
    SampleDialog dialog;
    bool ownerDisabledWhileOpen = false;
    dialog.onInit = [&](SampleDialog& self) {
        // The timer puts the click off until the modal loop is running and the owner has been
        // disabled. The captured locals stay alive because doModal does not return before the loop
        // ends.
        QTimer::singleShot(0, [&self, &ownerDisabledWhileOpen, owner] {
            ownerDisabledWhileOpen = !isWindowEnabled(owner);
            Mouse(self.hwnd()).click(centreOf(self.cancel));
        });
    };
    EXPECT_EQ(dialog.doModal(owner), IDCANCEL);
    EXPECT_TRUE(ownerDisabledWhileOpen);
    EXPECT_TRUE(isWindowEnabled(owner));
    EXPECT_EQ(dialog.hwnd(), 0u) << "the modal dialog's window is gone afterwards";
    EXPECT_EQ(getActiveWindow(), owner);
    EXPECT_EQ(dialog.commands, (std::vector<int>{IDCANCEL}));
}

TEST(ModalDialog, EndDialogDuringInitialisationNeverShowsIt) {
    SampleDialog dialog;
    // The result is set before the modal loop has begun, and doModal must still return it.
    dialog.onInit = [](SampleDialog& self) { self.endDialog(42); };
    EXPECT_EQ(dialog.doModal(), 42);
}

TEST(ModalDialog, ClosingIsTheCancelCommand) {
    SampleDialog dialog;
    dialog.onInit = [](SampleDialog& self) {
        // The close message is posted from a timer, so it arrives while the modal loop is running.
        // The result must be the same as for the Cancel button.
        QTimer::singleShot(0, [&self] { postMessage(self.hwnd(), WM_CLOSE, 0, 0); });
    };
    EXPECT_EQ(dialog.doModal(), IDCANCEL);
}

// One key press, where the focus is before it, the commands it should cause and the value doModal
// should return. A result of -7 marks a key that leaves the dialog open.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int focusOn;  // 0: the field, else a control id
    std::vector<int> commands;
    std::intptr_t result;
};

// With this the test framework prints a failing case by its name. It is found through the type's
// namespace, so it must stay in the same one as KeyCase.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class DialogKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DialogKeys, EndTheModalDialogAsTheKeySays) {
    const KeyCase& c = GetParam();
    SampleDialog dialog;
    dialog.onInit = [&c](SampleDialog& self) {
        QTimer::singleShot(0, [&self, &c] {
            setFocus(c.focusOn == 0 ? self.field : getDlgItem(self.hwnd(), c.focusOn));
            typeKey(self.hwnd(), c.key, c.modifiers);
            // A result of -1 means the dialog is still open. Ending it here keeps doModal from
            // waiting for ever, and no other case returns -7. Alt+O, for example, records command
            // 101, leaves the result at -1 and so ends with -7.
            if (self.result() == -1) self.endDialog(-7);  // the key did not end it
        });
    };
    EXPECT_EQ(dialog.doModal(), c.result);
    EXPECT_EQ(dialog.commands, c.commands);
}

// The letter O is tried in three settings: with Alt it clicks the button from the field, without
// Alt it does so only when a button has the focus, and in the field it is plain text.
INSTANTIATE_TEST_SUITE_P(
    Keys, DialogKeys,
    ::testing::Values(KeyCase{"ReturnInAFieldIsTheDefaultCommand", Qt::Key_Return, {}, 0, {IDOK}, IDOK},
                      KeyCase{"EscapeIsCancel", Qt::Key_Escape, {}, 0, {IDCANCEL}, IDCANCEL},
                      KeyCase{"ReturnOnAFocusedButtonPressesIt", Qt::Key_Return, {}, IDCANCEL, {IDCANCEL}, IDCANCEL},
                      KeyCase{"AltMnemonicClicksTheButton", Qt::Key_O, Qt::AltModifier, 0, {101}, -7},
                      KeyCase{"PlainMnemonicOnAButton", Qt::Key_O, {}, IDOK, {101}, -7},
                      KeyCase{"PlainLetterInAFieldIsText", Qt::Key_O, {}, 0, {}, -7},
                      KeyCase{"MnemonicOfADisabledButtonDoesNothing", Qt::Key_D, Qt::AltModifier, 0, {}, -7}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(ModelessDialog, TabMovesThroughTabStopsInCreationOrderBothWaysAndWraps) {
    SampleDialog dialog;
    ASSERT_NE(dialog.create(), 0u);
    EXPECT_EQ(getFocus(), dialog.field) << "initialisation gives the first tab stop the focus";
    // The disabled button and the one without a tab stop are passed over, and after Cancel the
    // order starts again at the field.
    const std::vector<Hwnd> forward = {dialog.options, dialog.ok, dialog.cancel, dialog.field};
    for (Hwnd expected : forward) {
        typeKey(dialog.hwnd(), Qt::Key_Tab);
        EXPECT_EQ(getFocus(), expected);
    }
    // Going backwards from the first stop must wrap to the last one.
    typeKey(dialog.hwnd(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(getFocus(), dialog.cancel);
    // A label's mnemonic moves to the next control that takes the focus.
    setFocus(dialog.ok);
    typeKey(dialog.hwnd(), Qt::Key_N, Qt::AltModifier);
    // The label was created after the field and before the options button, so the next control
    // that can take the focus is the options button.
    EXPECT_EQ(getFocus(), dialog.options);
    dialog.destroy();
}

TEST(ModelessDialog, AnAmpersandInAFieldsTextIsNoMnemonic) {
    SampleDialog dialog;
    ASSERT_NE(dialog.create(), 0u);
    // The text holds a letter after a single ampersand, which on a button or label would make F a
    // mnemonic. In an edit field it must not.
    const Hwnd typed = createWindow(0, "EDIT", "Tom & Jerry &Fish", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 70, 150,
                                    20, dialog.hwnd(), 12);
    setFocus(dialog.ok);
    typeKey(dialog.hwnd(), Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(getFocus(), dialog.ok);
    typeKey(dialog.hwnd(), Qt::Key_Space);
    EXPECT_EQ(dialog.commands, (std::vector<int>{IDOK})) << "Space clicks the focused button and nothing else";
    // The unchanged text shows that neither the F nor the Space was typed into the field.
    EXPECT_EQ(getWindowText(typed), "Tom & Jerry &Fish");
    dialog.destroy();
}

TEST(ModelessDialog, EndDialogHidesIt) {
    SampleDialog dialog;
    dialog.create();
    dialog.endDialog(IDOK);
    // Unlike after a modal run, the window is only hidden. Its handle and result can still be read
    // until destroy is called.
    EXPECT_FALSE(isWindowVisible(dialog.hwnd()));
    EXPECT_EQ(dialog.result(), IDOK);
    dialog.destroy();
}

// The letter is returned in lower case. A doubled ampersand stands for the character itself and is
// skipped, so "Fish && &Chips" gives 'c'. With no letter after the mark, the result is 0.
TEST(Mnemonics, ParseTheLetterAfterASingleAmpersand) {
    EXPECT_EQ(mnemonicOf("&Options"), 'o');
    EXPECT_EQ(mnemonicOf("Save &As"), 'a');
    EXPECT_EQ(mnemonicOf("Fish && &Chips"), 'c');
    EXPECT_EQ(mnemonicOf("No mnemonic"), 0);
    EXPECT_EQ(mnemonicOf("Trailing&"), 0);
}

TEST(InvalidArgument, IsAStandardInvalidArgument) {
    PropertySheet sheet;
    EXPECT_THROW(sheet.addPage(nullptr), InvalidArgumentError);
    try {
        throw InvalidArgumentError("bad");
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "bad");
    }
}

// A page with one check box; it counts its applies and may refuse one.
class CountingPage : public PropertyPage {
public:
    // Pages given the same list write to it in turn, so it shows the order in which they applied.
    // The page keeps only a reference, so the list must outlive it.
    explicit CountingPage(std::string caption, std::vector<std::string>& order)
        : PropertyPage(caption), order_(order) {}
    bool OnInitDialog() override {
        check = createWindow(0, "BUTTON", "Check", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 5, 100, 20,
                             hwnd(), 106);
        return true;
    }
    bool OnCommand(WPARAM wParam, LPARAM lParam) override {
        // A command from the check box marks the page as changed, which is what the sheet's Apply
        // button follows.
        if (loWord(wParam) == 106) SetModified(true);
        return PropertyPage::OnCommand(wParam, lParam);
    }
    bool OnApply() override {
        // The caption is recorded before the refusal, so a page that refuses still shows up in the
        // order.
        order_.push_back(caption());
        if (refuse) return false;
        return PropertyPage::OnApply();
    }
    // It stays 0 until the page's window is created, which happens when the page is first shown.
    Hwnd check = 0;
    bool refuse = false;

private:
    std::vector<std::string>& order_;
};

class Sheet : public ::testing::Test {
protected:
    void SetUp() override {
        host = guard.add(loggedWindow(log, popupSpec(0, 0, 420, 330)));
        // The order of adding gives the pages their indices: "Main" is 0 and "Users" is 1.
        sheet.addPage(&main);
        sheet.addPage(&users);
        ASSERT_NE(sheet.create(host, 5, 5, 390, 280, 500), 0u);
        apply = getDlgItem(sheet.hwnd(), ID_APPLY_NOW);
        ASSERT_NE(apply, 0u);
    }
    // The list is declared before the pages because they hold references to it, so it is also
    // destroyed after them.
    std::vector<std::string> order;
    MessageLog log{{WM_COMMAND}};
    Hwnd host = 0, apply = 0;
    PropertySheet sheet;
    CountingPage main{"Main", order};
    CountingPage users{"Users", order};
    WindowGuard guard;  // destroys the windows before the objects behind them go
};

TEST_F(Sheet, PagesAreMadeWhenFirstShownAndApplyFollowsTheChangedState) {
    EXPECT_NE(main.hwnd(), 0u);
    EXPECT_EQ(users.hwnd(), 0u) << "a page is created when it is first shown";
    EXPECT_FALSE(sheet.changed());
    EXPECT_FALSE(isWindowEnabled(apply));

    Mouse(host).click(centreOf(main.check));  // the page marks itself changed
    EXPECT_EQ(sendMessage(main.check, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(main.isModified());
    EXPECT_TRUE(sheet.changed());
    EXPECT_TRUE(isWindowEnabled(apply));

    // The "Users" page has no window yet, so pressing Apply must pass it by and list "Main" alone.
    sendMessage(sheet.hwnd(), PSM_PRESSBUTTON, PSBTN_APPLYNOW, 0);
    EXPECT_EQ(order, (std::vector<std::string>{"Main"})) << "only created pages apply";
    EXPECT_FALSE(sheet.changed());
    EXPECT_FALSE(isWindowEnabled(apply));
}

TEST_F(Sheet, OkAppliesCreatedPagesInPageOrderAndAPageMayRefuse) {
    // Showing the second page once creates it, which is why OK below applies both pages although
    // the first is active again.
    ASSERT_TRUE(sheet.setActivePage(1));
    EXPECT_FALSE(isWindowVisible(main.hwnd()));
    EXPECT_TRUE(isWindowVisible(users.hwnd()));
    sheet.setActivePage(0);
    sendMessage(sheet.hwnd(), PSM_PRESSBUTTON, PSBTN_OK, 0);
    EXPECT_EQ(order, (std::vector<std::string>{"Main", "Users"}));

    order.clear();
    main.refuse = true;
    // The other page is made active first, so the switch back to the refusing page can be seen.
    // "Main" comes first and refuses, so "Users" is not asked.
    sheet.setActivePage(1);
    EXPECT_FALSE(sheet.pressButton(PSBTN_OK));
    EXPECT_EQ(order, (std::vector<std::string>{"Main"}));
    EXPECT_EQ(sheet.activeIndex(), 0) << "the refusing page is shown";
}

TEST_F(Sheet, ClickingATabShowsItsPageAndTheSheetsButtonsReachTheParent) {
    const RECT sheetRect = getWindowRect(sheet.hwnd());
    // The point lies 122 pixels right of the sheet's left edge and 10 below its top, which must
    // land on the second tab.
    Mouse(host).click(POINT{sheetRect.left + 2 + 80 + 40, sheetRect.top + 10});
    EXPECT_EQ(sheet.activeIndex(), 1);
    EXPECT_NE(users.hwnd(), 0u);
    Mouse(host).click(centreOf(getDlgItem(sheet.hwnd(), IDOK)));
    const auto commands = log.of(WM_COMMAND);
    // One command in the parent's log means that the click on the tab sent none and OK sent a
    // single one.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(loWord(commands[0].wParam), IDOK);
    // "Users" applies as well because the click on its tab created it.
    EXPECT_EQ(order, (std::vector<std::string>{"Main", "Users"}));
}

// A dialog around a two-page sheet with an OK button of its own after it, as
// the Options dialog is made.
class SheetDialog : public Dialog {
public:
    SheetDialog() : Dialog(SampleDialog::sampleTemplate()) {}
    bool OnInitDialog() override {
        sheet.addPage(&main);
        sheet.addPage(&users);
        sheet.create(hwnd(), 0, 0, 390, 280, 500);
        for (const int id : {IDOK, IDCANCEL, ID_APPLY_NOW}) destroyWindow(getDlgItem(sheet.hwnd(), id));
        ok = createWindow(0, "BUTTON", "OK", pushStyle, 10, 290, 80, 25, hwnd(), IDOK);
        return true;
    }
    std::vector<std::string> order;
    PropertySheet sheet;
    CountingPage main{"Main", order};
    CountingPage users{"Users", order};
    Hwnd ok = 0;
};

struct PageKeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int from;
    int to;
};

void PrintTo(const PageKeyCase& c, std::ostream* out) { *out << c.name; }

class PageKeys : public ::testing::TestWithParam<PageKeyCase> {};

TEST_P(PageKeys, TurnThePagesAndTheFocusGoesToTheShownPage) {
    const PageKeyCase& c = GetParam();
    SheetDialog dialog;
    ASSERT_NE(dialog.create(), 0u);
    dialog.sheet.setActivePage(c.from);
    CountingPage& from = c.from == 0 ? dialog.main : dialog.users;
    setFocus(from.check);
    typeKey(dialog.hwnd(), c.key, c.modifiers);
    EXPECT_EQ(dialog.sheet.activeIndex(), c.to);
    CountingPage& to = c.to == 0 ? dialog.main : dialog.users;
    EXPECT_TRUE(isWindowVisible(to.hwnd()));
    EXPECT_EQ(getFocus(), to.check) << "the focus went with the page";
    EXPECT_EQ(sendMessage(from.check, BM_GETCHECK, 0, 0), BST_UNCHECKED) << "the key reached no control";
    dialog.destroy();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PageKeys,
    ::testing::Values(PageKeyCase{"CtrlTabShowsTheNextPage", Qt::Key_Tab, Qt::ControlModifier, 0, 1},
                      PageKeyCase{"CtrlTabWrapsToTheFirst", Qt::Key_Tab, Qt::ControlModifier, 1, 0},
                      PageKeyCase{"CtrlShiftTabShowsThePreviousPage", Qt::Key_Backtab,
                                  Qt::ControlModifier | Qt::ShiftModifier, 1, 0},
                      PageKeyCase{"CtrlShiftTabWrapsToTheLast", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier,
                                  0, 1},
                      PageKeyCase{"CtrlPageDownShowsTheNextPage", Qt::Key_PageDown, Qt::ControlModifier, 0, 1},
                      PageKeyCase{"CtrlPageUpShowsThePreviousPage", Qt::Key_PageUp, Qt::ControlModifier, 1, 0}),
    [](const ::testing::TestParamInfo<PageKeyCase>& info) { return std::string(info.param.name); });

TEST(SheetTabs, TabReachesTheRowOfTabsAfterThePageAndTheArrowsTurnThePagesThere) {
    SheetDialog dialog;
    ASSERT_NE(dialog.create(), 0u);
    const Hwnd tabs = dialog.sheet.tabStrip();
    ASSERT_NE(tabs, 0u);
    EXPECT_EQ(getFocus(), dialog.main.check) << "the page's first control has the focus at first";
    typeKey(dialog.hwnd(), Qt::Key_Tab);
    EXPECT_EQ(getFocus(), tabs);
    typeKey(dialog.hwnd(), Qt::Key_Tab);
    EXPECT_EQ(getFocus(), dialog.ok) << "then the dialog's own button";

    setFocus(tabs);
    for (const auto& [key, page] : {std::pair{Qt::Key_Right, 1}, std::pair{Qt::Key_Right, 1}, std::pair{Qt::Key_Left, 0},
                                    std::pair{Qt::Key_Up, 0}, std::pair{Qt::Key_Down, 1}}) {
        typeKey(dialog.hwnd(), key);
        EXPECT_EQ(dialog.sheet.activeIndex(), page) << "after key " << key;
        EXPECT_EQ(getFocus(), tabs) << "the arrows leave the focus on the tabs";
    }
    // The shown page comes first in the Tab order, before the row of tabs.
    typeKey(dialog.hwnd(), Qt::Key_Tab);
    EXPECT_EQ(getFocus(), dialog.ok);
    typeKey(dialog.hwnd(), Qt::Key_Tab);
    EXPECT_EQ(getFocus(), dialog.users.check);
    typeKey(dialog.hwnd(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(getFocus(), dialog.ok);
    dialog.destroy();
}

TEST(SheetTabs, AClickOnATabGivesTheRowTheFocusAndOnlyTheFocusedRowIsMarked) {
    SheetDialog dialog;
    ASSERT_NE(dialog.create(), 0u);
    const Hwnd tabs = dialog.sheet.tabStrip();
    const auto picture = [&] {
        pump();
        const std::string path = std::string(::testing::TempDir()) + "sheet_tabs.png";
        EXPECT_TRUE(renderWindowToPng(tabs, path));
        return QImage(QString::fromStdString(path));
    };
    // The caption's face of the active tab, where the mark runs round it.
    const auto markedPixels = [](const QImage& image) {
        int dark = 0;
        for (int x = 2 + 1 + 2; x < 2 + 80 - 1 - 2; ++x) dark += qGray(image.pixel(x, 2 + 1 + 2)) < 64 ? 1 : 0;
        return dark;
    };
    EXPECT_EQ(markedPixels(picture()), 0) << "no mark while the page's control has the focus";
    const RECT strip = getWindowRect(tabs);
    Mouse(dialog.hwnd()).click(POINT{strip.left + 2 + 80 + 40, strip.top + 10});
    EXPECT_EQ(dialog.sheet.activeIndex(), 1);
    EXPECT_EQ(getFocus(), tabs);
    typeKey(dialog.hwnd(), Qt::Key_Left);
    EXPECT_EQ(dialog.sheet.activeIndex(), 0);
    EXPECT_GT(markedPixels(picture()), 20) << "the focused row marks its active tab";
    dialog.destroy();
}

}  // namespace
}  // namespace gui_test

namespace gui_test {
namespace {

TEST(ModalDialog, DestroyingTheOwnerEndsTheModalLoopWithMinusOne) {
    MessageLog log({});
    // The owner is not handed to a guard here, because the test destroys it itself.
    const Hwnd owner = loggedWindow(log, popupSpec(400, 300, 100, 100));
    SampleDialog dialog;
    dialog.onInit = [owner](SampleDialog&) {
        // The destruction waits for the modal loop to run, so the loop has to notice that its
        // owner has gone.
        QTimer::singleShot(0, [owner] { destroyWindow(owner); });
    };
    EXPECT_EQ(dialog.doModal(owner), -1);
    EXPECT_FALSE(isWindow(owner));
    // Remaining messages are handled while the log and the dialog still exist.
    pump();
}

}  // namespace
}  // namespace gui_test
