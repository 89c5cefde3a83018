#pragma once

#include <cstdint>

namespace pv::bench
{

/// Number of heap allocations since the program started, on any thread: every call of malloc, calloc,
/// realloc, aligned_alloc, posix_memalign and memalign (SDL, Mesa, FreeType and every other C library
/// allocate through these) and every global operator new, which allocates through malloc and so counts
/// once. Counted by this library's replacements, linked into every benchmark that reports allocations.
std::uint64_t AllocationCount();

} // namespace pv::bench
