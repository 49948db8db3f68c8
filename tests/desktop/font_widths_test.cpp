// The window checks measure texts on Qt's offscreen platform; what a user
// sees is drawn on the desktop's X server. VetchDraw's window font must
// measure the same on both, or a label that fits in the checks could be cut
// off at the desktop.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "x_desktop.h"

namespace desktop_test {
namespace {

// The lines after the first (the platform's name).
std::vector<std::string> measuredLines(const std::string& output, std::string& platform) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = output.find('\n', start);
        lines.push_back(output.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    platform = lines.empty() ? std::string() : lines.front();
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
}

TEST(DesktopFonts, TheWindowFontMeasuresAtTheDesktopAsOnTheOffscreenPlatform) {
    XDesktop desktop(XDesktop::Options{false, false});
    ASSERT_TRUE(desktop.problem().empty()) << desktop.problem();
    // The longest labels and captions of the dialogs, and a few short ones.
    const std::vector<std::string> texts = {
        "Limit the amount of items on a page", "Single user; only password required", "Security level",
        "Required security", "&Add/update user", "Enable logfile", "Select message type:", "Port:"};
    std::vector<std::string> atDesktop{FONT_PROBE, VETCHDRAW_PLUGIN};
    atDesktop.insert(atDesktop.end(), texts.begin(), texts.end());
    std::vector<std::string> offscreen{"env", "-u", "DISPLAY", "QT_QPA_PLATFORM=offscreen"};
    offscreen.insert(offscreen.end(), atDesktop.begin(), atDesktop.end());

    const ToolRun desktopRun = desktop.run(atDesktop);
    const ToolRun offscreenRun = desktop.run(offscreen);
    ASSERT_EQ(desktopRun.exitCode, 0) << desktopRun.output;
    ASSERT_EQ(offscreenRun.exitCode, 0) << offscreenRun.output;
    std::string desktopPlatform;
    std::string offscreenPlatform;
    const std::vector<std::string> desktopLines = measuredLines(desktopRun.output, desktopPlatform);
    const std::vector<std::string> offscreenLines = measuredLines(offscreenRun.output, offscreenPlatform);
    EXPECT_EQ(desktopPlatform, "platform xcb");
    EXPECT_EQ(offscreenPlatform, "platform offscreen");
    ASSERT_EQ(desktopLines.size(), texts.size()) << desktopRun.output;
    EXPECT_EQ(desktopLines, offscreenLines);
}

}  // namespace
}  // namespace desktop_test
