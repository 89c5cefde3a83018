#pragma once

// Runs timed sequences. Each started sequence gets a slot (a record) that holds its coroutine, its owner
// and its current wait; slots are reused through a free list and carry a generation so old handles go
// stale. Waiting sequences sit in one of three queues (frame pass, physics step, end of frame) in the order
// they suspended; each pass resumes the due entries of the queue as it was when the pass began, so a
// sequence that waits again during a pass is seen at the next pass. A sequence that is stopped while it
// runs (it stopped itself or deactivated its object) is freed as soon as it suspends.

#include "engine/core/Sequence.h"
#include "engine/core/SequenceHandle.h"

#include <cstdint>
#include <vector>

namespace pv
{

class Clock;
class Component;

/// The engine's scheduler of timed sequences (one per engine).
class SequenceScheduler
{
public:
    explicit SequenceScheduler(const Clock& clock);
    ~SequenceScheduler();
    SequenceScheduler(const SequenceScheduler&) = delete;
    SequenceScheduler& operator=(const SequenceScheduler&) = delete;

    /// Starts a sequence owned by a component and runs it up to its first wait.
    SequenceHandle Start(Component& owner, Sequence&& sequence);
    /// True while the handle's sequence has neither finished nor been stopped.
    bool IsRunning(const SequenceHandle& handle) const;
    /// True when the handle's sequence is running and owned by the component.
    bool Owns(const Component& owner, const SequenceHandle& handle) const;
    /// Stops the handle's sequence.
    void Stop(const SequenceHandle& handle);
    /// Stops every sequence owned by the component.
    void StopAll(Component& owner);
    /// Sequences currently alive.
    std::size_t GetRunningCount() const { return m_running; }

    /// Frame pass: resumes sequences waiting for the next frame, a due clock wait or a true condition.
    void RunFramePass();
    /// Physics pass: resumes sequences waiting for the next physics step.
    void RunPhysicsPass();
    /// End-of-frame pass: resumes sequences waiting for the end of the frame.
    void RunEndOfFramePass();
    /// Stops everything (engine shutdown).
    void StopEverything();

    /// Records the wait of a suspending sequence (called by the awaiters).
    void Suspend(std::uint32_t record, const detail::WaitRequest& request);
    /// Makes handle the innermost running part of a record (nested sequences).
    void SetCurrent(std::uint32_t record, Sequence::Handle handle) { m_records[record].current = handle; }

private:
    struct Record
    {
        Sequence::Handle handle;  // the top-level coroutine (owns the nested ones)
        Sequence::Handle current; // the innermost nested coroutine, resumed at the next wake
        Component* owner = nullptr;
        std::uint32_t generation = 1;
        std::uint32_t prevOfOwner = 0;
        std::uint32_t nextOfOwner = 0;
        std::uint32_t nextFree = 0;
        detail::WaitRequest wait;
        double until = 0.0;
        std::int64_t waitedAt = 0; // frame (or physics step) count when the wait began
        bool live = false;
        bool running = false;
        bool stopRequested = false;
    };
    struct Entry
    {
        std::uint32_t record;
        std::uint32_t generation;
    };

    std::uint32_t AllocateRecord();
    void Resume(std::uint32_t index);
    void Finish(std::uint32_t index);
    void StopRecord(std::uint32_t index);
    bool IsDue(const Record& record) const;
    void RunPass(std::vector<Entry>& queue);

    const Clock& m_clock;
    std::vector<Record> m_records; // slot 0 unused
    std::uint32_t m_firstFree = 0;
    std::size_t m_running = 0;
    std::vector<Entry> m_frameQueue;
    std::vector<Entry> m_physicsQueue;
    std::vector<Entry> m_endOfFrameQueue;
};

} // namespace pv
