#pragma once

// Pooled memory for coroutine frames. Blocks are grouped in size classes of 64 bytes up to 4 KiB; a freed
// block goes back to its class's free list and is handed out again, so once the pool has warmed up,
// starting and ending sequences allocates nothing. Bigger frames use the global heap. Main thread only.

#include <cstddef>

namespace pv
{

/// Process-wide pool of coroutine frame memory.
class FramePool
{
public:
    /// A block of at least size bytes, aligned for any type.
    static void* Allocate(std::size_t size);
    /// Returns a block from Allocate with the same size.
    static void Free(void* block, std::size_t size);
    /// Blocks currently handed out (for tests and diagnostics).
    static std::size_t BlocksInUse();
    /// Largest frame size served from the pool.
    static constexpr std::size_t kMaxPooledSize = 4096;
};

} // namespace pv
