#pragma once
// Plug-in discovery: every library in the program folder's Plugins folder is
// loaded, asked for its kind, and bound by it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "menu/menu_tree.h"
#include "menu/plugin_bindings.h"

namespace corvane {

struct LoadedPlugins {
    std::vector<std::unique_ptr<GraphicsPlugin>> Graphics;  // in load order
    int ActiveGraphics = -1;                                // the first one bound; -1 none
    MenuList Menus;                                         // in load order
    std::unique_ptr<ConnectionPlugin> Connection;           // the last one found
};

// What the host hands discovery: the gradient fill it offers graphics
// plug-ins (may be null), and a hook called for each menu bound (the main
// window creates the menu's row buttons there; may be empty).
struct PluginHost {
    GradientFillProc Gradient = nullptr;
    std::function<void(MenuPlugin&)> MenuBound;
};

// Discovers and binds the plug-ins in programFolder + "/Plugins".
LoadedPlugins loadPlugins(const std::string& programFolder, const PluginHost& host = {});

// Binds a loaded menu library whose Initialize reported kind 3 and takes its options over.
std::unique_ptr<MenuPlugin> bindMenuPlugin(platform::LibraryHandle library, InitializeProc initialize,
                                           const PluginInfo& info);

}  // namespace corvane
