#pragma once
// The bindings of the graphics and connection plug-ins as discovery makes
// them: the library, what Initialize reported, and the looked-up exports.
// Their use belongs to the skin engine and the request cycle.

#include <cstdint>
#include <string>

#include "connection_plugin_abi.h"
#include "graphics_plugin_abi.h"
#include "platform/dynamic_library.h"

namespace corvane {

struct GraphicsPlugin {
    platform::LibraryHandle Library = nullptr;
    std::string Name;
    std::string Description;

    LayoutDialogProc LayoutDialog = nullptr;
    DrawButtonProc DrawButton = nullptr;
    InitializeGraphicsProc InitializeGraphics = nullptr;
    DrawTitleBarProc DrawTitleBar = nullptr;
    DrawSystemMenuProc DrawSystemMenu = nullptr;
    DrawFrameProc DrawFrame = nullptr;
    GetTitleBarHeightProc GetTitleBarHeight = nullptr;
    GetBorderHeightProc GetBorderHeight = nullptr;
    GetFrameBorderInfoProc GetFrameBorderInfo = nullptr;
    SetWindowFontProc SetWindowFont = nullptr;
};

struct ConnectionPlugin {
    ConnectionPlugin() = default;
    ~ConnectionPlugin();  // unloads the library
    ConnectionPlugin(const ConnectionPlugin&) = delete;
    ConnectionPlugin& operator=(const ConnectionPlugin&) = delete;

    platform::LibraryHandle Library = nullptr;
    std::string Name;
    std::string Description;

    ListenProc Listen = nullptr;
    ListenSecureProc ListenSecure = nullptr;  // optional: the HTTPS listener
    DisconnectProc Disconnect = nullptr;
    ConnectProc Connect = nullptr;
    SendProc Send = nullptr;
    CanKeepProc CanKeep = nullptr;  // optional: kept connections on the HTTPS listener
    DeleteProc Delete = nullptr;
    GetErrorMessageProc GetErrorMessage = nullptr;
    SetPreferenceProc SetPreference = nullptr;
};

}  // namespace corvane
