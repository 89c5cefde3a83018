#pragma once

#include "server/app/Clock.h"
#include "server/redis/RedisPool.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace pv::server
{

/// Design note: the clock of a fleet. Every instance reads Redis's clock (TIME, half the round trip added)
/// plus an offset kept in Redis ("clock-offset-ms", 0 when absent; an operator moves the whole fleet's
/// clock with it, for example to rehearse a week change), and counts on from there with its own steady
/// clock, syncing again every `period`. So instances whose wall clocks differ never disagree on which week
/// a submission counts for. While Redis is out of reach the clock keeps counting from the last sync.
class RedisClock final : public Clock
{
public:
    /// Syncs once (falling back to the system clock when Redis cannot be reached) and starts syncing.
    RedisClock(RedisPool& redis, std::chrono::milliseconds period);
    ~RedisClock() override;
    RedisClock(const RedisClock&) = delete;
    RedisClock& operator=(const RedisClock&) = delete;

    TimePoint Now() const override;
    /// Reads Redis's clock now; false when it could not be reached.
    bool Sync();

    /// Key of the offset, in milliseconds, under the pool's prefix.
    static constexpr const char* kOffsetKey = "clock-offset-ms";

private:
    void Loop();

    RedisPool& m_redis;
    std::chrono::milliseconds m_period;
    mutable std::mutex m_mutex; // guards the base pair
    TimePoint m_base;
    std::chrono::steady_clock::time_point m_baseSteady;
    bool m_reachable = true;
    std::mutex m_stopMutex;
    std::condition_variable m_stopWake;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace pv::server
