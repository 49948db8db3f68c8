#pragma once
// Heap allocations counted for a benchmark: linking allocation_count.cpp
// replaces the global operator new so that every one of them is counted.

#include <cstdint>

namespace corvane::bench {

// The allocations made through operator new so far, by every thread.
std::uint64_t allocationCount();

}  // namespace corvane::bench
