// The ranking command, its reply records and the week rule, against the project's account server with a
// clock the test moves across a week boundary.
#include "client/core/CDefine.h"
#include "client/online/CRankingCommand.h"
#include "client/online/CRankingReply.h"
#include "client/online/CRankingWeek.h"
#include "engine/core/Log.h"
#include "tests/client/online/OnlinePeers.h"

#include <gtest/gtest.h>

namespace
{
using pv::test::FieldNames;
using pv::test::FieldOf;
using namespace std::chrono;

// Sunday 2026-12-27 22:30 UTC: the server's week (its clock plus one hour) is still 202652.
const system_clock::time_point kSundayEvening =
    sys_days{year{2026} / December / 27} + hours{22} + minutes{30};

// Fills all eight stored values of both modes. The timers are fixed and mostly distinct (600, 610
// and a server time of 10:05 in one mode, 180, 181 and 3:00 in the other), so a form field read
// from the wrong key shows. They are also non-zero, so BestsCleared() is false afterwards even
// when both bests are passed as 0.
void StoreBests(std::int32_t best, std::int32_t timeAttackBest)
{
    CDefine::SetSettingInt(CDefine::KEY_BEST, best);
    CDefine::SetSettingInt(CDefine::KEY_NORMAL_TIMER, 600);
    CDefine::SetSettingInt(CDefine::KEY_SCALED_TIMER, 610);
    CDefine::SetSettingText(CDefine::KEY_SERVER_TIMER, "0001-01-01 00:10:05");
    CDefine::SetSettingInt(CDefine::KEY_TIMEATTACK_BEST, timeAttackBest);
    CDefine::SetSettingInt(CDefine::KEY_TIMEATTACK_NORMAL_TIMER, 180);
    CDefine::SetSettingInt(CDefine::KEY_TIMEATTACK_SCALED_TIMER, 181);
    CDefine::SetSettingText(CDefine::KEY_TIMEATTACK_SERVER_TIMER, "0001-01-01 00:03:00");
}

// A single surviving value makes this false, so a wipe that forgets one mode or one timer is
// caught.
bool BestsCleared()
{
    return CDefine::GetSettingInt(CDefine::KEY_BEST) == 0 &&
           CDefine::GetSettingInt(CDefine::KEY_NORMAL_TIMER) == 0 &&
           CDefine::GetSettingInt(CDefine::KEY_SCALED_TIMER) == 0 &&
           CDefine::GetSettingText(CDefine::KEY_SERVER_TIMER).empty() &&
           CDefine::GetSettingInt(CDefine::KEY_TIMEATTACK_BEST) == 0 &&
           CDefine::GetSettingInt(CDefine::KEY_TIMEATTACK_NORMAL_TIMER) == 0 &&
           CDefine::GetSettingInt(CDefine::KEY_TIMEATTACK_SCALED_TIMER) == 0 &&
           CDefine::GetSettingText(CDefine::KEY_TIMEATTACK_SERVER_TIMER).empty();
}

class RankingCommandTest : public ::testing::Test
{
protected:
    /// Sends "inputrank" for a mode and returns the reply text.
    std::string Submit(std::int32_t mode)
    {
        // Empty text stands for "no reply yet", so an empty reply would count as a timeout. Frames
        // must be stepped here, because Send returns before the reply is there. After a timeout
        // the expectation fails, and the caller goes on with "".
        std::string text;
        CRankingCommand::Send(*m_client.web, mode, [&](const std::string& reply) { text = reply; });
        EXPECT_TRUE(m_client.StepUntil([&] { return !text.empty(); }));
        return text;
    }

    // Declared before the server because the server's database goes into this harness's data
    // folder; on destruction the server therefore stops before the harness goes. The client starts
    // out pointed at a dead address, so a test that submits must call PointAt first.
    pv::test::OnlineClient m_client;
    // The clock starts at 22:30, which is 23:30 with the server's extra hour: half an hour before
    // the week changes.
    pv::test::LocalAccountServer m_server{m_client.harness.GetDataDir(), kSundayEvening};
};

// Nothing is sent here: MakeForm is read directly, so neither PointAt nor an account on the server
// is needed.
TEST_F(RankingCommandTest, SubmissionCarriesTheStoredBestOfItsModeAndTheWeekKey)
{
    // The numbers are all different, so each field below can be traced to its source; for instance
    // "count" must come from lLogger, 7.
    CDefine::lUserSeq = 42;
    CDefine::lLogger = 7;
    CDefine::SetCurrentVersionCode(10200);
    CDefine::SetSettingInt(CDefine::KEY_WEEK, 202652);
    StoreBests(900, 333);
    const WebForm challenge = CRankingCommand::MakeForm(0);
    const pv::test::FormFields fields(challenge.Fields().begin(), challenge.Fields().end());
    // Compares names and order exactly, so an added, dropped or moved field fails here. It also
    // shows that "secret" is absent, which the later FieldOf check could not tell from an empty
    // one.
    EXPECT_EQ(FieldNames(fields),
              (std::vector<std::string>{"cmd", "userseq", "score", "timer", "unscaledtimer", "servertimer",
                                        "platform", "version", "count", "storetype", "weekkey", "modetype"}));
    EXPECT_EQ(FieldOf(fields, "cmd"), "inputrank");
    EXPECT_EQ(FieldOf(fields, "userseq"), "42");
    EXPECT_EQ(FieldOf(fields, "score"), "900");
    EXPECT_EQ(FieldOf(fields, "timer"), "600");
    EXPECT_EQ(FieldOf(fields, "unscaledtimer"), "610");
    EXPECT_EQ(FieldOf(fields, "servertimer"), "0001-01-01 00:10:05");
    EXPECT_EQ(FieldOf(fields, "platform"), "11");
    EXPECT_EQ(FieldOf(fields, "version"), "10200");
    EXPECT_EQ(FieldOf(fields, "count"), "7");
    EXPECT_EQ(FieldOf(fields, "storetype"), "0");
    EXPECT_EQ(FieldOf(fields, "weekkey"), "202652");
    EXPECT_EQ(FieldOf(fields, "modetype"), "0");

    EXPECT_EQ(FieldOf(fields, "secret"), "") << "no secret kept: none sent";
    CDefine::SetSettingText(CDefine::KEY_ACCOUNT_SECRET, "abc123");
    const WebForm signedForm = CRankingCommand::MakeForm(0);
    // The secret is appended as the last field, leaving the order of the twelve others as it was.
    EXPECT_EQ(signedForm.Fields().back(), (WebForm::Field{"secret", "abc123"}));

    // Mode 1 must read the time attack keys: 333 and 180 here, where mode 0 gave 900 and 600 from
    // the same settings.
    const WebForm timeAttack = CRankingCommand::MakeForm(1);
    const pv::test::FormFields ta(timeAttack.Fields().begin(), timeAttack.Fields().end());
    EXPECT_EQ(FieldOf(ta, "score"), "333");
    EXPECT_EQ(FieldOf(ta, "timer"), "180");
    EXPECT_EQ(FieldOf(ta, "servertimer"), "0001-01-01 00:03:00");
    EXPECT_EQ(FieldOf(ta, "modetype"), "1");

    // Before any game of the week: zeros and an empty server timer.
    CRankingWeek::ClearStoredBests();
    const WebForm empty = CRankingCommand::MakeForm(0);
    const pv::test::FormFields none(empty.Fields().begin(), empty.Fields().end());
    for (const char* name : {"score", "timer", "unscaledtimer"})
        EXPECT_EQ(FieldOf(none, name), "0") << name;
    EXPECT_EQ(FieldOf(none, "servertimer"), "");
}

// One client plays both accounts in turn. The second submission returns the standings with both
// scores in, so a single reply covers the order of rows, the names and the player's own ranks.
TEST_F(RankingCommandTest, RepliesOfTheServerReadIntoRowsAndThePlayersLine)
{
    m_client.PointAt(m_server.Base());
    const pv::test::TestAccount me = m_server.AddAccount("me");
    // The nick is given as UTF-8 bytes outside ASCII, to follow it through the database, the reply
    // and the parser unchanged.
    const pv::test::TestAccount other = m_server.AddAccount("other", "TH", "\xe0\xb8\xaa\xe0\xb8\xa1");
    CDefine::SetSettingInt(CDefine::KEY_WEEK, 202652);

    pv::test::LocalAccountServer::UseOnClient(other);
    StoreBests(800, 0);
    // The reply is not needed, but Submit waits for it, so the 800 is counted before the second
    // account asks for its rank.
    Submit(0);
    pv::test::LocalAccountServer::UseOnClient(me);
    StoreBests(500, 0);
    const CRankingReply reply = CRankingReply::Parse(Submit(0));
    ASSERT_TRUE(reply.bComplete) << reply.strError;
    EXPECT_EQ(reply.iModeType, 0);
    // Asserts rather than expects, because the lines below index both rows.
    ASSERT_EQ(reply.thisWeekRankList.size(), 2u);
    EXPECT_EQ(reply.thisWeekRankList[0].sNick, "\xe0\xb8\xaa\xe0\xb8\xa1")
        << "names in any script arrive whole";
    EXPECT_EQ(reply.thisWeekRankList[0].iScore, 800);
    EXPECT_EQ(reply.thisWeekRankList[0].sCountry, "TH");
    EXPECT_EQ(reply.thisWeekRankList[0].lUserSeq, other.userSeq);
    // This account was added without a nick, and its row is still listed, with an empty name.
    EXPECT_EQ(reply.thisWeekRankList[1].sNick, "");
    EXPECT_EQ(reply.thisWeekRankList[1].iRanknum, 0) << "the screen numbers the rows";
    EXPECT_TRUE(reply.lastWeekRankList.empty());
    EXPECT_EQ(reply.allTimeRankList.size(), 2u);
    ASSERT_TRUE(reply.user);
    // 500 ranks below the other account's 800. The database is new, so the all-time rank is the
    // same and last week has no points.
    EXPECT_EQ(reply.user->ThisWeekRank, 2);
    EXPECT_EQ(reply.user->ThisWeekPoint, 500);
    EXPECT_EQ(reply.user->FullBestRank, 2);
    EXPECT_EQ(reply.user->LastWeekPoint, 0);
    EXPECT_EQ(reply.user->strWeekly, "202652");
}

// The second THISWEEK record has "many" where a number belongs. Row "a" and the mode were read
// before it and stay, while row "c" and the USERRANKDATA record come after it and are never
// reached, although both are well formed.
TEST(RankingReplyTest, ARecordThatDoesNotReadEndsTheWalkThere)
{
    const CRankingReply reply = CRankingReply::Parse(
        R"([[{"strSection":"MODETYPE","iModeType":"1"}],)"
        R"([{"strSection":"THISWEEK","strNick":"a","lValue":"30","strCountry":"KR","lUserSeq":"1"},)"
        R"({"strSection":"THISWEEK","strNick":"b","lValue":"many","strCountry":"KR","lUserSeq":"2"},)"
        R"({"strSection":"THISWEEK","strNick":"c","lValue":"10","strCountry":"KR","lUserSeq":"3"}],)"
        R"([{"strSection":"USERRANKDATA","ThisWeekRank":"1","ThisWeekPoint":"30","LastWeekRank":"0",)"
        R"("LastWeekPoint":"0","FullBestRank":"1","FullBestPoint":"30","Weekly":"202653"}]])");
    EXPECT_FALSE(reply.bComplete);
    // The error names the field that failed, so a bad reply can be traced from the message.
    EXPECT_NE(reply.strError.find("lValue"), std::string::npos) << reply.strError;
    EXPECT_EQ(reply.iModeType, 1);
    ASSERT_EQ(reply.thisWeekRankList.size(), 1u) << "the rows read before it stay";
    EXPECT_FALSE(reply.user) << "so the week rule does not run for it";

    // Text that is not JSON and JSON without a record both count as empty.
    EXPECT_TRUE(CRankingReply::Parse("not json").IsEmpty());
    EXPECT_TRUE(CRankingReply::Parse("[[],[]]").IsEmpty());
    const CRankingReply objects = CRankingReply::Parse(
        R"({"a":{"x":{"strSection":"MODETYPE","iModeType":"0"}},"b":[{"strSection":"LASTWEEK","strNick":"",)"
        R"("lValue":"5","strCountry":"","lUserSeq":"9"}]})");
    // This reply has no USERRANKDATA record and is still complete: bComplete tells that no record
    // failed, not that every section was there. Check user before using it.
    EXPECT_TRUE(objects.bComplete);
    EXPECT_EQ(objects.iModeType, 0) << "members and records are reached by position, names carry no meaning";
    EXPECT_EQ(objects.lastWeekRankList.size(), 1u);
}

// A key is plain when it is an optional minus and digits that fit 32 bits. Spaces, a plus sign, a
// fraction, trailing letters and empty text are unreadable and must leave both the stored week and
// the bests alone.
TEST(RankingWeekTest, TheStoredWeekChangesOnlyForAPlainNewKey)
{
    pv::testing::TestHarness harness;
    struct Case
    {
        std::int32_t stored;
        const char* weekly;
        CRankingWeek::EWeekCheck expected;
        std::int32_t keyAfter;
    };
    using E = CRankingWeek::EWeekCheck;
    // 2147483648 is one above the largest 32-bit signed value, so it must be refused rather than
    // wrap around. The row with 0 and "0" shows that an unset week gets no special treatment:
    // equal keys are the same week.
    const Case cases[] = {
        {202652, "202652", E::Same, 202652},
        {202652, "202653", E::NewWeek, 202653},
        {0, "202653", E::NewWeek, 202653}, // a first start clears as soon as the first reply arrives
        {0, "0", E::Same, 0},
        {202652, "-7", E::NewWeek, -7},
        {202652, " 202653", E::Unreadable, 202652},
        {202652, "+202653", E::Unreadable, 202652},
        {202652, "202653.0", E::Unreadable, 202652},
        {202652, "", E::Unreadable, 202652},
        {202652, "2147483648", E::Unreadable, 202652},
        {202652, "2026x", E::Unreadable, 202652},
    };
    for (const Case& c : cases)
    {
        // Apply remembers weeks across calls, so each case starts with that memory cleared and
        // does not depend on the rows before it.
        CRankingWeek::ResetRun();
        CDefine::SetSettingInt(CDefine::KEY_WEEK, c.stored);
        // Filled again for each case, so that a wipe can be seen and values left by the case
        // before cannot pass for kept ones.
        StoreBests(700, 200);
        EXPECT_EQ(CRankingWeek::Apply(c.weekly), c.expected) << c.weekly;
        EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_WEEK), c.keyAfter) << c.weekly;
        // Checks both directions: a new week must clear everything, and any other result must not.
        EXPECT_EQ(BestsCleared(), c.expected == E::NewWeek) << c.weekly << ": both modes, all eight values";
    }
    // No OnlineClient is used here to reset the week rule, so the test does it for those that
    // follow.
    CRankingWeek::ResetRun();
}

// Takes two replies from either side of the boundary and applies them in the wrong order. Submit
// only fetches the text; the week rule runs where the test calls Apply, which is what lets the
// older reply be kept back.
TEST_F(RankingCommandTest, RepliesCrossingAWeekBoundaryNeverWipeTheNewWeeksBest)
{
    m_client.PointAt(m_server.Base());
    pv::test::LocalAccountServer::UseOnClient(m_server.AddAccount("me"));
    CDefine::SetSettingInt(CDefine::KEY_WEEK, 202652);
    StoreBests(500, 0);

    // Answered just before the boundary, delivered late.
    const std::string late = Submit(0);
    m_server.Clock().Advance(hours{1}); // Monday 00:30 by the server's clock plus one hour
    // 22:30 plus one hour, plus the server's extra hour, is 00:30 on Monday, so the reply names
    // 202653. The form itself still carries week 202652 and the best of 500, since the client has
    // not applied the change yet.
    const std::string fresh = Submit(0);

    const CRankingReply freshReply = CRankingReply::Parse(fresh);
    ASSERT_TRUE(freshReply.user);
    EXPECT_EQ(CRankingWeek::Apply(freshReply.user->strWeekly), CRankingWeek::EWeekCheck::NewWeek);
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_WEEK), 202653);
    EXPECT_TRUE(BestsCleared());
    EXPECT_EQ(freshReply.user->LastWeekPoint, 500) << "the old week's best was counted for last week";

    // A game of the new week sets its best; then the late reply of the old week arrives.
    CDefine::SetSettingInt(CDefine::KEY_BEST, 120);
    // Together with the best of 120 these are values of the new week, which a second wipe would
    // destroy.
    CDefine::SetSettingInt(CDefine::KEY_NORMAL_TIMER, 60);
    const CRankingReply lateReply = CRankingReply::Parse(late);
    ASSERT_TRUE(lateReply.user);
    EXPECT_EQ(lateReply.user->strWeekly, "202652");
    // 202652 differs from the stored 202653 just as a new key would, so comparing for inequality
    // alone would clear the 120. The rule has to know that this week was already left behind.
    EXPECT_EQ(CRankingWeek::Apply(lateReply.user->strWeekly), CRankingWeek::EWeekCheck::Stale);
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_WEEK), 202653);
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_BEST), 120);
    // The client's constructor emptied the recent log lines, so this one was written during the
    // test.
    EXPECT_TRUE(pv::Log::Contains("already replaced"));

    // The next submission carries the new week and its best.
    const CRankingReply next = CRankingReply::Parse(Submit(0));
    ASSERT_TRUE(next.user);
    // The late reply did no harm: 120 is what was stored, sent and counted, and the matching key
    // then leaves it in place.
    EXPECT_EQ(next.user->ThisWeekPoint, 120);
    EXPECT_EQ(CRankingWeek::Apply(next.user->strWeekly), CRankingWeek::EWeekCheck::Same);
}

} // namespace
