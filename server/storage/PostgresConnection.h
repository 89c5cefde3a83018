#pragma once

#include "server/storage/SqlParameter.h"
#include "server/storage/Transaction.h"

#include <cstdint>
#include <string>

struct pg_conn;
struct pg_result;

namespace pv::server
{

/// A query result; frees itself.
class PostgresResult
{
public:
    /// One row, read by column.
    class Row
    {
    public:
        Row(const PostgresResult& result, int row) : m_result(result), m_row(row) {}
        std::string Text(int column) const { return m_result.Text(m_row, column); }
        std::int64_t Int(int column) const { return m_result.Int(m_row, column); }

    private:
        const PostgresResult& m_result;
        int m_row;
    };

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
    /// Row i.
    Row At(int row) const { return Row(*this, row); }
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

    /// Runs a statement with its parameters ($1, $2, ...; sent as text). Throws StorageError; the SQLSTATE
    /// of a failure is kept in LastState().
    PostgresResult Exec(const char* sql, SqlParameters params = {});
    /// Runs a parameterless script of one or more statements (schema steps).
    void ExecScript(const char* sql);
    /// SQLSTATE of the last failed statement ("" when none).
    const std::string& LastState() const { return m_lastState; }
    /// Reconnects when the connection was lost; true when usable.
    bool EnsureOpen();

    /// BEGIN, COMMIT, ROLLBACK: see Transaction.
    void Begin() { Exec("BEGIN"); }
    void Commit() { Exec("COMMIT"); }
    void Rollback() { Exec("ROLLBACK"); }

private:
    pg_conn* m_conn = nullptr;
    std::string m_lastState;
};

using PostgresTransaction = Transaction<PostgresConnection>;

} // namespace pv::server
