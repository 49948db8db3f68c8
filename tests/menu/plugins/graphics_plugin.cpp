// A graphics plug-in for discovery tests, built twice under two names
// (PLUGIN_NAME). It records every InitializeGraphics call so a test can see
// what the host passed; WITH_DRAWING adds a few drawing exports.
#include "graphics_plugin_abi.h"

namespace {
int initializeCalls = 0;
GraphicsHostInfo lastHost{nullptr, nullptr};
}  // namespace

CORVANE_EXPORT void Initialize(PluginInfo* info) {
    info->kind = CV_PLUGIN_KIND_GRAPHICS;
    info->name = PLUGIN_NAME;
    info->description = "Test skin " PLUGIN_NAME;
}

CORVANE_EXPORT void InitializeGraphics(GraphicsHostInfo* host) {
    ++initializeCalls;
    lastHost = *host;
}

// What the tests read back.
CORVANE_EXPORT int TestInitializeGraphicsCalls(void) { return initializeCalls; }
CORVANE_EXPORT void* TestLastHostOwner(void) { return lastHost.owner; }
CORVANE_EXPORT GradientFillProc TestLastHostGradient(void) { return lastHost.gradient; }

#ifdef WITH_DRAWING
CORVANE_EXPORT void DrawButton(ButtonDrawInfo*) {}
CORVANE_EXPORT int32_t GetTitleBarHeight(void) { return 21; }
CORVANE_EXPORT int32_t GetBorderHeight(void) { return 29; }
#endif
