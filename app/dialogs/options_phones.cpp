#include "app/dialogs/options_phones.h"

#include <cctype>

#include "app/dialogs/dialog_layout.h"
#include "app/dialogs/options_main.h"
#include "app/dialogs/phone_addresses.h"
#include "app/skin/graphics_host.h"
#include "platform/common_dialogs.h"
#include "platform/gui.h"
#include "platform/interface_addresses.h"
#include "platform/messaging.h"
#include "server/request_cycle.h"

namespace corvane {

using namespace platform;

namespace {

constexpr DWORD kCheckBoxStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr RECT kNoPlace{0, 0, 0, 0};

Hfont monospaced(int height, int weight) {
    return createFont(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_CHARACTER_PRECIS,
                      ANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN, "Liberation Mono");
}

}  // namespace

COptionsPhones::COptionsPhones(OptionsHost& host) : PropertyPage("Phones"), host_(host) {}

COptionsPhones::~COptionsPhones() {
    // The labels go with the page; the fonts they were given go after them.
    if (hwnd() != 0) destroy();
    for (const Hfont font : {dataFont_, largeFont_}) {
        if (font != 0) deleteObject(font);
    }
}

std::vector<std::string> COptionsPhones::fingerprintGroups(const std::string& fingerprint) {
    std::string digits;
    for (const char c : fingerprint) {
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += static_cast<char>(std::toupper(c));
    }
    std::vector<std::string> groups;
    for (std::size_t at = 0; at < digits.size(); at += 4) groups.push_back(digits.substr(at, 4));
    return groups;
}

bool COptionsPhones::OnInitDialog() {
    PropertyPage::OnInitDialog();
    createControls();
    const PreferenceGroup& group = host_.programGroup();
    const int32_t stored = securePortPreference(group, phonesPort());
    sendMessage(serve_.hwnd(), BM_SETCHECK, stored != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
    setWindowText(port_.hwnd(), std::to_string(stored != 0 ? stored : kDefaultPort));
    layout();
    refresh();
    return true;
}

void COptionsPhones::createControls() {
    const Hwnd page = hwnd();
    serve_.create(childWindowAt(page, kServeId, kCheckBoxStyle, kNoPlace, "Serve today's phone browsers (HTTPS)"));
    portLabel_.create(childWindowAt(page, kPortLabelId, WS_CHILD | WS_VISIBLE, kNoPlace, "Port:"));
    port_.create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, kNoPlace, page, kPortId);
    port_.setDigitsOnly(true);
    qrCode_.create(page, kQrCodeId);
    addresses_.create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY, kNoPlace, page,
                      kAddressesId);
    fingerprintLabel_.create(
        childWindowAt(page, kFingerprintLabelId, WS_CHILD | WS_VISIBLE, kNoPlace, "Certificate SHA-256:"));
    fingerprintStart_.create(childWindowAt(page, kFingerprintStartId, WS_CHILD | WS_VISIBLE, kNoPlace, ""));
    fingerprint_.create(childWindowAt(page, kFingerprintId, WS_CHILD | WS_VISIBLE, kNoPlace, ""));
    for (const Hwnd control : {serve_.hwnd(), portLabel_.hwnd(), port_.hwnd(), fingerprintLabel_.hwnd()}) {
        host_.graphics().setWindowFont(control);
    }
    dataFont_ = monospaced(12, FW_NORMAL);
    largeFont_ = monospaced(26, FW_BOLD);
    for (const Hwnd control : {addresses_.hwnd(), fingerprint_.hwnd()}) {
        sendMessage(control, WM_SETFONT, static_cast<WPARAM>(dataFont_), 0);
    }
    sendMessage(fingerprintStart_.hwnd(), WM_SETFONT, static_cast<WPARAM>(largeFont_), 0);
}

void COptionsPhones::layout() {
    layoutControls(host_.graphics(), CV_LAYOUT_PHONES_PAGE, getClientRect(hwnd()),
                   {serve_.hwnd(), portLabel_.hwnd(), port_.hwnd(), qrCode_.hwnd(), addresses_.hwnd(),
                    fingerprintLabel_.hwnd(), fingerprintStart_.hwnd(), fingerprint_.hwnd()});
}

bool COptionsPhones::serving() const { return sendMessage(serve_.hwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

std::optional<int32_t> COptionsPhones::typedPort() const { return COptionsMain::portOf(getWindowText(port_.hwnd())); }

// The phones' port as the server takes it, from the group as it is now (the
// main page applies first).
int32_t COptionsPhones::phonesPort() const {
    const PreferenceGroup& group = host_.programGroup();
    return group.contains("Port") ? static_cast<int32_t>(group.lookup("Port").Integer) : host_.defaultPort();
}

std::string COptionsPhones::qrText() const {
    const std::optional<int32_t> port = typedPort();
    if (!serving() || !port || hosts_.empty()) return {};
    return httpsAddress(hosts_.front(), *port);
}

std::string COptionsPhones::addressesText(const std::optional<int32_t>& port) const {
    if (hosts_.empty()) return "This PC has no network address a phone could reach. Connect it to the phone's network.";
    std::string text;
    const auto line = [&text](const std::string& more) { text += (text.empty() ? "" : "\n") + more; };
    if (!serving()) {
        line("Switched off. WAP phones open:");
    } else if (!port) {
        line("Type a port from 1 to 65535.");
    } else if (host_.securePort() != *port) {
        line(host_.serverActive() ? "Press Apply to serve:" : "Served once the server is on:");
    }
    for (const std::string& host : hosts_) {
        if (serving() && port) line(httpsAddress(host, *port));
        line((serving() && port ? "  WAP " : "") + wapAddress(host, phonesPort()));
    }
    return text;
}

void COptionsPhones::showFingerprint() {
    const std::vector<std::string> groups = fingerprintGroups(host_.certificateFingerprint());
    if (groups.empty()) {
        setWindowText(fingerprintStart_.hwnd(), "");
        setWindowText(fingerprint_.hwnd(), "Made when HTTPS is first served.");
        return;
    }
    std::string start;
    std::string all;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (i < kLargeGroups) start += (i == 0 ? "" : " ") + groups[i];
        // Four groups a line, as a browser's dialog breaks it about as often.
        all += (i == 0 ? "" : i % 4 == 0 ? "\n" : " ") + groups[i];
    }
    setWindowText(fingerprintStart_.hwnd(), start);
    setWindowText(fingerprint_.hwnd(), all);
}

void COptionsPhones::refresh() {
    if (serve_.hwnd() == 0) return;
    hosts_ = phoneReachableHosts(interfaceAddresses());
    const std::optional<int32_t> port = typedPort();
    const bool on = serving();
    enableWindow(port_.hwnd(), on);
    enableWindow(portLabel_.hwnd(), on);
    setWindowText(addresses_.hwnd(), addressesText(port));
    qrCode_.show(qrText());
    showFingerprint();
}

bool COptionsPhones::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = loWord(wParam);
    if (id == kServeId || (id == kPortId && hiWord(wParam) == EN_CHANGE)) refresh();
    return PropertyPage::OnCommand(wParam, lParam);
}

bool COptionsPhones::refuse(const std::string& text) {
    messageBox(getTopLevel(hwnd()), text, "", MB_OK | MB_ICONWARNING);
    setFocus(port_.hwnd());
    sendMessage(port_.hwnd(), EM_SETSEL, 0, -1);
    return false;
}

bool COptionsPhones::OnApply() {
    PreferenceGroup& group = host_.programGroup();
    if (serving()) {
        const std::string text = getWindowText(port_.hwnd());
        const std::optional<int32_t> port = COptionsMain::portOf(text);
        if (!port) {
            return refuse("\"" + text + "\" is not a port. The HTTPS port must be a whole number from 1 to 65535.");
        }
        if (*port == phonesPort()) {
            return refuse("Port " + text + " is where WAP phones are served. Please choose another port for HTTPS.");
        }
        group.setInteger(kHttpsPortPreference, *port);
    } else if (group.contains(kHttpsPortPreference)) {
        group.setInteger(kHttpsPortPreference, 0);
    }
    return PropertyPage::OnApply();
}

LRESULT COptionsPhones::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZE) {
        PropertyPage::handleMessage(message, wParam, lParam);
        if (serve_.hwnd() != 0) layout();
        return 0;
    }
    return PropertyPage::handleMessage(message, wParam, lParam);
}

}  // namespace corvane
