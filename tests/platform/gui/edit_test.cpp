// The text field driven by real keys and clicks: typing, change
// notifications, refusing input by pre-translation, the clipboard
// operations, selection, undo, password style and background colour.

#include <QApplication>
#include <QClipboard>
#include <QImage>

#include <cstdio>

#include "gui_fixture.h"
#include "platform/controls.h"
#include "platform/dialog.h"

namespace gui_test {
namespace {

// A field that refuses typed characters other than digits, as a key filter does.
class DigitsField : public Edit {
public:
    // Returning true swallows the message before the field sees it. Anything else goes on to Edit,
    // so keys that produce no WM_CHAR keep their usual effect.
    bool PreTranslateMessage(Msg& message) override {
        if (message.message == WM_CHAR) {
            const auto c = static_cast<char>(message.wParam);
            // Codes below 0x20 are control characters such as backspace (8) and pass. 'a' (0x61)
            // lies above '9' (0x39) and is refused, '7' passes.
            if (c >= 0x20 && (c < '0' || c > '9')) return true;
        }
        return Edit::PreTranslateMessage(message);
    }
};

// Gives each test an empty rich text field in a logged popup, with change notices switched on and
// the log cleared of whatever the set-up caused.
class Fields : public ::testing::Test {
protected:
    void SetUp() override {
        top = guard.add(loggedWindow(log, popupSpec(100, 100, 300, 200)));
        field = createWindow(0, "RichEdit20A", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 200, 24, top, 2003);
        ASSERT_NE(field, 0u);
        // A rich edit control sends EN_CHANGE only when its event mask contains ENM_CHANGE, so
        // without this line changes() would stay at zero.
        sendMessage(field, EM_SETEVENTMASK, 0, ENM_CHANGE);
        pump();
        log.clear();
    }
    // WM_COMMAND carries the notification code in the high word of wParam. The sender is not
    // compared, so EN_CHANGE from another child of the window would count too.
    int changes() const {
        int count = 0;
        for (const Logged& command : log.of(WM_COMMAND)) count += hiWord(command.wParam) == EN_CHANGE ? 1 : 0;
        return count;
    }
    // EM_GETSEL writes both ends through the pointers passed in wParam and lParam. Equal ends mean
    // a bare caret, and the end is exclusive.
    std::pair<int, int> selection(Hwnd hwnd) const {
        DWORD start = 0, end = 0;
        sendMessage(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {static_cast<int>(start), static_cast<int>(end)};
    }

    // Must be declared before the guard. Members are destroyed in reverse order, and the windows
    // the guard destroys still write to this log while they go.
    MessageLog log{{WM_COMMAND}};
    WindowGuard guard;
    Hwnd top = 0, field = 0;
};

TEST_F(Fields, ClickingGivesTheFocusAndTypedTextArrivesWithChangeNotices) {
    // The click has to come first, because typed keys go to whichever window has the focus.
    Mouse(top).click(centreOf(field));
    EXPECT_EQ(getFocus(), field);
    typeText(top, "ab7");
    EXPECT_EQ(getWindowText(field), "ab7");
    // One notice for each of the three characters.
    EXPECT_EQ(changes(), 3);
    // Backspace leaves "ab" with the caret at 2, Left moves it to 1, and the X goes in there.
    typeKey(top, Qt::Key_Backspace);
    EXPECT_EQ(getWindowText(field), "ab");
    typeKey(top, Qt::Key_Left);
    typeText(top, "X");
    EXPECT_EQ(getWindowText(field), "aXb") << "the arrow key moved the caret";
}

TEST_F(Fields, WithoutTheEventMaskARichFieldSendsNoChangeNotice) {
    sendMessage(field, EM_SETEVENTMASK, 0, 0);
    // Text set by the program counts as a change as well, so only the mask decides whether a
    // notice is sent.
    setWindowText(field, "quiet");
    EXPECT_EQ(changes(), 0);
    sendMessage(field, EM_SETEVENTMASK, 0, ENM_CHANGE);
    setWindowText(field, "loud");
    EXPECT_EQ(changes(), 1);
}

TEST_F(Fields, PreTranslationCanRefuseTypedCharactersButNotNavigation) {
    DigitsField digits;
    WindowSpec params = childSpec(top, 2004, 10, 50, 100, 24);
    ASSERT_NE(digits.create(params), 0u);
    setFocus(digits.hwnd());
    typeText(top, "a7b8");
    EXPECT_EQ(getWindowText(digits.hwnd()), "78");
    // Home and Right arrive as key messages without a character, so the filter lets them through:
    // the caret goes to 0, then to 1.
    typeKey(top, Qt::Key_Home);
    EXPECT_EQ(selection(digits.hwnd()), std::make_pair(0, 0));
    typeKey(top, Qt::Key_Right);
    EXPECT_EQ(selection(digits.hwnd()), std::make_pair(1, 1));
    // Closes the window while its local object still exists. The fixture's guard destroys the
    // parent only after this object has gone.
    digits.destroy();
}

TEST_F(Fields, SelectionClipboardUndoAndClear) {
    setWindowText(field, "hello world");
    // An end of -1 means the end of the text, here 11 characters.
    sendMessage(field, EM_SETSEL, 0, -1);
    EXPECT_EQ(selection(field), std::make_pair(0, 11));
    sendMessage(field, EM_SETSEL, 6, 11);
    EXPECT_EQ(selection(field), std::make_pair(6, 11));
    sendMessage(field, WM_COPY, 0, 0);
    EXPECT_EQ(QApplication::clipboard()->text(), QString("world"));
    // WM_CLEAR deletes the selected "world" without copying it. The deletion can then be undone as
    // one step.
    sendMessage(field, WM_CLEAR, 0, 0);
    EXPECT_EQ(getWindowText(field), "hello ");
    EXPECT_EQ(sendMessage(field, EM_CANUNDO, 0, 0), 1);
    sendMessage(field, EM_UNDO, 0, 0);
    EXPECT_EQ(getWindowText(field), "hello world");

    sendMessage(field, EM_SETSEL, 0, 5);
    sendMessage(field, WM_CUT, 0, 0);
    EXPECT_EQ(getWindowText(field), " world");
    EXPECT_EQ(QApplication::clipboard()->text(), QString("hello"));
    // " world" has six characters, so 6, 6 puts a bare caret at its end and the paste appends
    // instead of replacing.
    sendMessage(field, EM_SETSEL, 6, 6);
    EXPECT_EQ(sendMessage(field, EM_CANPASTE, CF_TEXT, 0), 1);
    sendMessage(field, EM_PASTESPECIAL, CF_TEXT, 0);
    EXPECT_EQ(getWindowText(field), " worldhello");
}

TEST_F(Fields, PasswordStyleKeepsTheTextButShowsNone) {
    const Hwnd password =
        createWindow(0, "RichEdit20A", "secret", WS_CHILD | WS_VISIBLE | ES_PASSWORD, 10, 50, 100, 24, top, 2005);
    EXPECT_EQ(getWindowText(password), "secret");
    const std::string path = std::string(::testing::TempDir()) + "platform_gui_password.png";
    ASSERT_TRUE(renderWindowToPng(password, path));
    ASSERT_TRUE(renderWindowToPng(field, path + ".empty.png"));
    // The rendering of "secret" differs from an empty field (bullets are drawn) ...
    EXPECT_NE(QImage(QString::fromStdString(path)), QImage(QString::fromStdString(path + ".empty.png")));
    std::remove(path.c_str());
    std::remove((path + ".empty.png").c_str());
}

TEST_F(Fields, BackgroundColourIsShownAndThePreviousOneReturned) {
    // With wParam 0 the colour is taken from lParam. The answer is the colour used before, which
    // for a new field is the system window colour.
    EXPECT_EQ(static_cast<COLORREF>(sendMessage(field, EM_SETBKGNDCOLOR, 0, 0xFFCCCC)), getSysColor(COLOR_WINDOW));
    const std::string path = std::string(::testing::TempDir()) + "platform_gui_field.png";
    ASSERT_TRUE(renderWindowToPng(field, path));
    const QImage image(QString::fromStdString(path));
    // The field is 200 by 24 and empty, so this point near the lower right corner shows pure
    // background.
    EXPECT_EQ(image.pixelColor(190, 20), QColor(0xCC, 0xCC, 0xFF)) << "0x00BBGGRR: light blue";
    // With wParam 1 the field returns to the system colour and lParam is ignored. The answer is
    // the colour set above.
    EXPECT_EQ(static_cast<COLORREF>(sendMessage(field, EM_SETBKGNDCOLOR, 1, 0)), 0xFFCCCCu);
    std::remove(path.c_str());
}

TEST_F(Fields, TheDialogGetsReturnFromASingleLineFieldAMultiLineOneWithWantReturnKeepsIt) {
    class FieldDialog : public Dialog {
    public:
        // The fields are made here because they need the dialog's handle as their parent.
        bool OnInitDialog() override {
            single = createWindow(0, "RichEdit20A", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 5, 100, 20, hwnd(), 10);
            multi = createWindow(0, "RichEdit20A", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN,
                                 5, 30, 100, 60, hwnd(), 11);
            return true;
        }
        bool OnCommand(WPARAM wParam, LPARAM) override {
            // The low word is the command's ID. Recording it shows whether Return became a dialog
            // command or stayed in the field.
            commands.push_back(loWord(wParam));
            return true;
        }
        Hwnd single = 0, multi = 0;
        std::vector<int> commands;
    } dialog;
    ASSERT_NE(dialog.create(), 0u);
    setFocus(dialog.multi);
    typeText(dialog.hwnd(), "a");
    typeKey(dialog.hwnd(), Qt::Key_Return);
    typeText(dialog.hwnd(), "b");
    // The Return went into the text, reported as a single "\n", and reached the dialog as no
    // command.
    EXPECT_EQ(getWindowText(dialog.multi), "a\nb");
    EXPECT_TRUE(dialog.commands.empty());
    setFocus(dialog.single);
    typeKey(dialog.hwnd(), Qt::Key_Return);
    // The single-line field does not claim Return, so the dialog turns it into IDOK, even though
    // it has no button with that ID.
    EXPECT_EQ(dialog.commands, (std::vector<int>{IDOK}));
    dialog.destroy();
}

}  // namespace
}  // namespace gui_test
