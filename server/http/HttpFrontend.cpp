/*
 * Turns each request into a reply and keeps the records about it. On a worker, Handle passes the
 * request to Dispatch, which picks an endpoint by method and path, and then Finish adds the
 * headers common to all replies; Refuse builds replies for requests that never get that far. Once
 * a reply is sent or has failed, Finished feeds the metrics and the log. Several threads run this
 * code at once, and the one value it changes itself while serving, the time of the last logged
 * refusal, is atomic.
 */
#include "server/http/HttpFrontend.h"

#include "server/app/CommandHandler.h"
#include "server/app/Log.h"
#include "server/app/Metrics.h"

#include "server/http/HttpServer.h"

#include <chrono>
#include <ctime>

namespace pv::server
{
namespace
{
// Integer microseconds become milliseconds with three decimals, so no precision is lost: 1234
// gives "1.234" and 50 gives "0.050".
std::string Milliseconds(std::chrono::microseconds elapsed)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(elapsed.count()) / 1000.0);
    return text;
}

/// Which limit a 429 came from, by its reason.
const char* LimitOf(const std::string& note)
{
    // The label depends on the wording of the reason: "address rate limit" from Dispatch has no
    // "account" in it and counts as "address". Rewording a 429 reason can therefore move it to the
    // other counter.
    return note.find("account") != std::string::npos ? "account" : "address";
}
} // namespace

// The limiter and the CORS policy read m_settings, not the parameter, which has been moved from by
// then. This relies on m_settings being declared ahead of them in the class, since members are
// initialized in declaration order.
HttpFrontend::HttpFrontend(CommandHandler& handler, const Clock& clock, HttpSettings settings,
                           HealthCheck health, Metrics& metrics, MetricsText moreMetrics)
    : m_handler(handler), m_clock(clock), m_settings(std::move(settings)), m_health(std::move(health)),
      m_metrics(metrics), m_moreMetrics(std::move(moreMetrics)),
      m_ipLimiter(m_settings.ipRate, m_settings.ipBurst), m_cors(m_settings.corsOrigin)
{
    if (!m_settings.staticDir.empty())
        m_static.emplace(m_settings.staticDir);
}

// The server's threads call back into this object, so they have to end before any member is
// destroyed.
HttpFrontend::~HttpFrontend()
{
    Stop();
}

// HTTP wants this fixed form in GMT with English names and two-digit fields, so day 5 prints as
// "05". The name tables keep it independent of the process locale, and gmtime_r fills a local tm
// because several threads build dates at the same time.
std::string HttpFrontend::DateHeader() const
{
    const std::time_t t = std::chrono::system_clock::to_time_t(m_clock.Now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday], tm.tm_mday,
                  kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

// The body is copied unchanged and labelled gzip, so whoever fills a CommandReply has to compress
// it first. This covers errors as well, since they take the same path.
HttpReply HttpFrontend::FromCommand(const CommandReply& command)
{
    HttpReply reply;
    reply.status = command.status;
    reply.headers.Set("Content-Type", "application/json");
    reply.headers.Set("Content-Encoding", "gzip");
    reply.headers.Set("Cache-Control", "no-store");
    // The envelope headers mark success, so a client can tell a result from an error by their
    // presence.
    if (command.status == 200)
    {
        reply.headers.Set("PDO-ERRORCODE", "00000");
        reply.headers.Set("PDO-DATAROWS", std::to_string(command.rows));
    }
    if (command.status == 429 || command.status == 503)
        reply.headers.Set("Retry-After", "1");
    reply.body = command.body;
    reply.command = command.command;
    reply.note = command.note;
    reply.rows = command.rows;
    return reply;
}

// Runs once on each finished reply, from Handle or Refuse, whichever endpoint made it. An endpoint
// need not set Date itself, and a value it did set would be replaced.
void HttpFrontend::Finish(HttpReply& reply) const
{
    reply.headers.Set("Date", DateHeader());
    m_cors.Apply(reply);
}

// Bypasses Dispatch, so a refusal neither spends rate-limit allowance nor reaches the command
// handler.
HttpReply HttpFrontend::Refuse(int status, const std::string& reason) const
{
    HttpReply reply = FromCommand(CommandReply::Error(status, reason));
    Finish(reply);
    return reply;
}

HttpReply HttpFrontend::Health() const
{
    // With no check configured the server counts as healthy. Otherwise the text of the problem
    // becomes the body of the 503.
    const std::string problem = m_health ? m_health() : std::string();
    HttpReply reply;
    reply.status = problem.empty() ? 200 : 503;
    reply.headers.Set("Content-Type", "text/plain");
    reply.body = problem.empty() ? "ok\n" : problem + "\n";
    reply.command = "health";
    return reply;
}

// Never runs the health check, so it stays 200 while Health answers 503: the process is up even if
// something it needs is not. Both are counted under the command "health".
HttpReply HttpFrontend::Live()
{
    HttpReply reply;
    reply.headers.Set("Content-Type", "text/plain");
    reply.body = "ok\n";
    reply.command = "health";
    return reply;
}

HttpReply HttpFrontend::MetricsReply() const
{
    HttpReply reply;
    reply.headers.Set("Content-Type", "text/plain; version=0.0.4");
    reply.headers.Set("Cache-Control", "no-store");
    reply.body = m_metrics.Text();
    // The connection count belongs to the server, so it is read here at request time; before Start
    // there is no server and the gauge is 0. The text ends in a newline because more metric lines
    // may follow directly.
    reply.body += "# HELP pv_open_connections Connections open now.\n# TYPE pv_open_connections gauge\n"
                  "pv_open_connections " +
                  std::to_string(m_server ? m_server->OpenConnections() : 0) + "\n";
    if (m_moreMetrics)
        reply.body += m_moreMetrics();
    reply.command = "metrics";
    return reply;
}

HttpReply HttpFrontend::Dispatch(const HttpRequest& request)
{
    const std::string& method = request.method;
    // Answered ahead of the limiter, so preflights do not use up the address's allowance for the
    // requests that follow them.
    if (method == "OPTIONS")
        return m_cors.Preflight();
    // Everything below costs allowance, including health and metrics probes.
    if (!m_ipLimiter.Allow(request.peer))
        return FromCommand(CommandReply::Error(429, "address rate limit"));
    if (request.path == kCommandPath)
    {
        if (method == "POST")
            return FromCommand(m_handler.Handle(request.body, request.peer));
        return FromCommand(CommandReply::Error(405, "use POST"));
    }
    if (request.path == kTimePath)
    {
        if (method == "POST" || method == "GET")
            return FromCommand(m_handler.ServerTime());
        return FromCommand(CommandReply::Error(405, "method not allowed"));
    }
    // These three match GET alone. Another method falls through to the pages and static files, so
    // a POST to /healthz ends as 405 with a static folder and as 404 without one, unless a page
    // claims it.
    if (request.path == kHealthPath && method == "GET")
        return Health();
    if (request.path == kMetricsPath && method == "GET")
        return MetricsReply();
    if (request.path == kLivePath && method == "GET")
        return Live();
    // An empty result means the path is not a page, and the search goes on.
    if (m_pages)
        if (std::optional<HttpReply> page = m_pages(request))
            return std::move(*page);
    if (m_static)
    {
        if (method != "GET")
            return FromCommand(CommandReply::Error(405, "method not allowed"));
        // Without an Accept-Encoding header the file is requested uncompressed.
        const std::string* encoding = request.headers.Find("Accept-Encoding");
        return m_static->Serve(request.path, encoding && StaticFiles::AcceptsGzip(*encoding));
    }
    return FromCommand(CommandReply::Error(404, "not found"));
}

// The layer above requires that this does not throw, so a standard exception becomes a 500. Its
// text goes to the log, while the client sees just "internal error". Finish comes after the try
// block so that the 500 carries Date and CORS headers too.
HttpReply HttpFrontend::Handle(const HttpRequest& request)
{
    HttpReply reply;
    try
    {
        reply = Dispatch(request);
    }
    catch (const std::exception& e)
    {
        Log::Write("internal error path=" + Log::Quote(request.path) + " error=" + Log::Quote(e.what()));
        reply = FromCommand(CommandReply::Error(500, "internal error"));
    }
    Finish(reply);
    return reply;
}

// The flag true marks text to be quoted, which keeps a request's own spaces or line breaks from
// forging log fields. The numbers are made here and need no quoting.
void HttpFrontend::Finished(const HttpRequest& request, const HttpReply& reply,
                            std::chrono::microseconds elapsed)
{
    m_metrics.CountRequest(reply.command, reply.status, elapsed);
    if (reply.status == 429)
        m_metrics.CountRateLimited(LimitOf(reply.note));
    std::vector<Log::Field> fields = {{"method", request.method, true},
                                      {"path", request.path, true},
                                      {"status", std::to_string(reply.status)},
                                      {"cmd", reply.command, true},
                                      {"rows", std::to_string(reply.rows)},
                                      {"ms", Milliseconds(elapsed)},
                                      {"peer", request.peer, true}};
    if (!reply.note.empty())
        fields.push_back({"note", reply.note, true});
    Log::Event("request", fields);
}

void HttpFrontend::ConnectionRefused(const char* reason)
{
    m_metrics.CountRefusedConnection(reason);
    // A flood is refused by the thousand: one line a second tells of it.
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    std::int64_t last = m_lastRefusalLog.load();
    // If two threads both read 499 in second 500, one exchange succeeds and logs; the other fails
    // because the stored value is already 500. Refusals later in that second stop at the first
    // test. The metric above still counts each one.
    if (now > last && m_lastRefusalLog.compare_exchange_strong(last, now))
        Log::Write(std::string("connection refused reason=") + reason);
}

int HttpFrontend::Start()
{
    // The server gets its own copy of the settings, so a connection limit it lowers does not show
    // in m_settings here. The pointer is set before serving begins, because MetricsReply reads it
    // from worker threads.
    m_server = std::make_unique<HttpServer>(*this, m_settings);
    m_port = m_server->Start();
    return m_port;
}

// The server object is kept after stopping, so its connection count stays readable and a second
// call simply returns from the server's own check.
void HttpFrontend::Stop()
{
    if (m_server)
        m_server->Stop();
}

} // namespace pv::server
