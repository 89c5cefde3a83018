#include "tests/server/RedisProcess.h"

#include "server/redis/RedisConnection.h"
#include "server/redis/RedisError.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pv::server::test
{

int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

RedisProcess::RedisProcess()
{
    m_dir = std::filesystem::temp_directory_path() /
            ("pv_redis_" + std::to_string(::getpid()) + "_" + std::to_string(FreePort()));
    std::filesystem::create_directories(m_dir);
    const int port = FreePort();
    const std::string portText = std::to_string(port);
    const std::string dir = m_dir.string();
    const std::string logFile = (m_dir / "redis.log").string();
    m_pid = ::fork();
    if (m_pid == 0)
    {
        ::execlp("redis-server", "redis-server", "--port", portText.c_str(), "--bind", "127.0.0.1", "--save",
                 "", "--appendonly", "no", "--dir", dir.c_str(), "--logfile", logFile.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (m_pid < 0)
        return;
    RedisConnection probe("127.0.0.1", port, std::chrono::milliseconds(200));
    for (int i = 0; i < 200; ++i)
    {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
        {
            m_pid = -1; // exited: redis-server missing or the port was taken
            return;
        }
        try
        {
            if (probe.Run(RedisCommand::Plain({"PING"})).text == "PONG")
            {
                m_port = port;
                return;
            }
        }
        catch (const RedisError&)
        {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

RedisProcess::~RedisProcess()
{
    if (m_pid > 0)
    {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

RedisProcess& RedisProcess::Shared()
{
    static RedisProcess redis;
    return redis;
}

std::string RedisProcess::UniquePrefix()
{
    static std::atomic<int> counter{0};
    return "t" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ":";
}

} // namespace pv::server::test
