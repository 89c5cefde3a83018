#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace pv::server
{

/// A bound, reset-on-exit use of a cached prepared statement.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    /// Binds parameter i (from 1).
    SqliteStatement& Bind(int i, std::int64_t value);
    SqliteStatement& Bind(int i, std::string_view value);
    /// Steps once; true when a row is available. Throws StorageError on failure.
    bool Step();
    /// Runs to completion, ignoring rows.
    void Run();
    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
};

/// One SQLite connection with a statement cache and a busy timeout.
class SqliteConnection
{
public:
    SqliteConnection(const std::string& path, bool readOnly, bool fullSync);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    /// A cached prepared statement for sql; parameters are bound through the returned object.
    SqliteStatement Prepare(const std::string& sql);
    /// Runs statements without parameters (schema, pragmas, BEGIN/COMMIT).
    void Exec(const char* sql);
    /// Row id of the last insert on this connection.
    std::int64_t LastInsertId() const;
    /// Rows changed by the last statement.
    int Changes() const;

private:
    sqlite3* m_db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> m_cache;
};

/// Runs BEGIN IMMEDIATE; rolls back on destruction unless Commit() was called.
class SqliteTransaction
{
public:
    explicit SqliteTransaction(SqliteConnection& connection);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    /// Commits; after this the writes are durable.
    void Commit();

private:
    SqliteConnection& m_connection;
    bool m_done = false;
};

} // namespace pv::server
