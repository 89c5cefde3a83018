#pragma once

#include "server/app/Clock.h"
#include "server/http/CommandReply.h"
#include "server/http/CorsPolicy.h"
#include "server/http/HttpReply.h"
#include "server/http/HttpRequest.h"
#include "server/http/RateLimiter.h"
#include "server/http/StaticFiles.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace httplib
{
class Server;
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
    std::string corsOrigin;                       ///< Access-Control-Allow-Origin value; empty = no CORS
    std::string staticDir;                        ///< folder served to GET requests; empty = none
};

/// The HTTP server: the command endpoint, the time endpoint, a health check and, when configured, a folder
/// of static files and CORS headers. Every reply carries a Date header; command and time replies have a
/// gzip body that we compress ourselves. One log line per request.
class HttpFrontend
{
public:
    /// Health check: returns an empty text when healthy, otherwise the problem.
    using HealthCheck = std::function<std::string()>;

    /// Throws std::invalid_argument when the static folder does not exist.
    HttpFrontend(CommandHandler& handler, const Clock& clock, HttpSettings settings, HealthCheck health);
    ~HttpFrontend();

    /// Binds and starts serving on a thread of its own; returns the port. Throws when the address cannot
    /// be bound.
    int Start();
    /// Stops accepting, lets running requests finish and joins the threads. Safe to call twice.
    void Stop();
    /// The bound port (after Start).
    int Port() const { return m_port; }

    /// Answers one complete request (any thread).
    HttpReply Route(const HttpRequest& request);
    /// The reply of a request refused before it reached Route (framing, size, overload).
    HttpReply Refuse(int status, const std::string& reason) const;

    static constexpr const char* kCommandPath = "/prism_volley/index.php";
    static constexpr const char* kTimePath = "/prism_volley/servertime.php";
    static constexpr const char* kHealthPath = "/healthz";

private:
    HttpReply Dispatch(const HttpRequest& request);
    HttpReply Health() const;
    /// A command reply as sent: gzip body, the envelope on success, Retry-After on overload.
    static HttpReply FromCommand(const CommandReply& reply);
    void Finish(HttpReply& reply) const;
    std::string DateHeader() const;

    CommandHandler& m_handler;
    const Clock& m_clock;
    HttpSettings m_settings;
    HealthCheck m_health;
    RateLimiter m_ipLimiter;
    CorsPolicy m_cors;
    std::optional<StaticFiles> m_static;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
};

} // namespace pv::server
