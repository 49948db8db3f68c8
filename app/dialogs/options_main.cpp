#include "app/dialogs/options_main.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "app/dialogs/dialog_layout.h"
#include "app/dialogs/options_host.h"
#include "app/skin/graphics_host.h"
#include "platform/common_dialogs.h"
#include "platform/gui.h"
#include "platform/messaging.h"
#include "settings/atoi32.h"

namespace corvane {

using namespace platform;

namespace {

constexpr DWORD kCheckBoxStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;  // 0x50010003
constexpr DWORD kFieldStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
// Controls are created without a place or size; layout gives them theirs once all of them exist.
constexpr RECT kNoPlace{0, 0, 0, 0};

WindowSpec controlSpec(Hwnd parent, int id, DWORD style, const std::string& text) {
    return childWindowAt(parent, id, style, kNoPlace, text);
}

// "/a/b/c.txt" -> "/a/b"; "c.txt" -> "." (the access log opens a relative
// path from the current folder, and so does the check).
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // The only slash of "/log.txt" is at position 0, so the general case below would return an
    // empty folder name.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    // A character other than a blank exists here, so the second search cannot fail: " 80\t" has
    // first 1 and last 2, which gives two characters, "80".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// -v without overflow for the most negative value.
int32_t negated(int32_t value) { return static_cast<int32_t>(0u - static_cast<uint32_t>(value)); }

}  // namespace

COptionsMain::COptionsMain(OptionsHost& host) : PropertyPage("Main"), host_(host) {}

std::optional<int32_t> COptionsMain::portOf(const std::string& text) {
    const std::string digits = trimmed(text);
    // The limit of five digits keeps std::stoi from overflowing, as 99999 is the largest number
    // that reaches it. Signs are refused along with letters, so "-1" and "+80" stop here; "00080"
    // passes as 80, while "000080" is too long.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int32_t port = std::stoi(digits);
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

std::optional<std::string> COptionsMain::logFileProblem(const std::string& path) {
    if (trimmed(path).empty()) return "Please enter a log file, or switch the log file off.";
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return "The log file " + path + " is a folder; please choose a file in it.";
        // Tested before the open, because opening a named pipe for writing would block the dialog
        // until something reads from it.
        if (!S_ISREG(info.st_mode)) return "The log file " + path + " is not a plain file.";
        // Opening for appending changes nothing in the file.
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0) return "The log file " + path + " cannot be written: " + std::strerror(errno) + ".";
        ::close(fd);
        return std::nullopt;
    }
    const std::string folder = folderOf(path);
    struct stat folderInfo {};
    if (::stat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode)) {
        return "The log file " + path + " cannot be written: the folder " + folder + " does not exist.";
    }
    // O_EXCL makes the open fail if a file has appeared since the stat, so the unlink below
    // removes only a file this call created itself.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        return "The log file " + path + " cannot be written in the folder " + folder + ": " + std::strerror(errno) +
               ".";
    }
    ::close(fd);
    ::unlink(path.c_str());
    return std::nullopt;
}

bool COptionsMain::OnInitDialog() {
    PropertyPage::OnInitDialog();
    createControls();
    // A copy of the whole group, taken before fillControls, which reads its values from here and
    // not from the main window.
    working_ = host_.programGroup();
    fillControls();
    layout();
    // Comes after fillControls, because the enabled states follow the ticks it has just set.
    updateEnabledStates();
    return true;
}

void COptionsMain::createControls() {
    const Hwnd page = hwnd();
    autorun_.create(controlSpec(page, kAutorunId, kCheckBoxStyle, "Run Corvane on startup"));
    port_.create(kFieldStyle, kNoPlace, page, kPortId);
    portLabel_.create(controlSpec(page, kPortLabelId, WS_CHILD | WS_VISIBLE, "Port:"));
    limit_.create(controlSpec(page, kLimitId, kCheckBoxStyle, "Limit the amount of items on a page"));
    maxItems_.create(kFieldStyle, kNoPlace, page, kMaxItemsId);
    logEnable_.create(controlSpec(page, kLogEnableId, kCheckBoxStyle, "Enable logfile"));
    browse_.create("&Browse", CCustomButton::kDialogStyle, kNoPlace, page, kBrowseId);
    logFile_.create(kFieldStyle | ES_AUTOHSCROLL, kNoPlace, page, kLogFileId);
    // "&Browse" draws an icon and no text of the window font.
    for (const Hwnd control : {autorun_.hwnd(), port_.hwnd(), portLabel_.hwnd(), limit_.hwnd(), maxItems_.hwnd(),
                               logEnable_.hwnd(), logFile_.hwnd()}) {
        host_.graphics().setWindowFont(control);
    }
}

void COptionsMain::fillControls() {
    setChecked(kAutorunId, working_.lookup("Autorun").Bool);
    // Without a stored port the field shows the one the server uses, so that
    // OK stores what really serves the phones.
    setWindowText(port_.hwnd(), std::to_string(working_.contains("Port") ? working_.lookup("Port").Integer
                                                                         : host_.defaultPort()));
    if (working_.contains("Max items")) {
        const int64_t stored = working_.lookup("Max items").Integer;
        setWindowText(maxItems_.hwnd(), std::to_string(stored < 0 ? -stored : stored));
        setChecked(kLimitId, stored >= 0);
    } else {
        setWindowText(maxItems_.hwnd(), kDefaultMaxItems);
        setChecked(kLimitId, false);
    }
    setChecked(kLogEnableId, working_.lookup("Log enable").Bool);
    std::string logFile = working_.lookup("Log file").Text;
    if (!working_.contains("Log file")) {
        const std::string& folder = host_.logFolder();
        logFile = folder.empty() || folder.back() == '/' ? folder + kDefaultLogName : folder + "/" + kDefaultLogName;
    }
    setWindowText(logFile_.hwnd(), logFile);
}

void COptionsMain::layout() {
    layoutControls(host_.graphics(), CV_LAYOUT_MAIN_PAGE, getClientRect(hwnd()),
                   {autorun_.hwnd(), portLabel_.hwnd(), port_.hwnd(), limit_.hwnd(), maxItems_.hwnd(), browse_.hwnd(),
                    logFile_.hwnd(), logEnable_.hwnd()});
}

// Disabling a field keeps its text, and OnApply still reads it: the item count is stored negated
// and the log path is stored without being checked.
void COptionsMain::updateEnabledStates() {
    enableWindow(maxItems_.hwnd(), checked(kLimitId));
    const bool logging = checked(kLogEnableId);
    enableWindow(logFile_.hwnd(), logging);
    enableWindow(browse_.hwnd(), logging);
}

bool COptionsMain::checked(int id) const {
    return sendMessage(getDlgItem(hwnd(), id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void COptionsMain::setChecked(int id, bool on) {
    sendMessage(getDlgItem(hwnd(), id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool COptionsMain::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (loWord(wParam)) {
    case kLimitId:
    case kLogEnableId:
        updateEnabledStates();
        break;
    case kBrowseId:
        browse();
        break;
    default:
        break;
    }
    // The base class receives every command as well, including those handled above.
    return PropertyPage::OnCommand(wParam, lParam);
}

void COptionsMain::browse() {
    // The save form: the log is written, and the file may not be there yet.
    // The main window's open-dialog list holds windows it raises and closes;
    // the file dialog is not one of ours, and the Options dialog it runs over
    // stays in the list meanwhile.
    FileDialog dialog(false, "", getWindowText(logFile_.hwnd()), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "",
                      getTopLevel(hwnd()));
    const int answer = dialog.doModal();
    if (answer == IDOK) setWindowText(logFile_.hwnd(), dialog.pathName());
}

// Shows the message first, then moves the focus to the field and selects all its text (0 to -1),
// so that typing replaces the refused value. The result is always false, which lets OnApply return
// this call directly.
bool COptionsMain::refuse(int fieldId, const std::string& text) {
    messageBox(getTopLevel(hwnd()), text, "", MB_OK | MB_ICONWARNING);
    const Hwnd field = getDlgItem(hwnd(), fieldId);
    setFocus(field);
    sendMessage(field, EM_SETSEL, 0, -1);
    return false;
}

bool COptionsMain::OnApply() {
    const std::string portText = getWindowText(port_.hwnd());
    const std::optional<int32_t> port = portOf(portText);
    if (!port) {
        return refuse(kPortId, "\"" + portText + "\" is not a port. The port must be a whole number from 1 to 65535.");
    }
    const bool logging = checked(kLogEnableId);
    const std::string logFile = getWindowText(logFile_.hwnd());
    if (logging) {
        // The path is tried only while logging is on, so an unusable path does not keep the user
        // from applying with the log switched off.
        if (auto problem = logFileProblem(logFile)) return refuse(kLogFileId, *problem);
    }

    // Both checks have passed by now. Writing to working_ any earlier would leave a refused apply
    // half done.
    working_.setBool("Autorun", checked(kAutorunId));
    working_.setInteger("Port", *port);
    // The server is restarted by the Options dialog once the settings are
    // saved, so that it starts with them.
    const int32_t items = atoi32(getWindowText(maxItems_.hwnd()));
    // Keeps the number when the limit is off: 20 is stored as 20 when ticked and as -20 when not,
    // and fillControls turns it back.
    working_.setInteger("Max items", checked(kLimitId) ? items : negated(items));
    working_.setBool("Log enable", logging);
    working_.setText("Log file", logFile);
    // Replaces every preference of the group, including those this page does not show; they go
    // back as they were when working_ was taken.
    host_.programGroup().Preferences = working_.Preferences;
    return PropertyPage::OnApply();
}

void COptionsMain::drawBrowse(const DrawItemInfo& item) {
    ButtonLook look;
    look.caption = "&Browse";
    look.style = CV_BUTTON_FOLDER;
    if ((item.itemState & ODS_DISABLED) != 0) {
        // The button is disabled while logging is off; it then gets the plain button face colour
        // and ignores the mouse.
        look.colours = {getSysColor(COLOR_BTNFACE)};
    } else {
        look.colours = buttonColours(0xCCFFCC, 0x33FF33, browse_.hover());
    }
    paintCustomButton(item, look, host_.graphics());
}

LRESULT COptionsMain::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DrawItemInfo*>(lParam);
        if (static_cast<int>(item.ctlId) != kBrowseId) break;
        drawBrowse(item);
        return 1;
    }
    case WM_SIZE:
        PropertyPage::handleMessage(message, wParam, lParam);
        // A size message can arrive before createControls has run; the handle is still 0 then and
        // there is nothing to place.
        if (autorun_.hwnd() != 0) layout();
        return 0;
    default:
        break;
    }
    return PropertyPage::handleMessage(message, wParam, lParam);
}

}  // namespace corvane
