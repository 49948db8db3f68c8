#include "app/dialogs/message_sender_dlg.h"

#include <algorithm>
#include <iostream>

#include "app/dialogs/dialog_layout.h"
#include "app/dialogs/dialog_messages.h"
#include "app/dialogs/feedback_request.h"
#include "app/skin/graphics_host.h"
#include "app/skin/skin_registry.h"
#include "platform/common_dialogs.h"
#include "platform/gui.h"
#include "platform/http_get.h"
#include "platform/messaging.h"

namespace corvane {

using namespace platform;

namespace {

constexpr WPARAM kSmallIcon = 0;  // WM_GETICON's ICON_SMALL
constexpr RECT kNoRoom{0, 0, 0, 0};
constexpr DWORD kLabelStyle = WS_CHILD | WS_VISIBLE;
// OnOK uses the list's selected position as an index into this array, so the list must keep the
// entries in this order and must not be sorted.
constexpr const char* kMessageTypes[] = {"Bug Report", "Comment", "Question", "General/Other"};

WindowSpec senderTemplate() {
    WindowSpec params = Dialog::defaultTemplate();
    params.style = WS_POPUP | WS_VISIBLE;
    params.exStyle = 0;
    params.width = CMessageSenderDlg::kWidth;
    params.height = CMessageSenderDlg::kHeightBelowSkin;
    return params;
}

std::string tooLongText() {
    return "Your message is too long to send this way. Please e-mail your comment to " + std::string(kSupportAddress) +
           " instead.";
}

}  // namespace

// setup.graphics must point to a graphics host for as long as the dialog lives, since sizing,
// layout and painting go through it. The main window and the skins may be left out.
CMessageSenderDlg::CMessageSenderDlg(MessageSenderSetup setup) : Dialog(senderTemplate()), setup_(std::move(setup)) {}

CMessageSenderDlg::~CMessageSenderDlg() {
    // Destroying the window here, while the object is still whole, lets WM_DESTROY reach this
    // class's handleMessage and so report the closing. In the base destructor the call would no
    // longer get here.
    if (hwnd() != 0) destroy();
}

// Owned by the main window, which takes no input while it runs.
std::intptr_t CMessageSenderDlg::Run() { return doModal(setup_.mainWindow); }

bool CMessageSenderDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    const Hwnd self = hwnd();
    if (setup_.mainWindow != 0) {
        smallIcon_ = static_cast<Hicon>(sendMessage(setup_.mainWindow, WM_GETICON, kSmallIcon, 0));
        sendMessage(setup_.mainWindow, WM_DIALOG_OPENED, reinterpret_cast<WPARAM>(static_cast<Window*>(this)), 0);
    }
    // The size is settled before the controls exist; the WM_SIZE this may cause skips the layout,
    // as send_ has no window yet.
    placeAndSize();
    if (setup_.skins != nullptr) setup_.skins->SkinDialog(self, kTitle, false);
    setWindowText(self, kTitle);

    addressLabel_.create(childWindowAt(self, kAddressLabel, kLabelStyle, kNoRoom, "E-mail address:"));
    address_.create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, kNoRoom, self, kAddressField);
    typeLabel_.create(childWindowAt(self, kTypeLabel, kLabelStyle, kNoRoom, "Select message type:"));
    types_.create(childWindowAt(self, kTypeList, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, kNoRoom));
    for (const char* type : kMessageTypes) sendMessage(types_.hwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type));
    // Selects the first type, so that the list does not open without a choice.
    sendMessage(types_.hwnd(), CB_SETCURSEL, 0, 0);
    message_.create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                    kNoRoom, self, kMessageField, kMessagePrompt);
    send_.create("&Send", CCustomButton::kDialogStyle, kNoRoom, self, IDOK);
    cancel_.create("&Cancel", CCustomButton::kDialogStyle, kNoRoom, self, IDCANCEL);
    for (const Hwnd control : {addressLabel_.hwnd(), address_.hwnd(), typeLabel_.hwnd(), types_.hwnd(), message_.hwnd()}) {
        setup_.graphics->setWindowFont(control);
    }
    layout();
    setFocus(address_.hwnd());
    // False tells the dialog code that the focus is already set, here to the address field; true
    // would let it choose a control.
    return false;
}

// Centred on the main window when it is shown, else on the screen.
void CMessageSenderDlg::placeAndSize() {
    const int width = getWindowRect(hwnd()).right - getWindowRect(hwnd()).left;
    // The height grows with the skin: a border height of 30 gives 30 + 260 = 290 pixels.
    const int height = setup_.graphics->borderHeight() + kHeightBelowSkin;
    RECT around{0, 0, getSystemMetrics(SM_CXSCREEN), getSystemMetrics(SM_CYSCREEN)};
    if (setup_.mainWindow != 0 && isWindowVisible(setup_.mainWindow)) around = getWindowRect(setup_.mainWindow);
    // With a main window from 100 to 900 and a width of 400, x is (100 + 900 - 400) / 2 = 300.
    // Around one from 0 to 300 the result would be -50, and it becomes 0.
    const int x = std::max(0, (around.left + around.right - width) / 2);
    const int y = std::max(0, (around.top + around.bottom - height) / 2);
    setWindowPos(hwnd(), HWND_TOP, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMessageSenderDlg::layout() {
    CvRect client{0, 0, getClientRect(hwnd()).right, getClientRect(hwnd()).bottom};
    // Takes the skin's borders off the client area, so that the controls are laid out inside them.
    setup_.graphics->AdjustClientRect(client);
    const RECT area{client.left, client.top, client.right, client.bottom};
    layoutControls(*setup_.graphics, CV_LAYOUT_MESSAGE_SENDER, area,
                   {types_.hwnd(), typeLabel_.hwnd(), address_.hwnd(), addressLabel_.hwnd(), message_.hwnd(),
                    send_.hwnd(), cancel_.hwnd()});
}

// The first rule broken decides the text shown, so a bad address is reported before an untouched
// prompt or a long message. The prompt counts as no message only while it is exactly as first
// shown.
std::string CMessageSenderDlg::refusal(const std::string& address, const std::string& message) const {
    if (!isValidFeedbackAddress(address)) return "You must provide a valid e-mail address if you wish to send a message.";
    if (message == kMessagePrompt) return "You must enter a message to send.";
    if (feedbackTooLong(message)) return tooLongText();
    return {};
}

void CMessageSenderDlg::send(const std::string& address, const std::string& message, const std::string& title) {
    HttpGetRequest request;
    request.host = setup_.host;
    request.port = setup_.port;
    request.path = feedbackRequestPath(address, message, title);
    request.agent = kFeedbackAgent;
    request.referrer = kFeedbackReferrer;
    request.maxBytes = kAnswerBytes;
    request.timeoutMs = kSendTimeoutMs;
    sending_ = std::make_unique<BackgroundHttpGet>(std::move(request), hwnd(), kSentMessage);
    // Nothing to change or send twice while it is on its way; Cancel stays.
    for (const Hwnd control : {address_.hwnd(), types_.hwnd(), message_.hwnd(), send_.hwnd()}) {
        enableWindow(control, false);
    }
    setFocus(cancel_.hwnd());
}

// The send has ended, whatever became of it: the dialog ends as sent.
void CMessageSenderDlg::onSent() {
    if (!sending_) return;
    const HttpGetResult result = sending_->result();
    sending_.reset();
    // The user is not bothered with it; a line on stderr is for whoever runs the program.
    if (!result.answered) std::cerr << "Corvane: the message could not be sent: " << result.error << "\n";
    Dialog::OnOK();
}

// "&Send": a message that passes the checks is sent, and the dialog ends
// once the attempt has ended, whether or not the host could be reached.
void CMessageSenderDlg::OnOK() {
    if (sending_) return;  // Return in the address field while it is on its way
    const std::string address = getWindowText(address_.hwnd());
    const std::string message = getWindowText(message_.hwnd());
    if (const std::string why = refusal(address, message); !why.empty()) {
        messageBox(hwnd(), why, kInvalidCaption, MB_OK);
        return;
    }
    const auto selected = static_cast<int>(sendMessage(types_.hwnd(), CB_GETCURSEL, 0, 0));
    const int index = selected >= 0 && selected < static_cast<int>(std::size(kMessageTypes)) ? selected : 0;
    send(address, message, kMessageTypes[index]);
}

// Cancel, also while the message is on its way: the host's answer is not waited for.
void CMessageSenderDlg::OnCancel() {
    sending_.reset();
    Dialog::OnCancel();
}

void CMessageSenderDlg::drawButton(const DrawItemInfo& item) {
    ButtonLook look;
    look.caption = getWindowText(item.hwndItem);
    look.style = CV_BUTTON_TEXT;
    // handleMessage lets only IDOK and IDCANCEL through, so what is not Send is Cancel.
    look.colours = static_cast<int>(item.ctlId) == IDOK ? buttonColours(0xCCFFCC, 0x33FF33, send_.hover())
                                                        : buttonColours(0xCCCCFF, 0x3333FF, cancel_.hover());
    paintCustomButton(item, look, *setup_.graphics);
}

LRESULT CMessageSenderDlg::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (protocol_.handle(hwnd(), message, wParam, lParam, result)) return result;
    switch (message) {
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DrawItemInfo*>(lParam);
        const int id = static_cast<int>(item.ctlId);
        if (id != IDOK && id != IDCANCEL) break;
        drawButton(item);
        return 1;
    }
    case WM_SIZE:
        Dialog::handleMessage(message, wParam, lParam);
        if (send_.hwnd() != 0) layout();
        return 0;
    case WM_GETICON:
        if (smallIcon_ != 0) return static_cast<LRESULT>(smallIcon_);
        break;
    case kSentMessage:
        onSent();
        return 0;
    case WM_DESTROY:
        // Ended with the program while sending: the host is not waited for.
        sending_.reset();
        if (setup_.mainWindow != 0) {
            sendMessage(setup_.mainWindow, WM_DIALOG_CLOSED, reinterpret_cast<WPARAM>(static_cast<Window*>(this)), 0);
        }
        break;
    default:
        break;
    }
    return Dialog::handleMessage(message, wParam, lParam);
}

}  // namespace corvane
