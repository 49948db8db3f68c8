#pragma once
// The dialog framework: modal and modeless dialogs whose controls are created
// at run time, with the framework's handlers (OnInitDialog, OnCommand,
// PreTranslateMessage, OnOK, OnCancel) and the dialog keys (Tab order,
// Return for the default command, Escape for Cancel, mnemonics); property
// sheets with pages; the invalid-argument error.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/gui_types.h"
#include "platform/window.h"

namespace platform {

// The framework's invalid-argument error, as a C++ exception.
class InvalidArgumentError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr WPARAM DC_HASDEFID = 0x534B;

class Dialog : public Window {
public:
    // The dialog's template: an empty one whose window the dialog creates
    // from these parameters (style, extended style, size, text); parent and id are
    // set by create() and doModal(). WS_VISIBLE shows a modeless dialog.
    explicit Dialog(WindowSpec dialogTemplate = defaultTemplate());

    static WindowSpec defaultTemplate();

    // Modeless dialog (CDialog::Create): makes the window owned by owner (a
    // child of it when the template has WS_CHILD), sends WM_INITDIALOG and
    // shows it when the template says WS_VISIBLE. 0 on failure.
    Hwnd create(Hwnd owner = 0);

    // Modal dialog (DoModal): makes the window, disables the owner, shows the
    // dialog and runs a nested message loop until endDialog; then enables
    // the owner again, destroys the window and returns the result (-1 when
    // the window could not be made; the quit message also ends the loop, with -1).
    std::intptr_t doModal(Hwnd owner = 0);

    // EndDialog: ends a modal loop with result; a modeless dialog is hidden.
    void endDialog(std::intptr_t result);
    std::intptr_t result() const { return result_; }
    bool isModal() const { return modal_; }

    // The default command of Return (DM_SETDEFID); IDOK unless set.
    void setDefaultId(int id) { defaultId_ = id; }
    int defaultId() const { return defaultId_; }

    // Handlers, meaning what the framework's do.
    // After the window exists and before it shows; true gives the focus to
    // the first control in the Tab order.
    virtual bool OnInitDialog();
    // WM_COMMAND; true when handled. The default runs OnOK for IDOK and OnCancel for IDCANCEL.
    virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
    virtual void OnOK();      // ends the dialog with IDOK
    virtual void OnCancel();  // ends the dialog with IDCANCEL
    // The dialog keys of every input message for the dialog or its controls.
    bool PreTranslateMessage(Msg& message) override;

    // The dialog procedure; derived dialogs pass on what they leave.
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    Hwnd makeDialogWindow(Hwnd owner);

    WindowSpec template_;
    std::intptr_t result_ = 0;
    int defaultId_ = IDOK;
    bool modal_ = false;
    bool ending_ = false;
    void* loop_ = nullptr;  // the running modal loop
};

// IsDialogMessage: the dialog keys for dialog (Tab, Shift+Tab, Return,
// Escape, mnemonics with Alt or, outside fields that take characters,
// without; a text field's own text holds none); true when the message was used up.
bool isDialogMessage(Hwnd dialog, Msg& message);

// GetNextDlgTabItem: the next (or previous) enabled, visible WS_TABSTOP
// control after control in creation order, wrapping around; controls of
// child windows with WS_EX_CONTROLPARENT (property sheets and pages) take
// part. 0 when there is none.
Hwnd getNextDlgTabItem(Hwnd dialog, Hwnd control, bool previous);

// The mnemonic of a control text: the letter after a single '&', lower
// case; 0 when there is none ("&&" is a literal ampersand).
char mnemonicOf(const std::string& text);

// Property sheets (embedded in a dialog as a child window) and their pages.
inline constexpr UINT PSM_CHANGED = WM_USER + 104;
inline constexpr UINT PSM_PRESSBUTTON = WM_USER + 112;
inline constexpr UINT PSM_UNCHANGED = WM_USER + 109;
// PSM_ISDIALOGMESSAGE (lParam: the Msg): the sheet's own keys, which the
// dialog keys offer it first. Ctrl+Tab and Ctrl+PgDn show the next page,
// Ctrl+Shift+Tab and Ctrl+PgUp the previous one, both wrapping; 1 when the
// message was such a key.
inline constexpr UINT PSM_ISDIALOGMESSAGE = WM_USER + 117;
inline constexpr WPARAM PSBTN_OK = 1;
inline constexpr WPARAM PSBTN_CANCEL = 2;
inline constexpr WPARAM PSBTN_APPLYNOW = 3;
inline constexpr int ID_APPLY_NOW = 0x3021;

class PropertySheet;

class PropertyPage : public Dialog {
public:
    explicit PropertyPage(std::string caption);

    const std::string& caption() const { return caption_; }

    // PSN_APPLY: the page hands its values over; false keeps the sheet on
    // it. The default runs OnOK and counts the page as unchanged.
    virtual bool OnApply();
    // The page's own OK and Cancel do not end anything.
    void OnOK() override {}
    void OnCancel() override {}
    // Its controls take part in the keys of the dialog around the sheet
    // (Tab order, Return, Escape, Ctrl+Tab), never in keys of the page's own.
    bool PreTranslateMessage(Msg&) override { return false; }
    // The page is shown (first time: after its creation).
    virtual bool OnSetActive() { return true; }

    // SetModified: the page has changes; the sheet's Apply button follows.
    void SetModified(bool changed = true);
    bool isModified() const { return modified_; }

    PropertySheet* sheet() const { return sheet_; }

private:
    friend class PropertySheet;
    std::string caption_;
    PropertySheet* sheet_ = nullptr;
    bool modified_ = false;
};

// A property sheet as a child window: a row of tabs, the active page below
// it, and OK, Cancel and Apply buttons (ids 1, 2, 0x3021) along the bottom,
// which a dialog that has its own may destroy. Pages are created when
// first shown. PSM_PRESSBUTTON presses a button: OK and Apply apply every
// created page in page order, Cancel tells them OnCancel; the sheet sends its
// parent WM_COMMAND for its own OK and Cancel buttons.
// The row of tabs is a tab stop of its own, after the shown page's controls
// (a page comes first in the Tab order, as the standard sheet puts it on
// top): a click on a tab gives it the focus, and Left and Right (or Up and
// Down) there show the page before or after. When the page that goes held
// the focus, the first control of the page that comes takes it.
class PropertySheet : public Window {
public:
    PropertySheet() = default;

    void addPage(PropertyPage* page);
    // Creates the sheet as a child of parent (WS_CHILD | WS_VISIBLE, WS_EX_CONTROLPARENT)
    // with its first page shown.
    Hwnd create(Hwnd parent, int x, int y, int width, int height, int id = 0);

    int pageCount() const { return static_cast<int>(pages_.size()); }
    PropertyPage* page(int index) const { return pages_.at(static_cast<std::size_t>(index)); }
    int activeIndex() const { return active_; }
    bool setActivePage(int index);
    // Whether some page has changes not yet applied (the Apply button is enabled).
    bool changed() const;
    // PSM_PRESSBUTTON; false when a page refused to apply.
    bool pressButton(WPARAM button);

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    static constexpr int tabHeight = 22;
    static constexpr int buttonStripHeight = 34;
    // Where the tab of page index is drawn, in the sheet's client coordinates.
    RECT tabRect(int index) const;

    static constexpr int tabStripId = 0x3028;

    // The row of tabs (a child window of the sheet, id tabStripId).
    Hwnd tabStrip() const { return tabs_; }

private:
    RECT pageArea() const;
    void paint();
    void paintTabs(Hwnd strip);
    LRESULT tabStripMessage(Hwnd strip, UINT message, WPARAM wParam, LPARAM lParam);
    bool sheetKey(const Msg& message);
    void updateApplyButton();

    std::vector<PropertyPage*> pages_;
    int active_ = -1;
    Hwnd tabs_ = 0;
};

}  // namespace platform
