#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace pv::server::test
{

/// A private redis-server for tests: on a free loopback port, without persistence, in a folder of its own;
/// stopped (the process this object started, and only it) at destruction.
class RedisProcess
{
public:
    /// Starts it; Port() is 0 when redis-server is missing or did not come up.
    RedisProcess();
    ~RedisProcess();
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    int Port() const { return m_port; }
    /// "redis://127.0.0.1:PORT".
    std::string Address() const { return "redis://127.0.0.1:" + std::to_string(m_port); }

    /// One shared by every test of the binary, started on first use.
    static RedisProcess& Shared();
    /// A key prefix no other test uses.
    static std::string UniquePrefix();

private:
    std::filesystem::path m_dir;
    pid_t m_pid = -1;
    int m_port = 0;
};

/// A free TCP port on 127.0.0.1 at this moment.
int FreePort();

} // namespace pv::server::test
