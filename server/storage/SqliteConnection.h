#pragma once

#include "server/storage/SqlParameter.h"
#include "server/storage/Transaction.h"

#include <cstdint>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace pv::server
{

/// A use of a cached prepared statement with its parameters bound; reset when it goes out of scope.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}
    SqliteStatement(SqliteStatement&& other) noexcept;
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    SqliteStatement& operator=(SqliteStatement&&) = delete;

    /// Binds the parameters in order, the first to ?1. Throws StorageError.
    void Bind(SqlParameters params);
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

    /// The cached prepared statement for sql with params bound, to step through its rows.
    SqliteStatement Query(const std::string& sql, SqlParameters params = {});
    /// Runs a statement with params to completion.
    void Exec(const std::string& sql, SqlParameters params = {});
    /// Runs statements without parameters (schema, pragmas).
    void ExecScript(const char* sql);
    /// Row id of the last insert on this connection.
    std::int64_t LastInsertId() const;
    /// Rows changed by the last statement.
    int Changes() const;

    /// BEGIN IMMEDIATE (the write lock at once), COMMIT, ROLLBACK: see Transaction.
    void Begin() { ExecScript("BEGIN IMMEDIATE"); }
    void Commit() { ExecScript("COMMIT"); }
    void Rollback() { ExecScript("ROLLBACK"); }

private:
    sqlite3_stmt* Prepared(const std::string& sql);

    sqlite3* m_db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> m_cache;
};

using SqliteTransaction = Transaction<SqliteConnection>;

} // namespace pv::server
