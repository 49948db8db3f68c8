#pragma once
// The pictures of VetchDraw's seven icons, drawn here as pixel data at the
// two sizes every icon carries (32 x 32 and 16 x 16).

#include <cstdint>
#include <vector>

namespace corvane::vetchdraw {

inline constexpr int kIconRedCross = 3001;       // bright red diagonal cross
inline constexpr int kIconGreenCheck = 3003;     // bright green check mark
inline constexpr int kIconDarkRedCross = 3004;   // dark red diagonal cross
inline constexpr int kIconDarkGreenCheck = 3005; // dark green check mark
inline constexpr int kIconDarkGreenPlus = 3006;  // dark green plus sign
inline constexpr int kIconRedMinus = 3008;       // red horizontal bar
inline constexpr int kIconQuillHand = 3012;      // black line drawing of a hand with a quill

inline constexpr int kIconSize = 32;
inline constexpr int kSmallIconSize = 16;

// The picture of icon id at size x size pixels, row by row from the top,
// 0xAARRGGBB with straight alpha; empty for an unknown id or a size that is
// not positive.
std::vector<std::uint32_t> iconPixels(int id, int size);

}  // namespace corvane::vetchdraw
