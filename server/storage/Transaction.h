#pragma once

#include "server/storage/Storage.h"

namespace pv::server
{

/// One transaction on a connection of either store: begun on construction, rolled back on destruction
/// unless committed. The connection says how it begins, commits and rolls back.
template <class Connection>
class Transaction
{
public:
    explicit Transaction(Connection& connection) : m_connection(connection) { m_connection.Begin(); }
    ~Transaction()
    {
        if (m_done)
            return;
        try
        {
            m_connection.Rollback();
        }
        catch (const StorageError&)
        {
            // The transaction is gone already (for example after a failed COMMIT or a lost connection).
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    /// Commits; after this the writes are durable.
    void Commit()
    {
        m_connection.Commit();
        m_done = true;
    }

private:
    Connection& m_connection;
    bool m_done = false;
};

} // namespace pv::server
