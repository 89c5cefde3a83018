/*
 * Serves one client socket as a state machine: wait idle, read header and body, hand the request
 * to a worker, write the reply, then wait again or linger and close. m_phase holds the current
 * step, and completion callbacks check it because a deadline or shutdown may have moved the
 * connection on before they run. Callbacks hold a shared pointer to the connection, which keeps it
 * alive while an operation is pending. One timer is armed anew for each step. A worker posts its
 * reply back to the socket's executor, and the connection's state is changed there.
 */
#include "server/http/HttpConnection.h"

#include "server/http/HttpServer.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/status.hpp>

#include <algorithm>
#include <array>

namespace pv::server
{
namespace
{
namespace net = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;

constexpr std::size_t kReadChunk = 8192;
constexpr std::size_t kLingerLimit = 256 * 1024; ///< bytes read and dropped after a refusal at most
constexpr auto kLingerTime = std::chrono::seconds(1);
constexpr auto kMinimumWriteTime = std::chrono::seconds(1);

int StatusOf(const error_code& error)
{
    if (error == http::error::header_limit)
        return 431;
    if (error == http::error::body_limit)
        return 413;
    return 400;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

/// Fields whose framing the layer owns: the application's values are not sent.
bool IsFramingField(std::string_view name)
{
    return HttpHeaders::SameName(name, "Content-Length") || HttpHeaders::SameName(name, "Connection") ||
           HttpHeaders::SameName(name, "Transfer-Encoding");
}
} // namespace

HttpConnection::HttpConnection(HttpServer& server, net::ip::tcp::socket socket, std::uint64_t id)
    : m_server(server), m_socket(std::move(socket)), m_timer(m_socket.get_executor()), m_id(id)
{
    error_code error;
    const auto endpoint = m_socket.remote_endpoint(error);
    // The peer may already be gone; "-" then stands for its address, and nothing is thrown out of
    // the constructor.
    m_peer = error ? std::string("-") : endpoint.address().to_string();
    m_socket.set_option(net::ip::tcp::no_delay(true), error); // a reply is one write: send it at once
    const HttpSettings& settings = m_server.Settings();
    // Bounds what one client can make the server hold: a full header, a full body and two read
    // chunks. With the limits 8192 and 16384 that is 40960 bytes.
    m_buffer.max_size(settings.maxHeaderBytes + settings.maxBodyBytes + 2 * kReadChunk);
}

// Runs when the last holder of the shared pointer lets go, which can be some time after Close.
HttpConnection::~HttpConnection()
{
    m_server.Unregister(m_id);
}

void HttpConnection::Start()
{
    WaitForRequest();
}

// Only an idle connection closes at once. In other phases the flag takes effect later: OnReply
// turns keep-alive off and WaitForRequest closes.
void HttpConnection::BeginShutdown()
{
    m_shuttingDown = true;
    if (m_phase == Phase::Idle)
        Close();
}

// Can be called repeatedly. Closing the socket aborts pending operations, but their callbacks
// still run and find Phase::Closed.
void HttpConnection::Close()
{
    if (m_phase == Phase::Closed)
        return;
    m_phase = Phase::Closed;
    error_code ignored;
    m_socket.close(ignored);
    m_timer.cancel();
}

// ---- deadlines ---------------------------------------------------------------------------------------

void HttpConnection::Arm(Clock::time_point deadline)
{
    // Setting a new expiry cancels the old wait, but cannot recall a callback already queued as
    // successful. The number exposes it: if the header deadline was armed as 4 and the body
    // deadline as 5, a late call from 4 does nothing.
    const std::uint64_t generation = ++m_timerGeneration;
    m_timer.expires_at(deadline);
    m_timer.async_wait(
        [self = shared_from_this(), generation](const error_code& error)
        {
            if (!error && generation == self->m_timerGeneration)
                self->OnDeadline();
        });
}

void HttpConnection::OnDeadline()
{
    switch (m_phase)
    {
    case Phase::Header:
    case Phase::Body:
        // Two async_write calls must not overlap on one socket, so no 408 can be sent at this
        // point.
        if (m_writing) // the interim 100 Continue is still going out
            Close();
        else
            Refuse(408, "request took too long");
        return;
    case Phase::Idle:
    case Phase::Handling:
    case Phase::Writing:
    case Phase::Lingering:
        // A worker still busy with the request is not interrupted; OnReply drops its reply later.
        Close();
        return;
    case Phase::Closed:
        return;
    }
}

// ---- reading -----------------------------------------------------------------------------------------

void HttpConnection::WaitForRequest()
{
    // State of the last request is cleared, but m_buffer is kept, since it may already hold the
    // start of the next one.
    m_phase = Phase::Idle;
    m_parser.reset();
    m_request = HttpRequest{};
    m_request.peer = m_peer;
    m_headerChecked = false;
    if (m_shuttingDown || m_server.Stopping())
    {
        Close();
        return;
    }
    // These bytes have left the socket, so waiting for it to become readable could last until the
    // idle time-out.
    if (m_buffer.size() > 0) // the next request was sent along with the last one
    {
        BeginRequest();
        Parse();
        return;
    }
    m_buffer.shrink_to_fit(); // an idle connection holds no buffer
    Arm(Clock::now() + std::chrono::seconds(m_server.Settings().keepAliveTimeoutSeconds));
    // Waits for readiness without supplying a buffer; ReadSome reserves one once there is
    // something to read. A client that hangs up also wakes this wait, and the read then reports
    // it.
    m_socket.async_wait(net::ip::tcp::socket::wait_read,
                        [self = shared_from_this()](const error_code& error)
                        {
                            if (self->m_phase != Phase::Idle)
                                return;
                            if (error)
                            {
                                self->Close();
                                return;
                            }
                            self->BeginRequest();
                            self->ReadSome();
                        });
}

void HttpConnection::BeginRequest()
{
    const HttpSettings& settings = m_server.Settings();
    m_phase = Phase::Header;
    // The header and body deadlines both count from here, so a client sending one byte at a time
    // gains no extra time.
    m_requestStart = Clock::now();
    m_parser.emplace();
    m_parser->header_limit(static_cast<std::uint32_t>(settings.maxHeaderBytes));
    m_parser->body_limit(settings.maxBodyBytes);
    // Lets one put call go on from the header into the body; without it the parser stops after the
    // header.
    m_parser->eager(true);
    Arm(m_requestStart + std::min(settings.headerTimeout, settings.requestTimeout));
}

void HttpConnection::ReadSome()
{
    // Tells Linger that a read is outstanding and the prepared part of m_buffer is still in use.
    m_reading = true;
    m_socket.async_read_some(m_buffer.prepare(kReadChunk),
                             [self = shared_from_this()](const error_code& error, std::size_t bytes)
                             { self->OnRead(error, bytes); });
}

void HttpConnection::OnRead(const error_code& error, std::size_t bytes)
{
    m_reading = false;
    switch (m_phase)
    {
    case Phase::Header:
    case Phase::Body:
        if (error)
        {
            Close(); // the client went away in the middle of its request
            return;
        }
        // Only here do received bytes join the buffer; in the other phases they stay uncommitted
        // and are overwritten or discarded.
        m_buffer.commit(bytes);
        Parse();
        return;
    case Phase::Lingering:
        m_lingerBytes += bytes; // read and dropped
        // The end of the stream arrives as an error too, so a client that closes ends the linger
        // early.
        if (error || m_lingerBytes > kLingerLimit)
            Close();
        else
            ReadSome();
        return;
    case Phase::Idle:
    case Phase::Handling:
    case Phase::Writing: // a refusal is going out: what arrives meanwhile is dropped
    case Phase::Closed:
        return;
    }
}

// Feeds buffered bytes to the parser until the request is refused, dispatched, or has to wait for
// a read or for the interim reply. OnRead, WaitForRequest and SendContinue all enter here, so it
// must cope with a header that was checked earlier.
void HttpConnection::Parse()
{
    for (;;)
    {
        error_code error;
        const std::size_t used = m_parser->put(m_buffer.data(), error);
        // Only what the parser took is removed: an incomplete line stays in the buffer and is
        // offered again with the bytes that follow.
        m_buffer.consume(used);
        if (error && error != http::error::need_more)
        {
            Refuse(StatusOf(error), error.message());
            return;
        }
        if (m_parser->is_header_done() && !m_headerChecked)
        {
            m_headerChecked = true;
            const auto& head = m_parser->get();
            m_request.method = std::string(head.method_string());
            m_request.target = std::string(head.target());
            m_request.path = m_request.target.substr(0, m_request.target.find('?'));
            // Copied as strings, because the request moves to a worker while the parser stays with
            // the connection.
            for (const auto& field : head)
                m_request.headers.Add(std::string(field.name_string()), std::string(field.value()));
            if (const auto reason = CheckFraming())
            {
                Refuse(400, *reason);
                return;
            }
            m_phase = Phase::Body;
            // Replaces the header deadline with the one for the whole request, still counted from
            // its first byte.
            Arm(m_requestStart + m_server.Settings().requestTimeout);
            // A client sending Expect may hold its body back until told to go on. When the body
            // has already arrived, the interim reply is skipped.
            const std::string* expect = m_request.headers.Find("Expect");
            if (!m_parser->is_done() && expect && HttpHeaders::SameName(Trimmed(*expect), "100-continue"))
            {
                SendContinue();
                return;
            }
        }
        if (m_parser->is_done())
        {
            Dispatch();
            return;
        }
        // The used == 0 test prevents an endless loop when the parser makes no progress but
        // reports no error.
        if (error == http::error::need_more || used == 0)
        {
            ReadSome();
            return;
        }
    }
}

// Refuses a request whose length could be read in two ways, because a proxy in front might choose
// the other reading and disagree on where the next request begins. Needs m_request.headers filled
// from the finished header.
std::optional<std::string> HttpConnection::CheckFraming() const
{
    const HttpHeaders& headers = m_request.headers;
    const auto& head = m_parser->get();
    // The version is coded as major times ten plus minor, so 11 is HTTP/1.1.
    if (head.version() != 10 && head.version() != 11)
        return "unsupported HTTP version";
    const std::size_t lengths = headers.Count("Content-Length");
    // A comma means several lengths folded into one field, such as "5, 5".
    if (lengths > 1 || (lengths == 1 && headers.Find("Content-Length")->find(',') != std::string::npos))
        return "more than one Content-Length";
    const std::size_t codings = headers.Count("Transfer-Encoding");
    if (codings > 0 && lengths > 0)
        return "both Content-Length and Transfer-Encoding";
    if (codings > 1 ||
        (codings == 1 && !HttpHeaders::SameName(Trimmed(*headers.Find("Transfer-Encoding")), "chunked")))
        return "unsupported Transfer-Encoding";
    return std::nullopt;
}

void HttpConnection::SendContinue()
{
    // Static, because the write reads these bytes after the function has returned.
    static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
    m_writing = true;
    net::async_write(m_socket, net::buffer(kContinue.data(), kContinue.size()),
                     [self = shared_from_this()](const error_code& error, std::size_t)
                     {
                         self->m_writing = false;
                         if (self->m_phase == Phase::Closed)
                             return;
                         if (error)
                         {
                             self->Close();
                             return;
                         }
                         // Goes back to Parse and not to ReadSome, since part of the body may
                         // already be in the buffer.
                         self->Parse();
                     });
}

// ---- handling ----------------------------------------------------------------------------------------

void HttpConnection::Dispatch()
{
    m_phase = Phase::Handling;
    m_request.body = std::move(m_parser->get().body());
    // This is the client's wish alone; OnReply combines it with the server's own conditions.
    m_keepAliveWanted = m_parser->keep_alive();
    m_http10 = m_parser->get().version() == 10;
    const auto queuedAt = Clock::now();
    m_server.RunOnWorker(
        [self = shared_from_this(), request = std::move(m_request), queuedAt]() mutable
        {
            HttpServer& server = self->m_server;
            HttpReply reply;
            // Both tests run when a worker picks the request up, so a long queue drains through
            // quick refusals. With a limit of 2000 ms, a request that waited 2100 ms gets 503 and
            // its command is not run.
            if (server.Stopping())
            {
                reply = server.Handler().Refuse(503, "shutting down");
            }
            else if (Clock::now() - queuedAt > server.Settings().maxQueueWait)
            {
                reply = server.Handler().Refuse(503, "overloaded");
                // OnReply reads this field to turn keep-alive off; Serialize then leaves it out
                // and writes its own Connection line.
                reply.headers.Set("Connection", "close");
            }
            else
            {
                reply = server.Handler().Handle(request);
            }
            // Fetched first, because self is moved into the lambda in the same call and the order
            // of argument evaluation is not fixed.
            const auto executor = self->m_socket.get_executor();
            net::post(
                executor,
                [self = std::move(self), request = std::move(request), reply = std::move(reply)]() mutable
                {
                    self->m_request = std::move(request);
                    self->OnReply(std::move(reply));
                });
        });
}

void HttpConnection::OnReply(HttpReply reply)
{
    if (m_phase != Phase::Handling)
        return; // closed in the meantime (time-out or shutdown)
    m_reply = std::move(reply);
    const std::string* connection = m_reply.headers.Find("Connection");
    // m_requests counts replies already sent, hence the + 1 for this one: with a maximum of 100,
    // the hundredth reply finds 99 + 1 < 100 false and closes.
    const bool keepAlive = m_keepAliveWanted && !m_shuttingDown && !m_server.Stopping() &&
                           m_requests + 1 < m_server.Settings().keepAliveMaxCount &&
                           !(connection && HttpHeaders::SameName(*connection, "close"));
    Send(keepAlive);
}

// Answers without a worker. The rest of the request may still be unread, so the connection cannot
// carry another one and keep-alive is off.
void HttpConnection::Refuse(int status, const std::string& reason)
{
    m_reply = m_server.Handler().Refuse(status, reason);
    Send(false);
}

// ---- writing -----------------------------------------------------------------------------------------

std::string HttpConnection::Serialize(const HttpReply& reply, bool keepAlive, bool http10, bool headOnly)
{
    // Replies with 204 or 304 have no body, so Content-Length is left out as well.
    const bool bodyless = reply.status == 204 || reply.status == 304;
    std::string out;
    out.reserve(256 + reply.body.size());
    out += "HTTP/1.1 ";
    out += std::to_string(reply.status);
    out += ' ';
    const auto reason = http::obsolete_reason(static_cast<http::status>(reply.status));
    out.append(reason.data(), reason.size());
    out += "\r\n";
    for (const auto& [name, value] : reply.headers.Fields())
    {
        // A line break inside a name or value would start a new header line, so such a field is
        // dropped whole.
        if (IsFramingField(name) || HasLineBreak(name) || HasLineBreak(value))
            continue;
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
    if (!bodyless)
        out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    // HTTP/1.1 keeps connections open by default and needs no line for it; an HTTP/1.0 client must
    // be told.
    if (!keepAlive)
        out += "Connection: close\r\n";
    else if (http10)
        out += "Connection: keep-alive\r\n";
    out += "\r\n";
    // A HEAD reply keeps the Content-Length of the body it leaves out.
    if (!bodyless && !headOnly)
        out += reply.body;
    return out;
}

void HttpConnection::Send(bool keepAlive)
{
    m_phase = Phase::Writing;
    // Kept in a member, because async_write needs the bytes until it completes.
    m_out = Serialize(m_reply, keepAlive, m_http10, m_request.method == "HEAD");
    // When a 408 is sent the request deadline has already passed and would fire at once, so the
    // write gets at least kMinimumWriteTime.
    Arm(std::max(m_requestStart + m_server.Settings().requestTimeout, Clock::now() + kMinimumWriteTime));
    m_writing = true;
    net::async_write(m_socket, net::buffer(m_out),
                     [self = shared_from_this(), keepAlive](const error_code& error, std::size_t)
                     {
                         self->m_writing = false;
                         self->OnWritten(error, keepAlive);
                     });
}

void HttpConnection::OnWritten(const error_code& error, bool keepAlive)
{
    if (m_phase == Phase::Closed)
        return;
    // Called before the reply and request are cleared, and also when the write failed. The time
    // runs from the request's first byte to the end of the write.
    m_server.Handler().Finished(
        m_request, m_reply,
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_requestStart));
    m_out.clear();
    m_reply = HttpReply{};
    if (error)
    {
        Close();
        return;
    }
    ++m_requests;
    if (keepAlive)
        WaitForRequest();
    else
        Linger();
}

void HttpConnection::Linger()
{
    // Closing with unread bytes would reset the connection and could destroy the reply before the client
    // read it: stop sending, then read and drop what is still coming, for a short while.
    error_code ignored;
    m_socket.shutdown(net::ip::tcp::socket::shutdown_send, ignored);
    m_phase = Phase::Lingering;
    m_parser.reset();
    m_lingerBytes = 0;
    Arm(Clock::now() + kLingerTime);
    if (!m_reading) // a read still running (a refusal cut a request short) continues as the first drop
    {
        // Done only with no read outstanding, since a running read still writes into this buffer.
        m_buffer.clear();
        ReadSome();
    }
}

} // namespace pv::server
