#pragma once

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace pv::server
{

/// A fixed set of connections of one kind, lent one at a time; thread-safe. A caller waits while every
/// connection is lent. The stores (SQLite readers, PostgreSQL) and the Redis pool keep theirs here; what
/// a connection does on loan (reconnecting, a statement cache) stays with the connection.
template <class Connection>
class ConnectionPool
{
public:
    /// One connection on loan; it goes back to the pool when the lease goes out of scope.
    class Lease
    {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<Connection> connection)
            : m_pool(&pool), m_connection(std::move(connection))
        {
        }
        Lease(Lease&& other) noexcept : m_pool(other.m_pool), m_connection(std::move(other.m_connection)) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;
        ~Lease()
        {
            if (m_connection)
                m_pool->Return(std::move(m_connection));
        }

        Connection& operator*() const { return *m_connection; }
        Connection* operator->() const { return m_connection.get(); }

    private:
        ConnectionPool* m_pool;
        std::unique_ptr<Connection> m_connection;
    };

    ConnectionPool() = default;
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    /// Opens count connections (at least one) with open(), which may throw: then none is kept.
    template <class Open>
    void Fill(int count, const Open& open)
    {
        std::vector<std::unique_ptr<Connection>> opened;
        for (int i = 0; i < std::max(1, count); ++i)
            opened.push_back(open());
        std::lock_guard lock(m_mutex);
        for (auto& connection : opened)
            m_idle.push_back(std::move(connection));
        m_free.notify_all();
    }

    /// Waits for a free connection and lends it.
    Lease Lend()
    {
        std::unique_lock lock(m_mutex);
        m_free.wait(lock, [this] { return !m_idle.empty(); });
        std::unique_ptr<Connection> connection = std::move(m_idle.back());
        m_idle.pop_back();
        return Lease(*this, std::move(connection));
    }

private:
    void Return(std::unique_ptr<Connection> connection)
    {
        {
            std::lock_guard lock(m_mutex);
            m_idle.push_back(std::move(connection));
        }
        m_free.notify_one();
    }

    std::mutex m_mutex;
    std::condition_variable m_free;
    std::vector<std::unique_ptr<Connection>> m_idle;
};

} // namespace pv::server
