// The built VetchDraw library, loaded from the program's plug-in folder and
// called only through its exported symbols, as the program binds it.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics_plugin_abi.h"
#include "platform/dynamic_library.h"

namespace corvane {
namespace {

// The library for the length of one test.
class LoadedPlugin {
public:
    // A failed load leaves handle_ null and raises nothing, so each test asserts loaded() before
    // it looks up a symbol.
    LoadedPlugin() : handle_(platform::loadLibrary(VETCHDRAW_PLUGIN_PATH)) {}
    // Pointers obtained through find() lead into the library's code and must not be called after
    // this. The tests declare the plug-in first, so it is destroyed after their other locals.
    ~LoadedPlugin() { platform::unloadLibrary(handle_); }
    // A copy would hold the same handle, and both destructors would then unload it.
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    bool loaded() const { return handle_ != nullptr; }

    // The name alone selects the export, and Proc only says how the address is called. It has to
    // be the ABI header's type for that name, since nothing here compares the two.
    template <typename Proc>
    Proc find(const char* name) const {
        return platform::findExportAs<Proc>(handle_, name);
    }

private:
    platform::LibraryHandle handle_;
};

TEST(vetchdraw, PluginReportsItselfAsGraphicsPlugin) {
    const LoadedPlugin plugin;
    ASSERT_TRUE(plugin.loaded()) << VETCHDRAW_PLUGIN_PATH << ": " << platform::lastLibraryError();
    const auto initialize = plugin.find<InitializeProc>("Initialize");
    ASSERT_NE(initialize, nullptr);

    // The loader's defaults before the call.
    PluginInfo info{CV_PLUGIN_KIND_NONE, "", ""};
    initialize(&info);
    EXPECT_EQ(info.kind, CV_PLUGIN_KIND_GRAPHICS);
    EXPECT_STREQ(info.name, "VetchDraw");
    EXPECT_STREQ(info.description, "Default graphics drawer for Corvane");
}

TEST(vetchdraw, PluginMetricsAndFrameRecord) {
    const LoadedPlugin plugin;
    ASSERT_TRUE(plugin.loaded()) << platform::lastLibraryError();
    const auto titleBarHeight = plugin.find<GetTitleBarHeightProc>("GetTitleBarHeight");
    const auto borderHeight = plugin.find<GetBorderHeightProc>("GetBorderHeight");
    const auto frameBorderInfo = plugin.find<GetFrameBorderInfoProc>("GetFrameBorderInfo");
    const auto initializeGraphics = plugin.find<InitializeGraphicsProc>("InitializeGraphics");
    ASSERT_NE(titleBarHeight, nullptr);
    ASSERT_NE(borderHeight, nullptr);
    ASSERT_NE(frameBorderInfo, nullptr);
    ASSERT_NE(initializeGraphics, nullptr);

    EXPECT_EQ(titleBarHeight(), 19);
    EXPECT_EQ(borderHeight(), 27);

    const FrameBorderInfo* frame = frameBorderInfo();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->resizable, 1);
    // Every reserved word is compared, so a value written at the wrong offset in the record shows
    // up here.
    for (const int32_t word : frame->reserved) EXPECT_EQ(word, 0);
    EXPECT_EQ(frame->left, 4);
    EXPECT_EQ(frame->right, 4);
    EXPECT_EQ(frame->top, 4);
    EXPECT_EQ(frame->bottom, 4);
    EXPECT_EQ(frame->cornerExtension, 9);
    EXPECT_EQ(frame->captionButtons, 10);
    EXPECT_EQ(frame->owner, nullptr);

    // The host binds the plug-in and then keeps using the same record.
    int bindingObject = 0;
    GraphicsHostInfo host{&bindingObject, nullptr};
    initializeGraphics(&host);
    // This compares addresses, not contents: a host may hold on to the pointer from before the
    // binding. The next line then reads through that old pointer.
    EXPECT_EQ(frameBorderInfo(), frame);
    EXPECT_EQ(frame->left, 4);
}

TEST(vetchdraw, PluginLaysOutThroughItsExport) {
    const LoadedPlugin plugin;
    ASSERT_TRUE(plugin.loaded()) << platform::lastLibraryError();
    const auto layoutDialog = plugin.find<LayoutDialogProc>("LayoutDialog");
    ASSERT_NE(layoutDialog, nullptr);

    // The Options dialog's button strip.
    CvRect rects[4] = {{0, 165, 400, 200}, {0, 0, 80, 25}, {0, 0, 80, 25}, {0, 0, 80, 25}};
    // The list points at rects instead of holding a copy, so the layout's results appear in rects
    // itself.
    LayoutRectList list{rects, 4};
    layoutDialog(CV_LAYOUT_OPTIONS_DIALOG, &list, nullptr);
    // Entry 0 is the strip and stays as it was. The three buttons share its width of 400 by
    // whole-number thirds: 400/3 = 133, 800/3 = 266, then 400, so the last is 134 wide and no gap
    // is left. Each takes the strip's top and bottom, and the 80 x 25 they came with is dropped.
    const int32_t expected[4][4] = {
        {0, 165, 400, 200}, {0, 165, 133, 200}, {133, 165, 266, 200}, {266, 165, 400, 200}};
    for (int i = 0; i < 4; ++i) {
        // Adds the index to a failure message, which would otherwise not tell which rectangle was
        // wrong.
        SCOPED_TRACE(i);
        EXPECT_EQ(rects[i].left, expected[i][0]);
        EXPECT_EQ(rects[i].top, expected[i][1]);
        EXPECT_EQ(rects[i].right, expected[i][2]);
        EXPECT_EQ(rects[i].bottom, expected[i][3]);
    }

    // A list that is absent, empty or claims a negative size is left alone.
    CvRect before[4];
    std::memcpy(before, rects, sizeof rects);
    layoutDialog(CV_LAYOUT_OPTIONS_DIALOG, nullptr, nullptr);
    LayoutRectList empty{rects, 0};
    layoutDialog(CV_LAYOUT_OPTIONS_DIALOG, &empty, nullptr);
    LayoutRectList negative{rects, -4};
    layoutDialog(CV_LAYOUT_OPTIONS_DIALOG, &negative, nullptr);
    // The reverse of the cases above: the count is plausible but there is no array behind it, so
    // checking the count alone would not be enough.
    LayoutRectList noData{nullptr, 4};
    layoutDialog(CV_LAYOUT_OPTIONS_DIALOG, &noData, nullptr);
    EXPECT_EQ(std::memcmp(before, rects, sizeof rects), 0);
}

}  // namespace
}  // namespace corvane
