#pragma once

#include "server/app/Clock.h"
#include "server/http/CommandReply.h"
#include "server/http/CorsPolicy.h"
#include "server/http/HttpHandler.h"
#include "server/http/HttpSettings.h"
#include "server/http/RateLimiter.h"
#include "server/http/StaticFiles.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pv::server
{

class CommandHandler;
class HttpServer;
class Metrics;

/// The application side of HTTP: the command endpoint, the time endpoint, a health check, the operators'
/// metrics and, when
/// configured, a folder of static files and CORS headers, served by an HttpServer. Every reply carries a
/// Date header; command and time replies have a gzip body that we compress ourselves. One log line per
/// request, every value taken from the request quoted.
class HttpFrontend final : public HttpHandler
{
public:
    /// Health check: returns an empty text when healthy, otherwise the problem.
    using HealthCheck = std::function<std::string()>;
    /// More lines for /metrics (gauges of the application), in the Prometheus text format.
    using MetricsText = std::function<std::string()>;

    /// Public pages: the reply for a path they own, empty for any other.
    using Pages = std::function<std::optional<HttpReply>(const HttpRequest&)>;

    /// Throws std::invalid_argument when the static folder does not exist.
    HttpFrontend(CommandHandler& handler, const Clock& clock, HttpSettings settings, HealthCheck health,
                 Metrics& metrics, MetricsText moreMetrics = {});
    ~HttpFrontend() override;

    /// Binds and starts serving; returns the port. Throws when the address cannot be bound.
    int Start();
    /// Serves public pages ahead of the static files; set before Start.
    void SetPages(Pages pages) { m_pages = std::move(pages); }
    /// Stops accepting, lets requests in progress finish within the grace period. Safe to call twice.
    void Stop();
    /// The bound port (after Start).
    int Port() const { return m_port; }

    HttpReply Handle(const HttpRequest& request) override;
    HttpReply Refuse(int status, const std::string& reason) const override;
    void Finished(const HttpRequest& request, const HttpReply& reply,
                  std::chrono::microseconds elapsed) override;
    void ConnectionRefused(const char* reason) override;

    static constexpr const char* kCommandPath = "/prism_volley/index.php";
    static constexpr const char* kTimePath = "/prism_volley/servertime.php";
    static constexpr const char* kHealthPath = "/healthz";
    static constexpr const char* kMetricsPath = "/metrics";
    static constexpr const char* kLivePath = "/livez";

private:
    HttpReply Dispatch(const HttpRequest& request);
    HttpReply Health() const;
    HttpReply MetricsReply() const;
    static HttpReply Live();
    /// A command reply as sent: gzip body, the envelope on success, Retry-After on overload.
    static HttpReply FromCommand(const CommandReply& reply);
    void Finish(HttpReply& reply) const;
    std::string DateHeader() const;

    CommandHandler& m_handler;
    const Clock& m_clock;
    HttpSettings m_settings;
    HealthCheck m_health;
    Metrics& m_metrics;
    MetricsText m_moreMetrics;
    std::atomic<std::int64_t> m_lastRefusalLog{0}; ///< steady seconds of the last refusal logged
    RateLimiter m_ipLimiter;
    CorsPolicy m_cors;
    std::optional<StaticFiles> m_static;
    Pages m_pages;
    std::unique_ptr<HttpServer> m_server;
    int m_port = 0;
};

} // namespace pv::server
