#include "menu/plugin_bindings.h"

namespace corvane {

// Graphics bindings have no destructor of their own: their libraries stay
// mapped until the process ends, since fonts and bitmaps they made may still
// be in use by windows being torn down.

ConnectionPlugin::~ConnectionPlugin() {
    platform::unloadLibrary(Library);
    Library = nullptr;
}

}  // namespace corvane
