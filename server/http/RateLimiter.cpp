/*
 * Runs without a timer: a bucket is topped up from the time since its last use when its key is
 * asked for again, under the lock of the one shard the key hashes to.
 */
#include "server/http/RateLimiter.h"

#include <algorithm>
#include <functional>

namespace pv::server
{

bool RateLimiter::Allow(const std::string& key, Clock::time_point now)
{
    if (!Enabled())
        return true;
    Shard& shard = m_shards[std::hash<std::string>{}(key) % kShards];
    std::lock_guard lock(shard.mutex);
    auto [it, inserted] = shard.buckets.try_emplace(key, Bucket{m_burst, now});
    Bucket& bucket = it->second;
    if (!inserted)
    {
        const double elapsed = std::chrono::duration<double>(now - bucket.last).count();
        // A moment earlier than the last one counts as zero elapsed, so tokens are not lost. At 50
        // per second, 0.1 s adds 5 tokens, up to the burst.
        bucket.tokens = std::min(m_burst, bucket.tokens + std::max(0.0, elapsed) * m_perSecond);
        bucket.last = now;
    }
    const bool allowed = bucket.tokens >= 1.0;
    if (allowed)
        bucket.tokens -= 1.0;
    if (inserted && shard.buckets.size() > kPruneAbove)
        Prune(shard, now);
    return allowed;
}

void RateLimiter::Prune(Shard& shard, Clock::time_point now)
{
    std::erase_if(shard.buckets,
                  [&](const auto& entry)
                  {
                      const double elapsed = std::chrono::duration<double>(now - entry.second.last).count();
                      // A bucket that would be full by now acts like a newly made one, so erasing
                      // it changes no later answer.
                      return entry.second.tokens + elapsed * m_perSecond >= m_burst;
                  });
}

} // namespace pv::server
