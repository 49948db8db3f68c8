#include "app/dialogs/options_dlg.h"

#include <algorithm>

#include "app/dialogs/dialog_layout.h"
#include "app/skin/graphics_host.h"
#include "app/skin/skin_registry.h"
#include "platform/common_dialogs.h"
#include "platform/gui.h"
#include "platform/messaging.h"
#include "platform/timer.h"

namespace corvane {

using namespace platform;

namespace {

constexpr WPARAM kSmallIcon = 0;  // WM_GETICON's ICON_SMALL
// Posted to itself by the first start's check; the dialog is shown by then.
constexpr UINT kTellNoUsers = WM_APP + 0x120;
// Posted to itself when the users page first holds someone who can log in.
constexpr UINT kOfferPhonesPage = WM_APP + 0x121;

WindowSpec optionsTemplate() {
    WindowSpec params = Dialog::defaultTemplate();
    // No taskbar button of its own (no WS_EX_APPWINDOW); the height is set
    // from the skin when the dialog is made.
    params.style = WS_POPUP | WS_VISIBLE;
    params.exStyle = 0;
    params.width = COptionsDlg::kWidth;
    params.height = COptionsDlg::kHeightBelowSkin;
    return params;
}

// What OK and Apply write back, kept so that a refused or failed step can put it back.
struct MainWindowState {
    // Held as copies, not references, because the pages write into the host's own records while
    // this state must stay as it was.
    std::vector<UserRecord> Users;
    UserRecord SingleUser;
    PreferenceGroup ProgramGroup;

    static MainWindowState of(OptionsHost& host) {
        return MainWindowState{host.users(), host.singleUser(), host.programGroup()};
    }
    // Puts back the records in memory only; the settings file is not written.
    void restore(OptionsHost& host) const {
        host.users() = Users;
        host.singleUser() = SingleUser;
        host.programGroup() = ProgramGroup;
    }
};

}  // namespace

COptionsDlg::COptionsDlg(OptionsHost& host, Page firstPage)
    : Dialog(optionsTemplate()), host_(host), main_(host), users_(host), phones_(host), firstPage_(firstPage) {}

COptionsDlg::~COptionsDlg() {
    // The window must go while this is still a COptionsDlg: its WM_DESTROY handling withdraws the
    // report watch, stops the timer and tells the main window.
    if (hwnd() != 0) destroy();
}

// Owned by the main window, which it keeps from input while it runs. The
// dialog leaves the open-dialog list as its window goes (WM_DESTROY), which
// ends the modal run.
std::intptr_t COptionsDlg::Run() { return doModal(host_.mainWindowHandle()); }

void COptionsDlg::leaveOpenDialogList() {
    if (const Hwnd mainWindow = host_.mainWindowHandle()) {
        sendMessage(mainWindow, WM_DIALOG_CLOSED, reinterpret_cast<WPARAM>(static_cast<platform::Window*>(this)), 0);
    }
}

bool COptionsDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    const Hwnd mainWindow = host_.mainWindowHandle();
    if (mainWindow != 0) {
        smallIcon_ = static_cast<Hicon>(sendMessage(mainWindow, WM_GETICON, kSmallIcon, 0));
        sendMessage(mainWindow, WM_DIALOG_OPENED, reinterpret_cast<WPARAM>(static_cast<platform::Window*>(this)), 0);
    }
    placeAndSize();
    if (SkinRegistry* skins = host_.skinRegistry()) skins->SkinDialog(hwnd(), kTitle, false);
    setWindowText(hwnd(), kTitle);
    createSheet();

    ok_.create("&OK", CCustomButton::kDialogStyle, RECT{}, hwnd(), IDOK);
    cancel_.create("&Cancel", CCustomButton::kDialogStyle, RECT{}, hwnd(), IDCANCEL);
    apply_.create("&Apply", CCustomButton::kDialogStyle, RECT{}, hwnd(), kApplyId);
    layout();
    if (firstPage_ != MainPage) sheet_.setActivePage(firstPage_);

    // Nobody could log in from a phone yet: say so and show where to fix it.
    const PreferenceGroup& group = host_.programGroup();
    const bool single = group.contains("Single user") ? group.lookup("Single user").Bool : true;
    if ((single && host_.singleUser().PasswordDigest.size() != 40) || (!single && host_.users().empty())) {
        firstStart_ = true;
        // A single password is all the users page asks for, and the phones'
        // page comes at once; a list of users may grow by more, and it
        // comes with the Apply that hands them over.
        users_.whenSomeoneCanLogIn([this] {
            if (users_.singleUserMode()) postMessage(hwnd(), kOfferPhonesPage, 0, 0);
        });
        // Said once the dialog is on screen: a box over a dialog not mapped
        // yet leaves the desktop to give the focus back to whatever it
        // likes, and the box's owner then fights it for the activation.
        sheet_.setActivePage(UsersPage);
        postMessage(hwnd(), kTellNoUsers, 0, 0);
    }

    host_.watchServerReports([this](const ServerReport& report) { onServerReport(report); });
    return true;
}

// The height the skin needs, at the same width; centred on the main window
// (or the screen), so that it opens where the user is looking.
void COptionsDlg::placeAndSize() {
    const int width = getWindowRect(hwnd()).right - getWindowRect(hwnd()).left;
    const int height = host_.graphics().borderHeight() + kHeightBelowSkin;
    RECT around{0, 0, getSystemMetrics(SM_CXSCREEN), getSystemMetrics(SM_CYSCREEN)};
    if (const Hwnd mainWindow = host_.mainWindowHandle(); mainWindow != 0 && isWindowVisible(mainWindow)) {
        around = getWindowRect(mainWindow);
    }
    // With a main window from 200 to 1000 and a width of 500, x is (1200 - 500) / 2 = 350. A
    // negative result becomes 0, so the dialog does not start beyond the left or top edge.
    const int x = std::max(0, (around.left + around.right - width) / 2);
    const int y = std::max(0, (around.top + around.bottom - height) / 2);
    setWindowPos(hwnd(), HWND_TOP, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void COptionsDlg::createSheet() {
    sheet_.addPage(&main_);
    sheet_.addPage(&users_);
    sheet_.addPage(&phones_);
    const FrameBorderInfo* frame = host_.graphics().frameBorderInfo();
    const int x = frame != nullptr ? frame->left : 0;
    const int y = host_.graphics().titleBarHeight() + (frame != nullptr ? frame->top : 0);
    sheet_.create(hwnd(), x, y, kSheetWidth, kSheetHeight, kSheetId);
    host_.graphics().setWindowFont(sheet_.hwnd());
    // The dialog's own buttons take the place of the sheet's.
    for (const int id : {kApplyId, IDOK, IDCANCEL}) {
        if (const Hwnd button = getDlgItem(sheet_.hwnd(), id)) destroyWindow(button);
    }
}

void COptionsDlg::layout() {
    CvRect client{0, 0, getClientRect(hwnd()).right, getClientRect(hwnd()).bottom};
    host_.graphics().AdjustClientRect(client);
    // The buttons get only the bottom of the skinned area: with a bottom edge at 300 and a strip
    // of 40, it runs from 260 to 300.
    const RECT strip{client.left, client.bottom - kButtonStripHeight, client.right, client.bottom};
    layoutControls(host_.graphics(), CV_LAYOUT_OPTIONS_DIALOG, strip, {ok_.hwnd(), cancel_.hwnd(), apply_.hwnd()});
}

// True means that the pages accepted and the file was written; only then may the caller restart
// the server or end the dialog.
bool COptionsDlg::applyAndSave(WPARAM sheetButton) {
    // Must be taken before the button press, which makes the pages write into the host.
    const MainWindowState before = MainWindowState::of(host_);
    if (!sheet_.pressButton(sheetButton)) {
        // The refusing page said why and is shown; what pages before it handed over goes back.
        before.restore(host_);
        return false;
    }
    const SaveOutcome saved = host_.trySaveSettings();
    if (!saved.Written) {
        before.restore(host_);
        messageBox(hwnd(),
                   "The settings could not be saved:\n\n" + saved.Problem +
                       "\n\nNothing was changed, and what you entered is still here. Press OK or Apply again once the "
                       "file can be written, or Cancel to leave the settings as they were.",
                   "", MB_OK | MB_ICONERROR);
        return false;
    }
    // The users page hears of the save only after the file is written, not after a refusal or a
    // failed write.
    users_.settingsSaved();
    // A problem with autostart does not undo the save: the user is warned and the result is still
    // true.
    if (!saved.AutostartProblem.empty()) {
        messageBox(hwnd(), "The settings are saved, but " + saved.AutostartProblem + ".", "", MB_OK | MB_ICONWARNING);
    }
    return true;
}

void COptionsDlg::restartServer(bool endWhenListening) {
    // The flags and the timer are set before the restart, because onServerReport ignores a report
    // that arrives while awaitingServer_ is false, and one may come during the call.
    awaitingServer_ = true;
    endWhenListening_ = endWhenListening;
    setTimer(hwnd(), kServerReportTimer, kServerReportWaitMs);
    host_.restartServer();
}

void COptionsDlg::stopAwaitingServer() {
    awaitingServer_ = false;
    killTimer(hwnd(), kServerReportTimer);
}

void COptionsDlg::onServerReport(const ServerReport& report) {
    phones_.refresh();
    // The HTTPS listener's outcome is the page's to show; the server's is
    // what OK waits for.
    if (report.Secure || !awaitingServer_) return;
    stopAwaitingServer();
    if (report.Listening) {
        if (endWhenListening_) Dialog::OnOK();
        return;
    }
    // The dialog stays open, so that another port can be chosen at once.
    const std::string reason = report.Failure.empty() ? "The connection plug-in gave no reason." : report.Failure;
    messageBox(hwnd(),
               "The settings are saved, but the server could not start with them:\n\n" + reason +
                   "\n\nThe server is off. Choose another port and press OK or Apply, or switch the server on again "
                   "in the main window.",
               "", MB_OK | MB_ICONWARNING);
}

// A running server restarts with the new settings, and one whose last
// start failed starts with them: the new port is most often what the user
// changed to make it start. A server the user switched off stays off.
bool COptionsDlg::serverToRestart() const { return host_.serverActive() || host_.serverStartFailed(); }

void COptionsDlg::OnOK() {
    const bool restart = serverToRestart();
    if (!applyAndSave(PSBTN_OK)) return;
    if (restart) {
        restartServer(true);
        return;
    }
    Dialog::OnOK();
}

void COptionsDlg::OnCancel() {
    // Ends a pending wait first, so that a late report or the timer cannot end the dialog as OK
    // after Cancel.
    stopAwaitingServer();
    sheet_.pressButton(PSBTN_CANCEL);
    Dialog::OnCancel();
}

bool COptionsDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (loWord(wParam) == kApplyId) {
        const bool restart = serverToRestart();
        const bool applied = applyAndSave(PSBTN_APPLYNOW);
        if (applied && restart) restartServer(false);
        if (applied) phones_.refresh();
        if (applied && users_.someoneCanLogIn()) offerPhonesPage();
    }
    return Dialog::OnCommand(wParam, lParam);
}

void COptionsDlg::drawButton(const DrawItemInfo& item) {
    ButtonLook look;
    look.caption = getWindowText(item.hwndItem);
    look.style = CV_BUTTON_TEXT;
    switch (static_cast<int>(item.ctlId)) {
    case IDOK:
        look.colours = buttonColours(0xCCFFCC, 0x33FF33, ok_.hover());
        break;
    case IDCANCEL:
        look.colours = buttonColours(0xCCCCFF, 0x3333FF, cancel_.hover());
        break;
    default:
        look.colours = {0xFFCCCC};
        // The first colour is the same in each state and a second is added only when disabled or
        // hovered. Disabled is tested first, so the mouse over a disabled Apply does not light it
        // up.
        if ((item.itemState & ODS_DISABLED) != 0) {
            look.colours.push_back(getSysColor(COLOR_BTNFACE));
        } else if (apply_.hover()) {
            look.colours.push_back(0xFF3333);
        }
        break;
    }
    paintCustomButton(item, look, host_.graphics());
}

void COptionsDlg::offerPhonesPage() {
    if (!firstStart_) return;
    firstStart_ = false;
    sheet_.setActivePage(PhonesPage);
}

LRESULT COptionsDlg::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (protocol_.handle(hwnd(), message, wParam, lParam, result)) return result;
    switch (message) {
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DrawItemInfo*>(lParam);
        const int id = static_cast<int>(item.ctlId);
        if (id != IDOK && id != IDCANCEL && id != kApplyId) break;
        drawButton(item);
        return 1;
    }
    case WM_SIZE:
        Dialog::handleMessage(message, wParam, lParam);
        if (ok_.hwnd() != 0) layout();
        return 0;
    case WM_GETICON:
        if (smallIcon_ != 0) return static_cast<LRESULT>(smallIcon_);
        break;
    case WM_TIMER:
        if (wParam != kServerReportTimer) break;
        if (awaitingServer_) {
            // No report came: the settings are saved; OK ends as it would have.
            stopAwaitingServer();
            if (endWhenListening_) Dialog::OnOK();
        }
        return 0;
    case PSM_CHANGED:
        return 0;
    case kTellNoUsers:
        messageBox(hwnd(), "You need to set a password or create a user.", "No Users", MB_OK);
        return 0;
    case kOfferPhonesPage:
        offerPhonesPage();
        return 0;
    case WM_DESTROY:
        host_.watchServerReports({});
        stopAwaitingServer();
        leaveOpenDialogList();
        break;
    default:
        break;
    }
    return Dialog::handleMessage(message, wParam, lParam);
}

}  // namespace corvane
