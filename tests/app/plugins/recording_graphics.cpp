// A graphics plug-in that is VetchDraw with a memory: every export records
// the call, then passes it on to the real VetchDraw, which it loads from
// the build's program folder. The windows look as they do for the user,
// and a test can read what the host asked for, and in which order.

#include <dlfcn.h>

#include <cstring>

#include "graphics_plugin_abi.h"
#include "menu_plugin_abi.h"
#include "tests/app/plugins/recorder_log.h"

using corvane::app_test::RecordedButton;
using corvane::app_test::RecordedCall;
using corvane::app_test::RecorderLog;

namespace {

RecorderLog& log() {
    static RecorderLog instance;
    return instance;
}

void* vetchDraw() {
    static void* library = dlopen(VETCHDRAW_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    return library;
}

template <typename Proc>
Proc real(const char* name) {
    void* library = vetchDraw();
    return library != nullptr ? reinterpret_cast<Proc>(dlsym(library, name)) : nullptr;
}

void record(const char* name) { log().calls.push_back(RecordedCall{name, 0, {}, 0}); }

}  // namespace

CORVANE_EXPORT corvane::app_test::RecorderLog* CorvaneTestRecorderLog() { return &log(); }

CORVANE_EXPORT void Initialize(PluginInfo* info) {
    record("Initialize");
    if (auto initialize = real<void (*)(PluginInfo*)>("Initialize")) initialize(info);
    info->name = "Recording VetchDraw";
}

CORVANE_EXPORT void InitializeGraphics(GraphicsHostInfo* host) {
    record("InitializeGraphics");
    real<InitializeGraphicsProc>("InitializeGraphics")(host);
}

CORVANE_EXPORT FrameBorderInfo* GetFrameBorderInfo(void) {
    record("GetFrameBorderInfo");
    return real<GetFrameBorderInfoProc>("GetFrameBorderInfo")();
}

CORVANE_EXPORT int32_t GetTitleBarHeight(void) {
    record("GetTitleBarHeight");
    return real<GetTitleBarHeightProc>("GetTitleBarHeight")();
}

CORVANE_EXPORT int32_t GetBorderHeight(void) {
    record("GetBorderHeight");
    return real<GetBorderHeightProc>("GetBorderHeight")();
}

CORVANE_EXPORT void LayoutDialog(int32_t type, LayoutRectList* rects, void* extra) {
    RecordedCall call{"LayoutDialog", type, {}, 0};
    if (rects != nullptr && rects->rects != nullptr) call.rects.assign(rects->rects, rects->rects + rects->count);
    log().calls.push_back(call);
    real<LayoutDialogProc>("LayoutDialog")(type, rects, extra);
}

CORVANE_EXPORT void SetWindowFont(CvHandle window) {
    log().calls.push_back(RecordedCall{"SetWindowFont", 0, {}, window});
    real<SetWindowFontProc>("SetWindowFont")(window);
}

CORVANE_EXPORT void DrawButton(ButtonDrawInfo* info) {
    const RecordedButton button = corvane::dialogs_test::buttonRecordOf(*info);
    log().buttons.push_back(button);
    real<DrawButtonProc>("DrawButton")(info);
}

CORVANE_EXPORT uint8_t DrawTitleBar(TitleBarDrawInfo* info) { return real<DrawTitleBarProc>("DrawTitleBar")(info); }

CORVANE_EXPORT void DrawSystemMenu(SystemMenuDrawInfo* info) { real<DrawSystemMenuProc>("DrawSystemMenu")(info); }

CORVANE_EXPORT void DrawFrame(FrameDrawInfo* info) { real<DrawFrameProc>("DrawFrame")(info); }
