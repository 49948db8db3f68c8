/*
 * Cuts a client area into eight border regions, and a corner region into a square with two arms,
 * by arithmetic alone. Types 1 to 4 are corners and 5 to 8 edges, a numbering shared by all the
 * functions here.
 */
#include "app/skin/frame_geometry.h"

namespace corvane {

// Type n sits at index n - 1. With client 0,0,400,300, left 4, top 24, right 4 and extension 16,
// the top-left corner is 0,0,20,40 and the top edge 20,0,380,24.
std::array<CvRect, kFramePieceCount> frameRegions(const CvRect& client, const FrameBorderInfo& b) {
    const int32_t L = client.left;
    const int32_t T = client.top;
    const int32_t R = client.right;
    const int32_t B = client.bottom;
    const int32_t c = b.cornerExtension;
    return {{
        {L, T, L + b.left + c, T + b.top + c},                           // 1 top-left corner
        {R - b.right - c, T, R, T + b.top + c},                          // 2 top-right corner
        {R - b.right - c, B - b.bottom - c, R, B},                       // 3 bottom-right corner
        {L, B - b.bottom - c, L + b.left + c, B},                        // 4 bottom-left corner
        {L + b.left + c, T, R - b.right - c, T + b.top},                 // 5 top edge
        {L + b.left + c, B - b.bottom, R - b.right - c, B},              // 6 bottom edge
        {R - b.right, T + b.top + c, R, B - b.bottom - c},               // 7 right edge
        {L, T + b.top + c, L + b.left, B - b.bottom - c},                // 8 left edge
    }};
}

// In that example type 1 gives the square 0,0,4,24, an arm of type 8 at 0,24,4,40 and one of type
// 5 at 4,0,20,24. The vertical arm comes first for each corner; other types keep the whole region
// and get no arms.
CornerPlacement cornerPlacement(int cornerType, const CvRect& g, const FrameBorderInfo& b) {
    const int32_t l = g.left;
    const int32_t t = g.top;
    const int32_t r = g.right;
    const int32_t bt = g.bottom;
    switch (cornerType) {
    case 1:
        return {{l, t, l + b.left, t + b.top}, 8, {l, t + b.top, l + b.left, bt}, 5, {l + b.left, t, r, t + b.top}};
    case 2:
        return {{r - b.right, t, r, t + b.top}, 7, {r - b.right, t + b.top, r, bt}, 5, {l, t, r - b.right, t + b.top}};
    case 3:
        return {{r - b.right, bt - b.bottom, r, bt}, 7, {r - b.right, t, r, bt - b.bottom}, 6,
                {l, bt - b.bottom, r - b.right, bt}};
    case 4:
        return {{l, bt - b.bottom, l + b.left, bt}, 8, {l, t, l + b.left, bt - b.bottom}, 6,
                {l + b.left, bt - b.bottom, r, bt}};
    default:
        return {g, 0, {}, 0, {}};
    }
}

bool isCornerPiece(int type) { return type >= 1 && type <= 4; }

// Diagonally opposite corners share an id; a type outside 1 to 8 gets 0.
int framePieceControlId(int type) {
    switch (type) {
    case 1:
    case 3: return 32642;  // the diagonal sizing cursors
    case 2:
    case 4: return 32643;
    case 5:
    case 6: return 32645;  // north-south
    case 7:
    case 8: return 32644;  // west-east
    default: return 0;
    }
}

}  // namespace corvane
