#pragma once
// The one way the settings file turns text into a number, shared by loading
// and by applying a menu's group.

#include <cstdint>
#include <string_view>

namespace corvane {

// Skips leading blanks, takes an optional sign and then decimal digits up to
// the first other character; no digits give 0. The value wraps modulo 2^32
// and is returned as a signed 32-bit number, so "4294967276" reads as -20 and
// stored negative integers come back unchanged.
int32_t atoi32(std::string_view text);

}  // namespace corvane
