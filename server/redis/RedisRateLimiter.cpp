/*
 * Decides whether a request may pass by running one Lua script that refills a bucket, takes a
 * token and stores the rest in a single step. At rate 2 and burst 10, 3 tokens stored 1500 ms ago
 * become 6, and taking one leaves 5. That bucket expires after 6000 ms without use, when it would
 * be full anyway, and a missing bucket counts as full.
 */
#include "server/redis/RedisRateLimiter.h"

#include "server/app/Log.h"
#include "server/redis/RedisError.h"

#include <cmath>

namespace pv::server
{
namespace
{
// KEYS: bucket. ARGV: tokens per second, burst. Returns 1 when a token was taken.
constexpr const char* kTake = R"lua(
local rate = tonumber(ARGV[1])
local burst = tonumber(ARGV[2])
local t = redis.call('TIME')
local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
local b = redis.call('HMGET', KEYS[1], 'tokens', 'at')
local tokens = tonumber(b[1]) or burst
local at = tonumber(b[2]) or now
tokens = math.min(burst, tokens + math.max(0, now - at) * rate / 1000)
local taken = 0
if tokens >= 1 then
  tokens = tokens - 1
  taken = 1
end
redis.call('HSET', KEYS[1], 'tokens', tostring(tokens), 'at', tostring(now))
redis.call('PEXPIRE', KEYS[1], math.ceil(burst / rate * 1000) + 1000)
return taken
)lua";
} // namespace

RedisRateLimiter::RedisRateLimiter(RedisPool& redis, double perSecond, double burst)
    : m_redis(redis), m_perSecond(perSecond), m_burst(burst), m_take(kTake)
{
}

bool RedisRateLimiter::Allow(const std::string& key)
{
    // Without this, a rate of 0 would reach the division in the script's expiry.
    if (m_perSecond <= 0)
        return true;
    try
    {
        const RedisValue taken = m_redis.Run(RedisCommand::Call(
            m_take, {m_redis.Key("limit:" + key)}, {std::to_string(m_perSecond), std::to_string(m_burst)}));
        // Run returns a refused command as a value; throwing sends it down the same let-through
        // path as an outage.
        if (taken.IsError())
            throw RedisError(taken.text);
        // exchange returns the old flag, so among concurrent requests only the one that flips it
        // writes the line.
        if (m_reportedOutage.exchange(false))
            Log::Write("account rate limit: Redis answers again");
        return taken.AsInteger() == 1;
    }
    catch (const RedisError& e)
    {
        if (!m_reportedOutage.exchange(true))
            Log::Write(std::string("account rate limit: let through while Redis is out of reach: ") +
                       e.what());
        return true;
    }
}

} // namespace pv::server
