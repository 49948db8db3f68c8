// SetWindowFont and what the library gives back when it is unloaded.

#include <gtest/gtest.h>

#include "platform/gui_types.h"
#include "platform/window.h"
#include "tests/vetchdraw/drawing_fixture.h"

namespace corvane::vetchdraw_test {
namespace {

// A window that notes the font it is given.
class FontRecorder {
public:
    FontRecorder()
        : hwnd_(platform::createMessageWindow([this](platform::Hwnd, platform::UINT message, platform::WPARAM wParam,
                                                     platform::LPARAM lParam) -> platform::LRESULT {
              if (message == platform::WM_SETFONT) {
                  ++calls;
                  font = static_cast<platform::Hfont>(wParam);
                  redraw = lParam;
              }
              return 0;
          })) {}
    ~FontRecorder() { platform::destroyWindow(hwnd_); }
    FontRecorder(const FontRecorder&) = delete;
    FontRecorder& operator=(const FontRecorder&) = delete;

    platform::Hwnd hwnd() const { return hwnd_; }

    int calls = 0;
    platform::Hfont font = 0;
    platform::LPARAM redraw = 0;

private:
    platform::Hwnd hwnd_;
};

using FontTest = VetchDrawTest;

TEST_F(FontTest, SetWindowFontGivesTheWindowTheBoldTitleFontWithRedraw) {
    FontRecorder window;
    setWindowFont(window.hwnd());
    ASSERT_EQ(window.calls, 1);
    EXPECT_EQ(window.redraw, 1);
    ASSERT_NE(window.font, 0u);

    Canvas probe(4, 4);
    ASSERT_NE(platform::selectObject(probe.dc(), window.font), 0u);
    platform::TextMetrics metrics;
    ASSERT_TRUE(platform::getTextMetrics(probe.dc(), &metrics));
    EXPECT_EQ(metrics.height, 17);
    EXPECT_EQ(metrics.weight, 800);
    platform::selectObject(probe.dc(), platform::getStockObject(platform::SYSTEM_FONT));

    // The same font every time: made once and kept.
    const platform::Hfont first = window.font;
    setWindowFont(window.hwnd());
    EXPECT_EQ(window.font, first);
    setWindowFont(0);  // no window: nothing to do
}

TEST_F(FontTest, UnloadingTheLibraryDeletesItsFonts) {
    FontRecorder window;
    setWindowFont(window.hwnd());
    ASSERT_NE(window.font, 0u);
    unload();
    // Already deleted by the library, so there is nothing left to delete.
    EXPECT_FALSE(platform::deleteObject(window.font));
}

}  // namespace
}  // namespace corvane::vetchdraw_test
