// The host side of the graphics plug-in interface: the neutral answers
// without a plug-in, the forwarding to VetchDraw, AdjustClientRect and the
// bands of the host's gradient fill.

#include <gtest/gtest.h>

#include <vector>

#include "app/skin/gradient_fill.h"
#include "app/skin/graphics_host.h"
#include "menu/plugin_loader.h"

namespace corvane {
namespace {

// The caller supplies the memory: gradientBands fills a buffer of 256 entries and returns how many
// it used, and the resize cuts off the rest.
std::vector<GradientBand> bandsOf(uint32_t from, uint32_t to, int32_t left, int32_t right) {
    std::vector<GradientBand> bands(256);
    bands.resize(static_cast<std::size_t>(gradientBands(from, to, left, right, bands.data())));
    return bands;
}

TEST(GradientBands, NothingForZeroWidthOrEqualColours) {
    EXPECT_TRUE(bandsOf(0x000000, 0xFFFFFF, 10, 10).empty());
    // A right edge left of the left one counts as no width, not as an error.
    EXPECT_TRUE(bandsOf(0x000000, 0xFFFFFF, 10, 5).empty());
    EXPECT_TRUE(bandsOf(0x123456, 0x123456, 0, 300).empty());
}

// The smallest limit wins. A channel has 8 bits and differs by 255 at most, so in these cases
// either the width or the colour difference decides. Red is the lowest byte, so 0x0000FF is pure
// red.
TEST(GradientBands, CountIsLimitedBy256ByWidthAndByTheLargestChannelDifference) {
    struct Case {
        uint32_t from, to;
        int32_t width;
        std::size_t bands;
    };
    const Case cases[] = {
        {0x000000, 0x0000FF, 1000, 255},  // red differs by 255
        {0x000000, 0xFFFFFF, 1000, 255},
        {0x000000, 0xFFFFFF, 100, 100},   // one band per pixel column
        {0x101010, 0x131010, 1000, 3},    // a difference of 3 gives 3 bands
        {0x00FF00, 0x00F000, 40, 15},     // green falling by 15
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bandsOf(c.from, c.to, 0, c.width).size(), c.bands) << std::hex << c.from << " " << c.to;
    }
}

// Band i has gone i / 255 of the way, starting at 0. The last one has index 254 and so gets red
// 254, one step short of the target. The 255 bands share 300 pixels, so their widths cannot all be
// equal; what counts is that each starts where the one before ends.
TEST(GradientBands, BandsTileTheRectangleAndApproachButNeverReachTheTarget) {
    const auto bands = bandsOf(0x000000, 0x0000FF, 7, 7 + 300);
    ASSERT_EQ(bands.size(), 255u);
    EXPECT_EQ(bands.front().Left, 7);
    EXPECT_EQ(bands.back().Right, 307);
    for (std::size_t i = 1; i < bands.size(); ++i) EXPECT_EQ(bands[i].Left, bands[i - 1].Right);
    EXPECT_EQ(bands.front().Colour, 0x000000u);
    EXPECT_EQ(bands[128].Colour, 128u);  // 255 * 128 / 255
    EXPECT_EQ(bands.back().Colour, 254u);
}

TEST(GradientBands, ChannelsAreInterpolatedAndTruncatedSeparately) {
    // Blue falls from 0xFF, red rises from 0: band i of 3 is i/3 of the way.
    const auto bands = bandsOf(0xFF0000, 0x000003, 0, 3);
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[0].Colour, 0xFF0000u);
    // Blue has lost a third of 255 and is at 170, while red has gained a third of 3 and is at 1.
    EXPECT_EQ(bands[1].Colour, (170u << 16) | 1u);
    EXPECT_EQ(bands[2].Colour, (85u << 16) | 2u);
}

TEST(GraphicsHost, NeutralAnswersWithoutAPlugin) {
    // No plug-in is handed over with use(), so each call below has to answer by itself.
    GraphicsHost host;
    TitleBarDrawInfo title{};
    EXPECT_EQ(host.drawTitleBar(&title), 1);
    EXPECT_EQ(host.borderHeight(), 0);
    EXPECT_EQ(host.titleBarHeight(), 0);
    EXPECT_EQ(host.frameBorderInfo(), nullptr);
    CvRect rect{1, 2, 300, 200};
    host.AdjustClientRect(rect);
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.top, 2);
    EXPECT_EQ(rect.right, 300);
    EXPECT_EQ(rect.bottom, 200);
    // Only the first rectangle is filled in, as the title bar to lay out; the other three are
    // places for results.
    CvRect rects[4] = {{0, 0, 100, 20}, {}, {}, {}};
    LayoutRectList list{rects, 4};
    host.layoutDialog(CV_LAYOUT_TITLE_BAR, &list, nullptr);
    EXPECT_EQ(rects[1].right, 0);  // untouched
}

TEST(GraphicsHost, ForwardsToVetchDraw) {
    LoadedPlugins plugins = loadPlugins(CORVANE_BIN_DIR, PluginHost{hostGradientFill, {}});
    // A negative index means that no graphics plug-in is active. The assertion stops the test
    // before the index is used on the vector below.
    ASSERT_GE(plugins.ActiveGraphics, 0);
    int owner = 0;
    GraphicsHost host(&owner);
    // The host gets a bare pointer while the plug-in stays owned by plugins. Since plugins is
    // declared first, it is destroyed after the host.
    host.use(plugins.Graphics[static_cast<std::size_t>(plugins.ActiveGraphics)].get());
    EXPECT_EQ(host.borderHeight(), 27);
    EXPECT_EQ(host.titleBarHeight(), 19);
    FrameBorderInfo* info = host.frameBorderInfo();
    ASSERT_NE(info, nullptr);
    // The address given to the constructor comes back through the plug-in's border data.
    EXPECT_EQ(info->owner, &owner);

    CvRect rect{0, 0, 338, 202};
    host.AdjustClientRect(rect);
    EXPECT_EQ(rect.left, 4);
    // The top loses the title bar and a border, 19 + 4 = 23, the other sides just a border of 4.
    // The height shrinks from 202 to 198 - 23 = 175, which is the 27 that borderHeight() reports.
    EXPECT_EQ(rect.top, 19 + 4);
    EXPECT_EQ(rect.right, 334);
    EXPECT_EQ(rect.bottom, 198);

    CvRect rects[4] = {{0, 0, 100, 19}, {}, {}, {}};
    LayoutRectList list{rects, 4};
    host.layoutDialog(CV_LAYOUT_TITLE_BAR, &list, nullptr);
    EXPECT_EQ(rects[1].left, 82);  // the close button, 18 from the right
}

}  // namespace
}  // namespace corvane
