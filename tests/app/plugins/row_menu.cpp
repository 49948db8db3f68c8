// A menu plug-in for the main window's rows: its name (PLUGIN_NAME, or
// NAME_LENGTH letters), OPTION_COUNT options, all of them switched off with
// ALL_OFF.

#include <cstdio>
#include <cstring>
#include <string>

#include "menu_plugin_abi.h"

namespace {

OptionRecord options[OPTION_COUNT > 0 ? OPTION_COUNT : 1];

const char* pluginName() {
#ifdef NAME_LENGTH
    static const std::string name(NAME_LENGTH, 'W');
    return name.c_str();
#else
    return PLUGIN_NAME;
#endif
}

}  // namespace

CORVANE_EXPORT void Initialize(PluginInfo* info) {
    info->kind = CV_PLUGIN_KIND_MENU;
    info->name = pluginName();
    info->description = "The " PLUGIN_DESCRIPTION " row";
}

CORVANE_EXPORT void RemoteInit(MenuDefinition* definition) {
    // Without options there is no loop at all: GCC's overflow check would
    // otherwise see writes into the one placeholder record's zero-sized view.
#if OPTION_COUNT > 0
    for (int i = 0; i < OPTION_COUNT; ++i) {
        OptionRecord& record = options[i];
        std::memset(&record, 0, sizeof record);
        std::snprintf(record.ID, sizeof record.ID, "Option %d", i);
        std::snprintf(record.Name, sizeof record.Name, "Option %d", i);
        record.PhoneKind = CV_PHONE_PLAIN;
        record.ValueKind = CV_VALUE_NONE;
        record.Index = -1;
        record.LinkedIndex = -1;
        record.SecurityRequired = -1;
#ifdef ALL_OFF
        record.Active = 0;
#else
        record.Active = 1;
#endif
    }
#endif
    definition->Options = options;
    definition->OptionCount = OPTION_COUNT;
    definition->MenuName = pluginName();
}
