/*
 * Serves memory blocks from one free list per 64-byte size class, all held in a single shared
 * Pool. Allocate pops a block or falls back to operator new, and Free pushes it back. Free finds
 * the list from the size it is given, so that must match the allocation.
 */
#include "engine/core/FramePool.h"

#include <cstdlib>
#include <new>
#include <vector>

namespace pv
{

namespace
{
constexpr std::size_t kGranule = 64;
constexpr std::size_t kClassCount = FramePool::kMaxPooledSize / kGranule;

struct FreeBlock
{
    // The link is stored in the freed block's own memory.
    FreeBlock* next;
};

struct Pool
{
    FreeBlock* heads[kClassCount] = {};
    std::size_t inUse = 0;
};

// Never destroyed: frames may be freed during static destruction; the free lists stay reachable.
Pool& GetPool()
{
    static auto* pool = new Pool();
    return *pool;
}

std::size_t ClassOf(std::size_t size)
{
    // Rounds up: 1 to 64 give class 0, 65 gives 1, 4096 gives 63.
    return (size + kGranule - 1) / kGranule - 1;
}
} // namespace

void* FramePool::Allocate(std::size_t size)
{
    if (size == 0)
    {
        size = 1;
    }
    if (size > kMaxPooledSize)
    {
        return ::operator new(size);
    }
    Pool& pool = GetPool();
    const std::size_t cls = ClassOf(size);
    ++pool.inUse;
    if (FreeBlock* block = pool.heads[cls])
    {
        pool.heads[cls] = block->next;
        return block;
    }
    // Allocates the full class size, so 65 bytes get 128 and the block fits later requests of its
    // class.
    return ::operator new((cls + 1) * kGranule);
}

void FramePool::Free(void* block, std::size_t size)
{
    if (!block)
    {
        return;
    }
    if (size == 0)
    {
        size = 1;
    }
    if (size > kMaxPooledSize)
    {
        ::operator delete(block);
        return;
    }
    Pool& pool = GetPool();
    auto* free = static_cast<FreeBlock*>(block);
    const std::size_t cls = ClassOf(size);
    free->next = pool.heads[cls];
    pool.heads[cls] = free;
    --pool.inUse;
}

std::size_t FramePool::BlocksInUse()
{
    return GetPool().inUse;
}

} // namespace pv
