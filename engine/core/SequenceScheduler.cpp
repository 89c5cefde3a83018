#include "engine/core/SequenceScheduler.h"

#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <exception>

namespace pv
{

namespace
{
// Game and real clocks are sums of many small float steps; a wait counts as over when the clock is within
// this much of its end, so a 1 s wait at 1/60 s frames ends at frame 60, not 61.
constexpr double kTimeEpsilon = 1e-6;
} // namespace

// ---- awaiter entry point and promise ------------------------------------------------------------------

void detail::Suspend(Sequence::Handle handle, const WaitRequest& request)
{
    Sequence::promise_type& promise = handle.promise();
    if (promise.scheduler)
    {
        promise.scheduler->Suspend(promise.record, request);
    }
}

void Sequence::promise_type::unhandled_exception()
{
    try
    {
        throw;
    }
    catch (const std::exception& e)
    {
        Log::Error(std::string("sequence ended by an exception: ") + e.what());
    }
    catch (...)
    {
        Log::Error("sequence ended by an unknown exception");
    }
}

std::coroutine_handle<>
Sequence::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> handle) noexcept
{
    promise_type& promise = handle.promise();
    if (promise.outer)
    {
        if (promise.scheduler)
        {
            promise.scheduler->SetCurrent(promise.record, promise.outer);
        }
        return promise.outer; // the outer sequence's awaiter frees this frame when it resumes
    }
    return std::noop_coroutine();
}

std::coroutine_handle<> Sequence::NestedAwaiter::await_suspend(Handle outerHandle) noexcept
{
    promise_type& outer = outerHandle.promise();
    promise_type& promise = inner.promise();
    promise.scheduler = outer.scheduler;
    promise.record = outer.record;
    promise.outer = outerHandle;
    if (outer.scheduler)
    {
        outer.scheduler->SetCurrent(outer.record, inner);
    }
    return inner;
}

// ---- handle ---------------------------------------------------------------------------------------------

bool SequenceHandle::IsRunning() const
{
    return m_scheduler && m_scheduler->IsRunning(*this);
}

void SequenceHandle::Stop() const
{
    if (m_scheduler)
    {
        m_scheduler->Stop(*this);
    }
}

// ---- scheduler ------------------------------------------------------------------------------------------

SequenceScheduler::SequenceScheduler(const Clock& clock) : m_clock(clock)
{
    m_records.resize(1);
}

SequenceScheduler::~SequenceScheduler()
{
    StopEverything();
}

std::uint32_t SequenceScheduler::AllocateRecord()
{
    if (m_firstFree != 0)
    {
        const std::uint32_t index = m_firstFree;
        m_firstFree = m_records[index].nextFree;
        return index;
    }
    m_records.emplace_back();
    return static_cast<std::uint32_t>(m_records.size() - 1);
}

SequenceHandle SequenceScheduler::Start(Component& owner, Sequence&& sequence)
{
    Sequence::Handle handle = sequence.Release();
    if (!handle)
    {
        return {};
    }
    const std::uint32_t index = AllocateRecord();
    {
        Record& r = m_records[index];
        r.handle = handle;
        r.current = handle;
        r.owner = &owner;
        r.live = true;
        r.running = false;
        r.stopRequested = false;
        r.wait = {};
        // Link at the head of the owner's list.
        r.prevOfOwner = 0;
        r.nextOfOwner = owner.m_firstSequence;
        if (owner.m_firstSequence != 0)
        {
            m_records[owner.m_firstSequence].prevOfOwner = index;
        }
        owner.m_firstSequence = index;
    }
    handle.promise().scheduler = this;
    handle.promise().record = index;
    ++m_running;
    const SequenceHandle result(this, index, m_records[index].generation);
    Resume(index);
    return result;
}

bool SequenceScheduler::IsRunning(const SequenceHandle& handle) const
{
    if (handle.m_index == 0 || handle.m_index >= m_records.size())
    {
        return false;
    }
    const Record& r = m_records[handle.m_index];
    return r.live && r.generation == handle.m_generation && !r.stopRequested;
}

bool SequenceScheduler::Owns(const Component& owner, const SequenceHandle& handle) const
{
    return IsRunning(handle) && m_records[handle.m_index].owner == &owner;
}

void SequenceScheduler::Stop(const SequenceHandle& handle)
{
    if (IsRunning(handle))
    {
        StopRecord(handle.m_index);
    }
}

void SequenceScheduler::StopAll(Component& owner)
{
    std::uint32_t index = owner.m_firstSequence;
    while (index != 0)
    {
        const std::uint32_t next = m_records[index].nextOfOwner;
        StopRecord(index);
        index = next;
    }
}

void SequenceScheduler::StopRecord(std::uint32_t index)
{
    Record& r = m_records[index];
    if (!r.live)
    {
        return;
    }
    if (r.running)
    {
        r.stopRequested = true; // freed when it suspends
        return;
    }
    Finish(index);
}

void SequenceScheduler::StopEverything()
{
    for (std::uint32_t i = 1; i < m_records.size(); ++i)
    {
        StopRecord(i);
    }
}

void SequenceScheduler::Finish(std::uint32_t index)
{
    Sequence::Handle handle;
    {
        Record& r = m_records[index];
        handle = r.handle;
        Component* owner = r.owner;
        // Unlink from the owner's list.
        if (r.prevOfOwner != 0)
        {
            m_records[r.prevOfOwner].nextOfOwner = r.nextOfOwner;
        }
        else if (owner)
        {
            owner->m_firstSequence = r.nextOfOwner;
        }
        if (r.nextOfOwner != 0)
        {
            m_records[r.nextOfOwner].prevOfOwner = r.prevOfOwner;
        }
        r.handle = nullptr;
        r.current = nullptr;
        r.owner = nullptr;
        r.live = false;
        r.running = false;
        r.stopRequested = false;
        r.prevOfOwner = r.nextOfOwner = 0;
        ++r.generation;
        r.nextFree = m_firstFree;
        m_firstFree = index;
    }
    --m_running;
    // Destroying the frame runs destructors of the sequence's locals; they may call back into the
    // scheduler, which is safe now that the record is free.
    if (handle)
    {
        handle.destroy();
    }
}

void SequenceScheduler::Resume(std::uint32_t index)
{
    const Sequence::Handle handle = m_records[index].handle;
    Sequence::Handle current = m_records[index].current; // not const: libc++ 13's resume() is not
    m_records[index].running = true;
    m_records[index].wait = {};
    current.resume(); // may start other sequences and grow m_records: no references held across it
    Record& r = m_records[index];
    r.running = false;
    if (handle.done() || r.stopRequested || r.wait.kind == detail::WaitKind::None)
    {
        Finish(index);
    }
}

void SequenceScheduler::Suspend(std::uint32_t index, const detail::WaitRequest& request)
{
    Record& r = m_records[index];
    r.wait = request;
    switch (request.kind)
    {
    case detail::WaitKind::GameSeconds:
        r.until = m_clock.GetTime() + request.seconds;
        r.waitedAt = m_clock.GetFrameCount();
        m_frameQueue.push_back({index, r.generation});
        break;
    case detail::WaitKind::RealSeconds:
        r.until = m_clock.GetRealTime() + request.seconds;
        r.waitedAt = m_clock.GetFrameCount();
        m_frameQueue.push_back({index, r.generation});
        break;
    case detail::WaitKind::NextFrame:
    case detail::WaitKind::Predicate:
        r.waitedAt = m_clock.GetFrameCount();
        m_frameQueue.push_back({index, r.generation});
        break;
    case detail::WaitKind::PhysicsStep:
        r.waitedAt = m_clock.GetPhysicsStepCount();
        m_physicsQueue.push_back({index, r.generation});
        break;
    case detail::WaitKind::EndOfFrame:
        r.waitedAt = m_clock.GetFrameCount();
        m_endOfFrameQueue.push_back({index, r.generation});
        break;
    case detail::WaitKind::None:
        break;
    }
}

bool SequenceScheduler::IsDue(const Record& r) const
{
    switch (r.wait.kind)
    {
    case detail::WaitKind::GameSeconds:
        return m_clock.GetFrameCount() > r.waitedAt && m_clock.GetTime() + kTimeEpsilon >= r.until;
    case detail::WaitKind::RealSeconds:
        return m_clock.GetFrameCount() > r.waitedAt && m_clock.GetRealTime() + kTimeEpsilon >= r.until;
    case detail::WaitKind::NextFrame:
        return m_clock.GetFrameCount() > r.waitedAt;
    case detail::WaitKind::Predicate:
        return m_clock.GetFrameCount() > r.waitedAt && r.wait.predicate(r.wait.context);
    case detail::WaitKind::PhysicsStep:
        return m_clock.GetPhysicsStepCount() > r.waitedAt;
    case detail::WaitKind::EndOfFrame:
        // A wait begun during an end-of-frame pass was appended behind it, so it ends a frame later.
        return true;
    case detail::WaitKind::None:
        return false;
    }
    return false;
}

void SequenceScheduler::RunPass(std::vector<Entry>& queue)
{
    // Entries appended while the pass runs belong to the next pass; stale entries (stopped or finished
    // sequences, or sequences that waited again) are dropped.
    const std::size_t count = queue.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const Entry entry = queue[i];
        Record& r = m_records[entry.record];
        if (!r.live || r.generation != entry.generation || r.running)
        {
            continue;
        }
        // A condition may end its own sequence (by deactivating its object, say): the frame holding the
        // condition stays until the test returns, and an ended sequence is freed, not resumed.
        r.running = true;
        const bool due = IsDue(r);
        Record& tested = m_records[entry.record]; // the test may have started sequences and moved records
        tested.running = false;
        if (tested.stopRequested)
        {
            Finish(entry.record);
            continue;
        }
        if (due)
        {
            Resume(entry.record);
        }
        else
        {
            queue[kept++] = entry;
        }
    }
    // Move what was appended during the pass behind the kept entries.
    const std::size_t appended = queue.size() - count;
    for (std::size_t i = 0; i < appended; ++i)
    {
        queue[kept + i] = queue[count + i];
    }
    queue.resize(kept + appended);
}

void SequenceScheduler::RunFramePass()
{
    RunPass(m_frameQueue);
}

void SequenceScheduler::RunPhysicsPass()
{
    RunPass(m_physicsQueue);
}

void SequenceScheduler::RunEndOfFramePass()
{
    RunPass(m_endOfFrameQueue);
}

} // namespace pv
