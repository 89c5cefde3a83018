#pragma once

#include <cstdint>

namespace pv::bench
{

/// Number of global operator new calls since the program started, counted by this library's replacement
/// of the global allocation functions (linked into every benchmark that reports allocations).
std::uint64_t AllocationCount();

} // namespace pv::bench
