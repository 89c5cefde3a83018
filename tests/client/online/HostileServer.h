#pragma once
// A hostile HTTP peer of the tests' own: a plain socket server on a free loopback port that reads each
// request and then does what the test scripted for its path, byte by byte if need be: answer, answer
// slowly, stall for ever, send more than any reply should hold. One request per connection.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hostile
{

/// One write of a scripted reply, then a pause.
struct Write
{
    std::string bytes;
    std::chrono::milliseconds pauseAfter{0};
};

/// What the server does with a request to one path.
struct Script
{
    std::vector<Write> writes; ///< sent in order; the connection closes after the last unless holdOpen
    bool holdOpen = false;     ///< keep the connection open (silent) after the writes, until the server stops
};

/// A complete reply: status line, the given headers, Content-Length (unless chunked is set), "Connection:
/// close", the body in one write.
Script Reply(int status, const std::vector<std::pair<std::string, std::string>>& headers,
             const std::string& body);
/// A 200 reply whose body is the gzip-compressed text.
Script GzipReply(const std::string& text,
                 const std::vector<std::pair<std::string, std::string>>& headers = {});
/// A chunked 200 reply: the body in one chunk, then the trailer fields.
Script ChunkedReply(const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body,
                    const std::vector<std::pair<std::string, std::string>>& trailers);
/// Accepts and reads the request, then never answers.
Script Stall();
/// A 200 reply whose head goes at once and whose body (declared as `length` bytes) then trickles out one
/// byte every `every` and never completes.
Script Trickle(std::size_t length, std::chrono::milliseconds every);
/// A 200 status line, then one header line every `every`, and the header block never ends.
Script HeaderDrip(std::chrono::milliseconds every);

class HostileServer
{
public:
    HostileServer();
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    /// "http://127.0.0.1:<port><path>".
    std::string Url(const std::string& path) const;
    /// What requests to `path` get from now on (a path without a script gets a 404).
    void Set(const std::string& path, Script script);
    /// Requests received so far for `path` (all paths when empty).
    std::size_t Requests(const std::string& path = "") const;
    /// Connections that are open at this moment.
    int OpenConnections() const { return m_open.load(); }

private:
    void AcceptLoop();
    void Serve(int fd);
    bool WaitOrStop(std::chrono::milliseconds pause) const;

    int m_listen = -1;
    int m_port = 0;
    int m_stopPipe[2] = {-1, -1};
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_open{0};
    mutable std::mutex m_mutex;
    std::map<std::string, Script> m_scripts;
    std::vector<std::string> m_requests;
    std::vector<std::thread> m_workers;
    std::thread m_acceptor;
};

} // namespace hostile
