// The account server over real HTTP on loopback, against SQLite and (when configured) PostgreSQL.
#include "server/app/AdminCommand.h"
#include "server/app/Log.h"
#include "server/http/Gzip.h"
#include "server/http/HttpFrontend.h"
#include "server/rules/NameSafety.h"
#include "server/rules/NicknamePolicy.h"
#include "tests/server/TestServer.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <sstream>
#include <thread>

namespace pv::server::test
{
namespace
{
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

const Clock::TimePoint kWednesday = Utc(2026, 12, 23, 6, 0, 0); // ranking week 202652
constexpr std::int32_t kThisWeek = 202652;

class ServerProtocolTest : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        PV_SKIP_WITHOUT_BACKEND(GetParam());
        m_server = std::make_unique<TestServer>(GetParam(), kWednesday);
    }

    TestServer& Server() { return *m_server; }

    /// Every normal answer: 200, the success envelope, a gzip body that decompresses to ASCII JSON whose
    /// record count is the row header.
    static void ExpectEnvelope(const Exchange& e)
    {
        ASSERT_EQ(e.status, 200) << e.text;
        EXPECT_EQ(e.errorCode, "00000");
        EXPECT_EQ(e.contentEncoding, "gzip");
        ASSERT_TRUE(e.gzipOk) << "body is not gzip";
        EXPECT_FALSE(e.date.empty());
        for (const unsigned char c : e.text)
            ASSERT_LT(c, 0x80) << "non-ASCII byte in " << e.text;
        ASSERT_TRUE(e.json.is_array()) << e.text;
        for (const auto& member : e.json)
            ASSERT_TRUE(member.is_array());
        EXPECT_EQ(e.dataRows, std::to_string(e.records.size()));
        EXPECT_NE(e.dataRows, "0");
    }

    std::unique_ptr<TestServer> m_server;
};

TEST_P(ServerProtocolTest, FirstStartLoginUserInfoVersionLogger)
{
    // What a fresh install sends at once: login, userinfo with user number 0, version.
    const Exchange login = Server().Post(
        {{"cmd", "login"}, {"id", "device-1"}, {"storetype", "0"}, {"country", "KR"}, {"language", "ko"}});
    ExpectEnvelope(login);
    const auto account = login.One("ACCOUNT");
    EXPECT_EQ(Field(account, "iResultCode"), "1");
    EXPECT_EQ(Field(account, "bNewAccount"), "1");
    EXPECT_EQ(Field(account, "bUserBlock"), "0");
    EXPECT_EQ(Field(account, "iAdmin"), "0");
    const std::string userSeq = Field(account, "lUserSeq");
    EXPECT_GT(std::stoll(userSeq), 0);
    const std::string secret = Field(account, "strSecret");
    EXPECT_EQ(secret.size(), 64u) << "the login issues the account's secret";

    const Exchange firstInfo = Server().Post({{"cmd", "userinfo"},
                                              {"userseq", "0"},
                                              {"country", "KR"},
                                              {"deviceid", "device-1"},
                                              {"version", "1"},
                                              {"storetype", "0"},
                                              {"count", "0"}});
    ExpectEnvelope(firstInfo);
    ASSERT_EQ(firstInfo.records.size(), 2u);
    EXPECT_EQ(Field(firstInfo.records[0], "iResultCode"), "1");
    EXPECT_FALSE(firstInfo.records[1].contains("iResultCode")); // the USER_INFO record carries no result
    EXPECT_EQ(Field(firstInfo.records[1], "strSection"), "USER_INFO");
    EXPECT_EQ(Field(firstInfo.records[1], "strNick"), "");

    const Exchange version = Server().Post({{"cmd", "version"}, {"storetype", "0"}, {"version", "1"}});
    ExpectEnvelope(version);
    ASSERT_EQ(version.records.size(), 1u);
    EXPECT_EQ(Field(version.records[0], "strVersionName"), "1.0.0");
    EXPECT_EQ(Field(version.records[0], "iVersionCode"), "1");

    // A second login of the same device finds the same account.
    const Exchange again = Server().Post(
        {{"cmd", "login"}, {"id", "device-1"}, {"storetype", "0"}, {"country", "JP"}, {"language", "ja"}});
    EXPECT_EQ(Field(again.One("ACCOUNT"), "lUserSeq"), userSeq);
    EXPECT_EQ(Field(again.One("ACCOUNT"), "bNewAccount"), "0");
    EXPECT_NE(Field(again.One("ACCOUNT"), "strSecret"), secret) << "every login issues a fresh secret";

    // The first secret still signs: the replies of two logins may cross.
    const Exchange info = Server().Post({{"cmd", "userinfo"},
                                         {"userseq", userSeq},
                                         {"country", "KR"},
                                         {"deviceid", "device-1"},
                                         {"version", "1"},
                                         {"storetype", "0"},
                                         {"count", "0"},
                                         {"secret", secret}});
    ExpectEnvelope(info);
    EXPECT_EQ(Field(info.One("USER_INFO"), "strCountry"), "JP");
    EXPECT_EQ(Field(info.One("USER_INFO"), "bUserBlock"), "0");

    for (const char* type : {"1", "2", "3"})
    {
        const Exchange logger = Server().Post({{"cmd", "logger2"},
                                               {"userseq", userSeq},
                                               {"version", "1"},
                                               {"count", "77"},
                                               {"storetype", "0"},
                                               {"type", type},
                                               {"secret", secret}});
        ExpectEnvelope(logger);
        EXPECT_EQ(Field(logger.records.at(0), "iResultCode"), "1");
    }
    EXPECT_EQ(Server()
                  .Post({{"cmd", "logger2"},
                         {"userseq", userSeq},
                         {"version", "1"},
                         {"count", "1"},
                         {"storetype", "0"},
                         {"type", "9"},
                         {"secret", secret}})
                  .status,
              400);
    EXPECT_EQ(Server().Post({{"cmd", "userinfo"}, {"userseq", "987654"}, {"secret", secret}}).status, 404);
}

TEST_P(ServerProtocolTest, GzipIsNeverAppliedTwiceAndTimeEndpointAnswers)
{
    const Exchange e = Server().Post({{"cmd", "version"}}, "gzip, deflate, br");
    ExpectEnvelope(e);
    EXPECT_EQ(e.contentEncoding, "gzip");

    for (const bool post : {true, false})
    {
        const Exchange time =
            post ? Server().PostRaw(HttpFrontend::kTimePath, "") : Server().Get(HttpFrontend::kTimePath);
        ASSERT_EQ(time.status, 200);
        ASSERT_TRUE(time.gzipOk);
        EXPECT_EQ(time.text, "2026-12-23 06:00:00");
        EXPECT_EQ(time.date, "Wed, 23 Dec 2026 06:00:00 GMT");
        EXPECT_EQ(time.errorCode, "00000");
        EXPECT_EQ(time.dataRows, "1");
    }
    Server().ClockRef().Advance(seconds(90));
    EXPECT_EQ(Server().Get(HttpFrontend::kTimePath).text, "2026-12-23 06:01:30");

    const Exchange health = Server().Get(HttpFrontend::kHealthPath);
    EXPECT_EQ(health.status, 200);
    EXPECT_FALSE(health.date.empty());
    const Exchange missing = Server().Get("/nothing/here");
    EXPECT_EQ(missing.status, 404);
    EXPECT_FALSE(missing.date.empty());
    EXPECT_TRUE(missing.gzipOk);
}

TEST_P(ServerProtocolTest, NicknameRules)
{
    const std::int64_t first = Server().Login("nick-a");
    const std::int64_t second = Server().Login("nick-b");
    const auto nick = [&](std::int64_t user, const std::string& name)
    {
        const Exchange e =
            Server().Post({{"cmd", "nickname"}, {"userseq", std::to_string(user)}, {"nick", name}});
        EXPECT_EQ(e.status, 200) << name;
        if (e.status != 200)
            return std::string("status ") + std::to_string(e.status);
        ExpectEnvelope(e);
        return Field(e.records.back(), "iResultCode");
    };
    EXPECT_EQ(nick(first, "x"), "3");
    EXPECT_EQ(nick(first, std::string(17, 'x')), "3");
    EXPECT_EQ(nick(first, "no|pe"), "3");
    EXPECT_EQ(nick(first, "x'); DROP TABLE accounts;--"), "3");
    EXPECT_EQ(nick(first, "Badger"), "2"); // forbidden word of the shipped-format table
    EXPECT_EQ(nick(first, "\xEA\xB0\x80\xEB\x82\x98 Player"), "1");
    EXPECT_EQ(nick(first, "Other"), "5");                            // has a name already
    EXPECT_EQ(nick(second, "\xEA\xB0\x80\xEB\x82\x98 PLAYER"), "4"); // taken, whatever the case
    EXPECT_EQ(nick(second, "Second"), "1");
    EXPECT_EQ(Server()
                  .Post({{"cmd", "nickname"},
                         {"userseq", "424242"},
                         {"nick", "Ghost"},
                         {"secret", Server().Secret(first)}})
                  .status,
              404);

    // The stored name travels as \u escapes and decodes back to UTF-8.
    const Exchange info = Server().Post({{"cmd", "userinfo"}, {"userseq", std::to_string(first)}});
    ExpectEnvelope(info);
    EXPECT_NE(info.text.find("\\uac00\\ub098 Player"), std::string::npos) << info.text;
    EXPECT_EQ(Field(info.One("USER_INFO"), "strNick"), "\xEA\xB0\x80\xEB\x82\x98 Player");
}

TEST_P(ServerProtocolTest, LookAlikeNamesAreOneNameOrRefused)
{
    const auto nick = [&](std::int64_t user, const std::string& name)
    {
        const Exchange e =
            Server().Post({{"cmd", "nickname"}, {"userseq", std::to_string(user)}, {"nick", name}});
        return e.status == 200 ? Field(e.records.back(), "iResultCode")
                               : "status " + std::to_string(e.status);
    };
    ASSERT_EQ(nick(Server().Login("alike-0"), "Bob"), "1");
    ASSERT_EQ(nick(Server().Login("alike-1"), "B\xC3\xA9"
                                              "a"),
              "1"); // Béa, composed
    ASSERT_EQ(nick(Server().Login("alike-2"), "NIKE"), "1");
    struct Case
    {
        const char* what;
        std::string name;
        const char* result;
    };
    const Case cases[] = {
        {"trailing space", "Bob ", "4"},
        {"leading space", " Bob", "4"},
        {"other case", "BOB", "4"},
        {"fullwidth letters", "\xEF\xBC\xA2\xEF\xBD\x8F\xEF\xBD\x82", "4"},
        {"decomposed accent",
         "Be\xCC\x81"
         "a",
         "4"},
        {"zero-width space", "B\xE2\x80\x8Bob", "7"},
        {"Cyrillic letter in a Latin name",
         "B\xD0\xBE"
         "b",
         "7"},
        {"right-to-left override",
         "\xE2\x80\xAE"
         "boB",
         "7"},
        {"forbidden word in fullwidth letters", "x\xEF\xBD\x82\xEF\xBD\x81\xEF\xBD\x84y", "2"},
        {"Cyrillic look-alike of a taken name", "\xD0\x92\xD0\x9E\xD0\x92", "7"},      // ВОВ
        {"Greek look-alike of a taken name", "\xCE\x9D\xCE\x99\xCE\x9A\xCE\x95", "7"}, // ΝΙΚΕ
        {"Braille blanks only", "\xE2\xA0\x80\xE2\xA0\x80", "7"},
        {"Hangul fillers only", "\xE3\x85\xA4\xE3\x85\xA4", "7"},
        {"Hangul choseong and jungseong fillers only", "\xE1\x85\x9F\xE1\x85\xA0", "7"},
        {"halfwidth Hangul fillers only", "\xEF\xBE\xA0\xEF\xBE\xA0", "7"},
        {"a name of its own in Cyrillic", "\xD0\x92\xD0\xB0\xD1\x81\xD1\x8F", "1"}, // Вася
    };
    int device = 10;
    for (const Case& c : cases)
        EXPECT_EQ(nick(Server().Login("alike-" + std::to_string(device++)), c.name), c.result) << c.what;
}

TEST_P(ServerProtocolTest, NamesOfAnOlderStoreGetSkeletons)
{
    // Names stored before skeletons existed get theirs at start-up (the older of two look-alikes keeps it),
    // so a look-alike of them is refused afterwards.
    const auto old = [&](Storage& store)
    {
        const std::int64_t bob = store.Login("skeleton-1", 0, "KR", "ko", "").account.userSeq;
        const std::int64_t vob = store.Login("skeleton-2", 0, "KR", "ko", "").account.userSeq;
        ASSERT_EQ(store.SetNickname(bob, "BOB", NicknamePolicy::UniqueKey("BOB")), NicknameOutcome::Stored);
        ASSERT_EQ(store.SetNickname(vob, "\xD0\x92\xD0\x9E\xD0\x92",
                                    NicknamePolicy::UniqueKey("\xD0\x92\xD0\x9E\xD0\x92")),
                  NicknameOutcome::Stored);
    };
    m_server.reset();
    m_server = std::make_unique<TestServer>(GetParam(), kWednesday, TestServer::Defaults(), old);
    const Exchange e = Server().Post({{"cmd", "nickname"},
                                      {"userseq", std::to_string(Server().Login("skeleton-3"))},
                                      {"nick", "\xCE\x92\xCE\x9F\xCE\x92"}});
    EXPECT_EQ(Field(e.records.back(), "iResultCode"), "7") << "Greek ΒΟΒ looks like the stored BOB";
}

TEST_P(ServerProtocolTest, UserNumbersAreConsecutive)
{
    // Players see their number as "Player<N>": logins that find their account take no number.
    std::vector<std::int64_t> numbers;
    for (const char* device : {"device-a", "device-a", "device-a", "device-b", "device-a", "device-c"})
        numbers.push_back(Server().Login(device));
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{1, 1, 1, 2, 1, 3}));
}

TEST_P(ServerProtocolTest, RefusalsAreOneErrorRecordInTheRepliesShape)
{
    const Exchange e = Server().Post({{"cmd", "no-such-command"}});
    EXPECT_EQ(e.status, 400);
    EXPECT_EQ(e.text, R"([[{"strSection":"ERROR","iResultCode":"0","strMessage":"unknown command"}]])");
}

TEST_P(ServerProtocolTest, NamesOfAnOlderStoreGetTheNewKeys)
{
    // A store whose keys an older rule made (the lower-cased name): "Ｂｅｎ" and "Ann " had keys of their
    // own, and "Ann " and "ANN" were two players.
    std::int64_t ben = 0, ann = 0, annToo = 0;
    const auto old = [&](Storage& store)
    {
        ben = store.Login("old-1", 0, "KR", "ko", "").account.userSeq;
        ann = store.Login("old-2", 0, "KR", "ko", "").account.userSeq;
        annToo = store.Login("old-3", 0, "KR", "ko", "").account.userSeq;
        ASSERT_EQ(store.NameKeyVersion(), 1);
        ASSERT_EQ(store.SetNickname(ben, "\xEF\xBC\xA2\xEF\xBD\x85\xEF\xBD\x8E",
                                    "\xEF\xBD\x82\xEF\xBD\x85\xEF\xBD\x8E"),
                  NicknameOutcome::Stored);
        ASSERT_EQ(store.SetNickname(ann, "Ann ", "ann "), NicknameOutcome::Stored);
        ASSERT_EQ(store.SetNickname(annToo, "ANN", "ann"), NicknameOutcome::Stored);
    };
    m_server.reset();
    m_server = std::make_unique<TestServer>(GetParam(), kWednesday, TestServer::Defaults(), old);
    EXPECT_EQ(Server().App().Store().NameKeyVersion(), NameSafety::kKeyVersion);
    const auto nick = [&](const std::string& device, const std::string& name)
    {
        const std::int64_t user = Server().Login(device);
        const Exchange e =
            Server().Post({{"cmd", "nickname"}, {"userseq", std::to_string(user)}, {"nick", name}});
        return Field(e.records.back(), "iResultCode");
    };
    EXPECT_EQ(nick("new-1", "Ben"), "4") << "the fullwidth name now holds the key ben";
    EXPECT_EQ(nick("new-2", " ann"), "4") << "the older of the two look-alikes holds the key ann";
    EXPECT_EQ(Server().App().Store().FindAccount(annToo)->nick, "ANN") << "the younger keeps its name";
    EXPECT_EQ(nick("new-3", "Anne"), "1");
}

TEST_P(ServerProtocolTest, RanksTiesAndReplyOrder)
{
    const std::int64_t a = Server().Login("rank-a");
    const std::int64_t b = Server().Login("rank-b");
    const std::int64_t c = Server().Login("rank-c");
    ASSERT_EQ(
        Server().Post({{"cmd", "nickname"}, {"userseq", std::to_string(c)}, {"nick", "Charlie"}}).status,
        200);
    Server().InputRank(a, 0, 5000, kThisWeek);
    Server().InputRank(b, 0, 5000, kThisWeek); // same points, later: behind a
    Server().InputRank(c, 0, 9000, kThisWeek);
    Server().InputRank(a, 0, 100, kThisWeek);  // lower than a's best: changes nothing
    Server().InputRank(b, 1, 7000, kThisWeek); // other mode

    const Exchange e = Server().InputRank(b, 0, 0, kThisWeek); // a submission before any game of the week
    ExpectEnvelope(e);
    ASSERT_GE(e.records.size(), 2u);
    EXPECT_EQ(Field(e.records.front(), "strSection"), "MODETYPE");
    EXPECT_EQ(Field(e.records.front(), "iModeType"), "0");
    EXPECT_EQ(Field(e.records.back(), "strSection"), "USERRANKDATA");
    const std::vector<std::string> expected = {std::to_string(c) + ":9000", std::to_string(a) + ":5000",
                                               std::to_string(b) + ":5000"};
    EXPECT_EQ(Rows(e, "THISWEEK"), expected);
    EXPECT_EQ(Rows(e, "FULLTIME"), expected);
    EXPECT_TRUE(Rows(e, "LASTWEEK").empty());
    EXPECT_EQ(Field(e.Section("THISWEEK").at(0), "strNick"), "Charlie");
    EXPECT_EQ(Field(e.Section("THISWEEK").at(0), "strCountry"), "KR");
    const auto me = e.One("USERRANKDATA");
    EXPECT_EQ(Field(me, "ThisWeekRank"), "3");
    EXPECT_EQ(Field(me, "ThisWeekPoint"), "5000");
    EXPECT_EQ(Field(me, "LastWeekRank"), "0");
    EXPECT_EQ(Field(me, "LastWeekPoint"), "0");
    EXPECT_EQ(Field(me, "FullBestRank"), "3");
    EXPECT_EQ(Field(me, "Weekly"), std::to_string(kThisWeek));

    const Exchange timeAttack = Server().InputRank(a, 1, 0, kThisWeek);
    EXPECT_EQ(Field(timeAttack.records.front(), "iModeType"), "1");
    EXPECT_EQ(Rows(timeAttack, "THISWEEK"), std::vector<std::string>{std::to_string(b) + ":7000"});
    EXPECT_EQ(Field(timeAttack.One("USERRANKDATA"), "ThisWeekPoint"), "0");

    // A player without an account (user number 0) still gets the lists.
    const Exchange anonymous = Server().InputRank(0, 0, 800, kThisWeek);
    ExpectEnvelope(anonymous);
    EXPECT_EQ(Rows(anonymous, "THISWEEK").size(), 3u);
}

TEST_P(ServerProtocolTest, TopListLengthIsConfigurable)
{
    ServerConfig config = TestServer::Defaults();
    config.ranking.topN = 3;
    m_server.reset();
    m_server = std::make_unique<TestServer>(GetParam(), kWednesday, config);
    for (int i = 0; i < 6; ++i)
        Server().InputRank(Server().Login("top-" + std::to_string(i)), 0, 100 * (i + 1), kThisWeek);
    const std::int64_t last = Server().Login("top-0");
    const Exchange e = Server().InputRank(last, 0, 0, kThisWeek);
    ExpectEnvelope(e);
    EXPECT_EQ(Rows(e, "THISWEEK").size(), 3u);
    EXPECT_EQ(Field(e.One("USERRANKDATA"), "ThisWeekRank"), "6"); // found beyond the list
}

TEST_P(ServerProtocolTest, WeekBoundaryOfTheShiftedClock)
{
    const std::int64_t a = Server().Login("week-a");
    const std::int64_t b = Server().Login("week-b");
    // Sunday 22:59:30 UTC: one hour later is still Sunday, so this is week 52.
    Server().ClockRef().Set(Utc(2026, 12, 27, 22, 59, 30));
    const Exchange before = Server().InputRank(a, 0, 500, kThisWeek);
    EXPECT_EQ(Field(before.One("USERRANKDATA"), "Weekly"), "202652");
    EXPECT_EQ(Field(before.One("USERRANKDATA"), "ThisWeekPoint"), "500");

    // Sunday 23:00:30 UTC: the shifted clock passed Monday 00:00; a new week with an empty list.
    Server().ClockRef().Set(Utc(2026, 12, 27, 23, 0, 30));
    const Exchange after = Server().InputRank(b, 0, 300, 202653);
    const auto me = after.One("USERRANKDATA");
    EXPECT_EQ(Field(me, "Weekly"), "202653");
    EXPECT_EQ(Rows(after, "THISWEEK"), std::vector<std::string>{std::to_string(b) + ":300"});
    EXPECT_EQ(Rows(after, "LASTWEEK"), std::vector<std::string>{std::to_string(a) + ":500"});

    // A game that ended just before the boundary still counts for last week; its all-time best too.
    const Exchange late = Server().InputRank(a, 0, 600, 202652);
    EXPECT_EQ(Rows(late, "LASTWEEK"), std::vector<std::string>{std::to_string(a) + ":600"});
    EXPECT_EQ(Field(late.One("USERRANKDATA"), "ThisWeekPoint"), "0");
    EXPECT_EQ(Field(late.One("USERRANKDATA"), "LastWeekRank"), "1");
    EXPECT_EQ(Rows(late, "FULLTIME").front(), std::to_string(a) + ":600");

    // Keys of 0, of the week before last, and from the future count for nothing.
    for (const std::int32_t stale : {0, 202651, 202701, -5})
    {
        const Exchange ignored = Server().InputRank(b, 0, 99999, stale);
        ExpectEnvelope(ignored);
        EXPECT_EQ(Field(ignored.One("USERRANKDATA"), "ThisWeekPoint"), "300") << stale;
        EXPECT_EQ(Field(ignored.One("USERRANKDATA"), "FullBestPoint"), "300") << stale;
    }

    // Two weeks on, week 52 is gone from both lists but stays in all time.
    Server().ClockRef().Set(Utc(2027, 1, 6, 12, 0, 0));
    const Exchange later = Server().InputRank(a, 0, 0, 202701);
    EXPECT_TRUE(Rows(later, "THISWEEK").empty());
    EXPECT_EQ(Rows(later, "LASTWEEK"), std::vector<std::string>{std::to_string(b) + ":300"});
    EXPECT_EQ(Field(later.One("USERRANKDATA"), "FullBestRank"), "1");
    EXPECT_EQ(Field(later.One("USERRANKDATA"), "Weekly"), "202701");
}

TEST_P(ServerProtocolTest, ImplausibleScoresAreFlaggedAndKeptOffTheBoards)
{
    const std::int64_t a = Server().Login("cheat-a");
    // 2000 points per second of game time is the ceiling: 10 s allow 20000.
    const Exchange fine = Server().InputRank(a, 0, 20000, kThisWeek, 10);
    EXPECT_EQ(Field(fine.One("USERRANKDATA"), "ThisWeekPoint"), "20000");
    const Exchange cheat = Server().InputRank(a, 0, 20001 + 2000000, kThisWeek, 10);
    ExpectEnvelope(cheat);
    EXPECT_EQ(Field(cheat.One("USERRANKDATA"), "ThisWeekPoint"), "20000");
    EXPECT_EQ(Field(Server().InputRank(a, 0, 50, kThisWeek, 0).One("USERRANKDATA"), "FullBestPoint"),
              "20000");

    const auto flagged = Server().App().Store().FlaggedSubmissions(10);
    ASSERT_EQ(flagged.size(), 2u);
    EXPECT_EQ(flagged[0].submission.score, 50);
    EXPECT_EQ(flagged[1].submission.score, 2020001);
    EXPECT_EQ(flagged[1].submission.serverTimer, "00:10:05");

    ServerConfig config = Server().Config();
    config.admin = true;
    config.adminArgs = {"flagged"};
    std::ostringstream out, err;
    EXPECT_EQ(AdminCommand::Run(config, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("2020001"), std::string::npos) << out.str();
}

TEST_P(ServerProtocolTest, OperatorBlockFromAnotherProcessReachesTheRunningServer)
{
    const std::int64_t a = Server().Login("block-a");
    const std::int64_t b = Server().Login("block-b");
    Server().InputRank(a, 0, 900, kThisWeek);
    Server().InputRank(b, 0, 400, kThisWeek);

    ServerConfig config = Server().Config();
    config.admin = true;
    std::ostringstream out, err;
    config.adminArgs = {"block", std::to_string(a)};
    ASSERT_EQ(AdminCommand::Run(config, out, err), 0) << err.str();
    config.adminArgs = {"block", "999999"};
    EXPECT_EQ(AdminCommand::Run(config, out, err), 1);

    const Exchange login = Server().Post(
        {{"cmd", "login"}, {"id", "block-a"}, {"storetype", "0"}, {"country", "KR"}, {"language", "ko"}});
    EXPECT_EQ(Field(login.One("ACCOUNT"), "bUserBlock"), "1");
    EXPECT_EQ(Field(login.One("ACCOUNT"), "iResultCode"), "1");
    EXPECT_EQ(Field(Server().Post({{"cmd", "userinfo"}, {"userseq", std::to_string(a)}}).One("USER_INFO"),
                    "bUserBlock"),
              "1");
    EXPECT_EQ(Field(Server()
                        .Post({{"cmd", "nickname"}, {"userseq", std::to_string(a)}, {"nick", "Blocked"}})
                        .records.back(),
                    "iResultCode"),
              "6");
    // The running server watches for operator changes; wait (bounded) until the list drops the player.
    const auto dropped = [&] { return Rows(Server().InputRank(b, 0, 0, kThisWeek), "THISWEEK").size() == 1; };
    for (int i = 0; i < 250 && !dropped(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Rows(Server().InputRank(b, 0, 0, kThisWeek), "THISWEEK"),
              std::vector<std::string>{std::to_string(b) + ":400"});
    // A blocked player's submissions count for nothing.
    const Exchange refused = Server().InputRank(a, 0, 5000, kThisWeek);
    EXPECT_EQ(Field(refused.One("USERRANKDATA"), "ThisWeekPoint"), "0");
    EXPECT_EQ(Rows(refused, "THISWEEK").size(), 1u);

    config.adminArgs = {"unblock", std::to_string(a)};
    ASSERT_EQ(AdminCommand::Run(config, out, err), 0);
    const auto back = [&] { return Rows(Server().InputRank(b, 0, 0, kThisWeek), "THISWEEK").size() == 2; };
    for (int i = 0; i < 250 && !back(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Rows(Server().InputRank(b, 0, 0, kThisWeek), "THISWEEK").front(), std::to_string(a) + ":900");

    config.adminArgs = {"top", "0", "all"};
    std::ostringstream top;
    ASSERT_EQ(AdminCommand::Run(config, top, err), 0);
    EXPECT_NE(top.str().find("1\t" + std::to_string(a) + "\t900"), std::string::npos) << top.str();
}

TEST_P(ServerProtocolTest, BadRequestsGetErrorRepliesAndTheServerKeepsAnswering)
{
    const std::int64_t a = Server().Login("bad-a");
    struct Case
    {
        const char* what;
        std::string body;
        int status;
    };
    const std::string seq = std::to_string(a);
    const Case cases[] = {
        {"no cmd", "id=1", 400},
        {"unknown command", "cmd=format_disk", 400},
        {"broken escape", "cmd=login&id=%zz", 400},
        {"repeated field", "cmd=login&cmd=version", 400},
        {"login without device", "cmd=login&storetype=0&country=KR&language=ko", 400},
        {"country with quotes", "cmd=login&id=q&storetype=0&country=K'R&language=ko", 400},
        {"user number as SQL", "cmd=userinfo&userseq=1%20OR%201%3D1", 400},
        {"mode out of range", "cmd=inputrank&userseq=" + seq + "&score=1&weekkey=202652&modetype=2", 400},
        {"score not a number", "cmd=inputrank&userseq=" + seq + "&score=12abc&weekkey=202652&modetype=0",
         400},
        {"score beyond 32 bits",
         "cmd=inputrank&userseq=" + seq + "&score=4294967296&weekkey=202652&modetype=0", 400},
        {"device id with a NUL byte", "cmd=login&id=bad-a%00x&storetype=0&country=KR&language=ko", 400},
        {"device id not UTF-8", "cmd=login&id=%FF&storetype=0&country=KR&language=ko", 400},
        {"server timer not UTF-8",
         "cmd=inputrank&userseq=" + seq + "&score=1&timer=9&servertimer=%FF&weekkey=202652&modetype=0", 400},
        {"oversized body", "cmd=login&id=" + std::string(20000, 'x'), 413},
    };
    for (const Case& c : cases)
    {
        const Exchange e = Server().PostRaw(HttpFrontend::kCommandPath, c.body);
        EXPECT_EQ(e.status, c.status) << c.what;
        EXPECT_TRUE(e.errorCode.empty()) << c.what; // no envelope: the client's retry policy stops
        EXPECT_TRUE(e.gzipOk) << c.what;
        EXPECT_FALSE(e.date.empty()) << c.what;
    }
    EXPECT_EQ(Server().Get(HttpFrontend::kCommandPath).status, 405);

    // Text that looks like SQL is stored as text: two such devices get two accounts.
    const std::int64_t x = Server().Login("x' OR '1'='1");
    const std::int64_t y = Server().Login("y' OR '1'='1");
    EXPECT_NE(x, y);
    EXPECT_EQ(Server().Login("x' OR '1'='1"), x);
    EXPECT_EQ(Server().Login("bad-a"), a);
}

/// The keys of a "request" log line, read as key=value pairs whose values are bare words or quoted texts with
/// backslash escapes.
std::vector<std::string> LogKeys(const std::string& line)
{
    std::vector<std::string> keys;
    std::size_t at = line.find(' ');
    while (at != std::string::npos && at + 1 < line.size())
    {
        const std::size_t equals = line.find('=', at + 1);
        if (equals == std::string::npos)
            break;
        keys.push_back(line.substr(at + 1, equals - at - 1));
        std::size_t end = equals + 1;
        if (end < line.size() && line[end] == '"')
        {
            for (++end; end < line.size() && line[end] != '"'; ++end)
                if (line[end] == '\\')
                    ++end;
            ++end;
        }
        at = line.find(' ', end);
    }
    return keys;
}

const std::vector<std::string> kLineKeys = {"method", "path", "status", "cmd", "rows", "ms", "peer"};
const std::vector<std::string> kLineKeysWithNote = {"method", "path", "status", "cmd",
                                                    "rows",   "ms",   "peer",   "note"};

TEST_P(ServerProtocolTest, RequestLogLinesQuoteEveryRequestValue)
{
    std::mutex mutex;
    std::condition_variable logged;
    std::vector<std::string> lines;
    Log::SetSink(
        [&](std::string_view line)
        {
            std::lock_guard lock(mutex);
            if (line.starts_with("request "))
                lines.emplace_back(line);
            logged.notify_all();
        });
    // Values that try to end their field, start a line or carry a line separator (U+2028, U+0085).
    const std::string forged[] = {
        "nope%0Arequest%20POST%20/forged%0D",
        "x%22%20status%3D200%20note%3D%22y",
        "a%E2%80%A8b%C2%85c%5C",
    };
    Server().Post({{"cmd", "version"}});
    for (const std::string& command : forged)
        Server().PostRaw(HttpFrontend::kCommandPath, "cmd=" + command);
    Server().PostRaw("/odd%22path%0A", "cmd=version");
    {
        // A line is written once its reply has gone out, so it may come just after the reply.
        std::unique_lock lock(mutex);
        logged.wait_for(lock, std::chrono::seconds(10), [&] { return lines.size() >= 5; });
    }
    Log::SetSink([](std::string_view) {});
    std::lock_guard lock(mutex);
    ASSERT_EQ(lines.size(), 5u);
    const auto find = [&](const std::string& part)
    {
        const auto it = std::find_if(lines.begin(), lines.end(),
                                     [&](const std::string& l) { return l.find(part) != std::string::npos; });
        return it == lines.end() ? std::string() : *it;
    };
    for (const std::string& line : lines)
    {
        for (const unsigned char c : line)
            EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "raw byte " << int(c) << " in " << line;
        const std::vector<std::string> keys = LogKeys(line);
        EXPECT_TRUE(keys == kLineKeys || keys == kLineKeysWithNote) << "forged fields in " << line;
    }
    const std::string version = find("cmd=\"version\"");
    EXPECT_NE(version.find("request method=\"POST\" path=\"/prism_volley/index.php\" status=200"),
              std::string::npos)
        << version;
    EXPECT_NE(version.find(" rows=1 ms="), std::string::npos) << version;
    EXPECT_NE(version.find(" peer=\"127.0.0.1\""), std::string::npos) << version;
    const std::string newline = find("status=400 cmd=\"nope\\x0arequest POST /forged\\x0d\"");
    EXPECT_NE(newline.find("note=\"unknown command\""), std::string::npos) << newline;
    EXPECT_FALSE(find("cmd=\"x\\\" status=200 note=\\\"y\"").empty());
    EXPECT_FALSE(find("cmd=\"a\\xe2\\x80\\xa8b\\xc2\\x85c\\\\\"").empty());
    EXPECT_FALSE(find("path=\"/odd%22path%0A\" status=404").empty());
}

TEST_P(ServerProtocolTest, RateLimitsAnswer429)
{
    ServerConfig config = TestServer::Defaults();
    config.commands.userRate = 0.0001; // no refill within the test
    config.commands.userBurst = 3;
    m_server.reset();
    m_server = std::make_unique<TestServer>(GetParam(), kWednesday, config);
    const std::int64_t a = Server().Login("limited");
    std::vector<int> statuses;
    for (int i = 0; i < 5; ++i)
        statuses.push_back(Server().Post({{"cmd", "userinfo"}, {"userseq", std::to_string(a)}}).status);
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 429, 429}));
    EXPECT_EQ(Server().Post({{"cmd", "version"}}).status, 200); // others still served

    config = TestServer::Defaults();
    config.http.ipRate = 0.0001;
    config.http.ipBurst = 2;
    m_server.reset();
    m_server = std::make_unique<TestServer>(GetParam(), kWednesday, config);
    EXPECT_EQ(Server().Post({{"cmd", "version"}}).status, 200);
    EXPECT_EQ(Server().Post({{"cmd", "version"}}).status, 200);
    EXPECT_EQ(Server().Post({{"cmd", "version"}}).status, 429);
}

TEST_P(ServerProtocolTest, BoardsAreRebuiltFromStorageAtStartUp)
{
    const std::int64_t a = Server().Login("restart-a");
    const std::int64_t b = Server().Login("restart-b");
    Server().InputRank(a, 0, 700, kThisWeek);
    Server().InputRank(b, 0, 700, kThisWeek);
    Server().InputRank(b, 1, 50, kThisWeek);
    const std::string database = Server().Database();

    // A second server on the same store (the first stopped) sees the same lists and ties.
    ServerConfig config = Server().Config();
    m_server->App().Stop();
    {
        ManualClock clock(kWednesday);
        config.http.port = 0;
        ServerApp second(config, clock);
        EXPECT_EQ(second.Ranking().PlaceOf(0, kThisWeek, a)->rank, 1);
        EXPECT_EQ(second.Ranking().PlaceOf(0, kThisWeek, b)->rank, 2);
        EXPECT_EQ(second.Ranking().PlaceOf(1, kAllTimeBoard, b)->score, 50);
        EXPECT_FALSE(second.Ranking().PlaceOf(1, kThisWeek, a));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerProtocolTest, ::testing::ValuesIn(TestServer::Backends()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace pv::server::test
