#pragma once

#include "server/http/RateLimit.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace pv::server
{

/// Token buckets per key (an address or a user number): `burst` requests at once, refilled at `perSecond`.
/// A rate of 0 turns the limiter off. Thread-safe; keys are spread over shards to keep locks short, and
/// idle full buckets are dropped when a shard grows large.
class RateLimiter final : public RateLimit
{
public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(double perSecond, double burst) : m_perSecond(perSecond), m_burst(burst) {}

    /// Takes one token for key; false when the key is over its limit.
    bool Allow(const std::string& key) override { return Allow(key, Clock::now()); }
    /// Same at a given moment.
    bool Allow(const std::string& key, Clock::time_point now);
    /// False when the limiter lets everything through.
    bool Enabled() const { return m_perSecond > 0; }

private:
    struct Bucket
    {
        double tokens;
        Clock::time_point last;
    };
    struct Shard
    {
        std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
    };
    static constexpr std::size_t kShards = 16;
    static constexpr std::size_t kPruneAbove = 50000;

    void Prune(Shard& shard, Clock::time_point now);

    double m_perSecond;
    double m_burst;
    std::array<Shard, kShards> m_shards;
};

} // namespace pv::server
