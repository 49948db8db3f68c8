// Dialogs: the dialog procedure, modal loops and the dialog keys.

#include <QEventLoop>

#include <algorithm>
#include <cctype>

#include "gui_state.h"
#include "platform/dialog.h"
#include "platform/gui.h"
#include "platform/messaging.h"
#include "platform/modal_loops.h"

namespace platform {

namespace {

// The windows that take part in a dialog's Tab order and mnemonics: its
// descendants in creation order, entering only control parents.
void collectControls(Hwnd parent, std::vector<Hwnd>& out) {
    // Each child is listed before its own descendants, so the order is depth first. A control
    // parent is listed itself as well, so callers that want focusable controls must filter it out,
    // as canTakeFocus does.
    for (Hwnd child : childWindows(parent)) {
        out.push_back(child);
        if (getWindowLong(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) collectControls(child, out);
    }
}

bool canTakeFocus(Hwnd hwnd) {
    return isWindowVisible(hwnd) && isWindowEnabled(hwnd) && (getWindowLong(hwnd, GWL_STYLE) & WS_TABSTOP) &&
           !(getWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
}

// The climb stops at the first window without WS_CHILD, so a popup owned by the dialog does not
// count as inside it. The dialog counts as inside itself.
bool isInside(Hwnd hwnd, Hwnd ancestor) {
    for (Hwnd h = hwnd; h != 0; h = (getWindowLong(h, GWL_STYLE) & WS_CHILD) ? getParent(h) : 0) {
        if (h == ancestor) return true;
    }
    return false;
}

// A control of the dialog by id, searched through control parents too.
Hwnd findControl(Hwnd dialog, int id) {
    // This lookup wins over the walk below; the walk returns the first match in creation order
    // when an id occurs twice.
    if (const Hwnd direct = getDlgItem(dialog, id)) return direct;
    std::vector<Hwnd> controls;
    collectControls(dialog, controls);
    for (Hwnd control : controls) {
        if (getDlgCtrlId(control) == id) return control;
    }
    return 0;
}

// The message looks like a button click from the control. The control may be 0 when no window has
// the id; the id alone then identifies the command.
void sendCommand(Hwnd dialog, int id, Hwnd control) {
    sendMessage(dialog, WM_COMMAND, makeWParam(id, BN_CLICKED), static_cast<LPARAM>(control));
}

// Return and Escape: the command goes to the dialog unless its control is disabled.
bool commandKey(Hwnd dialog, int id) {
    const Hwnd control = findControl(dialog, id);
    // True means the key is used up, so Return with a disabled OK button does nothing at all. A
    // missing control does not stop the command: Escape cancels a dialog that has no Cancel
    // button.
    if (control != 0 && !isWindowEnabled(control)) return true;
    sendCommand(dialog, id, control);
    return true;
}

// The letter must be lower case, because mnemonicOf returns lower case. The first match in
// creation order wins, and hidden or disabled controls are passed over.
bool runMnemonic(Hwnd dialog, char letter) {
    std::vector<Hwnd> controls;
    collectControls(dialog, controls);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Hwnd control = controls[i];
        if (!isWindowVisible(control) || !isWindowEnabled(control)) continue;
        // The control's own answer decides its treatment: a label hands the focus on, a button is
        // clicked, and anything else takes the focus.
        const LRESULT code = sendMessage(control, WM_GETDLGCODE, 0, 0);
        // A text field's text is what was typed into it, never a caption.
        if (code & DLGC_HASSETSEL) continue;
        if (mnemonicOf(getWindowText(control)) != letter) continue;
        if (code & DLGC_STATIC) {
            // A label's mnemonic reaches the control after it.
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                if (canTakeFocus(controls[j])) {
                    setFocus(controls[j]);
                    break;
                }
            }
        } else if (code & DLGC_BUTTON) {
            sendMessage(control, BM_CLICK, 0, 0);
        } else {
            setFocus(control);
        }
        // The letter counts as handled even when a label has no focusable control after it.
        return true;
    }
    return false;
}

// A dialog's modal loop, ended as its Cancel would end it.
class DialogLoop final : public detail::ModalLoop {
public:
    explicit DialogLoop(Dialog& dialog) : dialog_(dialog) {}
    void end() override { dialog_.endDialog(IDCANCEL); }

private:
    Dialog& dialog_;
};

// The property sheet whose pages Ctrl+Tab turns: the one around the focus,
// else the dialog's first.
Hwnd pageKeysSheet(Hwnd dialog, Hwnd focus) {
    const auto isSheet = [](Hwnd hwnd) { return dynamic_cast<PropertySheet*>(windowFromHandle(hwnd)) != nullptr; };
    for (Hwnd h = focus; h != 0 && h != dialog && isInside(h, dialog); h = getParent(h)) {
        if (isSheet(h)) return h;
    }
    std::vector<Hwnd> controls;
    collectControls(dialog, controls);
    const auto found = std::find_if(controls.begin(), controls.end(), isSheet);
    return found != controls.end() ? *found : 0;
}

}  // namespace

// A doubled ampersand is a literal one and is skipped as a pair: "Save && &Exit" gives 'e'. Text
// without a mnemonic gives 0. Testing i + 1 against the size keeps empty text and a final lone '&'
// out of the loop.
char mnemonicOf(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

// Walks the tab stops as a ring, starting after the given control, or before it when previous is
// set.
Hwnd getNextDlgTabItem(Hwnd dialog, Hwnd control, bool previous) {
    std::vector<Hwnd> controls;
    collectControls(dialog, controls);
    std::vector<Hwnd> stops;
    for (Hwnd candidate : controls) {
        // The starting control stays in the list even if it cannot take the focus, because its
        // position is where the search begins.
        if (canTakeFocus(candidate) || candidate == control) stops.push_back(candidate);
    }
    if (stops.empty()) return 0;
    const auto found = std::find(stops.begin(), stops.end(), control);
    const auto count = static_cast<std::ptrdiff_t>(stops.size());
    // An unknown control starts just outside the ring. With 3 stops, forward goes from -1 to 0,
    // and backward goes from 0 to -1, which the modulo below turns into 2.
    std::ptrdiff_t index = found == stops.end() ? (previous ? 0 : -1) : found - stops.begin();
    for (std::ptrdiff_t step = 0; step < count; ++step) {
        index = ((previous ? index - 1 : index + 1) % count + count) % count;
        // The last step lands on the starting control again, so a lone tab stop returns itself.
        if (canTakeFocus(stops[static_cast<std::size_t>(index)])) return stops[static_cast<std::size_t>(index)];
    }
    return 0;
}

bool isDialogMessage(Hwnd dialog, Msg& message) {
    if (message.hwnd == 0 || !isInside(message.hwnd, dialog)) return false;
    const Hwnd focus = getFocus();
    const LRESULT code =
        focus != 0 ? sendMessage(focus, WM_GETDLGCODE, message.wParam, reinterpret_cast<LPARAM>(&message)) : 0;
    switch (message.message) {
    case WM_KEYDOWN:
        if (getKeyState(VK_CONTROL) < 0) {
            const Hwnd sheet = pageKeysSheet(dialog, focus);
            if (sheet != 0 && sendMessage(sheet, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&message)) != 0) {
                return true;
            }
        }
        switch (static_cast<int>(message.wParam)) {
        case VK_TAB: {
            if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return false;
            const Hwnd next = getNextDlgTabItem(dialog, focus, getKeyState(VK_SHIFT) < 0);
            if (next != 0) setFocus(next);
            return true;
        }
        case VK_RETURN: {
            if (code & DLGC_WANTALLKEYS) return false;
            // A focused push button is the one Return presses; otherwise the default command.
            if (focus != 0 && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
                return commandKey(dialog, getDlgCtrlId(focus));
            }
            const LRESULT defaultId = sendMessage(dialog, DM_GETDEFID, 0, 0);
            return commandKey(dialog, hiWord(static_cast<WPARAM>(defaultId)) == static_cast<int>(DC_HASDEFID)
                                          ? loWord(static_cast<WPARAM>(defaultId))
                                          : IDOK);
        }
        case VK_ESCAPE:
            if (code & DLGC_WANTALLKEYS) return false;
            return commandKey(dialog, IDCANCEL);
        default:
            return false;
        }
    case WM_CHAR: {
        const auto c = static_cast<int>(message.wParam);
        if (c == '\t' || c == '\r' || c == 0x1B) return !(code & DLGC_WANTALLKEYS);
        if (code & DLGC_WANTCHARS) return false;
        return runMnemonic(dialog, static_cast<char>(std::tolower(c)));
    }
    case WM_SYSCHAR:
        return runMnemonic(dialog, static_cast<char>(std::tolower(static_cast<int>(message.wParam))));
    default:
        return false;
    }
}

WindowSpec Dialog::defaultTemplate() {
    WindowSpec params;
    params.style = WS_POPUP | WS_VISIBLE;
    params.width = 300;
    params.height = 200;
    return params;
}

Dialog::Dialog(WindowSpec dialogTemplate) : template_(std::move(dialogTemplate)) {}

Hwnd Dialog::makeDialogWindow(Hwnd owner) {
    WindowSpec params = template_;
    params.parent = owner;
    // The window starts hidden so that WM_INITDIALOG can fill it first. Only the copy loses the
    // bit; create still reads WS_VISIBLE from template_.
    params.style &= ~WS_VISIBLE;
    const Hwnd dialog = Window::create(params);
    if (dialog == 0) return 0;
    const Hwnd first = getNextDlgTabItem(dialog, 0, false);
    // A nonzero answer asks for the default focus; zero leaves the focus as the handler set it.
    // The handler may also have destroyed the dialog.
    if (handleMessage(WM_INITDIALOG, first, 0) != 0 && isWindow(dialog)) {
        // The Tab order is read again because the handler may have enabled, hidden or added
        // controls. For a hidden popup, setFocus merely records the control as lastFocus, which
        // WM_ACTIVATE takes up later.
        const Hwnd focus = getNextDlgTabItem(dialog, 0, false);
        if (focus != 0) setFocus(focus);
    }
    return isWindow(dialog) ? dialog : 0;
}

Hwnd Dialog::create(Hwnd owner) {
    modal_ = false;
    ending_ = false;
    const Hwnd dialog = makeDialogWindow(owner);
    // OnInitDialog may already have called endDialog; the dialog then stays hidden.
    if (dialog != 0 && (template_.style & WS_VISIBLE) && !ending_) {
        showWindow(dialog, (template_.style & WS_CHILD) ? SW_SHOW : SW_SHOWNORMAL);
    }
    return dialog;
}

std::intptr_t Dialog::doModal(Hwnd owner) {
    // The program is ending: nothing new is shown meanwhile.
    if (modalLoopsEnding()) return -1;
    modal_ = true;
    ending_ = false;
    result_ = -1;
    const Hwnd dialog = makeDialogWindow(owner);
    if (dialog == 0) {
        modal_ = false;
        return -1;
    }
    const Hwnd ownerWindow = owner != 0 ? getTopLevel(owner) : 0;
    const bool disableOwner = ownerWindow != 0 && isWindowEnabled(ownerWindow);
    if (disableOwner) enableWindow(ownerWindow, false);
    if (!ending_ && isWindow(dialog) && !modalLoopsEnding()) {
        // The desktop keeps it above its owner and gives it the focus when
        // the owner is clicked.
        detail::markModal(dialog);
        showWindow(dialog, SW_SHOWNORMAL);
        QEventLoop loop;
        loop_ = &loop;
        DialogLoop running(*this);
        if (!ending_) loop.exec();
        loop_ = nullptr;
    }
    // The owner comes back before the dialog goes, so that it is the one activated.
    if (disableOwner && isWindow(ownerWindow)) enableWindow(ownerWindow, true);
    if (isWindow(dialog)) destroyWindow(dialog);
    if (ownerWindow != 0 && isWindow(ownerWindow)) setActiveWindow(ownerWindow);
    modal_ = false;
    return ending_ ? result_ : -1;
}

// Inside the modal loop this stops the loop, and doModal destroys the window. Before the loop
// runs, only the flags are set. A modeless dialog is hidden but not destroyed.
void Dialog::endDialog(std::intptr_t result) {
    result_ = result;
    ending_ = true;
    if (loop_ != nullptr) {
        static_cast<QEventLoop*>(loop_)->exit(0);
    } else if (!modal_ && hwnd() != 0) {
        showWindow(hwnd(), SW_HIDE);
    }
}

bool Dialog::OnInitDialog() { return true; }

bool Dialog::OnCommand(WPARAM wParam, LPARAM) {
    switch (loWord(wParam)) {
    case IDOK:
        OnOK();
        return true;
    case IDCANCEL:
        OnCancel();
        return true;
    default:
        return false;
    }
}

void Dialog::OnOK() { endDialog(IDOK); }

void Dialog::OnCancel() { endDialog(IDCANCEL); }

// Key releases and WM_SYSKEYDOWN are not offered to the dialog keys and go on to their window.
bool Dialog::PreTranslateMessage(Msg& message) {
    if (hwnd() == 0) return false;
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_SYSCHAR:
        return isDialogMessage(hwnd(), message);
    default:
        return false;
    }
}

LRESULT Dialog::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog() ? 1 : 0;
    case WM_COMMAND:
        OnCommand(wParam, lParam);
        return 0;
    // The command is posted, so WM_CLOSE has returned before OnCancel ends the dialog.
    case WM_CLOSE:
        // Closing a dialog is its Cancel command.
        postMessage(hwnd(), WM_COMMAND, makeWParam(IDCANCEL, BN_CLICKED),
                    static_cast<LPARAM>(findControl(hwnd(), IDCANCEL)));
        return 0;
    case WM_DESTROY:
        // A modal dialog destroyed from outside (its owner went) ends its loop with -1.
        if (loop_ != nullptr) static_cast<QEventLoop*>(loop_)->exit(0);
        return defaultProc(message, wParam, lParam);
    case DM_GETDEFID:
        return static_cast<LRESULT>(makeWParam(defaultId_, static_cast<int>(DC_HASDEFID)));
    case DM_SETDEFID:
        defaultId_ = static_cast<int>(wParam);
        return 1;
    case WM_ACTIVATE:
        // A dialog that becomes active gives the focus back to its control,
        // or to the first one in the Tab order.
        if (loWord(wParam) != WA_INACTIVE) {
            const Hwnd focus = getFocus();
            // Focus on the dialog window itself counts as no control having it.
            if (focus == 0 || !isInside(focus, hwnd()) || focus == hwnd()) {
                // lastFocus is written when the window loses activation, or by setFocus while it
                // is hidden. It may name a window that has since gone, so it is checked before
                // use.
                const auto* state = detail::widgetState(hwnd());
                const Hwnd remembered = state != nullptr ? state->lastFocus : 0;
                if (remembered != 0 && isWindow(remembered) && isInside(remembered, hwnd()) &&
                    isWindowEnabled(remembered)) {
                    setFocus(remembered);
                } else if (const Hwnd first = getNextDlgTabItem(hwnd(), 0, false)) {
                    setFocus(first);
                } else {
                    setFocus(hwnd());
                }
            }
            return 0;
        }
        return defaultProc(message, wParam, lParam);
    default:
        return defaultProc(message, wParam, lParam);
    }
}

}  // namespace platform
