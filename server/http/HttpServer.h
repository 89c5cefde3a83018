#pragma once

#include "server/http/HttpHandler.h"
#include "server/http/HttpSettings.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace pv::server
{

class HttpConnection;

/// Design note: an event-driven HTTP/1.1 server over Boost.Asio and Beast's parser. A few I/O threads, each
/// with an io_context of its own, move the bytes of every connection; an idle connection costs a socket
/// and a small object, no thread and no buffer, so thousands can stay open. Each request lives within
/// bounds set by HttpSettings: idle time before it begins, time to its complete header, total time to its
/// reply, header and body size (checked as the bytes arrive, chunked or not). Ambiguous framing is refused
/// with 400. Complete requests run on a pool of worker threads (storage calls block); a request that waited
/// longer than maxQueueWait for a worker is answered 503 without running. A connection beyond
/// maxConnections, or beyond maxConnectionsPerAddress from one peer address, is answered 503 and closed at
/// once, so one address that keeps reconnecting cannot hold every slot. Stop closes idle connections at
/// once, lets requests in progress finish for at most shutdownGrace, then closes the rest.
class HttpServer
{
public:
    HttpServer(HttpHandler& handler, HttpSettings settings);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    /// Binds, listens and starts the threads; returns the bound port. Throws when the address cannot be
    /// bound.
    int Start();
    /// Stops within the grace period (see the design note). Safe to call twice.
    void Stop();
    /// Connections open now.
    std::size_t OpenConnections() const { return m_open.load(); }

    // ---- used by connections ----
    /// The settings in use.
    const HttpSettings& Settings() const { return m_settings; }
    /// The application.
    HttpHandler& Handler() { return m_handler; }
    /// True once Stop began.
    bool Stopping() const { return m_stopping.load(); }
    /// Runs a job on a worker thread.
    void RunOnWorker(std::function<void()> job);
    /// Forgets a connection that is gone (any thread).
    void Unregister(std::uint64_t id);

private:
    struct Lane
    {
        boost::asio::io_context io{1};
        boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard{io.get_executor()};
        std::thread thread;
    };

    void Accept();
    void OnAccepted(Lane& lane, boost::asio::ip::tcp::socket socket);
    /// Answers 503 at once and closes, without a connection object; reason goes to the handler.
    void RefuseAtOnce(boost::asio::ip::tcp::socket& socket, const char* reason);
    /// Calls visit on every open connection, each on its own lane.
    void ForEachConnection(const std::function<void(HttpConnection&)>& visit);
    /// Waits until no connection is open or the moment passed; true when none is open.
    bool WaitForNoConnections(std::chrono::steady_clock::time_point until);
    /// Raises the open-file limit as far as allowed; returns it (0 when unlimited or unknown).
    static std::size_t RaiseFileLimit();

    HttpHandler& m_handler;
    HttpSettings m_settings;

    mutable std::mutex m_registryMutex;
    std::condition_variable m_registryChanged;
    struct Registered
    {
        Lane* lane = nullptr;
        std::weak_ptr<HttpConnection> connection;
        std::string address;
    };
    std::unordered_map<std::uint64_t, Registered> m_registry;
    std::unordered_map<std::string, std::size_t> m_perAddress; // open connections of each peer address
    std::atomic<std::size_t> m_open{0};
    std::uint64_t m_nextId = 0;

    std::atomic<bool> m_stopping{false};
    bool m_started = false;
    bool m_stopped = false;
    std::vector<std::unique_ptr<Lane>> m_lanes;
    std::size_t m_nextLane = 0;
    std::unique_ptr<boost::asio::ip::tcp::acceptor> m_acceptor;
    std::unique_ptr<boost::asio::steady_timer> m_acceptRetry;
    std::unique_ptr<boost::asio::thread_pool> m_workers;
};

} // namespace pv::server
