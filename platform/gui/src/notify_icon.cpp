// Notification-area icons over QSystemTrayIcon. Qt reports a click on the
// icon as one activation; the program's icon handling expects the mouse
// messages Windows sends for it, so each activation becomes those messages,
// posted in order to the owner as its callback message.

#include <QCursor>
#include <QIcon>
#include <QSystemTrayIcon>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui_state.h"
#include "platform/gui.h"
#include "platform/messaging.h"
#include "platform/notify_icon.h"

namespace platform {

namespace {

struct IconEntry {
    UINT callbackMessage = 0;
    Hicon icon = 0;
    std::string tip;
    std::unique_ptr<QSystemTrayIcon> shown;  // on a desktop only
};

using IconKey = std::pair<Hwnd, UINT>;

std::map<IconKey, IconEntry>& icons() {
    static auto* instance = new std::map<IconKey, IconEntry>;
    return *instance;
}

std::optional<bool>& availabilityForTesting() {
    static std::optional<bool> instance;
    return instance;
}

std::string cutTip(const std::string& tip) { return tip.substr(0, std::min(tip.size(), kNotifyTipLength)); }

// The mouse messages Windows sends for what Qt reports:
// - Trigger, a left click (Qt reports it at the press): the press and the
//   release, WM_LBUTTONDOWN and WM_LBUTTONUP.
// - DoubleClick (Qt reports it at the second press, after a Trigger for the
//   first): WM_LBUTTONDBLCLK and its release, as the second half of the
//   double click Windows sends.
// - Context, the right button (at the press on X11, as a menu request from
//   a StatusNotifier host): WM_RBUTTONDOWN and WM_RBUTTONUP, so that a
//   handler that shows its menu on the release of a press it saw gets both.
// - MiddleClick: WM_MBUTTONDOWN and WM_MBUTTONUP.
std::vector<UINT> mouseMessagesOf(NotifyIconActivation activation) {
    switch (activation) {
    case NotifyIconActivation::Trigger: return {WM_LBUTTONDOWN, WM_LBUTTONUP};
    case NotifyIconActivation::DoubleClick: return {WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    case NotifyIconActivation::Context: return {WM_RBUTTONDOWN, WM_RBUTTONUP};
    case NotifyIconActivation::MiddleClick: return {WM_MBUTTONDOWN, WM_MBUTTONUP};
    }
    return {};
}

bool deliver(const IconKey& key, NotifyIconActivation activation, POINT at) {
    const auto found = icons().find(key);
    if (found == icons().end()) return false;
    // The owner's menu opens at the mouse, which was outside the program's windows.
    detail::noteCursorPosition(QPoint(at.x, at.y));
    for (const UINT message : mouseMessagesOf(activation)) {
        postMessage(key.first, found->second.callbackMessage, key.second, static_cast<LPARAM>(message));
    }
    return true;
}

void showOnDesktop(const IconKey& key, IconEntry& entry) {
    if (!onScreen()) return;
    if (!entry.shown) {
        entry.shown = std::make_unique<QSystemTrayIcon>();
        QObject::connect(entry.shown.get(), &QSystemTrayIcon::activated,
                         [key](QSystemTrayIcon::ActivationReason reason) {
                             const QPoint cursor = QCursor::pos();
                             const POINT at{cursor.x(), cursor.y()};
                             switch (reason) {
                             case QSystemTrayIcon::Trigger: deliver(key, NotifyIconActivation::Trigger, at); break;
                             case QSystemTrayIcon::DoubleClick:
                                 deliver(key, NotifyIconActivation::DoubleClick, at);
                                 break;
                             case QSystemTrayIcon::Context: deliver(key, NotifyIconActivation::Context, at); break;
                             case QSystemTrayIcon::MiddleClick:
                                 deliver(key, NotifyIconActivation::MiddleClick, at);
                                 break;
                             case QSystemTrayIcon::Unknown: break;
                             }
                         });
    }
    entry.shown->setIcon(detail::qtIconOf(entry.icon));
    entry.shown->setToolTip(QString::fromUtf8(entry.tip.data(), static_cast<int>(entry.tip.size())));
    // Qt keeps a shown icon and puts it into a notification area that appears later.
    if (!entry.shown->isVisible()) entry.shown->show();
}

void take(IconEntry& entry, const NotifyIconData& data) {
    if (data.flags & NIF_MESSAGE) entry.callbackMessage = data.callbackMessage;
    if (data.flags & NIF_ICON) entry.icon = data.icon;
    if (data.flags & NIF_TIP) entry.tip = cutTip(data.tip);
}

}  // namespace

namespace detail {

// A window that goes takes its icons out of the notification area, as
// nobody could answer their clicks any more.
void forgetNotifyIcons(Hwnd hwnd) {
    std::erase_if(icons(), [hwnd](const auto& entry) { return entry.first.first == hwnd; });
}

}  // namespace detail

bool shellNotifyIcon(DWORD operation, const NotifyIconData& data) {
    const IconKey key{data.owner, data.id};
    auto& all = icons();
    const auto found = all.find(key);
    switch (operation) {
    case NIM_ADD: {
        if (found != all.end() || detail::widgetState(data.owner) == nullptr) return false;
        IconEntry& entry = all[key];
        take(entry, data);
        showOnDesktop(key, entry);
        return true;
    }
    case NIM_MODIFY:
        if (found == all.end()) return false;
        take(found->second, data);
        showOnDesktop(key, found->second);
        return true;
    case NIM_DELETE:
        if (found == all.end()) return false;
        all.erase(found);
        return true;
    default:
        return false;
    }
}

bool notificationAreaAvailable() {
    if (availabilityForTesting()) return *availabilityForTesting();
    return onScreen() && QSystemTrayIcon::isSystemTrayAvailable();
}

bool simulateNotifyIconActivation(Hwnd owner, UINT id, NotifyIconActivation activation, POINT at) {
    return deliver(IconKey{owner, id}, activation, at);
}

void setNotificationAreaForTesting(std::optional<bool> available) { availabilityForTesting() = available; }

std::optional<NotifyIconView> notifyIconOf(Hwnd owner, UINT id) {
    const auto found = icons().find(IconKey{owner, id});
    if (found == icons().end()) return std::nullopt;
    return NotifyIconView{found->second.callbackMessage, found->second.icon, found->second.tip};
}

}  // namespace platform
