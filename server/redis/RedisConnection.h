#pragma once

#include "server/redis/RedisCommand.h"
#include "server/redis/RedisValue.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

struct redisContext;

namespace pv::server
{

/// One connection to Redis (hiredis, blocking with a time-out). Commands go out as pipelines: all are
/// written, then all replies read, so a pipeline costs one round trip. A lost connection is opened again
/// on the next pipeline. Not thread-safe: one user at a time (RedisPool lends them).
class RedisConnection
{
public:
    /// Remembers the address; connects on first use.
    RedisConnection(std::string host, int port, std::chrono::milliseconds timeout);
    ~RedisConnection();
    RedisConnection(const RedisConnection&) = delete;
    RedisConnection& operator=(const RedisConnection&) = delete;

    /// Sends the commands and returns their replies in order (a command Redis refused gives an Error
    /// value). A script Redis does not know is loaded and the pipeline sent once more; so is a pipeline
    /// whose connection (opened before) broke. Throws RedisError when Redis cannot be reached or the
    /// connection breaks again. Every pipeline sent must therefore be safe to repeat.
    std::vector<RedisValue> Pipeline(const std::vector<RedisCommand>& commands);
    /// One command.
    RedisValue Run(const RedisCommand& command);

private:
    struct CloseContext
    {
        void operator()(redisContext* context) const;
    };

    void Open();
    std::vector<RedisValue> Send(const std::vector<RedisCommand>& commands);
    [[noreturn]] void Fail(const std::string& what);

    std::string m_host;
    int m_port;
    std::chrono::milliseconds m_timeout;
    std::unique_ptr<redisContext, CloseContext> m_context;
};

} // namespace pv::server
