// A library whose Initialize names itself but leaves the kind at -1.
#include "corvane_abi.h"

CORVANE_EXPORT void Initialize(PluginInfo* info) {
    info->name = "Kind left unset";
    info->description = "Reports no kind";
}
