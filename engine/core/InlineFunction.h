#pragma once

// A move-only callable wrapper with fixed inline storage: it never allocates. Used for tween callbacks and
// sequence predicates, which are stored per frame-hot record. A callable that does not fit is a compile
// error.

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace pv
{

template <class Signature, std::size_t Capacity = 48>
class InlineFunction;

/// Callable with up to Capacity bytes of captures, stored in place (no heap use).
template <class R, class... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity>
{
public:
    InlineFunction() = default;
    InlineFunction(std::nullptr_t) {}

    /// Wraps any callable that fits; a bigger one fails to compile with a message.
    template <
        class F, class D = std::decay_t<F>,
        class = std::enable_if_t<!std::is_same_v<D, InlineFunction> && std::is_invocable_r_v<R, D&, Args...>>>
    InlineFunction(F&& f)
    {
        static_assert(sizeof(D) <= Capacity, "callable captures too much for InlineFunction; capture less");
        static_assert(alignof(D) <= alignof(std::max_align_t), "callable is over-aligned for InlineFunction");
        ::new (static_cast<void*>(m_storage)) D(std::forward<F>(f));
        m_ops = &OpsFor<D>::table;
    }

    InlineFunction(InlineFunction&& other) noexcept { MoveFrom(other); }
    InlineFunction& operator=(InlineFunction&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            MoveFrom(other);
        }
        return *this;
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { Reset(); }

    /// True when a callable is held.
    explicit operator bool() const { return m_ops != nullptr; }

    /// Calls the held callable; calling an empty one is a programming error.
    R operator()(Args... args) const
    {
        return m_ops->invoke(const_cast<unsigned char*>(m_storage), std::forward<Args>(args)...);
    }

    /// Drops the held callable.
    void Reset()
    {
        if (m_ops)
        {
            m_ops->destroy(m_storage);
            m_ops = nullptr;
        }
    }

private:
    struct Ops
    {
        R (*invoke)(void*, Args&&...);
        void (*move)(void* dst, void* src);
        void (*destroy)(void*);
    };
    template <class D>
    struct OpsFor
    {
        static R Invoke(void* p, Args&&... args)
        {
            return (*static_cast<D*>(p))(std::forward<Args>(args)...);
        }
        static void Move(void* dst, void* src)
        {
            ::new (dst) D(std::move(*static_cast<D*>(src)));
            static_cast<D*>(src)->~D();
        }
        static void Destroy(void* p) { static_cast<D*>(p)->~D(); }
        static constexpr Ops table{&Invoke, &Move, &Destroy};
    };

    void MoveFrom(InlineFunction& other)
    {
        if (other.m_ops)
        {
            other.m_ops->move(m_storage, other.m_storage);
            m_ops = other.m_ops;
            other.m_ops = nullptr;
        }
    }

    alignas(std::max_align_t) unsigned char m_storage[Capacity];
    const Ops* m_ops = nullptr;
};

} // namespace pv
