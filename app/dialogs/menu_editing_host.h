#pragma once
// What the option editor and the menu editor need of the main window: the
// menu plug-ins whose records they edit in place (the same records the
// request cycle serves phones from and the settings file saves), whether
// the program runs in single-user mode, the main window's handle and the
// skin services in use. The main window implements it.

#include "app/dialogs/dialog_messages.h"
#include "menu/menu_tree.h"
#include "platform/gui_types.h"

namespace corvane {

class SkinRegistry;


class MenuEditingHost {
public:
    virtual ~MenuEditingHost() = default;

    // The main window: the editors register with it and take its small
    // icon, and the top level of the menu editor is owned by it. 0 for none.
    virtual platform::Hwnd mainWindowHandle() const = 0;
    // The menu plug-ins in display order; a menu index is a position here.
    virtual MenuList& menuPlugins() = 0;
    // The "Single user" preference of the program's own group: there is no
    // security level to set then.
    virtual bool singleUserMode() const = 0;
    // The skin of every dialog, with the forwarding operations to the
    // graphics plug-in in use (its host()).
    virtual SkinRegistry& skins() = 0;
};

}  // namespace corvane
