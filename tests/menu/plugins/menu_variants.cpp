// Small menu plug-ins, one per VARIANT, each testing one rule of how a
// MenuDefinition is taken over:
//   1 sets AddTemplate only (CanAdd left as the program set it),
//   2 sets CanAdd only (no AddTemplate),
//   3 leaves MenuName null,
//   4 has no RemoteInit at all.
#include <cstring>

#include "menu_plugin_abi.h"

#if VARIANT != 4
namespace {

OptionRecord makeRecord(const char* id) {
    OptionRecord record;
    std::memset(&record, 0, sizeof record);
    std::strcpy(record.ID, id);
    std::strcpy(record.Name, id);
    record.PhoneKind = CV_PHONE_PLAIN;
    record.ValueKind = CV_VALUE_NONE;
    record.Index = -1;
    record.LinkedIndex = -1;
    record.SecurityRequired = 100;
    record.Active = 1;
    return record;
}

OptionRecord options[2];
OptionRecord addTemplate;

}  // namespace
#endif

CORVANE_EXPORT void Initialize(PluginInfo* info) {
    info->kind = CV_PLUGIN_KIND_MENU;
    info->name = PLUGIN_NAME;
    info->description = "Variant " PLUGIN_NAME;
}

#if VARIANT != 4
CORVANE_EXPORT void RemoteInit(MenuDefinition* definition) {
    options[0] = makeRecord("First");
    options[1] = makeRecord("Second");
    addTemplate = makeRecord("Added");
    addTemplate.AddCaption = "Add one";
    definition->Options = options;
    definition->OptionCount = 2;
#if VARIANT != 3
    definition->MenuName = PLUGIN_NAME;
#endif
#if VARIANT == 1
    definition->AddTemplate = &addTemplate;
#endif
#if VARIANT == 2
    definition->CanAdd = 1;
#endif
}
#endif
