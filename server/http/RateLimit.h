#pragma once

#include <string>

namespace pv::server
{

/// A limit of requests per key (an address, an account): in one process (RateLimiter) or shared by a
/// fleet (RedisRateLimiter).
class RateLimit
{
public:
    virtual ~RateLimit() = default;
    /// Takes one request's worth for key; false when the key is over its limit.
    virtual bool Allow(const std::string& key) = 0;
};

} // namespace pv::server
