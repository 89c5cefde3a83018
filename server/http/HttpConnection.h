#pragma once

#include "server/http/HttpReply.h"
#include "server/http/HttpRequest.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace pv::server
{

class HttpServer;

/// One client connection of HttpServer. Every member runs on the connection's I/O thread (its socket's
/// executor); a worker thread only runs the application and posts the reply back.
///
/// Life of a request: Idle (waiting for its first byte, no buffer held) -> Header -> Body -> Handling (on a
/// worker) -> Writing -> Idle again, or Lingering (dropping what still arrives after a last reply) and
/// closed. One deadline timer bounds each phase; see HttpSettings. At most one read and one write are
/// outstanding at any time.
class HttpConnection : public std::enable_shared_from_this<HttpConnection>
{
public:
    using Clock = std::chrono::steady_clock;

    HttpConnection(HttpServer& server, boost::asio::ip::tcp::socket socket, std::uint64_t id);
    ~HttpConnection();

    /// Starts waiting for the first request.
    void Start();
    /// The server is stopping: close now when idle, otherwise after the reply in progress.
    void BeginShutdown();
    /// Closes the connection at once.
    void Close();

private:
    enum class Phase
    {
        Idle,
        Header,
        Body,
        Handling,
        Writing,
        Lingering,
        Closed
    };
    using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;

    void WaitForRequest();
    void ReadSome();
    void OnRead(const boost::system::error_code& error, std::size_t bytes);
    void BeginRequest();
    /// Feeds buffered bytes to the parser, then reads more, refuses or dispatches.
    void Parse();
    /// Framing rules beyond the parser's; empty when the header is acceptable, else the refusal reason.
    std::optional<std::string> CheckFraming() const;
    void SendContinue();
    void Dispatch();
    void OnReply(HttpReply reply);
    void Refuse(int status, const std::string& reason);
    void Send(bool keepAlive);
    void OnWritten(const boost::system::error_code& error, bool keepAlive);
    void Linger();
    void Arm(Clock::time_point deadline);
    void OnDeadline();
    static std::string Serialize(const HttpReply& reply, bool keepAlive, bool http10, bool headOnly);

    HttpServer& m_server;
    boost::asio::ip::tcp::socket m_socket;
    boost::asio::steady_timer m_timer;
    std::uint64_t m_timerGeneration = 0;
    std::uint64_t m_id;
    std::string m_peer;

    Phase m_phase = Phase::Idle;
    boost::beast::flat_buffer m_buffer;
    std::optional<Parser> m_parser;
    bool m_headerChecked = false;
    Clock::time_point m_requestStart;
    int m_requests = 0;
    bool m_shuttingDown = false;
    bool m_keepAliveWanted = false;
    bool m_reading = false; ///< a read is outstanding (at most one at a time)
    bool m_writing = false; ///< a write is outstanding (at most one at a time)
    bool m_http10 = false;
    std::size_t m_lingerBytes = 0;

    HttpRequest m_request; ///< the request in progress (what has arrived of it)
    HttpReply m_reply;     ///< the reply being written
    std::string m_out;     ///< its bytes
};

} // namespace pv::server
