/*
 * Parses the address of Redis and lends connections for single pipelines. The connections are only
 * created up front; each one connects when its first pipeline is sent.
 */
#include "server/redis/RedisPool.h"

#include <charconv>
#include <stdexcept>

namespace pv::server
{

RedisSettings RedisSettings::FromAddress(const std::string& address)
{
    std::string rest = address;
    if (rest.starts_with("redis://"))
        rest = rest.substr(8);
    if (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    RedisSettings settings;
    const auto colon = rest.rfind(':');
    settings.host = colon == std::string::npos ? rest : rest.substr(0, colon);
    // Without a colon the default port stays.
    if (colon != std::string::npos)
    {
        const std::string port = rest.substr(colon + 1);
        int value = 0;
        const auto [ptr, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        // The ptr test refuses trailing characters, as in "6379x"; an empty port fails through ec.
        if (ec != std::errc() || ptr != port.data() + port.size() || value < 1 || value > 65535)
            throw std::invalid_argument("--redis: bad port in '" + address + "'");
        settings.port = value;
    }
    if (settings.host.empty())
        throw std::invalid_argument("--redis: expected redis://HOST:PORT, got '" + address + "'");
    return settings;
}

RedisPool::RedisPool(RedisSettings settings) : m_settings(std::move(settings))
{
    // The factory reads m_settings because the parameter has been moved from; m_settings is
    // declared before m_pool and so is ready here.
    m_pool.Fill(
        m_settings.connections, [this]
        { return std::make_unique<RedisConnection>(m_settings.host, m_settings.port, m_settings.timeout); });
}

std::vector<RedisValue> RedisPool::Pipeline(const std::vector<RedisCommand>& commands)
{
    // Held until the return, so the replies are read before the loan ends.
    const auto connection = m_pool.Lend();
    return connection->Pipeline(commands);
}

RedisValue RedisPool::Run(const RedisCommand& command)
{
    return std::move(Pipeline({command}).front());
}

} // namespace pv::server
