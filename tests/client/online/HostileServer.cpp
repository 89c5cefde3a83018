/*
 * Plays scripted HTTP replies over loopback sockets, so that a client can meet peers that stall,
 * drip or send too much. The builder functions turn a reply into a Script of writes and pauses,
 * and Set files it under a path. One thread accepts connections and gives each its own worker,
 * which reads the request, records the path, copies the script and plays it. A mutex guards the
 * scripts, the recorded paths and the worker list. Shutdown leaves one unread byte in a pipe that
 * the threads poll, then joins the acceptor before the workers.
 */
#include "tests/client/online/HostileServer.h"

#include "client/online/GzipDecoder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace hostile
{

namespace
{
// The header block is left open on purpose: each caller adds its framing header and the blank
// line, or never ends the block.
std::string Head(int status, const std::vector<std::pair<std::string, std::string>>& headers)
{
    std::string head = "HTTP/1.1 " + std::to_string(status) + " Scripted\r\n";
    for (const auto& [name, value] : headers)
    {
        head += name + ": " + value + "\r\n";
    }
    return head + "Connection: close\r\n";
}

std::string Hex(std::size_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%zx", value);
    return text;
}
} // namespace

Script Reply(int status, const std::vector<std::pair<std::string, std::string>>& headers,
             const std::string& body)
{
    return {{{Head(status, headers) + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body}}};
}

Script GzipReply(const std::string& text, const std::vector<std::pair<std::string, std::string>>& headers)
{
    return Reply(200, headers, GzipDecoder::Compress(text));
}

Script ChunkedReply(const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body,
                    const std::vector<std::pair<std::string, std::string>>& trailers)
{
    std::string bytes = Head(200, headers) + "Transfer-Encoding: chunked\r\n\r\n";
    // The chunk size is written in hex, so 614,400 bytes become "96000". The zero-size chunk ends
    // the body, the trailers follow it, and a last blank line closes the message. The body must
    // not be empty, since its own size line would then already end it.
    bytes += Hex(body.size()) + "\r\n" + body + "\r\n0\r\n";
    for (const auto& [name, value] : trailers)
    {
        bytes += name + ": " + value + "\r\n";
    }
    return {{{bytes + "\r\n"}}};
}

Script Stall()
{
    return {{}, true};
}

Script Trickle(std::size_t length, std::chrono::milliseconds every)
{
    Script script;
    script.writes.push_back(
        {Head(200, {}) + "Content-Length: " + std::to_string(length) + "\r\n\r\n", every});
    // One byte fewer than declared is sent: a length of 100,000 gives 99,999 writes, so the reply
    // never completes.
    for (std::size_t i = 0; i + 1 < length; ++i)
    {
        script.writes.push_back({"x", every});
    }
    script.holdOpen = true;
    return script;
}

Script HeaderDrip(std::chrono::milliseconds every)
{
    Script script;
    script.writes.push_back({"HTTP/1.1 200 Scripted\r\n", every});
    // The lines are finite but outlast the client: 10,000 at 100 ms take about 1,000 s. No blank
    // line follows.
    for (int i = 0; i < 10000; ++i)
    {
        script.writes.push_back({"X-Drip: " + std::to_string(i) + "\r\n", every});
    }
    script.holdOpen = true;
    return script;
}

HostileServer::HostileServer()
{
    if (::pipe(m_stopPipe) != 0)
    {
        throw std::runtime_error("pipe failed");
    }
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in the zeroed address is 0, so the system picks a free one and getsockname reads it
    // back.
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listen, 64) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        throw std::runtime_error("hostile server: no loopback port");
    }
    m_port = ntohs(address.sin_port);
    // Started last, because the loop uses the socket and the pipe at once.
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

HostileServer::~HostileServer()
{
    m_stopping = true;
    const char stop = 's';
    // Nobody reads this byte, so the pipe stays readable and wakes each thread that polls it,
    // however many there are.
    [[maybe_unused]] const auto written = ::write(m_stopPipe[1], &stop, 1);
    // Once the acceptor has ended, no worker can be added to the list taken below.
    m_acceptor.join();
    std::vector<std::thread> workers;
    {
        const std::lock_guard lock(m_mutex);
        // The workers are joined outside the lock, because one of them may still need the mutex to
        // record its request.
        workers.swap(m_workers);
    }
    for (std::thread& worker : workers)
    {
        worker.join();
    }
    ::close(m_listen);
    ::close(m_stopPipe[0]);
    ::close(m_stopPipe[1]);
}

std::string HostileServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void HostileServer::Set(const std::string& path, Script script)
{
    const std::lock_guard lock(m_mutex);
    m_scripts[path] = std::move(script);
}

std::size_t HostileServer::Requests(const std::string& path) const
{
    const std::lock_guard lock(m_mutex);
    std::size_t count = 0;
    for (const std::string& seen : m_requests)
    {
        count += path.empty() || seen == path ? 1 : 0;
    }
    return count;
}

void HostileServer::AcceptLoop()
{
    while (!m_stopping)
    {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN) != 0)
        {
            continue;
        }
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
        {
            continue;
        }
        ++m_open;
        const std::lock_guard lock(m_mutex);
        m_workers.emplace_back([this, fd] { Serve(fd); });
    }
}

// Waits for the pause; false when the server is stopping.
bool HostileServer::WaitOrStop(std::chrono::milliseconds pause) const
{
    pollfd stop = {m_stopPipe[0], POLLIN, 0};
    // Poll returns 0 only when the full pause has passed; a stop byte or an error gives another
    // value and ends the script.
    return ::poll(&stop, 1, static_cast<int>(pause.count())) == 0 && !m_stopping;
}

void HostileServer::Serve(int fd)
{
    // Read the request head and as much body as it declares.
    std::string request;
    char buffer[4096];
    std::size_t headEnd = std::string::npos;
    std::size_t wanted = 0;
    while (!m_stopping)
    {
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (::poll(fds, 2, 100) < 0 || (fds[1].revents & POLLIN) != 0)
        {
            break;
        }
        // POLLHUP is accepted too, so that a closed connection reaches recv and ends the loop
        // there.
        if ((fds[0].revents & (POLLIN | POLLHUP)) == 0)
        {
            continue;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
        {
            break;
        }
        request.append(buffer, static_cast<std::size_t>(n));
        if (headEnd == std::string::npos && (headEnd = request.find("\r\n\r\n")) != std::string::npos)
        {
            const std::size_t at = request.find("Content-Length: ");
            // The value starts 16 characters on, the length of the searched text. A match beyond
            // the head belongs to the body and is ignored.
            wanted = at != std::string::npos && at < headEnd ? std::stoul(request.substr(at + 16)) : 0;
        }
        if (headEnd != std::string::npos && request.size() >= headEnd + 4 + wanted)
        {
            break;
        }
    }
    Script script{{{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"}}};
    if (headEnd != std::string::npos)
    {
        // For "POST /ok HTTP/1.1" this takes what stands between the first two spaces, "/ok".
        const std::size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        const std::lock_guard lock(m_mutex);
        // Recorded before a byte is sent, so a test that has seen the reply also finds the request
        // counted.
        m_requests.push_back(path);
        if (const auto it = m_scripts.find(path); it != m_scripts.end())
        {
            script = it->second;
        }
    }
    // Without a complete request head nothing is sent, not even the 404.
    bool open = headEnd != std::string::npos;
    for (const Write& write : script.writes)
    {
        if (!open)
        {
            break;
        }
        // MSG_NOSIGNAL keeps a client that has hung up from killing the process with SIGPIPE; the
        // failed send ends the script instead.
        open = ::send(fd, write.bytes.data(), write.bytes.size(), MSG_NOSIGNAL) ==
                   static_cast<ssize_t>(write.bytes.size()) &&
               (write.pauseAfter.count() == 0 || WaitOrStop(write.pauseAfter));
    }
    // Held open: silent until the peer gives up or the server stops.
    while (open && script.holdOpen && !m_stopping)
    {
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0 ||
            ::recv(fd, buffer, sizeof buffer, 0) <= 0)
        {
            break;
        }
    }
    ::close(fd);
    --m_open;
}

} // namespace hostile
