#include "app/tray_icon.h"

#include "platform/menus.h"
#include "platform/notify_icon.h"

namespace corvane {

using namespace platform;

namespace {

NotifyIconData iconData(Hwnd owner, Hicon icon, std::string tip) {
    NotifyIconData data;
    data.owner = owner;
    data.id = TrayIcon::kId;
    data.flags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.callbackMessage = WM_TRAY_NOTIFY;
    data.icon = icon;
    data.tip = std::move(tip);
    return data;
}

}  // namespace

bool TrayIcon::add(Hwnd owner, Hicon icon) {
    if (!shellNotifyIcon(NIM_ADD, iconData(owner, icon, "Corvane"))) return false;
    owner_ = owner;
    icon_ = icon;
    return true;
}

void TrayIcon::setTip(const std::string& tip) {
    if (owner_ != 0) shellNotifyIcon(NIM_MODIFY, iconData(owner_, icon_, tip));
}

void TrayIcon::remove() {
    // Lets the destructor call this again after an explicit remove without a second NIM_DELETE.
    if (owner_ == 0) return;
    NotifyIconData data;
    data.owner = owner_;
    data.id = kId;
    shellNotifyIcon(NIM_DELETE, data);
    owner_ = 0;
}

uint32_t TrayIcon::trackMenu(Hwnd owner, POINT at) {
    const Hmenu menu = createPopupMenu();
    if (menu == 0) return 0;
    appendMenu(menu, MF_STRING, TrayCommand::Open, "Open Corvane");
    appendMenu(menu, MF_STRING, TrayCommand::ConnectPhone, kConnectPhoneItem);
    appendMenu(menu, MF_SEPARATOR, 0, "");
    appendMenu(menu, MF_STRING, TrayCommand::Close, "Close Corvane");
    const auto chosen =
        static_cast<uint32_t>(trackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, owner));
    destroyMenu(menu);
    return chosen;
}

}  // namespace corvane
