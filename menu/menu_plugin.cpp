#include "menu/menu_plugin.h"

namespace corvane {

MenuPlugin::MenuPlugin() : AddTemplate(makeOptionRecord()) {}

MenuPlugin::~MenuPlugin() {
    // Records and pages hold pointers into the library (FileFilter,
    // AddCaption, the definitions' Entries and Name): free them while it is
    // still mapped, and only then let it go.
    Options.clear();
    Pages.clear();
    platform::unloadLibrary(Library);
    Library = nullptr;
}

const char* MenuPlugin::phoneText(OptionRecord* option) const {
    return GetPhoneText != nullptr ? GetPhoneText(option) : nullptr;
}

const char* MenuPlugin::menuText(SubmenuDefinition* page) const {
    return GetMenuText != nullptr ? GetMenuText(page) : nullptr;
}

ExecuteResult* MenuPlugin::execute(OptionRecord* option, PostedField* fields) const {
    return Execute != nullptr ? Execute(option, fields) : nullptr;
}

void MenuPlugin::setPreferences(void* firstEntry) const {
    if (SetPreferences != nullptr) SetPreferences(firstEntry);
}

void MenuPlugin::getPreferences(void* groupStorage) const {
    if (GetPreferences != nullptr) GetPreferences(groupStorage);
}

}  // namespace corvane
