#pragma once

// Timed sequences: C++20 coroutines run by the engine's scheduler and owned by the component that started
// them. Write a member function returning Sequence and start it with Component::StartSequence:
//
//     Sequence Blink() { while (true) { co_await WaitSeconds(0.5f); Toggle(); } }
//     m_blink = StartSequence(Blink());
//
// A sequence runs at once up to its first wait, then resumes at the frame point its wait names. It never
// outlives its owner (deactivation, destruction and StopAllSequences end it), so `this` stays valid inside.
// A sequence may also `co_await` another Sequence: the inner one runs at once as part of the outer one
// (same owner, same handle) and the outer one continues when it ends.
// Frames come from FramePool, so steady-state starting and ending of sequences does not touch the heap.
//
// Pitfalls of coroutines: parameters are copied into the frame, but a reference parameter keeps referring
// to the caller's object, and a capturing lambda used as a coroutine loses its captures once the
// expression that started it ends. Write sequences as member functions taking values.

#include "engine/core/FramePool.h"

#include <coroutine>
#include <cstdint>
#include <utility>

namespace pv
{

class SequenceScheduler;

namespace detail
{
/// What a suspended sequence waits for.
enum class WaitKind : std::uint8_t
{
    None,
    GameSeconds, ///< until the game clock reaches a time (frozen at time scale 0)
    RealSeconds, ///< until the real-time clock reaches a time
    NextFrame,   ///< the next frame's sequence pass
    PhysicsStep, ///< the next physics step, after the physics-step hooks
    EndOfFrame,  ///< the end of the frame, after drawing
    Predicate,   ///< the first frame's sequence pass at which a condition holds
};

/// A wait handed from an awaiter to the scheduler.
struct WaitRequest
{
    WaitKind kind = WaitKind::None;
    double seconds = 0.0;                     ///< for the two clock waits
    bool (*predicate)(const void*) = nullptr; ///< for Predicate: evaluates the condition stored at context
    const void* context = nullptr;
};
} // namespace detail

/// The coroutine type of a timed sequence (move-only). Creating one does not run it; StartSequence does.
class Sequence
{
public:
    struct promise_type
    {
        SequenceScheduler* scheduler = nullptr;    ///< set when started
        std::uint32_t record = 0;                  ///< scheduler slot, set when started
        std::coroutine_handle<promise_type> outer; ///< the sequence awaiting this one, if nested

        Sequence get_return_object()
        {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        /// Hands control back to the outer sequence of a nested one; a top-level one stays suspended.
        struct FinalAwaiter
        {
            bool await_ready() const noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> handle) noexcept;
            void await_resume() const noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        static void* operator new(std::size_t size) { return FramePool::Allocate(size); }
        static void operator delete(void* block, std::size_t size) { FramePool::Free(block, size); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence(Sequence&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    Sequence& operator=(Sequence&& other) noexcept
    {
        if (this != &other)
        {
            Destroy();
            m_handle = std::exchange(other.m_handle, nullptr);
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    /// A sequence that was never started is discarded without running.
    ~Sequence() { Destroy(); }

    /// Hands the coroutine to the scheduler (internal).
    Handle Release() { return std::exchange(m_handle, nullptr); }

    /// Awaiting a sequence from another one runs it as a nested part of the awaiting sequence.
    struct NestedAwaiter
    {
        Handle inner;
        bool await_ready() const noexcept { return !inner || inner.done(); }
        std::coroutine_handle<> await_suspend(Handle outer) noexcept;
        void await_resume() const noexcept {}
    };
    NestedAwaiter operator co_await() && noexcept { return {m_handle}; }

private:
    explicit Sequence(Handle handle) : m_handle(handle) {}
    void Destroy()
    {
        if (m_handle)
        {
            m_handle.destroy();
            m_handle = nullptr;
        }
    }
    Handle m_handle;
};

namespace detail
{
/// Registers a wait for the sequence of the given coroutine (defined with the scheduler).
void Suspend(Sequence::Handle handle, const WaitRequest& request);

/// Awaiter base: always suspends and hands its request to the scheduler.
struct WaitAwaiter
{
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle handle) const { Suspend(handle, request); }
    void await_resume() const noexcept {}
};
} // namespace detail

/// Waits seconds of game time; ends at the first frame whose game time has reached the end (a wait of 0
/// lasts until the next frame). Frozen while the time scale is 0.
inline detail::WaitAwaiter WaitSeconds(float seconds)
{
    return {{detail::WaitKind::GameSeconds, static_cast<double>(seconds)}};
}
/// Waits seconds of real time (unaffected by the time scale); ends at a frame pass like WaitSeconds.
inline detail::WaitAwaiter WaitRealSeconds(float seconds)
{
    return {{detail::WaitKind::RealSeconds, static_cast<double>(seconds)}};
}
/// Waits until the next frame's sequence pass (after the frame hooks).
inline detail::WaitAwaiter NextFrame()
{
    return {{detail::WaitKind::NextFrame}};
}
/// Waits until the next physics step (after its physics-step hooks, before the world step).
inline detail::WaitAwaiter NextPhysicsStep()
{
    return {{detail::WaitKind::PhysicsStep}};
}
/// Waits until the end of the current frame (after drawing); from the end of a frame, the next one's end.
inline detail::WaitAwaiter EndOfFrame()
{
    return {{detail::WaitKind::EndOfFrame}};
}

/// Awaiter that holds a condition in the coroutine frame and resumes at the first frame pass where it holds.
template <class Predicate>
struct WaitUntilAwaiter
{
    Predicate predicate;
    bool invert = false;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle handle) const
    {
        detail::WaitRequest request{detail::WaitKind::Predicate};
        request.predicate = &WaitUntilAwaiter::Evaluate;
        request.context = this;
        detail::Suspend(handle, request);
    }
    void await_resume() const noexcept {}
    static bool Evaluate(const void* self)
    {
        const auto* awaiter = static_cast<const WaitUntilAwaiter*>(self);
        return static_cast<bool>(awaiter->predicate()) != awaiter->invert;
    }
};

/// Waits until the condition holds, tested once per frame from the next frame's sequence pass on.
template <class Predicate>
WaitUntilAwaiter<Predicate> WaitUntil(Predicate predicate)
{
    return {std::move(predicate), false};
}
/// Waits while the condition holds, tested once per frame from the next frame's sequence pass on.
template <class Predicate>
WaitUntilAwaiter<Predicate> WaitWhile(Predicate predicate)
{
    return {std::move(predicate), true};
}

} // namespace pv
