#pragma once

#include <string>

namespace pv::server
{

/// A Lua script that Redis runs atomically, called by its SHA-1 (EVALSHA) so that only its name travels
/// with each call; a Redis that does not know it (restarted, flushed) is given it again.
class RedisScript
{
public:
    explicit RedisScript(std::string source);

    /// The script text.
    const std::string& Source() const { return m_source; }
    /// SHA-1 of the text in hexadecimal, the name Redis knows it by.
    const std::string& Sha() const { return m_sha; }

private:
    std::string m_source;
    std::string m_sha;
};

} // namespace pv::server
