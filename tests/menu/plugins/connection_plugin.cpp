// A connection plug-in for discovery tests, built twice under two names
// (PLUGIN_NAME) so a test can tell which one was kept.
#include "connection_plugin_abi.h"

CORVANE_EXPORT void Initialize(PluginInfo* info) {
    info->kind = CV_PLUGIN_KIND_CONNECTION;
    info->name = PLUGIN_NAME;
    info->description = "Test carrier " PLUGIN_NAME;
}

CORVANE_EXPORT CvListenHandle Listen(CvHandle, int32_t port) { return static_cast<CvListenHandle>(port); }
CORVANE_EXPORT void Disconnect(CvListenHandle* listener) { *listener = 0; }
CORVANE_EXPORT void Send(ConnectionRecord*, const char*, int32_t, int32_t) {}
CORVANE_EXPORT void Delete(void) {}
