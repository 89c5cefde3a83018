/*
 * Keeps a time base taken from Redis and extends it with the local steady clock, so reading the
 * time costs no round trip. A background thread renews the base once per period. m_mutex covers
 * the base pair and m_reachable, m_stopMutex only the stop flag, so shutdown and readers do not
 * block each other.
 */
#include "server/redis/RedisClock.h"

#include "server/app/Log.h"
#include "server/redis/RedisError.h"

namespace pv::server
{

RedisClock::RedisClock(RedisPool& redis, std::chrono::milliseconds period)
    : m_redis(redis), m_period(period), m_base(std::chrono::system_clock::now()),
      m_baseSteady(std::chrono::steady_clock::now())
{
    // Runs before the thread exists; if it fails, the system time set above stays the base.
    Sync();
    m_thread = std::thread([this] { Loop(); });
}

RedisClock::~RedisClock()
{
    {
        std::lock_guard lock(m_stopMutex);
        m_stopping = true;
    }
    m_stopWake.notify_all();
    m_thread.join();
}

Clock::TimePoint RedisClock::Now() const
{
    std::lock_guard lock(m_mutex);
    return m_base +
           std::chrono::duration_cast<TimePoint::duration>(std::chrono::steady_clock::now() - m_baseSteady);
}

bool RedisClock::Sync()
{
    const auto sent = std::chrono::steady_clock::now();
    try
    {
        const auto replies = m_redis.Pipeline(
            {RedisCommand::Plain({"TIME"}), RedisCommand::Plain({"GET", m_redis.Key(kOffsetKey)})});
        const auto received = std::chrono::steady_clock::now();
        const RedisValue& time = replies[0];
        if (time.IsError() || time.elements.size() != 2)
            throw RedisError("TIME gave no time");
        const auto redisTime =
            std::chrono::seconds(time.At(0).AsInteger()) + std::chrono::microseconds(time.At(1).AsInteger());
        const auto offset = std::chrono::milliseconds(replies[1].AsInteger(0));
        // Taken only after the replies are in, so Now() does not wait for a round trip.
        std::lock_guard lock(m_mutex);
        // TIME was read about halfway through the exchange: with a 10 ms round trip, Redis's clock
        // has moved on some 5 ms by received.
        m_base = TimePoint(std::chrono::duration_cast<TimePoint::duration>(redisTime + offset)) +
                 std::chrono::duration_cast<TimePoint::duration>((received - sent) / 2);
        m_baseSteady = received;
        if (!m_reachable)
            Log::Write("fleet clock: synced with Redis again");
        m_reachable = true;
        return true;
    }
    catch (const RedisError& e)
    {
        std::lock_guard lock(m_mutex);
        if (m_reachable)
            Log::Write(std::string("fleet clock: counting on from the last sync: ") + e.what());
        m_reachable = false;
        return false;
    }
}

void RedisClock::Loop()
{
    std::unique_lock lock(m_stopMutex);
    while (!m_stopWake.wait_for(lock, m_period, [this] { return m_stopping; }))
    {
        // Released during the round trip so that the destructor can set m_stopping meanwhile; the
        // predicate sees it before the next wait.
        lock.unlock();
        Sync();
        lock.lock();
    }
}

} // namespace pv::server
