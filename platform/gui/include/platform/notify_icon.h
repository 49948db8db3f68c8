#pragma once
// The notification-area icon (Shell_NotifyIcon): an icon of a window in the
// desktop's notification area, with a tip, whose mouse events reach the
// window as its callback message. On a desktop it is a QSystemTrayIcon;
// without a screen the icon is kept (and can be asked about) but shows
// nowhere. A test seam stands in for the desktop's clicks and for whether
// a notification area exists.

#include <optional>
#include <string>

#include "platform/gui_types.h"

namespace platform {

// Shell_NotifyIcon operations.
inline constexpr DWORD NIM_ADD = 0x00000000;
inline constexpr DWORD NIM_MODIFY = 0x00000001;
inline constexpr DWORD NIM_DELETE = 0x00000002;

// Which fields of the record an operation uses.
inline constexpr UINT NIF_MESSAGE = 0x00000001;
inline constexpr UINT NIF_ICON = 0x00000002;
inline constexpr UINT NIF_TIP = 0x00000004;

// The longest tip: the record's 64 bytes, less the terminating zero.
inline constexpr std::size_t kNotifyTipLength = 63;

// NOTIFYICONDATA: an icon is named by its owner window and its id.
struct NotifyIconData {
    Hwnd owner = 0;
    UINT id = 0;
    UINT flags = 0;
    // Posted to the owner for every mouse event on the icon: wParam the id,
    // lParam the mouse message (WM_LBUTTONDOWN, WM_RBUTTONUP ...).
    UINT callbackMessage = 0;
    Hicon icon = 0;
    std::string tip;  // cut to kNotifyTipLength characters
};

// Shell_NotifyIcon: NIM_ADD adds the icon (false when the owner is no
// window of this thread or the icon is there already), NIM_MODIFY changes
// the fields the flags name, NIM_DELETE removes it (false when there is no
// such icon). Main thread only.
bool shellNotifyIcon(DWORD operation, const NotifyIconData& data);

// Whether the desktop has a notification area where icons show now. A
// window that hides itself there must stay reachable when it has none.
bool notificationAreaAvailable();

// ---------------------------------------------------------------- test seam

// What the desktop reports of a click on an icon (Qt's activation reasons).
enum class NotifyIconActivation { Trigger, DoubleClick, Context, MiddleClick };

// Delivers an activation of the icon as a click on the desktop does, with
// the mouse at the screen point; false when there is no such icon.
bool simulateNotifyIconActivation(Hwnd owner, UINT id, NotifyIconActivation activation, POINT at);

// Makes notificationAreaAvailable() answer as given; nothing gives the
// desktop's own answer back.
void setNotificationAreaForTesting(std::optional<bool> available);

// What an icon holds now; nothing when there is no such icon.
struct NotifyIconView {
    UINT callbackMessage = 0;
    Hicon icon = 0;
    std::string tip;
};
std::optional<NotifyIconView> notifyIconOf(Hwnd owner, UINT id);

}  // namespace platform
