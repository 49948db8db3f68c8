#pragma once
// The main window's icon in the desktop's notification area: it carries the
// program's address in its tip, brings a hidden window back and offers a
// small menu. Its mouse events reach the window as WM_TRAY_NOTIFY.

#include <cstdint>
#include <string>

#include "platform/gui_types.h"

namespace corvane {

// To the main window: wParam the icon's id, lParam the mouse message.
inline constexpr platform::UINT WM_TRAY_NOTIFY = platform::WM_APP + 0x43;

// The commands of the icon's menu.
inline constexpr const char* kConnectPhoneItem = "Connect a phone…";
namespace TrayCommand {
enum : uint32_t { Close = 1000, Open = 1001, ConnectPhone = 1002 };
}

class TrayIcon {
public:
    static constexpr platform::UINT kId = 145615;

    TrayIcon() = default;
    ~TrayIcon() { remove(); }
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Adds the icon of owner with the tip "Corvane".
    bool add(platform::Hwnd owner, platform::Hicon icon);
    // A new tip (cut to 63 characters), same icon.
    void setTip(const std::string& tip);
    void remove();
    bool added() const { return owner_ != 0; }

    // "Open Corvane", "Connect a phone…", a separator and "Close Corvane"
    // at the screen point; the chosen command, 0 for none.
    static uint32_t trackMenu(platform::Hwnd owner, platform::POINT at);

private:
    platform::Hwnd owner_ = 0;
    platform::Hicon icon_ = 0;
};

}  // namespace corvane
