/*
 * Runs a complete server inside the test process and talks to it over loopback HTTP. The
 * constructor prepares storage, a list of forbidden names and optional test data, then starts the
 * app and keeps the port it reports. A request is form-encoded, sent by a fresh client and decoded
 * into an Exchange, whose records the helpers filter by section. Login remembers the secret of
 * each account under a mutex, and Post adds it to later requests for that account, so a test logs
 * in before it posts as that user. Directories and schemas get unique names and are removed by
 * their destructors.
 */
#include "tests/server/TestServer.h"

#include "server/app/Log.h"
#include "server/http/Gzip.h"
#include "server/http/HttpFrontend.h"
#include "server/ranking/RedisRankIndex.h"
#include "tests/server/RedisProcess.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <random>
#include <unistd.h>

namespace pv::server::test
{
namespace
{
// The process id separates test processes running at once, and the atomic counter separates calls
// within one: process 4321 gets 4321_0, then 4321_1. Only digits and an underscore come out, so
// the result fits unquoted into SQL names and URIs.
std::string UniqueSuffix()
{
    static std::atomic<int> counter{0};
    return std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

void RunPg(const std::string& uri, const std::string& sql)
{
    PGconn* c = PQconnectdb(uri.c_str());
    if (PQstatus(c) == CONNECTION_OK)
    {
        // DROP ... CASCADE reports what it removes as notices, which libpq would print to stderr
        // by default.
        PQsetNoticeProcessor(
            c, [](void*, const char*) {}, nullptr);
        PQclear(PQexec(c, sql.c_str()));
    }
    else
        ADD_FAILURE() << "cannot connect to " << uri << ": " << PQerrorMessage(c);
    // libpq needs this after a failed connection as well, since PQconnectdb still allocates the
    // object.
    PQfinish(c);
}

// Without any response, as on a refused connection or a timeout, the Exchange keeps its default
// values. A body that is not gzip still fills status, headers and rawBody, but gzipOk, text and
// json stay untouched.
Exchange Decode(const httplib::Result& result)
{
    Exchange e;
    if (!result)
        return e;
    const httplib::Response& res = result.value();
    e.status = res.status;
    e.errorCode = res.get_header_value("PDO-ERRORCODE");
    e.dataRows = res.get_header_value("PDO-DATAROWS");
    e.date = res.get_header_value("Date");
    e.contentEncoding = res.get_header_value("Content-Encoding");
    e.rawBody = res.body;
    if (const auto text = Gzip::Decompress(res.body))
    {
        e.gzipOk = true;
        e.text = *text;
        // Parsing with exceptions off marks bad JSON as discarded; it is turned into null so that
        // tests can inspect json as an ordinary value.
        e.json = nlohmann::json::parse(e.text, nullptr, false);
        if (e.json.is_discarded())
            e.json = nullptr;
        // Flattens two levels into one list: {"a":[x,y],"b":[z],"c":5} gives x, y, z. The member
        // names are lost and plain values such as c are skipped.
        if (e.json.is_array() || e.json.is_object())
            for (const auto& member : e.json)
                if (member.is_array() || member.is_object())
                    for (const auto& record : member)
                        e.records.push_back(record);
    }
    return e;
}

// A given encoding replaces gzip rather than being added to it.
httplib::Headers GameHeaders(const std::string& acceptEncoding)
{
    return {{"Accept", "application/json;q=0.9;*/*;q=0.8;"},
            {"Accept-Encoding", acceptEncoding.empty() ? "gzip" : acceptEncoding}};
}

std::unique_ptr<httplib::Client> MakeClient(int port)
{
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_decompress(false); // look at the bytes exactly as sent
    // Bounds the wait for a server that does not answer; the test then gets an empty result
    // instead of hanging.
    client->set_read_timeout(10, 0);
    return client;
}
} // namespace

std::string EncodeComponent(const std::string& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: as a negative char, a byte from 0x80 up would index kHex out of
    // range at c >> 4. For example 0xE9 becomes %E9, and a space becomes %20, not a plus sign.
    for (const unsigned char c : text)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~')
            out.push_back(static_cast<char>(c));
        else
        {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

// Keeps the order of the fields and any repeated names: a=1 and b="x y" become a=1&b=x%20y.
std::string EncodeForm(const Fields& fields)
{
    std::string out;
    for (const auto& [name, value] : fields)
    {
        if (!out.empty())
            out += '&';
        out += EncodeComponent(name) + "=" + EncodeComponent(value);
    }
    return out;
}

std::vector<nlohmann::json> Exchange::Section(const std::string& section) const
{
    std::vector<nlohmann::json> out;
    // contains is false for a record that is not an object, so plain values among the records are
    // passed over without an exception.
    for (const auto& r : records)
        if (r.contains("strSection") && r["strSection"] == section)
            out.push_back(r);
    return out;
}

// A wrong count fails the test but does not stop it. With no match the caller gets an empty
// object, on which contains and value still work.
nlohmann::json Exchange::One(const std::string& section) const
{
    const auto found = Section(section);
    EXPECT_EQ(found.size(), 1u) << "section " << section << " in " << text;
    return found.empty() ? nlohmann::json::object() : found.front();
}

TempDir::TempDir()
{
    m_path = std::filesystem::temp_directory_path() / ("pv_server_test_" + UniqueSuffix());
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ignored);
}

// A variable that is set but empty counts as not set.
std::optional<std::string> PostgresSchema::BaseUri()
{
    const char* uri = std::getenv("PV_TEST_PG_URL");
    if (!uri || !*uri)
        return std::nullopt;
    return std::string(uri);
}

// Without a base URI the name stays empty, which tells the destructor that there is nothing to
// drop.
PostgresSchema::PostgresSchema()
{
    const auto base = BaseUri();
    if (!base)
        return;
    m_name = "pv_test_" + UniqueSuffix();
    RunPg(*base, "CREATE SCHEMA " + m_name);
    // Every connection opened with this URI finds unqualified table names in the new schema. The
    // option joins an existing query with & or starts one with ?. The inner equals sign is written
    // %3D because a plain one would be taken as a second separator between key and value.
    m_uri = *base + (base->find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + m_name;
}

PostgresSchema::~PostgresSchema()
{
    if (const auto base = BaseUri(); base && !m_name.empty())
        RunPg(*base, "DROP SCHEMA IF EXISTS " + m_name + " CASCADE");
}

// The time is added to midnight as durations, so values past their range carry over: hour 24 on 31
// January is 00:00 on 1 February.
Clock::TimePoint Utc(int year, unsigned month, unsigned day, int hour, int minute, int second)
{
    using namespace std::chrono;
    const sys_days d = std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day);
    return Clock::TimePoint(d) + hours(hour) + minutes(minute) + seconds(second);
}

ServerConfig TestServer::Defaults()
{
    ServerConfig config;
    // Port 0 lets the system pick a free port, so servers running side by side do not collide; the
    // constructor takes the real one from Start.
    config.http.port = 0;
    config.http.threads = 8;
    config.http.ipRate = 0;
    config.http.maxConnectionsPerAddress = 0; // every client of a test comes from one loopback address
    config.commands.userRate = 0;
    config.databaseConnections = 2;
    config.accountEventPeriod = std::chrono::milliseconds(10);
    return config;
}

TestServer::TestServer(const std::string& backend, Clock::TimePoint start, ServerConfig config,
                       const Preparation& prepare)
    : m_clock(start), m_config(std::move(config))
{
    Log::SetSink([](std::string_view) {});
    m_dir = std::make_unique<TempDir>();
    if (backend == "postgresql" || backend == "redis")
    {
        m_schema = std::make_unique<PostgresSchema>();
        m_config.database = m_schema->Uri();
    }
    if (backend == "redis" && !m_config.redis)
    {
        const RedisProcess& redis = RedisProcess::Shared();
        EXPECT_NE(redis.Port(), 0) << "redis-server did not start";
        RedisSettings settings = RedisSettings::FromAddress(redis.Address());
        // The Redis process is shared between servers, so each one keeps its keys apart under its
        // own prefix.
        settings.prefix = RedisProcess::UniquePrefix();
        settings.connections = 4;
        m_config.redis = settings;
    }
    else
    {
        m_config.database = "sqlite:" + (m_dir->Path() / "server.db").string();
    }
    if (m_config.forbiddenNamesPath.empty())
    {
        const auto xml = m_dir->Path() / "ForbiddenNames.xml";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the app is created.
        std::ofstream(xml) << "<ForbiddenNames><data><row teamName=\"Bad\"/><row teamName=\"\"/></data>"
                              "<data2><row NickName=\"Ready\"/></data2></ForbiddenNames>";
        m_config.forbiddenNamesPath = xml.string();
    }
    // Runs before the app exists, so the server starts on data that is already there. The storage
    // is held only for this statement.
    if (prepare)
        prepare(*OpenStorage(m_config.database, 1));
    m_app = std::make_unique<ServerApp>(m_config, m_clock);
    m_port = m_app->Start();
    auto* index = dynamic_cast<RedisRankIndex*>(&m_app->Index());
    // The cast gives null for any other kind of index, and then Shared is not called. A test that
    // configured a Redis on another port gets no wait, so it can watch the server before the index
    // is ready.
    if (index && m_config.redis->port == RedisProcess::Shared().Port())
    {
        EXPECT_TRUE(index->WaitReady(std::chrono::seconds(10))) << "the rank index was not built";
    }
}

TestServer::~TestServer()
{
    // The app goes first, while its directory and schema still exist and the silent sink still
    // takes what it logs on shutdown.
    m_app.reset();
    Log::SetSink({});
}

// A secret given by the test is sent as it is, so a wrong one can be tried. Otherwise the one
// stored by Login for userseq is appended; for an unknown user nothing is added.
Exchange TestServer::Post(const Fields& fields, const std::string& extraAcceptEncoding) const
{
    Fields signedFields = fields;
    const auto has = [&](const char* name)
    { return std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return f.first == name; }); };
    if (!has("secret"))
        for (const auto& [name, value] : fields)
            if (name == "userseq")
                if (const std::string secret = Secret(std::atoll(value.c_str())); !secret.empty())
                    signedFields.emplace_back("secret", secret);
    const auto client = MakeClient(m_port);
    return Decode(client->Post(HttpFrontend::kCommandPath, GameHeaders(extraAcceptEncoding),
                               EncodeForm(signedFields), "application/x-www-form-urlencoded"));
}

// Strings come back without quotes and other values as JSON text: "5" and 5 both give 5, and null
// gives null. The contains check must come first, since a const record may not be indexed by a
// missing key.
std::string Field(const nlohmann::json& record, const char* name)
{
    if (!record.contains(name))
        return "<absent>";
    return record[name].is_string() ? record[name].get<std::string>() : record[name].dump();
}

// Gives one "user:value" text per record in reply order, so a whole ranking can be compared with a
// list such as 12:300, 15:250.
std::vector<std::string> Rows(const Exchange& e, const std::string& section)
{
    std::vector<std::string> out;
    for (const auto& r : e.Section(section))
        out.push_back(Field(r, "lUserSeq") + ":" + Field(r, "lValue"));
    return out;
}

// Takes a bare port and adds no secret, so it needs no TestServer object.
Exchange PostTo(int port, const Fields& fields)
{
    const auto client = MakeClient(port);
    return Decode(client->Post(HttpFrontend::kCommandPath, GameHeaders(""), EncodeForm(fields),
                               "application/x-www-form-urlencoded"));
}

Exchange GetFrom(int port, const std::string& path)
{
    const auto client = MakeClient(port);
    return Decode(client->Get(path.c_str(), GameHeaders("")));
}

// Skips the lookup that Post does, so a request for a logged-in user goes out without its secret.
Exchange TestServer::PostUnsigned(const Fields& fields) const
{
    const auto client = MakeClient(m_port);
    return Decode(client->Post(HttpFrontend::kCommandPath, GameHeaders(""), EncodeForm(fields),
                               "application/x-www-form-urlencoded"));
}

// Returns a copy, so the caller can use it after the lock is released; empty means no secret is
// known.
std::string TestServer::Secret(std::int64_t userSeq) const
{
    std::lock_guard lock(m_secretsMutex);
    const auto it = m_secrets.find(userSeq);
    return it == m_secrets.end() ? std::string() : it->second;
}

// The body is sent byte for byte without encoding, which allows malformed forms.
Exchange TestServer::PostRaw(const std::string& path, const std::string& body) const
{
    const auto client = MakeClient(m_port);
    return Decode(client->Post(path.c_str(), GameHeaders(""), body, "application/x-www-form-urlencoded"));
}

Exchange TestServer::Get(const std::string& path) const
{
    const auto client = MakeClient(m_port);
    return Decode(client->Get(path.c_str(), GameHeaders("")));
}

std::int64_t TestServer::Login(const std::string& deviceId, const std::string& country) const
{
    const Exchange e = Post(
        {{"cmd", "login"}, {"id", deviceId}, {"storetype", "0"}, {"country", country}, {"language", "ko"}});
    EXPECT_EQ(e.status, 200) << e.text;
    const auto account = e.One("ACCOUNT");
    // Returns 0 and stores no secret when the reply names no account.
    if (!account.contains("lUserSeq"))
        return 0;
    const std::int64_t userSeq = std::stoll(account["lUserSeq"].get<std::string>());
    // Locked only after the reply has arrived, so parallel logins do not wait for each other's
    // requests. Logging in again replaces the stored secret.
    std::lock_guard lock(m_secretsMutex);
    m_secrets[userSeq] = account.value("strSecret", "");
    return userSeq;
}

// Returns the fields unsent, so a test can change one before posting. unscaledtimer follows timer,
// 600 giving 605, while servertimer is the same text for any timer.
Fields InputRankForm(std::int64_t userSeq, int mode, std::int32_t score, std::int32_t weekKey,
                     std::int32_t timer)
{
    return {{"cmd", "inputrank"},
            {"userseq", std::to_string(userSeq)},
            {"score", std::to_string(score)},
            {"timer", std::to_string(timer)},
            {"unscaledtimer", std::to_string(timer + 5)},
            {"servertimer", "00:10:05"},
            {"platform", "11"},
            {"version", "1"},
            {"count", "0"},
            {"storetype", "0"},
            {"weekkey", std::to_string(weekKey)},
            {"modetype", std::to_string(mode)}};
}

Exchange TestServer::InputRank(std::int64_t userSeq, int mode, std::int32_t score, std::int32_t weekKey,
                               std::int32_t timer) const
{
    return Post(InputRankForm(userSeq, mode, score, weekKey, timer));
}

} // namespace pv::server::test
