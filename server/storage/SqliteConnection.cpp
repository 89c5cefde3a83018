/*
 * Wraps the SQLite C API so that failures become StorageError, marked busy when a lock was the
 * cause. Query takes a statement from the cache, or prepares it on first use, binds the parameters
 * and hands it out as a SqliteStatement to step through. When that object dies the statement is
 * reset but stays cached, and the connection finalizes it at the end. A SqliteStatement must
 * therefore not outlive its connection.
 */
#include "server/storage/SqliteConnection.h"

#include "server/storage/Storage.h"

#include <sqlite3.h>

namespace pv::server
{
namespace
{
bool IsBusy(int rc)
{
    // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xFF is 5, SQLITE_BUSY.
    const int primary = rc & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

[[noreturn]] void Fail(sqlite3* db, int rc, std::string_view what)
{
    // sqlite3_errmsg describes the latest call on the connection, so Fail has to run before
    // another call is made on it.
    throw StorageError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)), IsBusy(rc));
}

constexpr int kBusyTimeoutMs = 5000;
} // namespace

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt)
{
    // Keeps the moved-from object's destructor from resetting the statement the new owner is
    // using.
    other.m_stmt = nullptr;
}

SqliteStatement::~SqliteStatement()
{
    if (!m_stmt)
        return;
    // A statement left in mid-result would keep its read transaction open and could not be bound
    // again on its next use.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

void SqliteStatement::Bind(SqlParameters params)
{
    int i = 1;
    for (const SqlParameter& param : params)
    {
        const std::string_view text = param.Text();
        // SQLITE_TRANSIENT makes SQLite copy the text: the view may point into a temporary that is
        // gone by the time the statement is stepped.
        const int rc = param.IsInteger() ? sqlite3_bind_int64(m_stmt, i, param.Integer())
                                         : sqlite3_bind_text(m_stmt, i, text.data(),
                                                             static_cast<int>(text.size()), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK)
            Fail(m_db, rc, "bind");
        ++i;
    }
}

bool SqliteStatement::Step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    Fail(m_db, rc, "step");
}

void SqliteStatement::Run()
{
    while (Step())
    {
    }
}

std::int64_t SqliteStatement::Int(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

std::string SqliteStatement::Text(int column) const
{
    // The text is fetched before its byte count, since fetching may convert the value and change
    // its size. NULL reads as an empty string; IsNull tells the two apart.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)))
                : std::string();
}

bool SqliteStatement::IsNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

SqliteConnection::SqliteConnection(const std::string& path, bool readOnly, bool fullSync)
{
    const int flags =
        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
    if (const int rc = sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr); rc != SQLITE_OK)
    {
        // A failed open usually still yields a handle, which holds the message and must be closed
        // here, because the destructor does not run when the constructor throws.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw StorageError("cannot open " + path + ": " + message, false);
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // Boards of a million players: keep the hot index pages in memory.
    ExecScript(readOnly ? "PRAGMA cache_size = -16384" : "PRAGMA cache_size = -131072");
    if (!readOnly)
    {
        ExecScript("PRAGMA journal_mode=WAL");
        ExecScript(fullSync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    }
}

SqliteConnection::~SqliteConnection()
{
    // sqlite3_close refuses to close a connection that still has unfinalized statements.
    for (auto& [sql, stmt] : m_cache)
        sqlite3_finalize(stmt);
    sqlite3_close(m_db);
}

sqlite3_stmt* SqliteConnection::Prepared(const std::string& sql)
{
    // One statement exists per SQL text, so two live SqliteStatements with the same text on one
    // connection would share a cursor and bindings.
    auto it = m_cache.find(sql);
    if (it == m_cache.end())
    {
        sqlite3_stmt* stmt = nullptr;
        if (const int rc =
                sqlite3_prepare_v3(m_db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
            rc != SQLITE_OK)
            Fail(m_db, rc, "prepare");
        it = m_cache.emplace(sql, stmt).first;
    }
    return it->second;
}

SqliteStatement SqliteConnection::Query(const std::string& sql, SqlParameters params)
{
    SqliteStatement statement(m_db, Prepared(sql));
    statement.Bind(params);
    return statement;
}

void SqliteConnection::Exec(const std::string& sql, SqlParameters params)
{
    Query(sql, params).Run();
}

void SqliteConnection::ExecScript(const char* sql)
{
    char* error = nullptr;
    if (const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error); rc != SQLITE_OK)
    {
        // Copied before sqlite3_free releases the buffer it comes from.
        const std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw StorageError(std::string("exec: ") + message, IsBusy(rc));
    }
}

std::int64_t SqliteConnection::LastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteConnection::Changes() const
{
    return sqlite3_changes(m_db);
}

} // namespace pv::server
