#pragma once
// The drawing of the program's icon, a small phone, as pixels: by hand at
// 16 x 16 and 32 x 32, and at any other size rendered from the nearer of
// the two, so that the window, the notification area and the desktop's
// menus and panels all show the same phone.

#include <cstdint>
#include <vector>

namespace corvane {

// size x size pixels, row by row from the top, 0xAARRGGBB with straight
// alpha. 16 and 32 are the drawings themselves; a multiple of one of them
// repeats each pixel, other sizes average what each pixel covers of the
// 16 x 16 (below 32) or the 32 x 32 drawing. Empty when size is not positive.
std::vector<std::uint32_t> programIconImage(int size);

}  // namespace corvane
