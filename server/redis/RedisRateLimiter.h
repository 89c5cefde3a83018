#pragma once

#include "server/http/RateLimit.h"
#include "server/redis/RedisPool.h"
#include "server/redis/RedisScript.h"

#include <atomic>

namespace pv::server
{

/// Token buckets in Redis, shared by every instance of a fleet: `burst` requests at once, refilled at
/// `perSecond`, taken by a script that reads Redis's clock, so the limit is atomic and the same whichever
/// instance a request reaches. A rate of 0 turns it off. When Redis is out of reach requests are let
/// through (a line in the log says so), since the limit guards against floods, not against loss.
class RedisRateLimiter final : public RateLimit
{
public:
    RedisRateLimiter(RedisPool& redis, double perSecond, double burst);

    bool Allow(const std::string& key) override;

private:
    RedisPool& m_redis;
    double m_perSecond;
    double m_burst;
    RedisScript m_take;
    std::atomic<bool> m_reportedOutage{false};
};

} // namespace pv::server
