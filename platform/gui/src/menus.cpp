// Popup menus and system menus. A menu is the layer's own list of items;
// TrackPopupMenu shows it as a Qt menu, or hands it to the test hook.

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <map>
#include <memory>

#include "gui_state.h"
#include "platform/gui.h"
#include "platform/menus.h"
#include "platform/messaging.h"
#include "platform/modal_loops.h"

namespace platform {

namespace {

// Keeps popup menus and window system menus as plain item lists in one shared table keyed by
// handle, and shows them on request. createPopupMenu and getSystemMenu add entries, and the
// functions that read or change an item look it up by id or position. trackPopupMenu works on a
// copy: it gets a choice from the hook or from Qt, checks it, then returns it or posts it to the
// owner. A system menu is recorded in both maps, so code that removes one must clear both.
struct MenuItem {
    UINT id = 0;
    std::string text;
    UINT state = 0;
    bool separator = false;
};

struct Menu {
    std::vector<MenuItem> items;
    Hwnd systemOf = 0;  // the window whose system menu this is
};

struct Menus {
    std::map<Hmenu, Menu> menus;
    std::map<Hwnd, Hmenu> systemMenus;
    // Only counts up, so a destroyed menu's handle is not given to the next one. 0 stands for no
    // menu.
    Hmenu next = 0x20000;
    PopupMenuHook hook;
};

Menus& menus() {
    // Created on first use and never deleted, so it can still be used while other static objects
    // are destroyed.
    static auto* instance = new Menus;
    return *instance;
}

// The pointer stays good while other menus are added or removed, as std::map does not move its
// entries; it ends with its own entry.
Menu* find(Hmenu menu) {
    const auto found = menus().menus.find(menu);
    return found == menus().menus.end() ? nullptr : &found->second;
}

// Without MF_BYPOSITION, which is an id: separators are passed over, as their stored id of 0 could
// match, and the first of duplicate ids wins. By position, separators count. The pointer goes into
// a vector, so appending to the menu can invalidate it.
MenuItem* item(Hmenu menu, UINT which, UINT flags) {
    Menu* m = find(menu);
    if (m == nullptr) return nullptr;
    if (flags & MF_BYPOSITION) return which < m->items.size() ? &m->items[which] : nullptr;
    for (MenuItem& each : m->items) {
        if (!each.separator && each.id == which) return &each;
    }
    return nullptr;
}

// Replaces the whole list, dropping items the program appended. The states are those of the window
// at this moment: if it is minimized, Restore is enabled and Minimize grayed.
void setSystemDefaults(Menu& menu, Hwnd hwnd) {
    const auto style = static_cast<DWORD>(getWindowLong(hwnd, GWL_STYLE));
    const auto state = [](bool allowed) { return allowed ? MF_ENABLED : MF_GRAYED; };
    menu.items = {
        {SC_RESTORE, "&Restore", state(isIconic(hwnd)), false},
        {SC_MOVE, "&Move", MF_ENABLED, false},
        {SC_SIZE, "&Size", state((style & WS_THICKFRAME) != 0), false},
        {SC_MINIMIZE, "Mi&nimize", state((style & WS_MINIMIZEBOX) != 0 && !isIconic(hwnd)), false},
        {SC_MAXIMIZE, "Ma&ximize", state((style & WS_MAXIMIZEBOX) != 0), false},
        {0, "", 0, true},
        {SC_CLOSE, "&Close\tAlt+F4", MF_ENABLED, false},
    };
}

// An id that is not in the menu counts as not choosable, the same as a grayed or disabled item.
bool choosable(const Menu& menu, std::uintptr_t id) {
    for (const MenuItem& each : menu.items) {
        if (!each.separator && each.id == id) return (each.state & (MF_GRAYED | MF_DISABLED)) == 0;
    }
    return false;
}

// The desktop's menu: a Qt menu with the same items, run until it closes.
std::uintptr_t showQtMenu(const Menu& menu, int x, int y) {
    QMenu qtMenu;
    for (const MenuItem& each : menu.items) {
        if (each.separator) {
            qtMenu.addSeparator();
            continue;
        }
        const std::size_t tab = each.text.find('\t');
        QString text = QString::fromStdString(each.text.substr(0, tab));
        if (tab != std::string::npos) text += QLatin1Char('\t') + QString::fromStdString(each.text.substr(tab + 1));
        QAction* action = qtMenu.addAction(text);
        action->setData(QVariant::fromValue<qulonglong>(each.id));
        action->setEnabled((each.state & (MF_GRAYED | MF_DISABLED)) == 0);
        if (each.state & MF_CHECKED) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
    if (modalLoopsEnding()) return 0;
    // A menu open when the program ends closes with nothing chosen.
    class MenuLoop final : public detail::ModalLoop {
    public:
        explicit MenuLoop(QMenu& menu) : menu_(menu) {}
        void end() override { menu_.close(); }

    private:
        QMenu& menu_;
    } running(qtMenu);
    QAction* chosen = qtMenu.exec(QPoint(x, y));
    return chosen != nullptr ? static_cast<std::uintptr_t>(chosen->data().toULongLong()) : 0;
}

}  // namespace

Hmenu createPopupMenu() {
    if (!guiAvailable()) return 0;
    const Hmenu handle = menus().next++;
    menus().menus.emplace(handle, Menu{});
    return handle;
}

bool appendMenu(Hmenu menu, UINT flags, std::uintptr_t id, const std::string& text) {
    Menu* m = find(menu);
    if (m == nullptr) return false;
    if (flags & MF_SEPARATOR) {
        m->items.push_back(MenuItem{0, "", 0, true});
    } else {
        // Keeps just the gray, disabled and check bits; other flags are dropped.
        m->items.push_back(MenuItem{static_cast<UINT>(id), text, flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED), false});
    }
    return true;
}

bool destroyMenu(Hmenu menu) {
    Menu* m = find(menu);
    if (m == nullptr) return false;
    // Has to happen while m is valid, because the next erase frees it. If the entry stayed,
    // getSystemMenu would keep returning the dead handle.
    if (m->systemOf != 0) menus().systemMenus.erase(m->systemOf);
    menus().menus.erase(menu);
    return true;
}

int getMenuItemCount(Hmenu menu) {
    const Menu* m = find(menu);
    return m == nullptr ? -1 : static_cast<int>(m->items.size());
}

UINT getMenuItemId(Hmenu menu, int position) {
    // A negative position is caught before the cast would turn it into a huge one. Separators give
    // the same -1 as a missing item.
    const MenuItem* found = position < 0 ? nullptr : item(menu, static_cast<UINT>(position), MF_BYPOSITION);
    return found == nullptr || found->separator ? static_cast<UINT>(-1) : found->id;
}

std::string getMenuString(Hmenu menu, UINT which, UINT flags) {
    const MenuItem* found = item(menu, which, flags);
    return found == nullptr ? std::string() : found->text;
}

UINT getMenuState(Hmenu menu, UINT which, UINT flags) {
    const MenuItem* found = item(menu, which, flags);
    if (found == nullptr) return static_cast<UINT>(-1);
    return found->separator ? MF_SEPARATOR : found->state;
}

int enableMenuItem(Hmenu menu, UINT which, UINT flags) {
    MenuItem* found = item(menu, which, flags);
    if (found == nullptr) return -1;
    const int previous = static_cast<int>(found->state & (MF_GRAYED | MF_DISABLED));
    // Swaps only these two bits, so a check mark survives. MF_ENABLED is 0 and clears both: a
    // checked, grayed item becomes just checked, and MF_GRAYED is returned.
    found->state = (found->state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

int checkMenuItem(Hmenu menu, UINT which, UINT flags) {
    MenuItem* found = item(menu, which, flags);
    if (found == nullptr) return -1;
    const int previous = static_cast<int>(found->state & MF_CHECKED);
    found->state = (found->state & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

Hmenu getSystemMenu(Hwnd hwnd, bool revert) {
    if (detail::widgetState(hwnd) == nullptr) return 0;
    auto& system = menus().systemMenus;
    const auto found = system.find(hwnd);
    // The menu is built at the first request; later ones get the same handle, so the program's
    // changes to it last until a revert.
    if (found == system.end()) {
        // With no menu built yet there is nothing to reset; a revert returns 0 in either case.
        if (revert) return 0;
        const Hmenu handle = createPopupMenu();
        Menu& menu = *find(handle);
        menu.systemOf = hwnd;
        setSystemDefaults(menu, hwnd);
        system.emplace(hwnd, handle);
        return handle;
    }
    if (revert) {
        setSystemDefaults(*find(found->second), hwnd);
        return 0;
    }
    return found->second;
}

void setPopupMenuHook(PopupMenuHook hook) { menus().hook = std::move(hook); }

std::intptr_t trackPopupMenu(Hmenu menu, UINT flags, int x, int y, Hwnd owner) {
    const Menu* m = find(menu);
    if (m == nullptr || !isWindow(owner)) return 0;
    const Menu shown = *m;  // the owner may change or destroy the menu meanwhile
    const bool system = shown.systemOf != 0;
    // The mouse is the menu's while it is open.
    if (getCapture() != 0) releaseCapture();
    std::uintptr_t chosen = 0;
    if (menus().hook) {
        PopupMenuRequest request;
        request.menu = menu;
        request.at = POINT{x, y};
        request.owner = owner;
        request.flags = flags;
        request.systemMenu = system;
        for (const MenuItem& each : shown.items) {
            request.items.push_back(MenuItemView{each.id, each.text, each.state, each.separator});
        }
        chosen = menus().hook(request);
    } else {
        chosen = showQtMenu(shown, x, y);
    }
    // The hook can return any number, so an id that is unknown or grayed in the copy is treated as
    // no choice.
    if (chosen != 0 && !choosable(shown, chosen)) chosen = 0;
    // The caller gets the id itself here, and nothing is posted.
    if (flags & TPM_RETURNCMD) return static_cast<std::intptr_t>(chosen);
    // The owner is tested again because it may have been destroyed while the menu was open.
    if (chosen != 0 && !(flags & TPM_NONOTIFY) && isWindow(owner)) {
        // Posted, so the owner handles the command after this function has returned.
        postMessage(owner, system ? WM_SYSCOMMAND : WM_COMMAND, chosen, 0);
    }
    return chosen != 0 ? 1 : 0;
}

namespace detail {

// A window that goes takes its system menu along.
void forgetSystemMenu(Hwnd hwnd) {
    const auto found = menus().systemMenus.find(hwnd);
    if (found == menus().systemMenus.end()) return;
    // Goes first, because found holds the handle and is invalid once its own entry is erased.
    menus().menus.erase(found->second);
    menus().systemMenus.erase(found);
}

}  // namespace detail

}  // namespace platform
