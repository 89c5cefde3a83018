#pragma once

#include <cstdint>

namespace pv::bench
{

/// Number of global operator new calls since the program started (counted by this benchmark's own
/// replacement of the global allocation functions).
std::uint64_t AllocationCount();

} // namespace pv::bench
