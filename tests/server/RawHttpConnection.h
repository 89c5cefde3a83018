#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pv::server::test
{

/// A response as read off the wire.
struct RawResponse
{
    int status = 0;                            ///< 0 when no complete response arrived
    std::map<std::string, std::string> fields; ///< header fields, names in lower case (last one wins)
    std::string body;                          ///< body bytes as sent (Content-Length framing)

    /// The field's value, or "" when absent (name in any case).
    std::string Field(const std::string& name) const;
};

/// A plain loopback TCP connection that sends bytes exactly as given, so tests can speak malformed,
/// ambiguous or slow HTTP. Reads wait at most the given time-out.
class RawHttpConnection
{
public:
    explicit RawHttpConnection(int port, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    ~RawHttpConnection();
    RawHttpConnection(const RawHttpConnection&) = delete;
    RawHttpConnection& operator=(const RawHttpConnection&) = delete;
    RawHttpConnection(RawHttpConnection&& other) noexcept;

    /// Whether the connection was made and is not known to be closed.
    bool Open() const { return m_fd >= 0; }
    /// Sends all bytes; false when the peer closed or reset the connection.
    bool Send(std::string_view bytes);
    /// Reads one response (status line, fields and, when withBody, the Content-Length body); empty when the
    /// connection ended or the time-out passed first.
    std::optional<RawResponse> Read(bool withBody = true);
    /// True when bytes (or the end of the stream) are waiting to be read.
    bool Pending() const;
    /// True when the peer closed the connection (end of stream or reset) within the time-out.
    bool WaitClosed();

    /// Sends one request and reads its response on a fresh connection.
    static std::optional<RawResponse> Exchange(int port, std::string_view request);

private:
    bool Fill();

    int m_fd = -1;
    std::string m_buffer;
};

} // namespace pv::server::test
