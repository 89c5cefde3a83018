#pragma once

#include "server/redis/RedisConnection.h"
#include "server/storage/ConnectionPool.h"

#include <chrono>
#include <string>
#include <vector>

namespace pv::server
{

/// Where the fleet's Redis is and how its keys are named.
struct RedisSettings
{
    std::string host = "127.0.0.1";
    int port = 6379;
    std::string prefix = "pv:";              ///< every key begins with it (several fleets, one Redis)
    int connections = 16;                    ///< connections of the pool
    std::chrono::milliseconds timeout{1000}; ///< connect, read and write time-out

    /// Parses "redis://HOST:PORT", "HOST:PORT" or "HOST"; throws std::invalid_argument.
    static RedisSettings FromAddress(const std::string& address);
};

/// A fixed set of Redis connections lent one at a time; thread-safe. A pipeline borrows a connection for
/// its round trip only.
class RedisPool
{
public:
    explicit RedisPool(RedisSettings settings);

    /// Runs a pipeline on a free connection (see RedisConnection::Pipeline).
    std::vector<RedisValue> Pipeline(const std::vector<RedisCommand>& commands);
    /// One command.
    RedisValue Run(const RedisCommand& command);
    /// The settings in use.
    const RedisSettings& Settings() const { return m_settings; }
    /// A key with the prefix.
    std::string Key(const std::string& name) const { return m_settings.prefix + name; }

private:
    RedisSettings m_settings;
    ConnectionPool<RedisConnection> m_pool;
};

} // namespace pv::server
