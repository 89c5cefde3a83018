// Ranking submissions kept until the server has them: the stored form, what a restart finds in the store,
// when a kept submission goes again (the server answered, an account is known, nothing else in flight),
// and when it is let go, against the project's account server behind a recording peer.
#include "client/core/CDefine.h"
#include "client/online/CRankingCommand.h"
#include "client/online/PendingRankSubmissions.h"
#include "client/online/RankSubmission.h"
#include "engine/core/Log.h"
#include "tests/client/online/OnlinePeers.h"

#include <gtest/gtest.h>

namespace
{
using pv::test::FieldOf;
using pv::test::ScriptedReply;

// Saturday 2026-12-26 12:00 UTC: week 202652 on the server.
const std::chrono::system_clock::time_point kSaturday =
    std::chrono::sys_days{std::chrono::year{2026} / std::chrono::December / 26} + std::chrono::hours{12};

const char* const kKeptText = "900|600|610|202652|0001-01-01 00:10:05";

TEST(RankSubmission, TheStoredFormReadsBackAndRefusesWhatItDidNotWrite)
{
    const std::optional<RankSubmission> read = RankSubmission::Parse(kKeptText);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->score, 900);
    EXPECT_EQ(read->timer, 600);
    EXPECT_EQ(read->unscaledtimer, 610);
    EXPECT_EQ(read->weekkey, 202652);
    EXPECT_EQ(read->servertimer, "0001-01-01 00:10:05");
    EXPECT_EQ(read->ToText(), kKeptText);
    EXPECT_EQ(RankSubmission::Parse("0|0|0|0|"), RankSubmission{}) << "a submission before any game";

    const char* const refused[] = {
        "",
        "900|600|610|202652",         // a field short
        "9x|600|610|202652|",         // not a number
        "2147483648|600|610|202652|", // beyond 32 bits
        "900|600|610|202652|a|b",     // a separator in the server time
        "900|600|610|202652|0001-01-01 00:10:05 and a tail far too long",
        "900|600|610|202652|\x01",
    };
    for (const char* text : refused)
        EXPECT_FALSE(RankSubmission::Parse(text)) << text;
}

class PendingRankTest : public ::testing::Test
{
protected:
    void SetUp() override { m_client.PointAt(m_peer.Url("")); }

    /// Gives the client an account on the server.
    void LogIn() { pv::test::LocalAccountServer::UseOnClient(m_server.AddAccount("pending-device")); }
    PendingRankSubmissions& Pending() { return m_client.web->PendingRanks(); }
    /// Runs frames for real seconds, the peers answering in between, then until every exchange has ended.
    void Wait(double seconds)
    {
        const int frames = static_cast<int>(seconds / m_client.harness.GetFrameTime());
        for (int i = 0; i < frames; ++i)
        {
            m_client.harness.StepFrames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ASSERT_TRUE(m_client.Settle());
    }

    pv::test::OnlineClient m_client;
    pv::test::LocalAccountServer m_server{m_client.harness.GetDataDir(), kSaturday};
    pv::test::RecordingPeer m_peer{m_server.Base()};
};

TEST_F(PendingRankTest, AKeptSubmissionGoesOnceTheServerAnswersAndAnAccountIsKnown)
{
    // What a run that could not reach the server left in the store.
    CDefine::SetSettingText(CDefine::KEY_PENDING_RANK_CHALLENGE, kKeptText);

    Wait(2.0 * PendingRankSubmissions::kProbeSeconds);
    EXPECT_TRUE(m_peer.FormsOf("inputrank").empty()) << "nothing goes without an account";
    ASSERT_TRUE(Pending().Kept(CRankingCommand::kModeChallenge));

    LogIn();
    Wait(PendingRankSubmissions::kProbeSeconds + 1.0);
    const std::vector<pv::test::FormFields> sent = m_peer.FormsOf("inputrank");
    ASSERT_EQ(sent.size(), 1u) << "the server answered the probe: the kept submission goes, once";
    EXPECT_EQ(FieldOf(sent[0], "score"), "900");
    EXPECT_EQ(FieldOf(sent[0], "timer"), "600");
    EXPECT_EQ(FieldOf(sent[0], "unscaledtimer"), "610");
    EXPECT_EQ(FieldOf(sent[0], "servertimer"), "0001-01-01 00:10:05");
    EXPECT_EQ(FieldOf(sent[0], "weekkey"), "202652");
    EXPECT_EQ(FieldOf(sent[0], "modetype"), "0");
    EXPECT_EQ(FieldOf(sent[0], "userseq"), std::to_string(CDefine::lUserSeq));
    EXPECT_FALSE(Pending().Kept(CRankingCommand::kModeChallenge));
    EXPECT_EQ(CDefine::GetSettingText(CDefine::KEY_PENDING_RANK_CHALLENGE), "");
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_WEEK), 202652) << "the answer's week rule ran";

    Wait(2.0 * PendingRankSubmissions::kProbeSeconds);
    EXPECT_EQ(m_peer.FormsOf("inputrank").size(), 1u) << "nothing more to send";
}

TEST_F(PendingRankTest, AnAnswerToTheSameBestFromElsewhereLetsItGoAndAStoredFormThatDoesNotReadIsDropped)
{
    CDefine::SetSettingText(CDefine::KEY_PENDING_RANK_TIMEATTACK, "garbage");
    CDefine::SetSettingInt(CDefine::KEY_BEST, 900);
    CDefine::SetSettingInt(CDefine::KEY_NORMAL_TIMER, 600);
    CDefine::SetSettingInt(CDefine::KEY_SCALED_TIMER, 610);
    CDefine::SetSettingText(CDefine::KEY_SERVER_TIMER, "0001-01-01 00:10:05");
    CDefine::SetSettingInt(CDefine::KEY_WEEK, 202652);
    CDefine::SetSettingText(CDefine::KEY_PENDING_RANK_CHALLENGE, kKeptText);
    LogIn();
    EXPECT_FALSE(Pending().Kept(CRankingCommand::kModeTimeAttack));
    EXPECT_TRUE(pv::Log::Contains("the kept submission of mode 1 does not read; it is dropped"));
    EXPECT_EQ(CDefine::GetSettingText(CDefine::KEY_PENDING_RANK_TIMEATTACK), "");

    // The lobby's weekly request carries the same stored best: its answer is enough.
    bool answered = false;
    CRankingCommand::Send(*m_client.web, CRankingCommand::kModeChallenge,
                          [&](const std::string&) { answered = true; });
    ASSERT_TRUE(m_client.StepUntil([&] { return answered; }));
    EXPECT_FALSE(Pending().Kept(CRankingCommand::kModeChallenge));
    Wait(PendingRankSubmissions::kProbeSeconds + 1.0);
    EXPECT_EQ(m_peer.FormsOf("inputrank").size(), 1u) << "no resend of what the server has";
}

TEST_F(PendingRankTest, ASubmissionTheServerKeepsRefusingGoesABoundedNumberOfTimesAndStaysKept)
{
    LogIn();
    m_peer.Script("inputrank", {{500, ""}});
    CDefine::SetSettingInt(CDefine::KEY_TIMEATTACK_BEST, 77);
    Pending().Submit(CRankingCommand::kModeTimeAttack, nullptr);
    ASSERT_TRUE(m_client.Settle());
    for (int i = 0; i < PendingRankSubmissions::kMaxResends + 2; ++i)
        Wait(PendingRankSubmissions::kProbeSeconds + 1.0);
    EXPECT_EQ(m_peer.FormsOf("inputrank").size(), 1u + PendingRankSubmissions::kMaxResends);
    ASSERT_TRUE(Pending().Kept(CRankingCommand::kModeTimeAttack)) << "kept for the next start";
    EXPECT_EQ(Pending().Kept(CRankingCommand::kModeTimeAttack)->score, 77);
    EXPECT_TRUE(pv::Log::Contains("goes for the last time in this run"));
}
} // namespace
