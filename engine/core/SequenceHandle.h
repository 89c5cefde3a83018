#pragma once

#include <cstdint>

namespace pv
{

class SequenceScheduler;

/// Handle to a started sequence. Empty by default; stays safe to test and stop after the sequence ended.
class SequenceHandle
{
public:
    SequenceHandle() = default;

    /// True while the sequence has not finished and has not been stopped.
    bool IsRunning() const;
    /// Stops the sequence (nothing happens when it already ended). Its frame is freed at once, or right
    /// after its current resumption when it stops itself.
    void Stop() const;
    /// True when this handle was never given a sequence.
    bool IsEmpty() const { return m_scheduler == nullptr; }
    bool operator==(const SequenceHandle&) const = default;

private:
    friend class SequenceScheduler;
    SequenceHandle(SequenceScheduler* scheduler, std::uint32_t index, std::uint32_t generation)
        : m_scheduler(scheduler), m_index(index), m_generation(generation)
    {
    }
    SequenceScheduler* m_scheduler = nullptr;
    std::uint32_t m_index = 0;
    std::uint32_t m_generation = 0;
};

} // namespace pv
