// The text field: a Qt line or plain-text editor inside the window does the
// editing, and every key and mouse message reaches it only through the
// field's procedure (so pre-translation and subclasses can refuse input).

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>

#include "gui_state.h"
#include "platform/controls.h"
#include "platform/drawing.h"
#include "platform/gui.h"
#include "platform/messaging.h"

namespace platform {

namespace {

// Input events of the inner editor go through the window's messages; only
// the ones the procedure passes on come back to it.
class InputFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    // Copies sent by passToNative arrive while the forwarding flag is set and go through to the
    // editor. Without that test they would turn into window messages again, and the editor would
    // get no input.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (detail::isForwardedEvent()) return false;
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            detail::onMouseEvent(static_cast<QWidget*>(watched), event);
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            detail::onKeyEvent(static_cast<QWidget*>(watched), event);
            return true;
        // These two make no window message and do not reach the editor, so its built-in context
        // menu does not open.
        case QEvent::ContextMenu:
        case QEvent::Wheel:
            return true;
        default:
            return false;
        }
    }
};

// Control characters and DEL are refused. Return (13) and Backspace (8) therefore do nothing at
// WM_CHAR; they act through WM_KEYDOWN.
bool printable(int c) { return c >= 0x20 && c != 0x7F; }

}  // namespace

// After WM_CREATE exactly one of line and text is set, and widget points to the same object. The
// QPointers turn null when Qt deletes the editor, so the methods test them before use.
struct Edit::Native {
    QPointer<QLineEdit> line;
    QPointer<QPlainTextEdit> text;
    QPointer<QWidget> widget;
    QPointer<InputFilter> filter;  // also the context of the change connection
    // Kept so that EM_SETBKGNDCOLOR can return the previous colour; CLR_INVALID lasts until
    // WM_CREATE sets the first one.
    COLORREF background = CLR_INVALID;

    std::string content() const {
        const QString value = line != nullptr ? line->text() : text != nullptr ? text->toPlainText() : QString();
        return value.toStdString();
    }
    void setContent(const std::string& value) {
        // Replacing the text this way also clears the editor's undo history.
        if (line != nullptr) line->setText(QString::fromStdString(value));
        if (text != nullptr) text->setPlainText(QString::fromStdString(value));
    }
    std::pair<int, int> selection() const {
        if (line != nullptr) {
            // Without a selection QLineEdit reports a start of -1, so the caret is returned as an
            // empty range instead.
            if (!line->hasSelectedText()) return {line->cursorPosition(), line->cursorPosition()};
            return {line->selectionStart(), line->selectionEnd()};
        }
        if (text != nullptr) {
            const QTextCursor cursor = text->textCursor();
            return {cursor.selectionStart(), cursor.selectionEnd()};
        }
        return {0, 0};
    }
    // Counts UTF-16 units, as Qt's positions do, and not the UTF-8 bytes of content(): "é" is 1
    // here and 2 there.
    int length() const { return static_cast<int>(QString::fromStdString(content()).size()); }
    // With 5 characters, (0, -1) selects 0 to 5 and (3, 99) selects 3 to 5. A negative start drops
    // the selection and leaves the caret at its end.
    void select(int start, int end) {
        const int count = length();
        if (start < 0) {  // -1: no selection, the caret stays
            const int caret = selection().second;
            start = end = caret;
        }
        if (end < 0 || end > count) end = count;
        start = std::clamp(start, 0, count);
        // QLineEdit takes a length and not an end position; a negative length selects backwards.
        if (line != nullptr) line->setSelection(start, end - start);
        if (text != nullptr) {
            QTextCursor cursor = text->textCursor();
            // The first move sets the anchor and the second drags the caret away from it. The
            // editor changes only when the cursor copy is set back.
            cursor.setPosition(start);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            text->setTextCursor(cursor);
        }
    }
    bool canUndo() const {
        if (line != nullptr) return line->isUndoAvailable();
        return text != nullptr && text->document()->isUndoAvailable();
    }
    void run(UINT message) {
        switch (message) {
        case WM_UNDO:
        case EM_UNDO:
            if (line != nullptr) line->undo();
            if (text != nullptr) text->undo();
            break;
        case WM_CUT:
            if (line != nullptr) line->cut();
            if (text != nullptr) text->cut();
            break;
        case WM_COPY:
            if (line != nullptr) line->copy();
            if (text != nullptr) text->copy();
            break;
        case WM_PASTE:
            pastePlainText();
            break;
        case WM_CLEAR:
            if (line != nullptr) line->del();
            // The cursor is a copy, but it edits the shared document, so it need not be set back.
            if (text != nullptr) text->textCursor().removeSelectedText();
            break;
        default:
            break;
        }
    }
    // Only the clipboard's plain text is pasted, whatever else it holds.
    void pastePlainText() {
        const QString clip = QApplication::clipboard()->text();
        if (clip.isEmpty()) return;
        // insert and insertPlainText are program edits that read-only mode does not stop, so the
        // mode is tested here. In a line field, newlines become spaces: "a\nb" is pasted as "a b".
        if (line != nullptr && !line->isReadOnly()) line->insert(clip.simplified() == clip ? clip : QString(clip).replace('\n', ' '));
        if (text != nullptr && !text->isReadOnly()) text->insertPlainText(clip);
    }
    // The editor must exist, as the palette is read from it. Only the Base role, which text
    // editors paint behind their text, is changed.
    void setBackground(COLORREF colour) {
        background = colour;
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Base, QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
        widget->setPalette(palette);
    }
};

Edit::Edit() : native_(std::make_unique<Native>()) {}

// Deleting the filter takes it off the editor and also drops the textChanged connection, whose
// lambda captures this. If the editor went first, the pointer is null and the delete does nothing.
Edit::~Edit() {
    // The editor may outlive this object until Qt deletes it: no more input
    // or change notices may reach the object.
    delete native_->filter.data();
}

Hwnd Edit::create(WindowSpec params) {
    // Without this class style onMouseEvent would report a quick second press as another
    // WM_LBUTTONDOWN.
    params.classStyle |= CS_DBLCLKS;
    return Window::create(params);
}

LRESULT Edit::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const Hwnd self = hwnd();
    Native& n = *native_;
    const auto style = static_cast<DWORD>(getWindowLong(self, GWL_STYLE));
    switch (message) {
    case WM_CREATE: {
        detail::WidgetState* state = detail::widgetState(self);
        // An answer of -1 to WM_CREATE refuses the window, as on Windows; there is no widget to
        // put an editor into.
        if (state == nullptr || state->widget == nullptr) return -1;
        const auto* params = reinterpret_cast<const WindowSpec*>(lParam);
        if (style & ES_MULTILINE) {
            n.text = new QPlainTextEdit(state->widget);
            n.text->setFrameShape(QFrame::NoFrame);
            // The first text is set before textChanged is connected, so it sends no EN_CHANGE.
            n.text->setPlainText(QString::fromStdString(params->text));
            n.text->setReadOnly(style & ES_READONLY);
            n.text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            n.widget = n.text;
            n.filter = new InputFilter(n.text);
            // A plain-text editor receives its mouse events on the viewport, a separate widget, so
            // the filter has to sit there as well as on the editor.
            n.text->viewport()->installEventFilter(n.filter);
            n.text->viewport()->setMouseTracking(true);
            // The mask and the handle are read at each change, so a new event mask takes effect at
            // once and a field without a window stays silent.
            QObject::connect(n.text, &QPlainTextEdit::textChanged, n.filter, [this] {
                if ((eventMask_ & ENM_CHANGE) && hwnd() != 0) {
                    sendMessage(getParent(hwnd()), WM_COMMAND, makeWParam(getDlgCtrlId(hwnd()), EN_CHANGE),
                                static_cast<LPARAM>(hwnd()));
                }
            });
        } else {
            n.line = new QLineEdit(state->widget);
            n.line->setFrame(false);
            n.line->setText(QString::fromStdString(params->text));
            n.line->setEchoMode((style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
            n.line->setReadOnly(style & ES_READONLY);
            n.widget = n.line;
            n.filter = new InputFilter(n.line);
            QObject::connect(n.line, &QLineEdit::textChanged, n.filter, [this] {
                if ((eventMask_ & ENM_CHANGE) && hwnd() != 0) {
                    sendMessage(getParent(hwnd()), WM_COMMAND, makeWParam(getDlgCtrlId(hwnd()), EN_CHANGE),
                                static_cast<LPARAM>(hwnd()));
                }
            });
        }
        n.widget->installEventFilter(n.filter);
        n.widget->setMouseTracking(true);
        // Qt must not move the focus by click or Tab on its own. It comes through setFocus and
        // WM_SETFOCUS, and explicit calls still work under this policy.
        n.widget->setFocusPolicy(Qt::NoFocus);
        n.widget->setGeometry(state->widget->rect());
        n.widget->show();
        n.setBackground(getSysColor(COLOR_WINDOW));
        // From here on passToNative sends input to the editor, and the global setFocus gives it
        // Qt's keyboard focus.
        state->native = n.widget;
        return 0;
    }
    case WM_SIZE:
        if (n.widget != nullptr) n.widget->setGeometry(0, 0, loWord(static_cast<WPARAM>(lParam)), hiWord(static_cast<WPARAM>(lParam)));
        return 0;
    case WM_GETDLGCODE: {
        // DLGC_HASSETSEL keeps the typed text from being read as a mnemonic, and DLGC_WANTCHARS
        // keeps plain letters from triggering other controls' mnemonics.
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        const auto* msg = reinterpret_cast<const Msg*>(lParam);
        // Only Return is claimed, so Tab and Escape keep working in the dialog. The message
        // pointer is null when runMnemonic asks.
        if ((style & ES_MULTILINE) && (style & ES_WANTRETURN) && msg != nullptr &&
            (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) &&
            (msg->wParam == static_cast<WPARAM>(VK_RETURN) || msg->wParam == '\r')) {
            code |= DLGC_WANTALLKEYS;
        }
        return code;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (getFocus() != self) setFocus(self);
        // The focus change runs other handlers, and one of them may have destroyed the field.
        if (!isWindow(self)) return 0;
        setCapture(self);  // a selection drag goes on outside the field
        detail::passToNative(self);
        return 0;
    case WM_LBUTTONUP:
        // The editor gets the release while the capture still holds, then the mouse is given back.
        detail::passToNative(self);
        if (getCapture() == self) releaseCapture();
        return 0;
    case WM_MOUSEMOVE:
        detail::passToNative(self);
        return 0;
    // Passing a letter on here as well would use up its Qt event before WM_CHAR has been checked.
    // Backspace carries text too, but a control character, so it counts as a key without text and
    // is passed on here.
    case WM_KEYDOWN:
        // Typed characters come with WM_CHAR; here the editing and navigation keys.
        if (!detail::currentKeyHasText()) detail::passToNative(self);
        return 0;
    case WM_KEYUP:
        detail::passToNative(self);
        return 0;
    case WM_CHAR:
        if (!printable(static_cast<int>(wParam)) || (style & ES_READONLY)) return 0;
        // The whole Qt key event is forwarded, not one byte. A typed "é" arrives as two WM_CHAR
        // messages; the first forwards the event and the second finds it already used, so one
        // character is inserted.
        if (detail::currentKeyHasText()) {
            detail::passToNative(self);
        } else {
            // A character sent by the program rather than typed.
            const QString typed(QChar(static_cast<char16_t>(wParam & 0xFF)));
            if (n.line != nullptr) n.line->insert(typed);
            if (n.text != nullptr) n.text->insertPlainText(typed);
        }
        return 0;
    case WM_SETFOCUS:
        if (n.widget != nullptr) n.widget->setFocus(Qt::OtherFocusReason);
        return 0;
    case WM_KILLFOCUS:
        if (n.widget != nullptr) n.widget->clearFocus();
        return 0;
    case WM_ENABLE:
        if (n.widget != nullptr) n.widget->setEnabled(wParam != 0);
        return 0;
    case WM_SETTEXT:
        n.setContent(lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
        return 1;
    case WM_GETTEXTLENGTH:
        // The length is in UTF-8 bytes without the terminator, matching what WM_GETTEXT copies.
        return static_cast<LRESULT>(n.content().size());
    case WM_GETTEXT: {
        if (wParam == 0 || lParam == 0) return 0;
        const std::string value = n.content();
        // wParam is the buffer size including the terminator: a size of 4 with "hello" copies
        // "hel" and the zero byte, and returns 3.
        const std::size_t count = std::min<std::size_t>(wParam - 1, value.size());
        char* buffer = reinterpret_cast<char*>(lParam);
        std::copy_n(value.data(), count, buffer);
        buffer[count] = '\0';
        return static_cast<LRESULT>(count);
    }
    case EM_GETSEL: {
        // The pointers are optional. The return value packs the start into the low word and the
        // end into the high word.
        const auto [start, end] = n.selection();
        if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        return static_cast<LRESULT>(makeWParam(start, end));
    }
    case EM_SETSEL:
        // The casts keep the sign, so that -1 reaches select as a negative number.
        n.select(static_cast<int>(static_cast<std::intptr_t>(wParam)), static_cast<int>(lParam));
        return 0;
    case EM_REPLACESEL:
        if (lParam != 0) {
            const QString insert = QString::fromUtf8(reinterpret_cast<const char*>(lParam));
            // Both inserts replace the selected text, or add at the caret when nothing is
            // selected.
            if (n.line != nullptr) n.line->insert(insert);
            if (n.text != nullptr) n.text->insertPlainText(insert);
        }
        return 0;
    case EM_SETLIMITTEXT:
        // Zero restores QLineEdit's default limit. The cap keeps a large value from turning
        // negative as an int. The multi-line editor takes no limit here.
        if (n.line != nullptr) n.line->setMaxLength(wParam == 0 ? 32767 : static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF)));
        return 0;
    case EM_SETREADONLY:
        if (n.line != nullptr) n.line->setReadOnly(wParam != 0);
        if (n.text != nullptr) n.text->setReadOnly(wParam != 0);
        return 1;
    case EM_CANUNDO:
        return n.canUndo() ? 1 : 0;
    case EM_CANPASTE: {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        // A format of 0 asks about any format; other than that only CF_TEXT is accepted, in line
        // with EM_PASTESPECIAL.
        return data != nullptr && data->hasText() && (wParam == 0 || wParam == CF_TEXT) ? 1 : 0;
    }
    case EM_PASTESPECIAL:
        if (wParam == CF_TEXT) n.pastePlainText();
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        n.run(message);
        return 1;
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
        n.run(message);
        return 0;
    case EM_SETEVENTMASK: {
        const LPARAM old = eventMask_;
        // The textChanged handlers read this mask, so ENM_CHANGE must be set here before the
        // parent hears of edits.
        eventMask_ = lParam;
        return old;
    }
    case EM_GETEVENTMASK:
        return eventMask_;
    case EM_SETBKGNDCOLOR: {
        const COLORREF old = n.background;
        // A nonzero wParam selects the system window colour and ignores lParam.
        if (n.widget != nullptr) n.setBackground(wParam != 0 ? getSysColor(COLOR_WINDOW) : static_cast<COLORREF>(lParam));
        return static_cast<LRESULT>(old);
    }
    case WM_ERASEBKGND:
        return 1;  // the editor covers the whole field
    default:
        return defaultProc(message, wParam, lParam);
    }
}

}  // namespace platform
