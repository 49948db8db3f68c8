// CCustomEdit driven by real mouse and key input: background colours by
// focus and mouse-over, enter and leave notices, the digits-only filter, the
// Return notice ahead of the dialog's default command, and the context menu
// answered through the platform's popup menu seam.

#include <QApplication>
#include <QClipboard>

#include <memory>

#include "app/dialogs/control_messages.h"
#include "app/dialogs/custom_edit.h"
#include "platform/dialog.h"
#include "platform/menus.h"
#include "tests/dialogs/controls_fixture.h"

namespace corvane::dialogs_test {
namespace {

// Drives two sibling CCustomEdit fields with simulated mouse and key input or plain window
// messages, then compares colour, text, selection and what the parent logged. The fixture creates
// both fields and empties the parent's log before each test body, so notices are counted from
// zero. The Return test swaps the logging parent for a small dialog that records events in order.
// The menu tests install a popup hook that notes the items offered and hands back a command, so no
// menu has to be worked by hand; the fixture takes the hook out again afterwards.
constexpr int kFieldId = 103;
constexpr int kOtherId = 104;
constexpr DWORD kFieldStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;

std::string textOf(Hwnd hwnd) { return getWindowText(hwnd); }

// The field's present background, read by setting it and putting it back.
COLORREF backgroundOf(Hwnd field) {
    // EM_SETBKGNDCOLOR answers with the colour it replaces, and that answer is the way to read it
    // here. With wParam 0 the colour comes from lParam, so the field is black until the next line
    // restores it.
    const auto current = static_cast<COLORREF>(sendMessage(field, EM_SETBKGNDCOLOR, 0, 0));
    sendMessage(field, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(current));
    return current;
}

// EM_GETSEL writes both ends through the two pointers. Equal ends mean a bare caret with nothing
// selected.
std::pair<int, int> selectionOf(Hwnd field) {
    DWORD start = 0;
    DWORD end = 0;
    sendMessage(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
}

class CustomEdits : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(field.create(kFieldStyle, RECT{10, 10, 150, 32}, parent.hwnd(), kFieldId), 0u);
        ASSERT_NE(other.create(kFieldStyle, RECT{10, 50, 150, 72}, parent.hwnd(), kOtherId), 0u);
        // Parking the mouse and pumping settle whatever creation left waiting. The log is cleared
        // last, or those messages would be counted as the test's own.
        Mouse(parent.hwnd()).park();
        pump();
        parent.clear();
    }
    void TearDown() override {
        // The hook refers to a MenuAnswer local to the test body, which is gone by now, so it is
        // removed before anything else happens.
        setPopupMenuHook({});
        field.destroy();
        other.destroy();
        pump();
    }

    // Declared ahead of the fields so that it is built before them and destroyed after them.
    TestParent parent{300, 200, 220, 140};
    CCustomEdit field;
    CCustomEdit other;
};

TEST_F(CustomEdits, CreationAddsTheClientEdgeAndSwitchesChangeNoticesOn) {
    // create was given no extended style, so this bit has to come from the class itself.
    EXPECT_NE(getWindowLong(field.hwnd(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    // A rich edit control's event mask starts empty. Without ENM_CHANGE the parent would hear
    // nothing when the text changes.
    EXPECT_EQ(sendMessage(field.hwnd(), EM_GETEVENTMASK, 0, 0) & ENM_CHANGE, ENM_CHANGE);
    setFocus(field.hwnd());
    typeText(parent.hwnd(), "ab");
    const auto commands = parent.of(WM_COMMAND);
    // The focus was set after the log was cleared, so exactly two commands also means that taking
    // the focus sends none.
    ASSERT_EQ(commands.size(), 2u) << "one change notice per typed character";
    for (const Logged& command : commands) {
        EXPECT_EQ(loWord(command.wParam), kFieldId);
        EXPECT_EQ(hiWord(command.wParam), EN_CHANGE);
    }
    EXPECT_EQ(CCustomEdit::fromHandle(field.hwnd()), &field);
    EXPECT_EQ(CCustomEdit::fromHandle(parent.hwnd()), nullptr);
}

TEST_F(CustomEdits, BackgroundFollowsFocusThenMouseOver) {
    const COLORREF window = getSysColor(COLOR_WINDOW);
    Mouse mouse(parent.hwnd());
    const POINT inField = centreOf(field.hwnd());
    // The field's centre is at y = 21, so 90 lower is y = 111, clear of the second field, which
    // ends at 72.
    const POINT onParent = offset(inField, 0, 90);
    EXPECT_EQ(backgroundOf(field.hwnd()), window);

    mouse.move(inField);
    EXPECT_TRUE(field.hover());
    EXPECT_EQ(backgroundOf(field.hwnd()), CCustomEdit::kHoverColour) << "unfocused under the mouse";
    mouse.move(onParent);
    // The leave is checked only after the queue has been pumped, while the enter above is checked
    // straight after the move.
    pump();
    EXPECT_FALSE(field.hover());
    EXPECT_EQ(backgroundOf(field.hwnd()), window) << "back to the system colour";

    setFocus(field.hwnd());
    EXPECT_TRUE(field.focused());
    EXPECT_EQ(backgroundOf(field.hwnd()), CCustomEdit::kFocusedColour);
    mouse.move(inField);
    EXPECT_EQ(backgroundOf(field.hwnd()), CCustomEdit::kFocusedColour) << "focus wins over the mouse";
    // The focus goes while the mouse stays put. The field must have kept track of the mouse while
    // focused, or it would fall back to the system colour here.
    setFocus(other.hwnd());
    EXPECT_FALSE(field.focused());
    EXPECT_EQ(backgroundOf(field.hwnd()), CCustomEdit::kHoverColour) << "still under the mouse";
    mouse.move(onParent);
    pump();
    EXPECT_EQ(backgroundOf(field.hwnd()), window);
}

TEST_F(CustomEdits, EnterAndLeaveAreToldOnceEach) {
    Mouse mouse(parent.hwnd());
    const POINT inField = centreOf(field.hwnd());
    // The four positions, 0 to 3 pixels right of the centre, are all inside the 140 pixel wide
    // field, so only the first move is an entry.
    for (int dx = 0; dx < 4; ++dx) mouse.move(offset(inField, dx, 0));
    mouse.move(offset(inField, 0, 90));
    pump();
    const auto entered = parent.of(WM_CONTROL_ENTERED);
    const auto left = parent.of(WM_CONTROL_LEFT);
    ASSERT_EQ(entered.size(), 1u);
    ASSERT_EQ(left.size(), 1u);
    // Both notices carry the same payload: the control's id in wParam and the address of the
    // CCustomEdit object, not its window handle, in lParam.
    for (const Logged& notice : {entered[0], left[0]}) {
        EXPECT_EQ(notice.wParam, static_cast<WPARAM>(kFieldId));
        EXPECT_EQ(notice.lParam, reinterpret_cast<LPARAM>(&field));
    }
}

TEST_F(CustomEdits, DigitsOnlyRefusesTypedLettersAndLetsEditingKeysThrough) {
    field.setDigitsOnly(true);
    setFocus(field.hwnd());
    // Of the six characters the letters, the minus sign and the space are dropped, which leaves 7
    // and 8.
    typeText(parent.hwnd(), "a7b-8 ");
    EXPECT_EQ(textOf(field.hwnd()), "78");
    // Left moves the caret from the end to between 7 and 8, so the 5 lands there: 7, 5, 8.
    typeKey(parent.hwnd(), Qt::Key_Left);
    typeText(parent.hwnd(), "5");
    EXPECT_EQ(textOf(field.hwnd()), "758") << "the arrow key moved the caret";
    // Home and Delete remove the 7 and leave 58; End and Backspace then remove the 8. A filter
    // that swallowed one of these keys would leave a different text.
    typeKey(parent.hwnd(), Qt::Key_Home);
    typeKey(parent.hwnd(), Qt::Key_Delete);
    typeKey(parent.hwnd(), Qt::Key_End);
    typeKey(parent.hwnd(), Qt::Key_Backspace);
    EXPECT_EQ(textOf(field.hwnd()), "5");

    // Another field without the flag takes everything.
    setFocus(other.hwnd());
    typeText(parent.hwnd(), "a7b");
    EXPECT_EQ(textOf(other.hwnd()), "a7b");
}

// A dialog that logs the Return notice and the commands in the order it hears them.
class ReturnDialog : public Dialog {
public:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_FIELD_RETURN) {
            events.push_back("return");
            fromField = reinterpret_cast<CCustomEdit*>(wParam);
            fieldId = static_cast<int>(lParam);
            // Answered without the base class. The dialog's default command still has to follow,
            // as the test below expects.
            return 0;
        }
        return Dialog::handleMessage(message, wParam, lParam);
    }
    bool OnCommand(WPARAM wParam, LPARAM) override {
        // A high word of 0 marks a button or menu command. Field notices such as EN_CHANGE carry
        // their code there and are left out of the log.
        if (hiWord(wParam) == 0) events.push_back("command " + std::to_string(loWord(wParam)));
        return true;
    }

    std::vector<std::string> events;
    CCustomEdit* fromField = nullptr;
    int fieldId = 0;
};

TEST(CustomEditReturn, ReachesTheParentBeforeTheDialogsDefaultCommand) {
    ReturnDialog dialog;
    ASSERT_NE(dialog.create(), 0u);
    CCustomEdit field;
    ASSERT_NE(field.create(kFieldStyle, RECT{10, 10, 150, 32}, dialog.hwnd(), kFieldId), 0u);
    setFocus(field.hwnd());
    typeKey(dialog.hwnd(), Qt::Key_Return);
    // Comparing the whole list checks the order and that nothing else was heard. The test adds no
    // OK button, so the 1 is IDOK, sent as the default command.
    EXPECT_EQ(dialog.events, (std::vector<std::string>{"return", "command 1"}));
    EXPECT_EQ(dialog.fromField, &field);
    EXPECT_EQ(dialog.fieldId, kFieldId);
    // The child window goes before the dialog that is its parent.
    field.destroy();
    dialog.destroy();
    pump();
}

// What the context menu offered, and the command the test picks.
struct MenuAnswer {
    std::vector<MenuItemView> items;
    POINT at;
    Hwnd owner = 0;
    // Counts every menu opened, while the other members hold only the latest one.
    int calls = 0;
};

// Installs a hook that answers each popup menu at once, where 0 stands for a dismissed menu. The
// answer is held by reference and must outlive the last menu opened; the command is copied. A
// further call puts a new command in place of the old one.
void answerMenusWith(MenuAnswer& answer, std::uintptr_t command) {
    setPopupMenuHook([&answer, command](const PopupMenuRequest& request) -> std::uintptr_t {
        answer.items = request.items;
        answer.at = request.at;
        answer.owner = request.owner;
        ++answer.calls;
        return command;
    });
}

bool greyed(const MenuAnswer& answer, std::uintptr_t id) {
    for (const MenuItemView& item : answer.items) {
        if (!item.separator && item.id == id) return (item.state & MF_GRAYED) != 0;
    }
    // A missing item is reported as a failure, because the false returned below would satisfy a
    // caller that expects the item not to be grey.
    ADD_FAILURE() << "no item " << id;
    return false;
}

TEST_F(CustomEdits, ContextMenuOffersTheFixedItemsAtTheCursor) {
    setWindowText(field.hwnd(), "hello");
    MenuAnswer answer;
    answerMenusWith(answer, 0);
    Mouse mouse(parent.hwnd());
    // Off the centre on purpose, so a menu placed at the middle of the field instead of at the
    // pointer would fail.
    const POINT at = offset(centreOf(field.hwnd()), 10, 2);
    mouse.click(at, Qt::RightButton);
    ASSERT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.owner, field.hwnd());
    EXPECT_EQ(answer.at, at);
    std::vector<std::pair<std::uintptr_t, std::string>> shown;
    // Separators are reduced to id 0 and a dash, so the comparison does not depend on what id or
    // text they carry.
    for (const MenuItemView& item : answer.items) shown.emplace_back(item.separator ? 0 : item.id, item.separator ? "-" : item.text);
    // The ids are written as numbers and not through the class's constants, so renumbering those
    // shows up here.
    const std::vector<std::pair<std::uintptr_t, std::string>> expected{
        {1000, "Undo"}, {0, "-"}, {1001, "Cut"}, {1002, "Copy"}, {1003, "Paste"}, {1004, "Delete"}, {0, "-"}, {1005, "Select All"}};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(textOf(field.hwnd()), "hello") << "dismissing the menu changes nothing";
}

// One context menu command on "hello" with a selection, and what it leaves.
struct MenuCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::pair<int, int> selection;  // before the menu opens
    int command;
    std::string text;               // after
    std::pair<int, int> selectionAfter;
    std::string clipboard;          // after; the clipboard starts as "XY"
};
// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be printed
// as raw bytes.
void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.name; }

class ContextMenuCommands : public CustomEdits, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(ContextMenuCommands, CarryTheChosenCommandOut) {
    const MenuCase& c = GetParam();
    // The clipboard outlives a single case, so each one starts it afresh. Commands that should not
    // touch it must leave XY behind.
    QApplication::clipboard()->setText("XY");
    setWindowText(field.hwnd(), "hello");
    setFocus(field.hwnd());
    // Set after the focus, so that taking the focus cannot disturb the selection under test.
    sendMessage(field.hwnd(), EM_SETSEL, static_cast<WPARAM>(c.selection.first), c.selection.second);
    MenuAnswer answer;
    answerMenusWith(answer, static_cast<std::uintptr_t>(c.command));
    sendMessage(field.hwnd(), WM_CONTEXTMENU, field.hwnd(), makeLParam(0, 0));
    ASSERT_EQ(answer.calls, 1);
    EXPECT_EQ(textOf(field.hwnd()), c.text);
    EXPECT_EQ(selectionOf(field.hwnd()), c.selectionAfter);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.clipboard);
}

// Positions count characters of "hello". Cutting 1 to 4 takes "ell" and leaves "ho" with the caret
// at 1. Pasting over the same range gives h, XY, o with the caret at 1 + 2 = 3. Delete must leave
// the clipboard alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContextMenuCommands,
    ::testing::Values(MenuCase{"Cut", {1, 4}, CCustomEdit::kCut, "ho", {1, 1}, "ell"},
                      MenuCase{"Copy", {1, 4}, CCustomEdit::kCopy, "hello", {1, 4}, "ell"},
                      MenuCase{"PasteReplacesTheSelection", {1, 4}, CCustomEdit::kPaste, "hXYo", {3, 3}, "XY"},
                      MenuCase{"PasteAtTheCaret", {5, 5}, CCustomEdit::kPaste, "helloXY", {7, 7}, "XY"},
                      MenuCase{"Delete", {0, 2}, CCustomEdit::kDelete, "llo", {0, 0}, "XY"},
                      MenuCase{"SelectAll", {2, 2}, CCustomEdit::kSelectAll, "hello", {0, 5}, "XY"},
                      MenuCase{"Dismissed", {1, 4}, 0, "hello", {1, 4}, "XY"}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

TEST_F(CustomEdits, ContextMenuGreysWhatCannotBeDone) {
    QApplication::clipboard()->clear();
    setWindowText(field.hwnd(), "hello");
    MenuAnswer answer;
    answerMenusWith(answer, 0);
    sendMessage(field.hwnd(), EM_SETSEL, 2, 2);
    sendMessage(field.hwnd(), WM_CONTEXTMENU, field.hwnd(), 0);
    EXPECT_TRUE(greyed(answer, CCustomEdit::kCut)) << "no selection";
    EXPECT_TRUE(greyed(answer, CCustomEdit::kCopy));
    EXPECT_TRUE(greyed(answer, CCustomEdit::kDelete));
    EXPECT_TRUE(greyed(answer, CCustomEdit::kPaste)) << "no text on the clipboard";
    // The text was put in by setWindowText, which must not count as something to undo.
    EXPECT_TRUE(greyed(answer, CCustomEdit::kUndo)) << "nothing typed yet";
    EXPECT_FALSE(greyed(answer, CCustomEdit::kSelectAll));

    // From here each condition is turned round: there is text to paste, a typed character to undo
    // and a selection to cut.
    QApplication::clipboard()->setText("XY");
    setFocus(field.hwnd());
    typeText(parent.hwnd(), "!");
    // Selected after typing, since a character typed over a selection would replace it.
    sendMessage(field.hwnd(), EM_SETSEL, 0, 3);
    sendMessage(field.hwnd(), WM_CONTEXTMENU, field.hwnd(), 0);
    EXPECT_FALSE(greyed(answer, CCustomEdit::kCut));
    EXPECT_FALSE(greyed(answer, CCustomEdit::kCopy));
    EXPECT_FALSE(greyed(answer, CCustomEdit::kDelete));
    EXPECT_FALSE(greyed(answer, CCustomEdit::kPaste));
    EXPECT_FALSE(greyed(answer, CCustomEdit::kUndo));
    EXPECT_FALSE(greyed(answer, CCustomEdit::kSelectAll));

    // Undo takes the typed character back.
    answerMenusWith(answer, CCustomEdit::kUndo);
    sendMessage(field.hwnd(), WM_CONTEXTMENU, field.hwnd(), 0);
    // Holds wherever the exclamation mark was inserted, because undo removes it from that same
    // place.
    EXPECT_EQ(textOf(field.hwnd()), "hello");
}

}  // namespace
}  // namespace corvane::dialogs_test
