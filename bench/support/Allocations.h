#pragma once

// Counts every heap allocation of the benchmark program: linking this replaces the global operator
// new, so a figure of allocations per frame needs no allocator hooks in the code under test.

namespace bench {

// Allocations made since the program started.
long long Allocations();

}  // namespace bench
