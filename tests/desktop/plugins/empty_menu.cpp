// A menu plug-in without options, as a new plug-in is before its user adds
// any: its row in the main window says so.

#include "menu_plugin_abi.h"

CORVANE_EXPORT void Initialize(PluginInfo* info) {
    info->kind = CV_PLUGIN_KIND_MENU;
    info->name = "Notes";
    info->description = "Notes to read on the phone; none written yet.";
}

CORVANE_EXPORT void RemoteInit(MenuDefinition* definition) {
    definition->Options = nullptr;
    definition->OptionCount = 0;
    definition->MenuName = "Notes";
}
