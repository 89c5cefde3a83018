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
    if (colon != std::string::npos)
    {
        const std::string port = rest.substr(colon + 1);
        int value = 0;
        const auto [ptr, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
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
    for (int i = 0; i < std::max(1, m_settings.connections); ++i)
        m_idle.push_back(
            std::make_unique<RedisConnection>(m_settings.host, m_settings.port, m_settings.timeout));
}

std::unique_ptr<RedisConnection> RedisPool::Acquire()
{
    std::unique_lock lock(m_mutex);
    m_free.wait(lock, [this] { return !m_idle.empty(); });
    auto connection = std::move(m_idle.back());
    m_idle.pop_back();
    return connection;
}

void RedisPool::Release(std::unique_ptr<RedisConnection> connection)
{
    {
        std::lock_guard lock(m_mutex);
        m_idle.push_back(std::move(connection));
    }
    m_free.notify_one();
}

std::vector<RedisValue> RedisPool::Pipeline(const std::vector<RedisCommand>& commands)
{
    auto connection = Acquire();
    try
    {
        auto replies = connection->Pipeline(commands);
        Release(std::move(connection));
        return replies;
    }
    catch (...)
    {
        Release(std::move(connection));
        throw;
    }
}

RedisValue RedisPool::Run(const RedisCommand& command)
{
    return std::move(Pipeline({command}).front());
}

} // namespace pv::server
