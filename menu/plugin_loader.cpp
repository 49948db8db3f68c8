#include "menu/plugin_loader.h"

#include <algorithm>

#include "platform/dynamic_library.h"

namespace corvane {

namespace {

std::string textOrEmpty(const char* text) { return text != nullptr ? text : ""; }

template <typename Proc>
void bind(Proc& slot, platform::LibraryHandle library, const char* name) {
    slot = platform::findExportAs<Proc>(library, name);
}

std::unique_ptr<GraphicsPlugin> bindGraphicsPlugin(platform::LibraryHandle library, const PluginInfo& info,
                                                   GradientFillProc gradient) {
    auto graphics = std::make_unique<GraphicsPlugin>();
    graphics->Library = library;
    graphics->Name = textOrEmpty(info.name);
    graphics->Description = textOrEmpty(info.description);
    // The order plug-ins have always seen their exports looked up in.
    bind(graphics->LayoutDialog, library, "LayoutDialog");
    bind(graphics->DrawButton, library, "DrawButton");
    bind(graphics->DrawTitleBar, library, "DrawTitleBar");
    bind(graphics->DrawSystemMenu, library, "DrawSystemMenu");
    bind(graphics->GetTitleBarHeight, library, "GetTitleBarHeight");
    bind(graphics->GetFrameBorderInfo, library, "GetFrameBorderInfo");
    bind(graphics->SetWindowFont, library, "SetWindowFont");
    bind(graphics->DrawFrame, library, "DrawFrame");
    bind(graphics->GetBorderHeight, library, "GetBorderHeight");
    bind(graphics->InitializeGraphics, library, "InitializeGraphics");
    if (graphics->InitializeGraphics != nullptr) {
        GraphicsHostInfo host{graphics.get(), gradient};
        graphics->InitializeGraphics(&host);
    }
    return graphics;
}

std::unique_ptr<ConnectionPlugin> bindConnectionPlugin(platform::LibraryHandle library, const PluginInfo& info) {
    auto connection = std::make_unique<ConnectionPlugin>();
    connection->Library = library;
    connection->Name = textOrEmpty(info.name);
    connection->Description = textOrEmpty(info.description);
    bind(connection->Listen, library, "Listen");
    bind(connection->ListenSecure, library, "ListenSecure");
    bind(connection->Disconnect, library, "Disconnect");
    bind(connection->Connect, library, "Connect");
    bind(connection->Send, library, "Send");
    bind(connection->CanKeep, library, "CanKeep");
    bind(connection->Delete, library, "Delete");
    bind(connection->GetErrorMessage, library, "GetErrorMessage");
    bind(connection->SetPreference, library, "SetPreference");
    return connection;
}

}  // namespace

std::unique_ptr<MenuPlugin> bindMenuPlugin(platform::LibraryHandle library, InitializeProc initialize,
                                           const PluginInfo& info) {
    auto menu = std::make_unique<MenuPlugin>();
    menu->Library = library;
    menu->Initialize = initialize;
    menu->Kind = info.kind;
    menu->Name = textOrEmpty(info.name);
    menu->Description = textOrEmpty(info.description);

    bind(menu->RemoteInit, library, "RemoteInit");
    bind(menu->Execute, library, "Execute");
    bind(menu->SubMenu, library, "SubMenu");
    bind(menu->GetPhoneText, library, "GetPhoneText");
    bind(menu->GetMenuText, library, "GetMenuText");
    bind(menu->GetPreferences, library, "GetPreferences");
    bind(menu->SetPreferences, library, "SetPreferences");
    if (menu->RemoteInit == nullptr) return menu;  // a menu without options

    // CanAdd starts at 9 so that a plug-in that only names a template may add.
    MenuDefinition definition{nullptr, 0, nullptr, nullptr, 9, -1};
    menu->RemoteInit(&definition);

    menu->MenuName = textOrEmpty(definition.MenuName);
    takeOverOptions(*menu, definition.Options, definition.OptionCount);
    menu->FirstUserOption = definition.FirstUserOption;
    if (definition.AddTemplate != nullptr) {
        menu->AddTemplate = *definition.AddTemplate;
        menu->CanAdd = definition.CanAdd;
    }
    return menu;
}

LoadedPlugins loadPlugins(const std::string& programFolder, const PluginHost& host) {
    LoadedPlugins loaded;
    const std::string folder = programFolder + "/Plugins";

    // The directory's own order differs between file systems and copies;
    // sorted names make discovery, and with it which graphics plug-in is
    // active and which connection plug-in wins, the same on every machine.
    std::vector<std::string> names = platform::findPluginFiles(folder);
    std::sort(names.begin(), names.end());

    for (const std::string& name : names) {
        platform::LibraryHandle library = platform::loadLibrary(folder + "/" + name);
        if (library == nullptr) continue;

        auto initialize = platform::findExportAs<InitializeProc>(library, "Initialize");
        PluginInfo info{CV_PLUGIN_KIND_NONE, "", ""};
        if (initialize != nullptr) initialize(&info);

        switch (info.kind) {
            case CV_PLUGIN_KIND_GRAPHICS:
                loaded.Graphics.push_back(bindGraphicsPlugin(library, info, host.Gradient));
                if (loaded.ActiveGraphics == -1) loaded.ActiveGraphics = static_cast<int>(loaded.Graphics.size()) - 1;
                break;
            case CV_PLUGIN_KIND_MENU:
                loaded.Menus.push_back(bindMenuPlugin(library, initialize, info));
                if (host.MenuBound) host.MenuBound(*loaded.Menus.back());
                break;
            case CV_PLUGIN_KIND_CONNECTION:
                // The last one found wins; the one it replaces is unloaded
                // with its binding, it was never called.
                loaded.Connection = bindConnectionPlugin(library, info);
                break;
            default:
                // Not a plug-in we can use (no Initialize, or a kind we do
                // not know): nothing of it is kept, so it need not stay mapped.
                platform::unloadLibrary(library);
                break;
        }
    }
    return loaded;
}

}  // namespace corvane
