#pragma once

#include "server/app/Clock.h"
#include "server/app/ServerApp.h"
#include "server/app/ServerConfig.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pv::server::test
{

using Fields = std::vector<std::pair<std::string, std::string>>;

/// Percent-encodes one form component.
std::string EncodeComponent(const std::string& text);
/// URL-encodes a form in field order.
std::string EncodeForm(const Fields& fields);

/// One exchange as the game sees it: status, envelope headers and the decompressed reply text.
struct Exchange
{
    int status = 0;                      ///< HTTP status (0 when the connection failed)
    std::string errorCode;               ///< "PDO-ERRORCODE" header ("" when absent)
    std::string dataRows;                ///< "PDO-DATAROWS" header
    std::string date;                    ///< "Date" header
    std::string contentEncoding;         ///< "Content-Encoding" header
    std::string rawBody;                 ///< body as received
    std::string text;                    ///< body after gzip decompression ("" when not gzip)
    bool gzipOk = false;                 ///< the body was valid gzip
    nlohmann::json json;                 ///< text parsed (null when not JSON)
    std::vector<nlohmann::json> records; ///< every record of every member, in order

    /// Records whose "strSection" is section.
    std::vector<nlohmann::json> Section(const std::string& section) const;
    /// The only record of a section (fails the test when there is not exactly one).
    nlohmann::json One(const std::string& section) const;
};

/// A temporary directory removed at destruction.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

/// A PostgreSQL schema of its own for one test, dropped at destruction; empty URI when PV_TEST_PG_URL is
/// unset.
class PostgresSchema
{
public:
    PostgresSchema();
    ~PostgresSchema();
    /// Connection URI whose search path is the schema.
    const std::string& Uri() const { return m_uri; }
    static std::optional<std::string> BaseUri();

private:
    std::string m_name;
    std::string m_uri;
};

/// A server started in-process on a free loopback port, with a manual clock.
class TestServer
{
public:
    /// Something done to the store before the server opens it (as an older server could have left it).
    using Preparation = std::function<void(Storage&)>;

    /// backend: "sqlite" (file in a temporary folder), "postgresql" (a schema of its own) or "redis" (a
    /// schema of its own and the rank index, per-account limit in the tests' Redis under a prefix of its
    /// own, as one instance of a fleet); a "redis" server waits until its index is built.
    TestServer(const std::string& backend, Clock::TimePoint start, ServerConfig config = Defaults(),
               const Preparation& prepare = {});
    ~TestServer();

    /// Posts a form to the command endpoint with the game's headers, signed as the game signs it: a form
    /// whose "userseq" names an account logged in through Login() and that has no "secret" field gets the
    /// account's secret appended.
    Exchange Post(const Fields& fields, const std::string& extraAcceptEncoding = "") const;
    /// Posts a form exactly as given (no secret added).
    Exchange PostUnsigned(const Fields& fields) const;
    /// Posts a raw body to a path.
    Exchange PostRaw(const std::string& path, const std::string& body) const;
    /// GET of a path.
    Exchange Get(const std::string& path) const;

    /// Logs in a device; returns its user number and keeps the secret the login issued.
    std::int64_t Login(const std::string& deviceId, const std::string& country = "KR") const;
    /// The secret of the last login of an account ("" when none).
    std::string Secret(std::int64_t userSeq) const;
    /// Submits a best with plausible play times.
    Exchange InputRank(std::int64_t userSeq, int mode, std::int32_t score, std::int32_t weekKey,
                       std::int32_t timer = 600) const;

    ManualClock& ClockRef() { return m_clock; }
    ServerApp& App() { return *m_app; }
    int Port() const { return m_port; }
    const ServerConfig& Config() const { return m_config; }
    /// Database address the server uses.
    const std::string& Database() const { return m_config.database; }

    /// Settings for tests: no rate limits, no cap per address, forbidden word "bad".
    static ServerConfig Defaults();
    /// The backends every command test runs on.
    static std::vector<std::string> Backends() { return {"sqlite", "postgresql", "redis"}; }

private:
    std::unique_ptr<TempDir> m_dir;
    std::unique_ptr<PostgresSchema> m_schema;
    ManualClock m_clock;
    ServerConfig m_config;
    std::unique_ptr<ServerApp> m_app;
    int m_port = 0;
    mutable std::mutex m_secretsMutex;
    mutable std::map<std::int64_t, std::string> m_secrets;
};

/// Skips the current test when the backend is PostgreSQL (or Redis over PostgreSQL) and no test server is
/// configured.
#define PV_SKIP_WITHOUT_BACKEND(backend)                                                                     \
    do                                                                                                       \
    {                                                                                                        \
        if (((backend) == "postgresql" || (backend) == "redis") &&                                           \
            !::pv::server::test::PostgresSchema::BaseUri())                                                  \
            GTEST_SKIP() << "PV_TEST_PG_URL is not set: PostgreSQL tests skipped (make test sets it)";       \
    } while (0)

/// A record's field as text ("<absent>" when missing).
std::string Field(const nlohmann::json& record, const char* name);
/// Rows of a list as "userseq:points" in order.
std::vector<std::string> Rows(const Exchange& e, const std::string& section);

/// The form of an "inputrank" as the game sends it, with plausible play times (no secret).
Fields InputRankForm(std::int64_t userSeq, int mode, std::int32_t score, std::int32_t weekKey,
                     std::int32_t timer = 600);

/// Posts a form to the command endpoint of a server on a loopback port, with the game's headers.
Exchange PostTo(int port, const Fields& fields);
/// GET of a path on a server on a loopback port.
Exchange GetFrom(int port, const std::string& path);

/// A moment from its UTC calendar fields.
Clock::TimePoint Utc(int year, unsigned month, unsigned day, int hour, int minute, int second);

} // namespace pv::server::test
