#pragma once
// The host's gradient fill, offered to graphics plug-ins: a horizontal
// gradient painted as solid vertical bands.

#include <cstdint>

#include "graphics_plugin_abi.h"

namespace corvane {

// One band of a gradient: [left, right) in x, and its colour.
struct GradientBand {
    int32_t Left;
    int32_t Right;
    uint32_t Colour;
};

// The bands of a gradient from `from` at the left edge towards `to` over
// [left, right): at most 256, at most one per pixel column, and at most as
// many as the largest channel difference; none when that leaves no band.
// The last band never reaches `to` exactly.
int gradientBands(uint32_t from, uint32_t to, int32_t left, int32_t right, GradientBand* bands);

// The GradientFillProc handed to graphics plug-ins: paints those bands over
// the full height [top, bottom) into the device context.
void hostGradientFill(uint32_t from, uint32_t to, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      CvHandle dc);

}  // namespace corvane
