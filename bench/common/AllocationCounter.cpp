// Counting replacements of the C allocation functions and of the global operator new. glibc resolves malloc
// and its family to the executable's definitions for every shared library too, so the count covers what SDL
// and the drivers allocate. The replacements forward to glibc's own entry points (__libc_malloc and the
// rest). operator new goes through the counted malloc and adds nothing of its own.

#include "bench/common/AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <new>

extern "C"
{
    void* __libc_malloc(std::size_t size);
    void* __libc_calloc(std::size_t count, std::size_t size);
    void* __libc_realloc(void* p, std::size_t size);
    void* __libc_memalign(std::size_t alignment, std::size_t size);
    void __libc_free(void* p);
}

namespace
{

std::atomic<std::uint64_t> g_allocations{0};

void Count()
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}

void* NewOrThrow(std::size_t size)
{
    if (void* p = malloc(size == 0 ? 1 : size))
    {
        return p;
    }
    throw std::bad_alloc();
}

void* AlignedNewOrThrow(std::size_t size, std::align_val_t align)
{
    Count();
    if (void* p = __libc_memalign(static_cast<std::size_t>(align), size == 0 ? 1 : size))
    {
        return p;
    }
    throw std::bad_alloc();
}

} // namespace

// ---- C allocation functions -----------------------------------------------------------------------------

extern "C"
{

    void* malloc(std::size_t size)
    {
        Count();
        return __libc_malloc(size);
    }

    void* calloc(std::size_t count, std::size_t size)
    {
        Count();
        return __libc_calloc(count, size);
    }

    void* realloc(void* p, std::size_t size)
    {
        Count();
        return __libc_realloc(p, size);
    }

    void* memalign(std::size_t alignment, std::size_t size)
    {
        Count();
        return __libc_memalign(alignment, size);
    }

    void* aligned_alloc(std::size_t alignment, std::size_t size)
    {
        Count();
        return __libc_memalign(alignment, size);
    }

    int posix_memalign(void** out, std::size_t alignment, std::size_t size)
    {
        if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        {
            return EINVAL;
        }
        Count();
        void* p = __libc_memalign(alignment, size);
        if (p == nullptr)
        {
            return ENOMEM;
        }
        *out = p;
        return 0;
    }

    void free(void* p)
    {
        __libc_free(p);
    }

} // extern "C"

// ---- global operator new and delete ---------------------------------------------------------------------

void* operator new(std::size_t size)
{
    return NewOrThrow(size);
}
void* operator new[](std::size_t size)
{
    return NewOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t align)
{
    return AlignedNewOrThrow(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align)
{
    return AlignedNewOrThrow(size, align);
}
void operator delete(void* p) noexcept
{
    free(p);
}
void operator delete[](void* p) noexcept
{
    free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    free(p);
}

namespace pv::bench
{

std::uint64_t AllocationCount()
{
    return g_allocations.load(std::memory_order_relaxed);
}

} // namespace pv::bench
