// The account server as a fleet of real processes (scripts/cluster.sh: PostgreSQL, Redis, three instances,
// haproxy): a reference model of the commands driven by concurrent clients through the balancer and across a
// week boundary of the fleet's clock, then the faults only a fleet has: an instance killed, Redis restarted
// empty, PostgreSQL away for a moment.
#include "server/ranking/RankingCalendar.h"
#include "server/redis/RedisConnection.h"
#include "tests/server/Fleet.h"
#include "tests/server/TestServer.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

namespace pv::server::test
{
namespace
{
using namespace std::chrono_literals;

constexpr int kInstances = 3;
constexpr int kAccounts = 24;
constexpr int kTopRows = 50;
const char* const kSections[] = {"THISWEEK", "LASTWEEK", "FULLTIME"};
const char* const kRankFields[] = {"ThisWeekRank", "LastWeekRank", "FullBestRank"};
const char* const kPointFields[] = {"ThisWeekPoint", "LastWeekPoint", "FullBestPoint"};

struct ModelAccount
{
    std::int64_t userSeq = 0;
    std::string secret;
    std::string nick;
};

using BoardKey = std::pair<int, std::int32_t>; // mode, week key or kAllTimeBoard
using Board = std::map<std::int64_t, std::int32_t>;

/// Design note: what the fleet must answer, kept by the test. Scores are unique per account (each account's
/// scores have a residue of their own), so the order of a list never depends on who came first. Each
/// account is driven by one client at a time, so its own bests are known exactly; the ranks of a reply to a
/// request that ran beside others lie between those of the bests answered before it was sent and those of
/// every best sent before its answer came.
class Model
{
public:
    std::mutex mutex;
    std::vector<ModelAccount> accounts;
    std::int32_t week = 0;

    /// The three boards of a mode in the current week.
    std::array<BoardKey, 3> Boards(int mode) const
    {
        return {BoardKey{mode, week}, BoardKey{mode, PreviousWeek()}, BoardKey{mode, kAllTimeBoard}};
    }
    std::int32_t PreviousWeek() const { return RankingCalendar().PreviousWeekKeyAt(WeekMoment(week)); }
    /// A moment inside the week of a key: 4 January is always in week 1, and whole weeks follow.
    static Clock::TimePoint WeekMoment(std::int32_t key)
    {
        return Utc(key / 100, 1, 4, 12, 0, 0) + std::chrono::hours(24 * 7 * (key % 100 - 1));
    }

    void Record(std::map<BoardKey, Board>& boards, int mode, std::int32_t week, std::int64_t user,
                std::int32_t score)
    {
        for (const BoardKey& key : {BoardKey{mode, week}, BoardKey{mode, kAllTimeBoard}})
        {
            std::int32_t& best = boards[key][user];
            best = std::max(best, score);
        }
    }
    static std::int32_t Best(const std::map<BoardKey, Board>& boards, const BoardKey& key, std::int64_t user)
    {
        const auto board = boards.find(key);
        if (board == boards.end())
            return 0;
        const auto it = board->second.find(user);
        return it == board->second.end() ? 0 : it->second;
    }
    static int Ahead(const std::map<BoardKey, Board>& boards, const BoardKey& key, std::int64_t user,
                     std::int32_t score)
    {
        const auto board = boards.find(key);
        if (board == boards.end())
            return 0;
        return static_cast<int>(std::count_if(board->second.begin(), board->second.end(),
                                              [&](const auto& entry)
                                              { return entry.first != user && entry.second > score; }));
    }
    /// The rows of a board as the server lists them: "user:points:nick", best first.
    std::vector<std::string> Rows(const BoardKey& key) const
    {
        std::vector<std::pair<std::int32_t, std::int64_t>> order;
        if (const auto board = acked.find(key); board != acked.end())
            for (const auto& [user, score] : board->second)
                order.push_back({score, user});
        std::sort(order.begin(), order.end(),
                  [](const auto& a, const auto& b)
                  { return a.first != b.first ? a.first > b.first : a.second < b.second; });
        std::vector<std::string> rows;
        for (const auto& [score, user] : order)
            if (rows.size() < kTopRows)
                rows.push_back(std::to_string(user) + ":" + std::to_string(score) + ":" + NickOf(user));
        return rows;
    }
    std::string NickOf(std::int64_t user) const
    {
        for (const ModelAccount& a : accounts)
            if (a.userSeq == user)
                return a.nick;
        return "";
    }

    std::map<BoardKey, Board> acked;  ///< bests the fleet answered 200 for
    std::map<BoardKey, Board> sent;   ///< every best sent (answered or not)
    std::set<std::int64_t> uncertain; ///< accounts with a submission that got no answer (stored or not)
};

Model& TheModel()
{
    static Model model;
    return model;
}

/// Rows of a reply's list as "user:points:nick".
std::vector<std::string> ReplyRows(const Exchange& e, const char* section)
{
    std::vector<std::string> rows;
    for (const auto& r : e.Section(section))
        rows.push_back(Field(r, "lUserSeq") + ":" + Field(r, "lValue") + ":" + Field(r, "strNick"));
    return rows;
}

Fields Submission(const ModelAccount& account, int mode, std::int32_t score, std::int32_t week)
{
    Fields form = InputRankForm(account.userSeq, mode, score, week);
    form.emplace_back("secret", account.secret);
    return form;
}

class FleetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!PostgresSchema::BaseUri() && std::getenv("PV_SKIP_PG"))
            return;
        s_fleet = std::make_unique<Fleet>(kInstances,
                                          "--user-rate 0 --clock-sync 50 --threads 16 --db-connections 4 "
                                          "--redis-connections 8 --max-points-per-second 1000000");
    }
    static void TearDownTestSuite() { s_fleet.reset(); }

    void SetUp() override
    {
        if (!s_fleet)
            GTEST_SKIP() << "PV_SKIP_PG is set: the fleet needs PostgreSQL";
        ASSERT_TRUE(s_fleet->Up()) << s_fleet->Logs();
        Model& model = TheModel();
        if (model.accounts.empty())
            CreateAccounts();
        if (model.week == 0)
            model.week = WeekOf(s_fleet->FrontPort());
    }

    static Fleet& TheFleet() { return *s_fleet; }

    /// Every port that answers commands: each instance directly, then the balancer.
    static std::vector<int> Ports()
    {
        std::vector<int> ports;
        for (int i = 1; i <= kInstances; ++i)
            ports.push_back(s_fleet->InstancePort(i));
        ports.push_back(s_fleet->FrontPort());
        return ports;
    }

    static std::int32_t WeekOf(int port)
    {
        const Exchange e = PostTo(
            port,
            {{"cmd", "inputrank"}, {"userseq", "0"}, {"score", "0"}, {"weekkey", "0"}, {"modetype", "0"}});
        return e.status == 200 ? std::stoi(Field(e.One("USERRANKDATA"), "Weekly")) : 0;
    }

    /// Logins and names through the balancer, checked against the model's nickname rules.
    static void CreateAccounts()
    {
        Model& model = TheModel();
        const int front = s_fleet->FrontPort();
        for (int k = 0; k < kAccounts; ++k)
        {
            const Exchange e = PostTo(front, {{"cmd", "login"},
                                              {"id", "fleet-" + std::to_string(k)},
                                              {"storetype", "0"},
                                              {"country", "KR"},
                                              {"language", "ko"}});
            ASSERT_EQ(e.status, 200) << e.text;
            const auto record = e.One("ACCOUNT");
            model.accounts.push_back({std::stoll(Field(record, "lUserSeq")), Field(record, "strSecret"), ""});
            EXPECT_EQ(model.accounts.back().userSeq, k + 1) << "numbers are consecutive across instances";
        }
        const auto nickname = [&](const ModelAccount& a, const std::string& nick)
        {
            const Exchange e = PostTo(front, {{"cmd", "nickname"},
                                              {"userseq", std::to_string(a.userSeq)},
                                              {"nick", nick},
                                              {"secret", a.secret}});
            return e.status == 200 ? Field(e.records.back(), "iResultCode")
                                   : "status " + std::to_string(e.status);
        };
        for (int k = 0; k < kAccounts; k += 2) // every other account takes a name; the others keep none
        {
            ModelAccount& a = model.accounts[k];
            ASSERT_EQ(nickname(a, "Fleet" + std::to_string(k)), "1");
            a.nick = "Fleet" + std::to_string(k);
            EXPECT_EQ(nickname(a, "Other" + std::to_string(k)), "5") << "has a name already";
            EXPECT_EQ(nickname(model.accounts[k + 1], "FLEET" + std::to_string(k)), "4")
                << "taken, in other case";
        }
    }

    /// Moves the fleet's clock so that it shows `target` (an operator's offset in Redis); waits until every
    /// instance counts in target's week.
    static void MoveClockTo(Clock::TimePoint target)
    {
        RedisConnection redis("127.0.0.1", s_fleet->RedisPort(), 1s);
        const RedisValue time = redis.Run(RedisCommand::Plain({"TIME"}));
        const std::int64_t nowMs = time.At(0).AsInteger() * 1000 + time.At(1).AsInteger() / 1000;
        const std::int64_t targetMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(target.time_since_epoch()).count();
        redis.Run(RedisCommand::Plain({"SET", "pv:clock-offset-ms", std::to_string(targetMs - nowMs)}));
        const std::int32_t week = RankingCalendar().WeekKeyAt(target);
        for (const int port : Ports())
        {
            for (int i = 0; i < 100 && WeekOf(port) != week; ++i)
                std::this_thread::sleep_for(20ms);
            ASSERT_EQ(WeekOf(port), week) << "port " << port;
        }
        TheModel().week = week;
    }

    /// One submission of a model account through a port, checked against the model as it runs beside others.
    static int Submit(int port, int accountIndex, int mode, std::int32_t score, std::int32_t weekKey)
    {
        Model& model = TheModel();
        const ModelAccount account = model.accounts[accountIndex];
        std::array<std::int32_t, 3> points{};
        std::array<int, 3> lowest{};
        std::array<BoardKey, 3> boards{};
        std::int32_t week = 0;
        {
            std::lock_guard lock(model.mutex);
            week = model.week;
            boards = model.Boards(mode);
            model.Record(model.sent, mode, weekKey, account.userSeq, score);
            for (int i = 0; i < 3; ++i)
            {
                const bool takes = boards[i].second == weekKey || boards[i].second == kAllTimeBoard;
                points[i] = std::max(Model::Best(model.acked, boards[i], account.userSeq), takes ? score : 0);
                lowest[i] =
                    points[i] > 0 ? 1 + Model::Ahead(model.acked, boards[i], account.userSeq, points[i]) : 0;
            }
        }
        const Exchange e = PostTo(port, Submission(account, mode, score, weekKey));
        std::lock_guard lock(model.mutex);
        if (e.status != 200)
        {
            model.uncertain.insert(account.userSeq);
            return e.status;
        }
        model.Record(model.acked, mode, weekKey, account.userSeq, score);
        const auto own = e.One("USERRANKDATA");
        EXPECT_EQ(Field(e.One("MODETYPE"), "iModeType"), std::to_string(mode));
        EXPECT_EQ(Field(own, "Weekly"), std::to_string(week));
        if (model.uncertain.contains(account.userSeq))
            return e.status; // its stored best may be above what the model knows
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(Field(own, kPointFields[i]), std::to_string(points[i])) << kPointFields[i];
            const int highest =
                points[i] > 0 ? 1 + Model::Ahead(model.sent, boards[i], account.userSeq, points[i]) : 0;
            const int rank = std::stoi(Field(own, kRankFields[i]));
            EXPECT_TRUE(rank >= lowest[i] && rank <= highest)
                << kRankFields[i] << " " << rank << " not in [" << lowest[i] << ", " << highest << "]";
        }
        return e.status;
    }

    /// With nothing in flight: every port gives every account of both modes the model's reply exactly (for
    /// accounts whose every submission was answered) and all ports give the same reply.
    static void ExpectQuietFleetMatchesTheModel()
    {
        Model& model = TheModel();
        std::lock_guard lock(model.mutex);
        for (int mode = 0; mode < 2; ++mode)
        {
            const auto boards = model.Boards(mode);
            for (const ModelAccount& account : model.accounts)
            {
                std::string first;
                for (const int port : Ports())
                {
                    const Exchange e = PostTo(port, Submission(account, mode, 0, model.week));
                    ASSERT_EQ(e.status, 200) << "port " << port;
                    std::string view = e.One("USERRANKDATA").dump();
                    for (const char* section : kSections)
                        for (const std::string& row : ReplyRows(e, section))
                            view += " " + row;
                    if (first.empty())
                        first = view;
                    EXPECT_EQ(view, first) << "port " << port << " answers otherwise";
                    if (!model.uncertain.empty())
                        continue;
                    for (int i = 0; i < 3; ++i)
                    {
                        EXPECT_EQ(ReplyRows(e, kSections[i]), model.Rows(boards[i])) << kSections[i];
                        const std::int32_t best = Model::Best(model.acked, boards[i], account.userSeq);
                        EXPECT_EQ(Field(e.One("USERRANKDATA"), kPointFields[i]), std::to_string(best));
                        EXPECT_EQ(Field(e.One("USERRANKDATA"), kRankFields[i]),
                                  std::to_string(best > 0 ? 1 + Model::Ahead(model.acked, boards[i],
                                                                             account.userSeq, best)
                                                          : 0));
                    }
                }
            }
        }
    }

    /// Own bests after a run with failures: never below what was answered, never above what was sent.
    static void ExpectNoAnsweredBestLost()
    {
        Model& model = TheModel();
        std::lock_guard lock(model.mutex);
        for (int mode = 0; mode < 2; ++mode)
            for (const ModelAccount& account : model.accounts)
            {
                const Exchange e = PostTo(s_fleet->FrontPort(), Submission(account, mode, 0, model.week));
                ASSERT_EQ(e.status, 200);
                const BoardKey allTime{mode, kAllTimeBoard};
                const std::int32_t stored = std::stoi(Field(e.One("USERRANKDATA"), "FullBestPoint"));
                EXPECT_GE(stored, Model::Best(model.acked, allTime, account.userSeq))
                    << "an answered best was lost";
                EXPECT_LE(stored, Model::Best(model.sent, allTime, account.userSeq));
            }
    }

    /// Clients that submit through the balancer until stopped; each owns a slice of the accounts.
    class Load
    {
    public:
        explicit Load(int clients) : m_stop(false)
        {
            for (int c = 0; c < clients; ++c)
                m_threads.emplace_back(
                    [this, c, clients]
                    {
                        std::mt19937 random(static_cast<unsigned>(1000 + c));
                        for (int n = 0; !m_stop && n < 100000; ++n)
                        {
                            const int k = c + clients * static_cast<int>(random() % (kAccounts / clients));
                            const std::int32_t score =
                                1000 * static_cast<std::int32_t>(1 + random() % 100000) + k + 1;
                            const int status = Submit(s_fleet->FrontPort(), k, static_cast<int>(random() % 2),
                                                      score, TheModel().week);
                            (status == 200 ? m_answered : m_failed)++;
                        }
                    });
        }
        ~Load() { Stop(); }
        void Stop()
        {
            m_stop = true;
            for (std::thread& t : m_threads)
                if (t.joinable())
                    t.join();
        }
        int Answered() const { return m_answered; }
        int Failed() const { return m_failed; }

    private:
        std::atomic<bool> m_stop;
        std::atomic<int> m_answered{0};
        std::atomic<int> m_failed{0};
        std::vector<std::thread> m_threads;
    };

    static std::unique_ptr<Fleet> s_fleet;
};

std::unique_ptr<Fleet> FleetTest::s_fleet;

TEST_F(FleetTest, ModelAcrossInstancesAndAWeekBoundary)
{
    // A minute before a week ends on the fleet's clock: submissions for this week from clients that go round
    // the instances.
    const RankingCalendar calendar;
    const Clock::TimePoint weekEnd =
        calendar.WeekStartAt(Utc(2027, 1, 6, 12, 0, 0)) + std::chrono::hours(24 * 7);
    MoveClockTo(weekEnd - 60s);
    const std::int32_t firstWeek = TheModel().week;
    const auto drive = [&](int rounds, std::int32_t lateWeek)
    {
        std::vector<std::thread> clients;
        for (int c = 0; c < 6; ++c)
            clients.emplace_back(
                [&, c]
                {
                    std::mt19937 random(static_cast<unsigned>(c));
                    for (int n = 0; n < rounds; ++n)
                    {
                        const int k = c + 6 * static_cast<int>(random() % (kAccounts / 6));
                        const int port = Ports()[static_cast<std::size_t>(n + c) % Ports().size()];
                        const std::int32_t week =
                            lateWeek != 0 && random() % 4 == 0 ? lateWeek : TheModel().week;
                        const std::int32_t score =
                            1000 * static_cast<std::int32_t>(1 + random() % 5000) + k + 1;
                        EXPECT_EQ(Submit(port, k, static_cast<int>(random() % 2), score, week), 200);
                    }
                });
        for (std::thread& t : clients)
            t.join();
    };
    drive(25, 0);
    ExpectQuietFleetMatchesTheModel();

    // The fleet's clock passes the boundary: every instance counts in the new week at once; a game that ended
    // before the boundary still counts for last week.
    MoveClockTo(weekEnd + 5s);
    ASSERT_NE(TheModel().week, firstWeek);
    ASSERT_EQ(TheModel().PreviousWeek(), firstWeek);
    drive(25, firstWeek);
    ExpectQuietFleetMatchesTheModel();
    // Back to the real clock: the offset lives in Redis, and a Redis that comes back empty has none.
    MoveClockTo(std::chrono::system_clock::now());
}

TEST_F(FleetTest, AnInstanceKilledUnderLoadLosesNothing)
{
    Load load(6);
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(TheFleet().Part("kill", "instance2"));
    std::this_thread::sleep_for(1500ms);
    const int answeredWhileDown = load.Answered();
    ASSERT_TRUE(TheFleet().Part("start", "instance2"));
    std::this_thread::sleep_for(700ms);
    load.Stop();
    EXPECT_GT(load.Answered(), answeredWhileDown) << "the balancer kept routing";
    EXPECT_LT(load.Failed(), load.Answered() / 10) << "the balancer routes around the killed instance";
    ExpectNoAnsweredBestLost();
    ExpectQuietFleetMatchesTheModel(); // the restarted instance answers the same ranks
}

TEST_F(FleetTest, RedisRestartedEmptyUnderLoadIsRebuilt)
{
    Load load(6);
    std::this_thread::sleep_for(400ms);
    ASSERT_TRUE(TheFleet().Part("kill", "redis"));
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(TheFleet().Part("start", "redis"));
    std::this_thread::sleep_for(1000ms);
    load.Stop();
    EXPECT_EQ(load.Failed(), 0) << "while Redis is away the store answers";
    // Once rebuilt, the index says so on every instance, and every rank is the model's.
    for (int i = 1; i <= kInstances; ++i)
    {
        bool ready = false;
        for (int n = 0; n < 200 && !ready; ++n)
        {
            WeekOf(TheFleet().InstancePort(i)); // a request lets the instance look at the index again
            ready = GetFrom(TheFleet().InstancePort(i), "/metrics").rawBody.find("pv_rank_index_ready 1") !=
                    std::string::npos;
            if (!ready)
                std::this_thread::sleep_for(50ms);
        }
        EXPECT_TRUE(ready) << "instance " << i;
    }
    ExpectNoAnsweredBestLost();
    ExpectQuietFleetMatchesTheModel();
}

TEST_F(FleetTest, PostgresAwayGivesClearErrorsAndRecovers)
{
    Model& model = TheModel();
    const ModelAccount& account = model.accounts[3];
    // A device of its own logs in below (a login issues a secret; the model's accounts keep theirs).
    const Fields probe = {
        {"cmd", "login"}, {"id", "fleet-probe"}, {"storetype", "0"}, {"country", "KR"}, {"language", "ko"}};
    ASSERT_TRUE(TheFleet().Part("stop", "postgresql"));
    for (const int port : Ports())
    {
        const Exchange login = PostTo(port, probe);
        EXPECT_EQ(login.status, 503) << "port " << port;
        EXPECT_EQ(login.errorCode, "") << "no envelope: the game does not resend";
        EXPECT_EQ(Field(login.One("ERROR"), "strMessage"), "storage busy");
        const Exchange submit = PostTo(port, Submission(account, 0, 999'000'004, model.week));
        EXPECT_EQ(submit.status, 503);
        EXPECT_EQ(GetFrom(port, "/healthz").status, 503);
    }
    ASSERT_TRUE(TheFleet().Part("start", "postgresql"));
    for (const int port : Ports())
    {
        int status = 0;
        for (int n = 0; n < 200 && status != 200; ++n)
        {
            status = PostTo(port, probe).status;
            if (status != 200)
                std::this_thread::sleep_for(50ms);
        }
        EXPECT_EQ(status, 200) << "port " << port << " recovers without a restart";
        EXPECT_EQ(GetFrom(port, "/healthz").status, 200);
    }
    // Nothing of the refused submission was kept.
    const Exchange after = PostTo(TheFleet().FrontPort(), Submission(account, 0, 0, model.week));
    EXPECT_NE(Field(after.One("USERRANKDATA"), "FullBestPoint"), "999000004");
    ExpectQuietFleetMatchesTheModel();
}

} // namespace
} // namespace pv::server::test
