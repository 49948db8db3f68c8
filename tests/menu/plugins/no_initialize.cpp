// A library that looks like a menu plug-in but has no Initialize export:
// discovery must not use it at all.
#include "menu_plugin_abi.h"

static const char kName[] = "Never bound";

CORVANE_EXPORT void RemoteInit(MenuDefinition* definition) { definition->MenuName = kName; }
