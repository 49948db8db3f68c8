#pragma once
// MenuPlugin: the binding object of one menu plug-in, owner of the menu's
// option copies and their submenu pages.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "menu/menu_page.h"
#include "menu/option_record.h"
#include "platform/dynamic_library.h"

namespace corvane {

struct MenuPlugin {
    MenuPlugin();
    ~MenuPlugin();  // frees records and pages, then unloads the library
    MenuPlugin(const MenuPlugin&) = delete;
    MenuPlugin& operator=(const MenuPlugin&) = delete;

    platform::LibraryHandle Library = nullptr;
    InitializeProc Initialize = nullptr;
    int32_t Kind = CV_PLUGIN_KIND_MENU;
    std::string Name;         // PluginInfo name: row caption, settings group ID
    std::string Description;  // PluginInfo description: the name button's tooltip

    // Bound exports, each may be absent.
    RemoteInitProc RemoteInit = nullptr;
    ExecuteProc Execute = nullptr;
    SubMenuProc SubMenu = nullptr;
    GetPhoneTextProc GetPhoneText = nullptr;
    GetMenuTextProc GetMenuText = nullptr;
    GetPreferencesProc GetPreferences = nullptr;
    SetPreferencesProc SetPreferences = nullptr;

    OptionList Options;       // the menu's options, program-owned, in Index order after sorting
    // The submenu pages the options' SubmenuList point to. Owned here rather
    // than through the records, so a page lives exactly as long as its menu
    // whatever happens to the option list in between.
    std::vector<std::unique_ptr<MenuPage>> Pages;
    std::string MenuName;

    // Menu-level settings, persisted with the menu's settings group.
    bool Active = true;
    int32_t Index = -1;
    int32_t SecurityRequired = -1;

    // Adding options at the top of the menu.
    OptionRecord AddTemplate;
    int32_t CanAdd = 0;
    int32_t FirstUserOption = -1;

    // The program's own refusal message is answered through this slot.
    ExecuteResult Refusal{};

    // Wrappers: call the export when it is bound, otherwise return null.
    const char* phoneText(OptionRecord* option) const;
    const char* menuText(SubmenuDefinition* page) const;
    ExecuteResult* execute(OptionRecord* option, PostedField* fields) const;
    void setPreferences(void* firstEntry) const;
    void getPreferences(void* groupStorage) const;
};

}  // namespace corvane
