#pragma once

// Counts every heap allocation of the benchmark program: linking this replaces the global operator
// new, so a figure of allocations per frame needs no allocator hooks in the code under test.

namespace bench {

// Allocations made since the program started: operator new's, and the chunks and large blocks the
// engine's small blocks take from the heap past it.
long long Allocations();

}  // namespace bench
