#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace pv::server
{

/// A query result; frees itself.
class PostgresResult
{
public:
    explicit PostgresResult(pg_result* result) : m_result(result) {}
    ~PostgresResult();
    PostgresResult(PostgresResult&& other) noexcept : m_result(other.m_result) { other.m_result = nullptr; }
    PostgresResult(const PostgresResult&) = delete;
    PostgresResult& operator=(const PostgresResult&) = delete;
    PostgresResult& operator=(PostgresResult&&) = delete;

    /// Number of rows.
    int Rows() const;
    /// Rows changed by the statement.
    std::int64_t Changed() const;
    /// A field as text / integer.
    std::string Text(int row, int column) const;
    std::int64_t Int(int row, int column) const;
    /// The libpq result (may be null when the server could not be reached).
    pg_result* Raw() const { return m_result; }

private:
    pg_result* m_result;
};

/// One libpq connection. Every statement is sent with its parameters apart from the SQL text.
class PostgresConnection
{
public:
    explicit PostgresConnection(const std::string& uri);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    /// Runs a statement with text parameters ($1, $2, ...). Throws StorageError; the SQLSTATE of a failure
    /// is kept in LastState().
    PostgresResult Exec(const char* sql, std::initializer_list<std::string_view> params = {});
    /// Runs a parameterless script of one or more statements (schema steps).
    void ExecScript(const char* sql);
    /// SQLSTATE of the last failed statement ("" when none).
    const std::string& LastState() const { return m_lastState; }
    /// Reconnects when the connection was lost; true when usable.
    bool EnsureOpen();

private:
    pg_conn* m_conn = nullptr;
    std::string m_lastState;
};

/// BEGIN on construction; ROLLBACK on destruction unless committed.
class PostgresTransaction
{
public:
    explicit PostgresTransaction(PostgresConnection& connection);
    ~PostgresTransaction();
    PostgresTransaction(const PostgresTransaction&) = delete;
    PostgresTransaction& operator=(const PostgresTransaction&) = delete;
    /// Commits.
    void Commit();

private:
    PostgresConnection& m_connection;
    bool m_done = false;
};

} // namespace pv::server
