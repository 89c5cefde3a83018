#pragma once

#include "server/app/Clock.h"
#include "server/http/CommandReply.h"
#include "server/http/RateLimiter.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib
{
class Server;
struct Response;
} // namespace httplib

namespace pv::server
{

class CommandHandler;

/// Settings of the HTTP side.
struct HttpSettings
{
    std::string host = "127.0.0.1";   ///< listen address
    int port = 8080;                  ///< listen port; 0 picks a free one
    int threads = 64;                 ///< worker threads; each keep-alive connection holds one while open
    int keepAliveMaxCount = 100;      ///< requests per connection before it is closed
    int keepAliveTimeoutSeconds = 5;  ///< idle time before a kept-alive connection is closed
    int readTimeoutSeconds = 5;       ///< time allowed for a request to arrive
    std::size_t maxBodyBytes = 16384; ///< larger bodies are refused with 413
    std::chrono::milliseconds maxQueueWait{2000}; ///< a connection that waited longer for a worker gets 503
    double ipRate = 50.0;                         ///< requests per second per peer address (0 = no limit)
    double ipBurst = 200.0;                       ///< requests a peer may make at once
};

/// The HTTP server: the command endpoint, the time endpoint and a health check, every reply with a Date
/// header and a gzip body that we compress ourselves and send with a fixed length (so the HTTP library's
/// own compression never applies), one log line per request.
class HttpFrontend
{
public:
    /// Health check: returns an empty text when healthy, otherwise the problem.
    using HealthCheck = std::function<std::string()>;

    HttpFrontend(CommandHandler& handler, const Clock& clock, HttpSettings settings, HealthCheck health);
    ~HttpFrontend();

    /// Binds and starts serving on a thread of its own; returns the port. Throws when the address cannot
    /// be bound.
    int Start();
    /// Stops accepting, lets running requests finish and joins the threads. Safe to call twice.
    void Stop();
    /// The bound port (after Start).
    int Port() const { return m_port; }

    static constexpr const char* kCommandPath = "/prism_volley/index.php";
    static constexpr const char* kTimePath = "/prism_volley/servertime.php";
    static constexpr const char* kHealthPath = "/healthz";

private:
    void Send(const CommandReply& reply, httplib::Response& res) const;
    std::string DateHeader() const;

    CommandHandler& m_handler;
    const Clock& m_clock;
    HttpSettings m_settings;
    HealthCheck m_health;
    RateLimiter m_ipLimiter;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
};

} // namespace pv::server
