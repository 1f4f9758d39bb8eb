#pragma once

#include <cstdint>

// Heap allocations made so far by the benchmark linking allocation_counter.cpp, whose
// replaced operator new counts them.
uint64_t AllocationCount();
