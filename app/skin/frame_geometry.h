#pragma once
// Where the eight border pieces of a skinned dialog lie: pure geometry from
// the dialog's client rectangle and the plug-in's border sizes.
//
// Piece types: 1 top-left, 2 top-right, 3 bottom-right, 4 bottom-left
// corner; 5 top, 6 bottom, 7 right, 8 left edge. A corner's region reaches
// the corner extension beyond the border along both edges; the corner
// itself is the border-sized square and two arms cover the rest.

#include <array>

#include "graphics_plugin_abi.h"

namespace corvane {

inline constexpr int kFramePieceCount = 8;

// The order in which a dialog's pieces are made.
inline constexpr std::array<int, kFramePieceCount> kFrameCreationOrder = {1, 3, 2, 4, 5, 6, 8, 7};

// The region of each piece, indexed by type - 1.
std::array<CvRect, kFramePieceCount> frameRegions(const CvRect& client, const FrameBorderInfo& borders);

// A corner piece placed on its region: its own square and its two arms.
struct CornerPlacement {
    CvRect square;
    int firstArmType;
    CvRect firstArm;
    int secondArmType;
    CvRect secondArm;
};
CornerPlacement cornerPlacement(int cornerType, const CvRect& region, const FrameBorderInfo& borders);

bool isCornerPiece(int type);

// The control id of a piece's window: the system's sizing cursor id of its edge.
int framePieceControlId(int type);

}  // namespace corvane
