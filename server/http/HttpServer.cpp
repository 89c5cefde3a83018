/*
 * Accepts connections and moves them through a few I/O threads and a worker pool. The acceptor
 * lives on the first lane, and each accepted socket is bound to a lane in turn, where its
 * connection object then runs; blocking jobs go to the workers. A registry under one mutex counts
 * connections in total and by peer address, and Stop waits on it. Shutdown order matters: the
 * acceptor closes first, then connections, workers and lanes, because each stage may still use the
 * ones after it.
 */
#include "server/http/HttpServer.h"

#include "server/app/Log.h"
#include "server/http/HttpConnection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <stdexcept>
#include <sys/resource.h>

namespace pv::server
{
namespace
{
namespace net = boost::asio;
using boost::system::error_code;

// Limits a persistent accept failure to about 20 attempts, and log lines, a second.
constexpr auto kAcceptRetry = std::chrono::milliseconds(50);
constexpr auto kCloseWait = std::chrono::seconds(2); // after the grace period, for the last sockets to go
constexpr std::size_t kMaxIoThreads = 4;
constexpr std::size_t kReservedFiles = 128; ///< descriptors kept for everything but connections

// A configured count is taken as given, even above kMaxIoThreads. Otherwise 16 hardware threads
// give 4 lanes, and a count reported as 0 (unknown) gives 1.
std::size_t IoThreads(int configured)
{
    if (configured > 0)
        return static_cast<std::size_t>(configured);
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMaxIoThreads);
}
} // namespace

HttpServer::HttpServer(HttpHandler& handler, HttpSettings settings)
    : m_handler(handler), m_settings(std::move(settings))
{
}

HttpServer::~HttpServer()
{
    Stop();
}

// Raises the soft limit to the hard one, which needs no privilege. If that fails, the old soft
// limit still applies and is what gets returned.
std::size_t HttpServer::RaiseFileLimit()
{
    // Every connection is a descriptor: allow as many as the system lets this process have.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur < limit.rlim_max)
    {
        const rlim_t before = limit.rlim_cur;
        limit.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            limit.rlim_cur = before;
    }
    return limit.rlim_cur == RLIM_INFINITY ? 0 : static_cast<std::size_t>(limit.rlim_cur);
}

// With a limit of 1024 files, at most 1024 - 128 = 896 connections are allowed. A result of 0
// (unlimited or unknown) or one up to 128 leaves the setting alone, which also keeps the unsigned
// subtraction from wrapping.
int HttpServer::Start()
{
    // Keep room for the store, the logs and the listening socket, so that one connection too many is
    // answered 503 instead of failing to be accepted.
    if (const std::size_t files = RaiseFileLimit();
        files > kReservedFiles && m_settings.maxConnections > files - kReservedFiles)
    {
        Log::Write("max-connections " + std::to_string(m_settings.maxConnections) + " lowered to " +
                   std::to_string(files - kReservedFiles) +
                   ", the open-file limit of this process allows no more");
        m_settings.maxConnections = files - kReservedFiles;
    }
    // Lanes are held by pointer so that their addresses stay fixed: sockets, the acceptor and the
    // registry refer to them.
    for (std::size_t i = 0; i < IoThreads(m_settings.ioThreads); ++i)
        m_lanes.push_back(std::make_unique<Lane>());
    // A setting of zero or less still gives one worker, since without any no request would be
    // answered.
    m_workers = std::make_unique<net::thread_pool>(static_cast<std::size_t>(std::max(1, m_settings.threads)));

    Lane& first = *m_lanes.front();
    error_code error;
    const auto address = net::ip::make_address(m_settings.host, error);
    if (error)
        throw std::runtime_error("cannot bind " + m_settings.host + ": not an address");
    const net::ip::tcp::endpoint endpoint(address, static_cast<unsigned short>(m_settings.port));
    m_acceptor = std::make_unique<net::ip::tcp::acceptor>(first.io);
    m_acceptor->open(endpoint.protocol(), error);
    // Lets a restarted server bind its port while old connections on it are still in TIME_WAIT.
    // Each step runs only if the one before succeeded, so the error reported below is the first
    // one.
    if (!error)
        m_acceptor->set_option(net::socket_base::reuse_address(true), error);
    if (!error)
        m_acceptor->bind(endpoint, error);
    if (!error)
        m_acceptor->listen(net::socket_base::max_listen_connections, error);
    if (error)
    {
        // The acceptor uses the first lane's io_context, so it has to go before the lanes.
        m_acceptor.reset();
        m_workers->join();
        m_lanes.clear();
        throw std::runtime_error("cannot bind " + m_settings.host + ":" + std::to_string(m_settings.port) +
                                 ": " + error.message());
    }
    m_acceptRetry = std::make_unique<net::steady_timer>(first.io);
    // Asked of the socket because a configured port of 0 lets the system choose one.
    const int port = m_acceptor->local_endpoint().port();
    // Queued before any thread runs, so this first call cannot race with the accept handlers over
    // m_nextLane. Each lane's guard keeps its run() from returning while there is nothing to do.
    Accept();
    for (const auto& lane : m_lanes)
        lane->thread = std::thread([&io = lane->io] { io.run(); });
    m_started = true;
    return port;
}

// One accept is outstanding at a time, and its handler starts the next. With three lanes the
// sockets go to 0, 1, 2, 0 and so on. The new socket belongs to its lane, but the handler runs on
// the acceptor's, so m_nextLane needs no lock.
void HttpServer::Accept()
{
    Lane& lane = *m_lanes[m_nextLane++ % m_lanes.size()];
    m_acceptor->async_accept(lane.io,
                             [this, &lane](const error_code& error, net::ip::tcp::socket socket)
                             {
                                 // Ends the loop once Stop has closed the acceptor. Stop does that
                                 // on this same lane, so the test does not race with the close.
                                 if (!m_acceptor->is_open() || error == net::error::operation_aborted)
                                     return;
                                 if (error)
                                 {
                                     // Out of descriptors or memory: wait a moment instead of spinning.
                                     Log::Write("accept failed: " + error.message());
                                     m_acceptRetry->expires_after(kAcceptRetry);
                                     m_acceptRetry->async_wait(
                                         [this](const error_code& e)
                                         {
                                             // Cancelling the timer in Stop sets e, so no new
                                             // accept starts. If the timer had already fired,
                                             // Accept meets the closed acceptor and ends at the
                                             // test above.
                                             if (!e)
                                                 Accept();
                                         });
                                     return;
                                 }
                                 OnAccepted(lane, std::move(socket));
                                 Accept();
                             });
}

// Runs on the accepting thread, so the write is non-blocking: a slow peer cannot hold up other
// connections. The answer is best effort, its errors are ignored, and the request is not read.
void HttpServer::RefuseAtOnce(net::ip::tcp::socket& socket, const char* reason)
{
    static const std::string kBusy = "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 1\r\n"
                                     "Content-Length: 0\r\nConnection: close\r\n\r\n";
    error_code ignored;
    socket.non_blocking(true, ignored);
    socket.write_some(net::buffer(kBusy), ignored);
    socket.close(ignored);
    m_handler.ConnectionRefused(reason);
}

void HttpServer::OnAccepted(Lane& lane, net::ip::tcp::socket socket)
{
    // Connections are added only here, on the accepting lane, so the count cannot grow between
    // this test and the increment below; it can only fall.
    if (m_open.load() >= m_settings.maxConnections)
    {
        RefuseAtOnce(socket, "max_connections");
        return;
    }
    error_code error;
    const auto peer = socket.remote_endpoint(error);
    // A peer that has already gone has no address. Such connections share the entry "-" and its
    // limit.
    std::string address = error ? std::string("-") : peer.address().to_string();
    std::uint64_t id = 0;
    {
        std::lock_guard lock(m_registryMutex);
        // A new address starts at 0. A refusal leaves no stray entry, because it needs a count
        // that has already reached a limit of at least 1.
        std::size_t& fromAddress = m_perAddress[address];
        if (m_settings.maxConnectionsPerAddress == 0 || fromAddress < m_settings.maxConnectionsPerAddress)
        {
            ++fromAddress;
            id = ++m_nextId;
        }
    }
    // Ids start at 1, so 0 means that no slot was taken.
    if (id == 0)
    {
        RefuseAtOnce(socket, "per_address");
        return;
    }
    auto connection = std::make_shared<HttpConnection>(*this, std::move(socket), id);
    {
        // Registered before Start is posted, so a connection that ends at once still finds its
        // entry to remove. The registry holds a weak pointer and does not keep the connection
        // alive; the posted job does until Start has run.
        std::lock_guard lock(m_registryMutex);
        m_registry.emplace(id, Registered{&lane, connection, std::move(address)});
        ++m_open;
    }
    net::post(lane.io, [connection] { connection->Start(); });
}

// A repeated call finds no entry and changes nothing, so the counts drop once per connection. The
// address count is handled first because its key is stored in the entry being erased, and it is
// removed at zero so the map does not grow with every address ever seen.
void HttpServer::Unregister(std::uint64_t id)
{
    {
        std::lock_guard lock(m_registryMutex);
        const auto it = m_registry.find(id);
        if (it == m_registry.end())
            return;
        if (const auto count = m_perAddress.find(it->second.address);
            count != m_perAddress.end() && --count->second == 0)
            m_perAddress.erase(count);
        m_registry.erase(it);
        --m_open;
    }
    m_registryChanged.notify_all();
}

void HttpServer::RunOnWorker(std::function<void()> job)
{
    net::post(*m_workers, std::move(job));
}

// The visits are posted, not called, so they run without the registry lock; a visit that closes
// its connection can then unregister it without deadlock. Each job copies visit, which may outlive
// the caller's object, and skips a connection that has gone meanwhile.
void HttpServer::ForEachConnection(const std::function<void(HttpConnection&)>& visit)
{
    std::lock_guard lock(m_registryMutex);
    for (const auto& [id, entry] : m_registry)
        net::post(entry.lane->io,
                  [weak = entry.connection, visit]
                  {
                      if (const auto connection = weak.lock())
                          visit(*connection);
                  });
}

// Woken by Unregister. The condition is tested again under the lock, so a wake-up with connections
// left just waits on.
bool HttpServer::WaitForNoConnections(std::chrono::steady_clock::time_point until)
{
    std::unique_lock lock(m_registryMutex);
    return m_registryChanged.wait_until(lock, until, [this] { return m_registry.empty(); });
}

// Must not be called from a lane or worker thread, because it joins them. After a failed Start
// there is nothing to stop and it returns at once.
void HttpServer::Stop()
{
    if (!m_started || m_stopped)
        return;
    m_stopped = true;
    m_stopping = true;
    const auto graceEnd = std::chrono::steady_clock::now() + m_settings.shutdownGrace;
    // The acceptor and its timer are used on the first lane's thread, so they are closed there and
    // not from this one.
    net::post(m_lanes.front()->io,
              [this]
              {
                  error_code ignored;
                  m_acceptor->close(ignored);
                  m_acceptRetry->cancel();
              });
    ForEachConnection([](HttpConnection& c) { c.BeginShutdown(); });
    if (!WaitForNoConnections(graceEnd))
    {
        std::size_t left = 0;
        {
            std::lock_guard lock(m_registryMutex);
            left = m_registry.size();
        }
        Log::Write("shutdown: closing " + std::to_string(left) +
                   " connections still busy after the grace period");
        ForEachConnection([](HttpConnection& c) { c.Close(); });
        WaitForNoConnections(std::chrono::steady_clock::now() + kCloseWait);
    }
    // The lanes still run at this point, so a job that finishes now can post its reply as usual.
    m_workers->join(); // requests still running finish; their replies find their connections closed
    for (const auto& lane : m_lanes)
    {
        // Dropping the guard alone would let run() return only when no work is left; stop() ends
        // it even with operations pending.
        lane->guard.reset();
        lane->io.stop();
    }
    // A separate loop, so all lanes are told to stop before the first join waits.
    for (const auto& lane : m_lanes)
        if (lane->thread.joinable())
            lane->thread.join();
    // Timer and acceptor refer to the first lane's io_context and have to be destroyed before it.
    m_acceptRetry.reset();
    m_acceptor.reset();
    m_lanes.clear(); // handlers still queued go with their io_context; their connections unregister
}

} // namespace pv::server
