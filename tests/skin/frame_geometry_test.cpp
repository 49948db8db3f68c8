// Where the border pieces of a skinned dialog lie: the eight regions, the
// corner squares with their arms, the creation order and the control ids.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "app/skin/frame_geometry.h"

// The plug-in interface's rectangle lives in the global namespace, and so must its comparisons.
static bool operator==(const CvRect& a, const CvRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// GoogleTest finds this operator through the namespace of its argument and prints the four edges
// when a comparison fails, instead of the raw bytes of the struct.
static std::ostream& operator<<(std::ostream& out, const CvRect& r) {
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace corvane {
namespace {

// The order here is left, right, top, bottom, unlike the left, top, right, bottom of CvRect. The
// empty braces set the members not assigned below to zero.
FrameBorderInfo borders(int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t extension) {
    FrameBorderInfo info{};
    info.left = left;
    info.right = right;
    info.top = top;
    info.bottom = bottom;
    info.cornerExtension = extension;
    return info;
}

// A corner region is the border plus the extension, 4 + 9 = 13, in each direction. The edges fill
// what is left between two corners, so the top edge runs from 13 to 300 - 13 = 287.
TEST(FrameRegions, UniformBordersOfFourWithExtensionNine) {
    const auto regions = frameRegions(CvRect{0, 0, 300, 200}, borders(4, 4, 4, 4, 9));
    const CvRect expected[8] = {
        {0, 0, 13, 13},       // 1 top-left: 13 x 13
        {287, 0, 300, 13},    // 2 top-right
        {287, 187, 300, 200}, // 3 bottom-right
        {0, 187, 13, 200},    // 4 bottom-left
        {13, 0, 287, 4},      // 5 top edge starts 13 from each corner
        {13, 196, 287, 200},  // 6 bottom edge
        {296, 13, 300, 187},  // 7 right edge
        {0, 13, 4, 187},      // 8 left edge
    };
    for (int i = 0; i < 8; ++i) EXPECT_EQ(regions[static_cast<std::size_t>(i)], expected[i]) << "piece " << i + 1;
}

// Uneven borders show a mixed-up side at once. The top-left corner is 2 + 7 = 9 wide and 3 + 7 =
// 10 high, which gives 19 and 30 from the origin 10, 20; the top-right one is 5 + 7 = 12 wide and
// starts at 110 - 12 = 98.
TEST(FrameRegions, FollowTheClientOriginAndEachBorderSeparately) {
    const auto regions = frameRegions(CvRect{10, 20, 110, 220}, borders(2, 5, 3, 6, 7));
    const CvRect expected[8] = {
        {10, 20, 19, 30}, {98, 20, 110, 30}, {98, 207, 110, 220}, {10, 207, 19, 220},
        {19, 20, 98, 23}, {19, 214, 98, 220}, {105, 30, 110, 207}, {10, 30, 12, 207},
    };
    for (int i = 0; i < 8; ++i) EXPECT_EQ(regions[static_cast<std::size_t>(i)], expected[i]) << "piece " << i + 1;
}

// One corner with its expected split. The arm types are piece numbers of edges: the first arm
// belongs to the left or right edge (8 or 7), the second to the top or bottom edge (5 or 6).
struct CornerCase {
    int corner;
    CvRect region;
    CvRect square;
    int firstArm;
    CvRect first;
    int secondArm;
    CvRect second;
};

// The square is as large as the two borders, 4 x 4, and sits on the outer corner; each arm covers
// the remaining 9 pixels along its edge. For corner 2 the square starts at 300 - 4 = 296, and its
// top arm fills 287 to 296. The inner part of the 13 x 13 region belongs to none of the three.
TEST(CornerPlacement, SquareOnTheCornerAndArmsAlongItsTwoEdges) {
    const FrameBorderInfo b = borders(4, 4, 4, 4, 9);
    const CornerCase cases[] = {
        {1, {0, 0, 13, 13}, {0, 0, 4, 4}, 8, {0, 4, 4, 13}, 5, {4, 0, 13, 4}},
        {2, {287, 0, 300, 13}, {296, 0, 300, 4}, 7, {296, 4, 300, 13}, 5, {287, 0, 296, 4}},
        {3, {287, 187, 300, 200}, {296, 196, 300, 200}, 7, {296, 187, 300, 196}, 6, {287, 196, 296, 200}},
        {4, {0, 187, 13, 200}, {0, 196, 4, 200}, 8, {0, 187, 4, 196}, 6, {4, 196, 13, 200}},
    };
    for (const CornerCase& c : cases) {
        SCOPED_TRACE("corner " + std::to_string(c.corner));
        const CornerPlacement placed = cornerPlacement(c.corner, c.region, b);
        EXPECT_EQ(placed.square, c.square);
        EXPECT_EQ(placed.firstArmType, c.firstArm);
        EXPECT_EQ(placed.firstArm, c.first);
        EXPECT_EQ(placed.secondArmType, c.secondArm);
        EXPECT_EQ(placed.secondArm, c.second);
    }
}

// Every pixel of the frame ring is covered by exactly one window, for uneven borders too.
TEST(CornerPlacement, PiecesAndArmsTileTheBorderRingWithoutOverlap) {
    // The extension of 0 is the limit case: the corner region is no larger than its square, so the
    // arms have no length and cover no pixel.
    const FrameBorderInfo cases[] = {borders(4, 4, 4, 4, 9), borders(2, 5, 3, 6, 7), borders(1, 1, 1, 1, 0)};
    for (const FrameBorderInfo& b : cases) {
        // Large enough for the corners not to meet: with the first borders two of them take 26
        // pixels of the 60 across and the 50 down. A smaller client area would make pieces
        // overlap.
        const CvRect client{0, 0, 60, 50};
        const auto regions = frameRegions(client, b);
        std::vector<CvRect> windows;
        for (int type = 1; type <= 8; ++type) {
            const CvRect& region = regions[static_cast<std::size_t>(type - 1)];
            if (!isCornerPiece(type)) {
                windows.push_back(region);
                continue;
            }
            // The corner region itself is not added, only its three parts. As a full rectangle it
            // would also cover pixels inside the frame, such as 4, 4 with borders of 4.
            const CornerPlacement placed = cornerPlacement(type, region, b);
            windows.insert(windows.end(), {placed.square, placed.firstArm, placed.secondArm});
        }
        for (int y = client.top; y < client.bottom; ++y) {
            for (int x = client.left; x < client.right; ++x) {
                int covering = 0;
                // Right and bottom are exclusive, so two rectangles that share an edge do not both
                // count a pixel there. Counting instead of stopping at the first hit reveals
                // overlaps as well as gaps.
                for (const CvRect& w : windows) covering += (x >= w.left && x < w.right && y >= w.top && y < w.bottom);
                const bool onRing = x < b.left || x >= client.right - b.right || y < b.top || y >= client.bottom - b.bottom;
                ASSERT_EQ(covering, onRing ? 1 : 0) << "at " << x << ", " << y << " with borders " << b.left << "/"
                                                    << b.right << "/" << b.top << "/" << b.bottom;
            }
        }
    }
}

TEST(FramePieces, CreationOrderAndSizingCursorIds) {
    // The order is not ascending: 3 comes before 2 and 8 before 7. Code that walks this array must
    // take the piece number from the entry, not from its index.
    EXPECT_EQ(kFrameCreationOrder, (std::array<int, 8>{1, 3, 2, 4, 5, 6, 8, 7}));
    // Opposite pieces share an id: the corners 1 and 3 on one diagonal, 2 and 4 on the other, top
    // with bottom and right with left.
    const std::pair<int, int> ids[] = {{1, 32642}, {2, 32643}, {3, 32642}, {4, 32643},
                                       {5, 32645}, {6, 32645}, {7, 32644}, {8, 32644}};
    for (const auto& [type, id] : ids) EXPECT_EQ(framePieceControlId(type), id) << "piece " << type;
    for (int type = 1; type <= 8; ++type) EXPECT_EQ(isCornerPiece(type), type <= 4);
}

}  // namespace
}  // namespace corvane
