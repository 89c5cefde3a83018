/*
 * Speaks HTTP/1.x over a blocking loopback socket. Received bytes collect in one buffer: a
 * response is cut from its front, and whatever follows stays for the next read, which is how
 * pipelined replies come apart. A descriptor of -1 marks a connection that was never made or was
 * moved away, and sending on it fails at once.
 */
#include "tests/server/RawHttpConnection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace pv::server::test
{
namespace
{
// Only ASCII letters change, whatever the locale: 'A' (65) becomes 'a' (97).
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return text;
}
} // namespace

std::string RawResponse::Field(const std::string& name) const
{
    const auto it = fields.find(Lower(name));
    return it == fields.end() ? std::string() : it->second;
}

RawHttpConnection::RawHttpConnection(int port, std::chrono::milliseconds timeout)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_fd < 0)
        return;
    // The limit holds for each single recv or send, not for a whole response; 1500 ms becomes 1 s
    // and 500000 us.
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    const int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    {
        ::close(m_fd);
        m_fd = -1;
    }
}

RawHttpConnection::~RawHttpConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

RawHttpConnection::RawHttpConnection(RawHttpConnection&& other) noexcept
    : m_fd(other.m_fd), m_buffer(std::move(other.m_buffer))
{
    // Otherwise both destructors would close the same descriptor, for example when a vector of
    // connections grows.
    other.m_fd = -1;
}

bool RawHttpConnection::Send(std::string_view bytes)
{
    while (m_fd >= 0 && !bytes.empty())
    {
        // A closed peer must give an error here, not a SIGPIPE that ends the test process. The
        // call may take only part of the bytes, so the loop goes on with the rest.
        const ssize_t sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return m_fd >= 0;
}

bool RawHttpConnection::Fill()
{
    if (m_fd < 0)
        return false;
    char chunk[16384];
    const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
    if (got <= 0)
        return false;
    m_buffer.append(chunk, static_cast<std::size_t>(got));
    return true;
}

std::optional<RawResponse> RawHttpConnection::Read(bool withBody)
{
    std::size_t end = 0;
    while ((end = m_buffer.find("\r\n\r\n")) == std::string::npos)
        if (!Fill())
            return std::nullopt;
    RawResponse response;
    const std::string head = m_buffer.substr(0, end);
    m_buffer.erase(0, end + 4);
    std::size_t lineEnd = head.find("\r\n");
    const std::string statusLine = head.substr(0, lineEnd);
    if (statusLine.size() < 12 || !statusLine.starts_with("HTTP/1."))
        return std::nullopt;
    // In "HTTP/1.1 200" the code starts at index 9 and ends at 11, hence the minimum of 12
    // characters above.
    response.status = std::atoi(statusLine.c_str() + 9);
    while (lineEnd != std::string::npos)
    {
        const std::size_t next = head.find("\r\n", lineEnd + 2);
        const std::string line =
            head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
        lineEnd = next;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ')
            value.erase(0, 1);
        response.fields[Lower(line.substr(0, colon))] = value;
    }
    if (!withBody)
        return response;
    // Without a Content-Length, as is usual for an interim 100, atoll gets an empty text and gives
    // 0, so no body is waited for.
    const std::size_t length = static_cast<std::size_t>(std::atoll(response.Field("Content-Length").c_str()));
    while (m_buffer.size() < length)
        if (!Fill())
            return std::nullopt;
    response.body = m_buffer.substr(0, length);
    m_buffer.erase(0, length);
    return response;
}

bool RawHttpConnection::Pending() const
{
    if (!m_buffer.empty())
        return true;
    char byte = 0;
    // Peeking leaves the byte for the next Read, and MSG_DONTWAIT returns at once. An end of
    // stream or an error counts as pending too; only "nothing there yet" does not.
    const ssize_t got = ::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got > 0 || got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// Discards what still arrives until the stream ends, so replies must be read before this call. The
// time-out starts again with each recv.
bool RawHttpConnection::WaitClosed()
{
    while (m_fd >= 0)
    {
        char chunk[4096];
        const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return true;
        if (got < 0 && errno != EINTR)
            return false; // time-out
    }
    return true;
}

std::optional<RawResponse> RawHttpConnection::Exchange(int port, std::string_view request)
{
    RawHttpConnection connection(port);
    if (!connection.Send(request))
        return std::nullopt;
    return connection.Read();
}

} // namespace pv::server::test
