/*
 * Wraps libpq so that a failed connect or statement becomes a StorageError that says whether a
 * retry may help. Statements with parameters go through Exec, which sends them as text and returns
 * a PostgresResult that owns the libpq result; callers then read fields by row and column. Exec
 * also keeps the SQLSTATE of the last failure, to be read after the exception. A lost connection
 * is reopened right after the failed statement or by EnsureOpen before the next use.
 */
#include "server/storage/PostgresConnection.h"

#include "server/storage/Storage.h"

#include <libpq-fe.h>

#include <vector>

namespace pv::server
{
namespace
{
/// Connection trouble and lock conflicts are worth a retry; other errors are not.
bool IsTransient(const std::string& state)
{
    return state.starts_with("08") || state == "40001" || state == "40P01" || state == "55P03" ||
           state == "57P01" || state == "53300";
}
} // namespace

PostgresResult::~PostgresResult()
{
    PQclear(m_result);
}

int PostgresResult::Rows() const
{
    return PQntuples(m_result);
}

std::int64_t PostgresResult::Changed() const
{
    const char* text = PQcmdTuples(m_result);
    return text && *text ? std::stoll(text) : 0;
}

std::string PostgresResult::Text(int row, int column) const
{
    // SQL NULL also reads as an empty string; a query that must tell the two apart has to select
    // an extra column.
    return std::string(PQgetvalue(m_result, row, column),
                       static_cast<std::size_t>(PQgetlength(m_result, row, column)));
}

std::int64_t PostgresResult::Int(int row, int column) const
{
    // libpq gives NULL as an empty string, on which stoll throws std::invalid_argument, so the
    // column must hold a number.
    return std::stoll(PQgetvalue(m_result, row, column));
}

PostgresConnection::PostgresConnection(const std::string& uri)
{
    m_conn = PQconnectdb(uri.c_str());
    if (PQstatus(m_conn) != CONNECTION_OK)
    {
        // Copied before PQfinish frees the message; the destructor does not run when a constructor
        // throws.
        const std::string message = PQerrorMessage(m_conn);
        PQfinish(m_conn);
        m_conn = nullptr;
        throw StorageError("cannot connect to PostgreSQL: " + message, true);
    }
    PQclear(PQexec(m_conn, "SET client_min_messages = warning"));
}

PostgresConnection::~PostgresConnection()
{
    PQfinish(m_conn);
}

bool PostgresConnection::EnsureOpen()
{
    if (PQstatus(m_conn) == CONNECTION_OK)
        return true;
    PQreset(m_conn);
    return PQstatus(m_conn) == CONNECTION_OK;
}

PostgresResult PostgresConnection::Exec(const char* sql, SqlParameters params)
{
    std::vector<std::string> texts; // NUL-terminated
    texts.reserve(params.size());
    for (const SqlParameter& param : params)
        texts.push_back(param.ToText());
    std::vector<const char*> values;
    values.reserve(texts.size());
    // Pointers are taken only once texts is complete, so no string moves afterwards.
    for (const auto& text : texts)
        values.push_back(text.c_str());
    PostgresResult result(PQexecParams(m_conn, sql, static_cast<int>(values.size()), nullptr, values.data(),
                                       nullptr, nullptr, 0));
    pg_result* raw = result.Raw();
    const ExecStatusType status = PQresultStatus(raw);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
    {
        m_lastState.clear();
        return result;
    }
    const char* state = raw ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
    m_lastState = state ? state : "";
    // State and message are read before PQreset replaces them.
    const bool lost = PQstatus(m_conn) != CONNECTION_OK;
    const std::string message = PQerrorMessage(m_conn);
    if (lost)
        PQreset(m_conn);
    throw StorageError("PostgreSQL: " + message, lost || IsTransient(m_lastState));
}

void PostgresConnection::ExecScript(const char* sql)
{
    // PQexec accepts several statements in one string; PQexecParams does not.
    PostgresResult result(PQexec(m_conn, sql));
    const ExecStatusType status = PQresultStatus(result.Raw());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return;
    throw StorageError(std::string("PostgreSQL: ") + PQerrorMessage(m_conn),
                       PQstatus(m_conn) != CONNECTION_OK);
}

} // namespace pv::server
