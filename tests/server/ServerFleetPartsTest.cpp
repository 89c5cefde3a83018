// The parts of a fleet, in process: several instances over one store and one Redis, the rank index lost and
// rebuilt, Redis out of reach, the fleet's clock and limit; and what operators see (metrics, health, JSON
// logs, the cap per address).
#include "server/app/Log.h"
#include "server/ranking/RedisRankIndex.h"
#include "server/redis/RedisClock.h"
#include "server/redis/RedisPool.h"
#include "tests/server/RedisProcess.h"
#include "tests/server/TestServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace pv::server::test
{
namespace
{
using namespace std::chrono_literals;

// Runs server instances inside the test process, sends them game requests over HTTP and compares
// replies, metrics and log lines with worked-out values. Fleet tests that use the store begin with
// a check that skips them when no PostgreSQL is configured. A SecondInstance takes over the first
// server's settings, so what one instance writes reaches the other through the store and Redis.
// The operations tests need SQLite alone. The log sink and format are shared by the whole process,
// so the test that changes them sets them again before it ends.
const Clock::TimePoint kWednesday = Utc(2026, 12, 23, 6, 0, 0);
constexpr std::int32_t kThisWeek = 202652;

// A macro and not a function, because GTEST_SKIP and ASSERT_NE return from the function they stand
// in; inside a helper they would leave the helper and the test would go on. Without a database the
// test is skipped, but with one a Redis that did not start is a failure.
#define PV_SKIP_WITHOUT_FLEET()                                                                              \
    do                                                                                                       \
    {                                                                                                        \
        if (!PostgresSchema::BaseUri())                                                                      \
            GTEST_SKIP() << "PV_TEST_PG_URL is not set: fleet tests skipped (make test sets it)";            \
        ASSERT_NE(RedisProcess::Shared().Port(), 0) << "redis-server did not start";                         \
    } while (0)

/// A form with the account's secret appended, as the game signs it.
Fields Signed(const TestServer& server, Fields fields, std::int64_t userSeq)
{
    // The secret is looked up for `userSeq`, which must be the account named in the form. The form
    // is taken by value, so the caller's copy stays unsigned.
    fields.emplace_back("secret", server.Secret(userSeq));
    return fields;
}

/// A submission of mode 0 this week.
Fields Submission(std::int64_t userSeq, std::int32_t score)
{
    return InputRankForm(userSeq, 0, score, kThisWeek);
}

/// What a player sees of the rankings: the own line and the rows of this week.
std::string View(const Exchange& e)
{
    // Joins the rows in the order received, so two views are equal only if the order of the
    // players matches too. A row reads "7:500:Bee" for user 7 with 500 points.
    std::string out = e.One("USERRANKDATA").dump() + " |";
    for (const auto& row : e.Section("THISWEEK"))
        out += " " + Field(row, "lUserSeq") + ":" + Field(row, "lValue") + ":" + Field(row, "strNick");
    return out;
}

/// Another instance over the store and Redis of a test server.
class SecondInstance
{
public:
    explicit SecondInstance(const TestServer& first, const Clock& clock) : m_app(Config(first), clock)
    {
        m_port = m_app.Start();
    }
    int Port() const { return m_port; }
    ServerApp& App() { return m_app; }

private:
    // Static because it runs in the initializer list, before the object's members exist.
    static ServerConfig Config(const TestServer& first)
    {
        ServerConfig config = first.Config();
        // With port 0 the system picks a free port, which Start returns. A fixed port copied from
        // the first instance would already be taken.
        config.http.port = 0;
        return config;
    }
    ServerApp m_app;
    int m_port = 0;
};

TEST(FleetPartsTest, EveryInstanceAnswersTheSameRanks)
{
    PV_SKIP_WITHOUT_FLEET();
    TestServer first("redis", kWednesday);
    SecondInstance second(first, first.ClockRef());
    const std::int64_t a = first.Login("same-a");
    const std::int64_t b = first.Login("same-b");
    const std::int64_t c = first.Login("same-c");
    // a reaches 500 first (on one instance), b the same 500 later (on the other): a ranks first.
    ASSERT_EQ(PostTo(first.Port(), Signed(first, Submission(a, 500), a)).status, 200);
    ASSERT_EQ(PostTo(second.Port(), Signed(first, Submission(b, 500), b)).status, 200);
    ASSERT_EQ(PostTo(second.Port(), Signed(first, Submission(c, 300), c)).status, 200);
    // A name set on one instance shows in the lists of the other at once.
    ASSERT_EQ(
        Field(PostTo(second.Port(),
                     Signed(first, {{"cmd", "nickname"}, {"userseq", std::to_string(b)}, {"nick", "Bee"}}, b))
                  .records.back(),
              "iResultCode"),
        "1");
    // A score of 1 is below every best reached so far, so these submissions change no ranking and
    // serve to read it. Both replies must match as a whole, own line included.
    for (const std::int64_t player : {a, b, c})
    {
        const Exchange one = PostTo(first.Port(), Signed(first, Submission(player, 1), player));
        const Exchange other = PostTo(second.Port(), Signed(first, Submission(player, 1), player));
        EXPECT_EQ(View(one), View(other));
    }
    const Exchange seen = PostTo(first.Port(), Signed(first, Submission(b, 1), b));
    EXPECT_EQ(Rows(seen, "THISWEEK"),
              (std::vector<std::string>{std::to_string(a) + ":500", std::to_string(b) + ":500",
                                        std::to_string(c) + ":300"}));
    EXPECT_EQ(Field(seen.Section("THISWEEK")[1], "strNick"), "Bee");
    // Equal scores do not share a rank: b has 500 points like a, but comes second.
    EXPECT_EQ(Field(seen.One("USERRANKDATA"), "ThisWeekRank"), "2");
}

TEST(FleetPartsTest, TheAccountLimitIsSharedByTheInstances)
{
    PV_SKIP_WITHOUT_FLEET();
    ServerConfig config = TestServer::Defaults();
    // At 0.01 a second, one more request is earned after 100 seconds. Nothing noticeable is
    // refilled during the test, so the burst of 4 alone decides.
    config.commands.userRate = 0.01;
    config.commands.userBurst = 4;
    TestServer first("redis", kWednesday, config);
    SecondInstance second(first, first.ClockRef());
    const std::int64_t player = first.Login("limited");
    int answered = 0;
    int limited = 0;
    for (int i = 0; i < 10; ++i)
    {
        // Even rounds go to the first instance and odd ones to the second, five requests each.
        // With a shared count, 4 pass and 10 - 4 = 6 are refused.
        const int port = i % 2 == 0 ? first.Port() : second.Port();
        const int status =
            PostTo(port, Signed(first, {{"cmd", "userinfo"}, {"userseq", std::to_string(player)}}, player))
                .status;
        answered += status == 200;
        limited += status == 429;
    }
    EXPECT_EQ(answered, 4) << "a limit per instance would let 8 through";
    EXPECT_EQ(limited, 6);
}

TEST(FleetPartsTest, AnIndexLostInRedisIsRebuiltFromTheStore)
{
    PV_SKIP_WITHOUT_FLEET();
    RedisProcess redis; // of its own: this test empties it
    ASSERT_NE(redis.Port(), 0);
    ServerConfig config = TestServer::Defaults();
    config.redis = RedisSettings::FromAddress(redis.Address());
    TestServer server("redis", kWednesday, config);
    // The cast to a reference throws std::bad_cast if the server runs with another kind of index,
    // so the test cannot pass without using Redis.
    auto& index = dynamic_cast<RedisRankIndex&>(server.App().Index());
    ASSERT_TRUE(index.WaitReady(10s));
    std::vector<std::int64_t> players;
    for (int i = 0; i < 6; ++i)
    {
        players.push_back(server.Login("lost-" + std::to_string(i)));
        // Player i gets 100 * (i + 1) points, so the six stand at 100 to 600 and the last one
        // leads.
        ASSERT_EQ(server.InputRank(players.back(), 0, 100 * (i + 1), kThisWeek).status, 200);
    }
    RedisConnection("127.0.0.1", redis.Port(), 1s).Run(RedisCommand::Plain({"FLUSHALL"}));

    // At once, while the index is rebuilt: the same ranks (from the store), and a new best is kept.
    const Exchange during = server.InputRank(players[0], 0, 650, kThisWeek);
    ASSERT_EQ(during.status, 200);
    // 650 beats the 600 of the leader, which takes player 0 from the last place to the first.
    EXPECT_EQ(Field(during.One("USERRANKDATA"), "ThisWeekRank"), "1");
    ASSERT_TRUE(index.WaitReady(10s));
    // Rebuilt: every rank as before, nobody counted twice.
    const std::vector<std::string> expected = {"0:650", "5:600", "4:500", "3:400", "2:300", "1:200"};
    // The score of 1 leaves player 1's best at 200 and brings back the list, now read from the
    // rebuilt index.
    const Exchange after = server.InputRank(players[1], 0, 1, kThisWeek);
    std::vector<std::string> rows;
    // The first character is a position in `players`, and the rest is kept: "0:650" becomes the
    // user number of players[0] followed by ":650". This works for up to ten players.
    for (const std::string& row : expected)
        rows.push_back(std::to_string(players[std::stoi(row.substr(0, 1))]) + row.substr(1));
    EXPECT_EQ(Rows(after, "THISWEEK"), rows);
    EXPECT_EQ(Field(after.One("USERRANKDATA"), "ThisWeekRank"), "6");
    // The new best sent during the rebuild must not add a second entry for player 0. Both boards
    // have to count six, not seven.
    EXPECT_EQ(server.App().Ranking().RankedPlayers({0, kThisWeek}), players.size());
    EXPECT_EQ(server.App().Ranking().RankedPlayers({0, kAllTimeBoard}), players.size());
}

TEST(FleetPartsTest, WithRedisOutOfReachTheStoreAnswers)
{
    PV_SKIP_WITHOUT_FLEET();
    ServerConfig config = TestServer::Defaults();
    // Takes a free port, where nothing is expected to listen, so attempts to connect fail. The
    // short timeout limits how long a request can be held up if one does not fail at once.
    RedisSettings nowhere = RedisSettings::FromAddress("redis://127.0.0.1:" + std::to_string(FreePort()));
    nowhere.timeout = 200ms;
    config.redis = nowhere;
    TestServer server("postgresql", kWednesday, config);
    const std::int64_t a = server.Login("away-a");
    const std::int64_t b = server.Login("away-b");
    ASSERT_EQ(server.InputRank(a, 0, 300, kThisWeek).status, 200);
    const Exchange reply = server.InputRank(b, 0, 200, kThisWeek);
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(Rows(reply, "THISWEEK"),
              (std::vector<std::string>{std::to_string(a) + ":300", std::to_string(b) + ":200"}));
    EXPECT_EQ(Field(reply.One("USERRANKDATA"), "ThisWeekRank"), "2");
    // Players are answered from the store, yet /healthz reports 503 and names the rank index,
    // while /livez stays at 200. The two must differ, so that a lost Redis can be told from a dead
    // process.
    const Exchange health = server.Get("/healthz");
    EXPECT_EQ(health.status, 503);
    EXPECT_NE(health.rawBody.find("rank index"), std::string::npos) << health.rawBody;
    EXPECT_EQ(server.Get("/livez").status, 200);
    EXPECT_NE(server.Get("/metrics").rawBody.find("pv_rank_index_ready 0"), std::string::npos);
}

TEST(FleetPartsTest, MembersOrderEqualScoresByWhoCameFirst)
{
    struct Case
    {
        std::int64_t order;
        std::int64_t user;
    };
    // Each member must sort after (rank before) the next one: earlier submission, then lower user number.
    const Case cases[] = {{0, 1}, {0, 2},  {0, 999'999},         {1, 1},
                          {2, 7}, {10, 3}, {123'456'789'012, 1}, {RedisRankIndex::kMaxOrder, 5}};
    // If a value beyond the width wrapped round, a very late submission would look like an early
    // one and move ahead of the others with the same score.
    EXPECT_EQ(RedisRankIndex::Member(RedisRankIndex::kMaxOrder + 7, 5),
              RedisRankIndex::Member(RedisRankIndex::kMaxOrder, 5))
        << "orders beyond the width are clamped, not wrapped";
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const std::string member = RedisRankIndex::Member(cases[i].order, cases[i].user);
        EXPECT_EQ(RedisRankIndex::UserOfMember(member), cases[i].user) << member;
        if (i + 1 < std::size(cases))
        {
            // Compares the members as plain strings, the way Redis orders members of equal score.
            // The greater string takes the better rank, so order 0 with user 999,999 must still
            // compare above order 1 with user 1: the order counts before the user number.
            EXPECT_GT(member, RedisRankIndex::Member(cases[i + 1].order, cases[i + 1].user)) << i;
        }
    }
}

TEST(FleetPartsTest, TheFleetClockFollowsRedisAndItsOffset)
{
    PV_SKIP_WITHOUT_FLEET();
    RedisSettings settings = RedisSettings::FromAddress(RedisProcess::Shared().Address());
    // A prefix of its own keeps the clock offset set below away from other tests on the shared
    // Redis.
    settings.prefix = RedisProcess::UniquePrefix();
    RedisPool pool(settings);
    RedisClock one(pool, 20ms);
    const auto near = [](Clock::TimePoint t, Clock::TimePoint expected)
    { return t > expected - 2s && t < expected + 2s; };
    EXPECT_TRUE(near(one.Now(), std::chrono::system_clock::now()));
    // An operator moves the fleet's clock three days on: every instance follows.
    pool.Run(RedisCommand::Plain(
        {"SET", pool.Key(RedisClock::kOffsetKey), std::to_string(3 * 24 * 3600 * 1000LL)}));
    // Syncs by hand, so the test need not wait for the period of 20 ms to pass. The second clock
    // is created after the offset was set and has to know it from the start.
    ASSERT_TRUE(one.Sync());
    RedisClock other(pool, 20ms);
    EXPECT_TRUE(near(one.Now(), std::chrono::system_clock::now() + 72h));
    // The two readings are taken one after the other, so the difference also holds the time
    // between the calls. The 50 ms allow for that.
    const auto apart = one.Now() - other.Now();
    EXPECT_LT(std::chrono::abs(apart), 50ms);
}

// ---- operators ------------------------------------------------------------------------------------------

/// A connection from a given loopback address; -1 when it could not connect.
int ConnectFrom(const char* source, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// True when the server answered 503 on the connection (within the wait).
bool RefusedAtOnce(int fd, int waitMs)
{
    // No request is sent on the connection. One that was accepted therefore stays silent until the
    // wait runs out, which counts as not refused.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, waitMs) != 1)
        return false;
    char bytes[64] = {};
    const ssize_t n = ::recv(fd, bytes, sizeof bytes - 1, 0);
    return n > 0 && std::string(bytes, static_cast<std::size_t>(n)).starts_with("HTTP/1.1 503");
}

/// The value of one sample line of a metrics text (-1 when absent).
double Sample(const std::string& text, const std::string& line)
{
    // The newline before the name and the space after it make the match exact, so a longer name
    // that begins or ends the same way is not taken. They also account for the 2 added to reach
    // the number. A sample on the very first line of the text would not be found.
    const auto at = text.find("\n" + line + " ");
    return at == std::string::npos ? -1 : std::stod(text.substr(at + line.size() + 2));
}

TEST(OperationsTest, OneAddressCannotHoldEveryConnection)
{
    ServerConfig config = TestServer::Defaults();
    config.http.maxConnectionsPerAddress = 8;
    TestServer server("sqlite", kWednesday, config);
    // All these sockets stay open until the end of the test, so the process needs a limit on open
    // descriptors well above this number.
    constexpr int kSockets = 2000;
    std::vector<int> sockets;
    int refused = 0;
    for (int i = 0; i < kSockets; ++i)
    {
        const int fd = ConnectFrom("127.0.0.2", server.Port());
        ASSERT_GE(fd, 0) << "connection " << i;
        sockets.push_back(fd);
        // Meanwhile the other address is answered.
        if (i % 200 == 0)
        {
            EXPECT_EQ(server.Post({{"cmd", "version"}}).status, 200) << "after " << i << " sockets";
        }
    }
    // The eight accepted sockets use up the full 200 ms each, about 1.6 seconds together. The
    // refused ones already have their answer waiting.
    for (const int fd : sockets)
        refused += RefusedAtOnce(fd, 200) ? 1 : 0;
    // 2000 - 8 = 1992, and the counter in the metrics must show the same number. The sockets are
    // closed only after both checks, which keeps the eight places taken until then.
    EXPECT_EQ(refused, kSockets - 8);
    EXPECT_EQ(server.Post({{"cmd", "version"}}).status, 200);
    const std::string metrics = server.Get("/metrics").rawBody;
    EXPECT_EQ(Sample(metrics, "pv_refused_connections_total{reason=\"per_address\"}"), kSockets - 8);
    for (const int fd : sockets)
        ::close(fd);
}

TEST(OperationsTest, MetricsCountWhatWasSent)
{
    ServerConfig config = TestServer::Defaults();
    // With so slow a refill the burst of 3 is all that an account gets during the test.
    config.commands.userRate = 0.01;
    config.commands.userBurst = 3;
    TestServer server("sqlite", kWednesday, config);
    const std::int64_t a = server.Login("metrics-a");
    const std::int64_t b = server.Login("metrics-b");
    ASSERT_EQ(server.InputRank(a, 0, 300, kThisWeek).status, 200);
    ASSERT_EQ(server.InputRank(b, 0, 200, kThisWeek).status, 200);
    // 1,000 requests from four clients, scraped while they run.
    std::vector<std::thread> clients;
    std::atomic<int> failed{0};
    for (int c = 0; c < 4; ++c)
        clients.emplace_back(
            [&]
            {
                // Four clients with 250 requests each make the 1000 expected below. A bool is
                // added to the atomic counter, so a reply other than 200 counts as 1.
                for (int i = 0; i < 250; ++i)
                    failed += server.Post({{"cmd", "version"}}).status != 200;
            });
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(server.Get("/metrics").status, 200);
    for (std::thread& t : clients)
        t.join();
    ASSERT_EQ(failed, 0);
    // a's fourth signed command is over its limit (burst 3: one inputrank, two userinfo).
    EXPECT_EQ(server.Post({{"cmd", "userinfo"}, {"userseq", std::to_string(a)}}).status, 200);
    EXPECT_EQ(server.Post({{"cmd", "userinfo"}, {"userseq", std::to_string(a)}}).status, 200);
    EXPECT_EQ(server.Post({{"cmd", "userinfo"}, {"userseq", std::to_string(a)}}).status, 429);

    const Exchange scraped = server.Get("/metrics");
    const std::string& text = scraped.rawBody;
    EXPECT_EQ(Sample(text, "pv_requests_total{command=\"version\",status=\"200\"}"), 1000);
    EXPECT_EQ(Sample(text, "pv_request_duration_seconds_count{command=\"version\"}"), 1000);
    // Histogram buckets are cumulative, so the one without an upper bound must equal the total
    // count.
    EXPECT_EQ(Sample(text, "pv_request_duration_seconds_bucket{command=\"version\",le=\"+Inf\"}"), 1000);
    EXPECT_EQ(Sample(text, "pv_requests_total{command=\"inputrank\",status=\"200\"}"), 2);
    EXPECT_EQ(Sample(text, "pv_requests_total{command=\"userinfo\",status=\"429\"}"), 1);
    EXPECT_EQ(Sample(text, "pv_rate_limited_total{limit=\"account\"}"), 1);
    EXPECT_EQ(Sample(text, "pv_ranked_players{mode=\"0\",list=\"this_week\"}"), 2);
    // The line must be there with the value 0. A missing one would read as -1.
    EXPECT_EQ(Sample(text, "pv_ranked_players{mode=\"1\",list=\"this_week\"}"), 0);
    EXPECT_GE(Sample(text, "pv_storage_commit_seconds_count"), 4) << "two logins and two bests";
    EXPECT_GE(Sample(text, "pv_open_connections"), 1);
    // Five scrapes ran beside the clients. The one that produced this text is not yet part of its
    // own count.
    EXPECT_EQ(Sample(text, "pv_requests_total{command=\"metrics\",status=\"200\"}"), 5);
}

TEST(OperationsTest, LogLinesCanBeJson)
{
    ServerConfig config = TestServer::Defaults();
    config.logFormat = Log::Format::Json;
    TestServer server("sqlite", kWednesday, config);
    // The sink runs on the server's threads as well as on this one, so the mutex guards `lines`.
    std::mutex mutex;
    std::vector<std::string> lines;
    Log::SetSink(
        [&](std::string_view line)
        {
            std::lock_guard lock(mutex);
            lines.emplace_back(line);
        });
    // The unused field decodes to a quotation mark, a newline and U+202E, a character that
    // reverses the direction of text. The request must be answered as usual, and its log line must
    // remain one line of valid JSON.
    EXPECT_EQ(server.PostRaw(HttpFrontend::kCommandPath, "cmd=version&x=%22%0A%E2%80%AE").status, 200);
    EXPECT_EQ(server.PostRaw(HttpFrontend::kCommandPath, "cmd=no%0Asuch").status, 400);
    // A request's line is written once its reply has gone, so it may come a moment after the answer.
    const auto requestLines = [&]
    {
        std::lock_guard lock(mutex);
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.find("\"request\"") != std::string::npos; });
    };
    // Waits up to 500 * 10 ms = 5 seconds for both request lines, and goes on as soon as they are
    // there.
    for (int i = 0; i < 500 && requestLines() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Log::Write("a line of text");
    // Replaces the sink before `lines` and `mutex` go out of scope, because the lambda refers to
    // both. They are destroyed before the server, which was declared earlier and could still write
    // a line.
    Log::SetSink([](std::string_view) {});
    // Set back by hand, or later tests in the same process would write their lines as JSON.
    Log::SetFormat(Log::Format::Text);
    std::vector<nlohmann::json> requests;
    bool sawText = false;
    for (const std::string& line : lines)
    {
        EXPECT_EQ(line.find('\n'), std::string::npos);
        const auto json = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(json.is_object()) << line;
        EXPECT_TRUE(json.contains("time"));
        // The default of "" covers lines without an event, such as the plain text line written
        // above.
        if (json.value("event", "") == "request")
            requests.push_back(json);
        sawText = sawText || json.value("msg", "") == "a line of text";
    }
    EXPECT_TRUE(sawText);
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0]["cmd"], "version");
    EXPECT_EQ(requests[0]["status"], "200");
    EXPECT_EQ(requests[0]["path"], HttpFrontend::kCommandPath);
    // The comparison is made after parsing, so the expected text holds a real newline. In the raw
    // line it has to be escaped, or the check for '\n' above would fail.
    EXPECT_EQ(requests[1]["cmd"], "no\nsuch") << "values from outside stay whole, escaped by JSON";
    EXPECT_EQ(requests[1]["status"], "400");
}

} // namespace
} // namespace pv::server::test
