#pragma once

#include <atomic>
#include <chrono>

namespace pv::server
{

/// Source of the current moment (UTC). Injectable so tests can move time across week boundaries.
class Clock
{
public:
    using TimePoint = std::chrono::system_clock::time_point;

    virtual ~Clock() = default;
    /// Current moment in UTC; safe to call from any thread.
    virtual TimePoint Now() const = 0;
};

/// The operating system's real-time clock.
class SystemClock final : public Clock
{
public:
    TimePoint Now() const override { return std::chrono::system_clock::now(); }
};

/// A clock that only moves when told to; thread-safe.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(TimePoint start) : m_now(start.time_since_epoch().count()) {}

    TimePoint Now() const override { return TimePoint(TimePoint::duration(m_now.load())); }
    /// Sets the current moment.
    void Set(TimePoint t) { m_now.store(t.time_since_epoch().count()); }
    /// Moves the current moment forward by d.
    void Advance(std::chrono::system_clock::duration d) { m_now.fetch_add(d.count()); }

private:
    std::atomic<TimePoint::rep> m_now;
};

} // namespace pv::server
