#include "server/http/HttpFrontend.h"

#include "server/app/CommandHandler.h"
#include "server/app/Log.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <httplib.h>
#include <optional>
#include <stdexcept>

namespace pv::server
{
namespace
{
/// What the log line of the request being served on this thread needs.
struct RequestTrace
{
    std::chrono::steady_clock::time_point start;
    bool started = false;
    bool replied = false;
    std::string command;
    std::string note;
    int rows = 0;
};
thread_local RequestTrace t_trace;

/// When the connection now being served was accepted; cleared once its first request was looked at.
thread_local std::optional<std::chrono::steady_clock::time_point> t_acceptedAt;

/// The worker pool, remembering for each connection when it was queued: every worker stays with one
/// keep-alive connection, so at overload new connections wait in the queue, and one that waited too long is
/// answered 503 at once instead of being served late.
class TimedThreadPool final : public httplib::TaskQueue
{
public:
    explicit TimedThreadPool(std::size_t threads) : m_pool(threads) {}

    void enqueue(std::function<void()> fn) override
    {
        const auto queuedAt = std::chrono::steady_clock::now();
        m_pool.enqueue(
            [fn = std::move(fn), queuedAt]
            {
                t_acceptedAt = queuedAt;
                fn();
                t_acceptedAt.reset();
            });
    }
    void shutdown() override { m_pool.shutdown(); }

private:
    httplib::ThreadPool m_pool;
};

void BeginTrace()
{
    t_trace = RequestTrace{};
    t_trace.start = std::chrono::steady_clock::now();
    t_trace.started = true;
}

std::string FormatLatency()
{
    if (!t_trace.started)
        return "-";
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                          t_trace.start)
                        .count();
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(us) / 1000.0);
    return text;
}

HttpRequest FromLibrary(const httplib::Request& req)
{
    HttpRequest request;
    request.method = req.method;
    request.target = req.target;
    request.path = req.target.substr(0, req.target.find('?'));
    for (const auto& [name, value] : req.headers)
        request.headers.Add(name, value);
    request.body = req.body;
    request.peer = req.remote_addr;
    return request;
}

void ToLibrary(const HttpReply& reply, httplib::Response& res)
{
    res.status = reply.status;
    std::string contentType = "application/octet-stream";
    for (const auto& [name, value] : reply.headers.Fields())
    {
        if (HttpHeaders::SameName(name, "Content-Type"))
            contentType = value;
        else
            res.set_header(name, value);
    }
    // A fixed-length provider: the library sends these bytes as they are and never compresses them.
    auto body = std::make_shared<const std::string>(reply.body);
    res.set_content_provider(body->size(), contentType,
                             [body](std::size_t offset, std::size_t length, httplib::DataSink& sink)
                             { return sink.write(body->data() + offset, length); });
    t_trace.replied = true;
    t_trace.command = reply.command;
    t_trace.note = reply.note;
    t_trace.rows = reply.rows;
}
} // namespace

HttpFrontend::HttpFrontend(CommandHandler& handler, const Clock& clock, HttpSettings settings,
                           HealthCheck health)
    : m_handler(handler), m_clock(clock), m_settings(std::move(settings)), m_health(std::move(health)),
      m_ipLimiter(m_settings.ipRate, m_settings.ipBurst), m_cors(m_settings.corsOrigin),
      m_server(std::make_unique<httplib::Server>())
{
    if (!m_settings.staticDir.empty())
        m_static.emplace(m_settings.staticDir);
}

HttpFrontend::~HttpFrontend()
{
    Stop();
}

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

HttpReply HttpFrontend::FromCommand(const CommandReply& command)
{
    HttpReply reply;
    reply.status = command.status;
    reply.headers.Set("Content-Type", "application/json");
    reply.headers.Set("Content-Encoding", "gzip");
    reply.headers.Set("Cache-Control", "no-store");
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

void HttpFrontend::Finish(HttpReply& reply) const
{
    reply.headers.Set("Date", DateHeader());
    m_cors.Apply(reply);
}

HttpReply HttpFrontend::Refuse(int status, const std::string& reason) const
{
    HttpReply reply = FromCommand(CommandReply::Error(status, reason));
    Finish(reply);
    return reply;
}

HttpReply HttpFrontend::Health() const
{
    const std::string problem = m_health ? m_health() : std::string();
    HttpReply reply;
    reply.status = problem.empty() ? 200 : 503;
    reply.headers.Set("Content-Type", "text/plain");
    reply.body = problem.empty() ? "ok\n" : problem + "\n";
    reply.command = "health";
    return reply;
}

HttpReply HttpFrontend::Dispatch(const HttpRequest& request)
{
    const std::string& method = request.method;
    if (method == "OPTIONS")
        return m_cors.Preflight();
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
    if (request.path == kHealthPath && method == "GET")
        return Health();
    if (m_static)
    {
        if (method != "GET")
            return FromCommand(CommandReply::Error(405, "method not allowed"));
        const std::string* encoding = request.headers.Find("Accept-Encoding");
        return m_static->Serve(request.path, encoding && StaticFiles::AcceptsGzip(*encoding));
    }
    return FromCommand(CommandReply::Error(404, "not found"));
}

HttpReply HttpFrontend::Route(const HttpRequest& request)
{
    HttpReply reply = Dispatch(request);
    Finish(reply);
    return reply;
}

int HttpFrontend::Start()
{
    httplib::Server& server = *m_server;
    const int threads = std::max(1, m_settings.threads);
    server.new_task_queue = [threads] { return new TimedThreadPool(static_cast<std::size_t>(threads)); };
    server.set_keep_alive_max_count(static_cast<std::size_t>(std::max(1, m_settings.keepAliveMaxCount)));
    server.set_keep_alive_timeout(m_settings.keepAliveTimeoutSeconds);
    server.set_read_timeout(m_settings.readTimeoutSeconds, 0);
    server.set_write_timeout(m_settings.readTimeoutSeconds, 0);
    server.set_payload_max_length(m_settings.maxBodyBytes);
    server.set_tcp_nodelay(true); // headers and body go out as two writes: no Nagle wait between them

    server.set_pre_routing_handler(
        [this](const httplib::Request&, httplib::Response& res)
        {
            BeginTrace();
            const auto acceptedAt = t_acceptedAt;
            t_acceptedAt.reset(); // later requests on the same connection were not queued
            if (acceptedAt && std::chrono::steady_clock::now() - *acceptedAt > m_settings.maxQueueWait)
            {
                res.set_header("Connection", "close");
                ToLibrary(Refuse(503, "overloaded"), res);
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
    const auto route = [this](const httplib::Request& req, httplib::Response& res)
    { ToLibrary(Route(FromLibrary(req)), res); };
    server.Get(".*", route);
    server.Post(".*", route);
    server.Put(".*", route);
    server.Patch(".*", route);
    server.Delete(".*", route);
    server.Options(".*", route);
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [this](const httplib::Request&, httplib::Response& res)
        {
            if (t_trace.replied)
                return httplib::Server::HandlerResponse::Unhandled;
            const int status = res.status;
            ToLibrary(Refuse(status, status == 413 ? "body too large" : "bad request"), res);
            return httplib::Server::HandlerResponse::Handled;
        }));
    server.set_exception_handler([this](const httplib::Request&, httplib::Response& res, std::exception_ptr)
                                 { ToLibrary(Refuse(500, "internal error"), res); });
    server.set_logger(
        [](const httplib::Request& req, const httplib::Response& res)
        {
            std::string line = "request " + req.method + " " + req.path +
                               " status=" + std::to_string(res.status) +
                               " cmd=" + (t_trace.command.empty() ? "-" : t_trace.command) +
                               " rows=" + std::to_string(t_trace.rows) + " ms=" + FormatLatency() +
                               " peer=" + req.remote_addr;
            if (!t_trace.note.empty())
                line += " note=\"" + t_trace.note + "\"";
            Log::Write(line);
            t_trace = RequestTrace{};
        });

    if (m_settings.port == 0)
    {
        m_port = server.bind_to_any_port(m_settings.host);
        if (m_port <= 0)
            throw std::runtime_error("cannot bind " + m_settings.host);
    }
    else
    {
        if (!server.bind_to_port(m_settings.host, m_settings.port))
            throw std::runtime_error("cannot bind " + m_settings.host + ":" +
                                     std::to_string(m_settings.port));
        m_port = m_settings.port;
    }
    auto ended = std::make_shared<std::atomic<bool>>(false);
    m_thread = std::thread(
        [&server, ended]
        {
            server.listen_after_bind();
            ended->store(true);
        });
    // stop() is only heard once the accept loop runs, so do not hand out a server that cannot be stopped.
    while (!server.is_running() && !ended->load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (ended->load())
    {
        m_thread.join();
        throw std::runtime_error("cannot serve on " + m_settings.host + ":" + std::to_string(m_port));
    }
    return m_port;
}

void HttpFrontend::Stop()
{
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace pv::server
