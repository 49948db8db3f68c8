#pragma once
// Popup menus and the system menu of a window (CreatePopupMenu, AppendMenu,
// EnableMenuItem, TrackPopupMenu, GetSystemMenu), with a test seam that
// answers a popup menu instead of showing it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui_types.h"

namespace platform {

inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

Hmenu createPopupMenu();
// AppendMenu: MF_SEPARATOR, or a string item with its id and MF_GRAYED,
// MF_DISABLED, MF_CHECKED; "\t" separates the shortcut text shown at the right.
bool appendMenu(Hmenu menu, UINT flags, std::uintptr_t id, const std::string& text);
bool destroyMenu(Hmenu menu);
int getMenuItemCount(Hmenu menu);  // -1 for an invalid menu
// The id of the item at a position; (UINT)-1 for a separator or none.
UINT getMenuItemId(Hmenu menu, int position);
std::string getMenuString(Hmenu menu, UINT item, UINT flags);
// GetMenuState: MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR of an item; (UINT)-1 for none.
UINT getMenuState(Hmenu menu, UINT item, UINT flags);
// EnableMenuItem: flags MF_ENABLED, MF_GRAYED or MF_DISABLED with
// MF_BYCOMMAND or MF_BYPOSITION; returns the item's previous state
// (MF_ENABLED, MF_GRAYED or MF_DISABLED), -1 when there is no such item.
int enableMenuItem(Hmenu menu, UINT item, UINT flags);
// CheckMenuItem: returns the previous MF_CHECKED state, -1 when there is no such item.
int checkMenuItem(Hmenu menu, UINT item, UINT flags);

// TrackPopupMenu: shows the menu at the screen point and waits for a
// choice. With TPM_RETURNCMD the chosen id (0 when dismissed) is the result;
// otherwise the owner is posted WM_COMMAND with the id (WM_SYSCOMMAND for a
// system menu), unless TPM_NONOTIFY, and the result is nonzero for a choice.
// Greyed and disabled items cannot be chosen.
std::intptr_t trackPopupMenu(Hmenu menu, UINT flags, int x, int y, Hwnd owner);

// GetSystemMenu: the window's system menu (made on first use): "&Restore",
// "&Move", "&Size", "Mi&nimize", "Ma&ximize", a separator and "&Close", the
// items greyed that the window's style does not allow. revert puts the
// default states back and returns 0.
Hmenu getSystemMenu(Hwnd hwnd, bool revert);

// What a popup menu shows, for the test seam.
struct MenuItemView {
    std::uintptr_t id = 0;
    std::string text;
    UINT state = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED
    bool separator = false;
};
struct PopupMenuRequest {
    Hmenu menu = 0;
    std::vector<MenuItemView> items;
    POINT at;
    Hwnd owner = 0;
    UINT flags = 0;
    bool systemMenu = false;
};
// Answers every popup menu with the id of the chosen item (0 dismisses it)
// instead of showing it; an empty function shows menus again.
using PopupMenuHook = std::function<std::uintptr_t(const PopupMenuRequest& request)>;
void setPopupMenuHook(PopupMenuHook hook);

}  // namespace platform
