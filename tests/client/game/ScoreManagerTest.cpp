// The score keeper's end of a game and its ranking reply, in the real play scene: the strict new-best rule,
// the play times, the 32-bit store, a game of neither mode, one save per game, the best label, and the week
// rule applied by the reply handler or by another reader during a game.

#include "EndGameFixture.h"

#include "client/core/CDefine.h"
#include "engine/app/App.h"
#include "engine/testing/TestHarness.h"

#include <limits>

using namespace endgame_test;

namespace
{
// The four settings that make up one mode's best, held together so that a test can compare them at
// once. The defaulted equality covers all four fields, so a best stored with the wrong time fails
// as surely as a wrong score.
struct StoredBest
{
    std::int32_t best;
    std::int32_t normal;
    std::int32_t scaled;
    std::string server;
    bool operator==(const StoredBest&) const = default;
};

// Goes through the key set it is given, so the same helper reads either mode, also one that is not
// being played.
StoredBest Read(const ScoreManager::ModeKeys& keys)
{
    return {CDefine::GetSettingInt(keys.best), CDefine::GetSettingInt(keys.normalTimer),
            CDefine::GetSettingInt(keys.scaledTimer), CDefine::GetSettingText(keys.serverTimer)};
}

// Writes the settings directly, past the game's own rules, to set up what an earlier game would
// have left. A running game has already read its best, so it takes a new scene to pick this up.
void Write(const ScoreManager::ModeKeys& keys, const StoredBest& stored)
{
    CDefine::SetSettingInt(keys.best, stored.best);
    CDefine::SetSettingInt(keys.normalTimer, stored.normal);
    CDefine::SetSettingInt(keys.scaledTimer, stored.scaled);
    CDefine::SetSettingText(keys.serverTimer, stored.server);
}

// Both arguments are pasted in as raw JSON, so the quotes belong to the argument: "\"8\"" makes a
// text and "8" a number. The data sits in the second section, behind one that the week rule has to
// pass over.
std::string UserRankReply(const std::string& weekly, const std::string& rank = "\"4\"")
{
    return R"([[{"strSection":"MODETYPE","iModeType":"0"}],[{"strSection":"USERRANKDATA","ThisWeekRank":)" +
           rank + R"(,"ThisWeekPoint":"100","Weekly":)" + weekly + "}]]";
}
} // namespace

// Adds a stored best to the end-game fixture. The mode flags are static and survive a scene load,
// which lets OpenWithBest open a game to set the mode, write that mode's settings, and then load
// the scene again.
class ScoreManagerTest : public EndGameTest
{
protected:
    /// Opens a game of the mode whose store holds a best, then lets it start.
    void OpenWithBest(const std::string& mode, const StoredBest& stored)
    {
        // This first game sets the mode flags, and Keys() in the next line depends on them.
        OpenQuiet(mode);
        Write(Keys(), stored);
        // Stored week 7 is the base for the week tests: a reply naming week 8 is then a new week.
        CDefine::SetSettingInt(CDefine::KEY_WEEK, 7);
        Engine().LoadScene("GamePlayScene"); // the new game reads the stored best at its start
        Frames(1);
        // A row without enemies or bricks keeps blocks from adding points or ending the game. It
        // is set after the frame that starts the new scene, since a new game loads its own table.
        Manager().patternData = Pattern({{1, 0, 0}});
        Frames(1);
    }
    // Asks the challenge flag alone, so a game of neither mode would get the time attack keys. The
    // test for such a game names its keys directly.
    const ScoreManager::ModeKeys& Keys() const
    {
        return GameManager::isChallengeMode ? ScoreManager::kChallengeKeys : ScoreManager::kTimeAttackKeys;
    }
    // Looks the score keeper up on each call, because loading the scene again replaces it.
    const std::string& BestLabel()
    {
        return Engine().FindObjectOfType<ScoreManager>()->highScoreDisplay->GetText();
    }
};

TEST_F(ScoreManagerTest, OnlyAScoreAboveTheStoredBestIsStoredWithItsPlayTimes)
{
    struct Case
    {
        const char* mode;
        std::int32_t score;
        bool stored;
    };
    // The three times are 61, 62 and 63 seconds. Being different, they would show a value stored
    // under the wrong key.
    const StoredBest earlier{500, 61, 62, "0001-01-01 00:01:03"};
    for (const Case& c : {Case{"Challenge", 500, false}, Case{"Challenge", 501, true},
                          Case{"Time Attack", 500, false}, Case{"Time Attack", 650, true}})
    {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.score));
        ResetRoundState();
        ResetEndGameState();
        OpenWithBest(c.mode, earlier);
        Seconds(3.0);
        // The score is set after three seconds of play without passing through AddScore, so the
        // play time and the score are known exactly: 3 seconds and the case's score.
        ScoreManager::totalScore = c.score;
        GameManager::GameOvered();
        const StoredBest now = Read(Keys());
        if (c.stored)
            EXPECT_EQ(now, (StoredBest{c.score, 3, 3, "0001-01-01 00:00:03"}));
        else
            EXPECT_EQ(now, earlier); // an equal score stores nothing; the earlier best keeps its times
        EXPECT_EQ(ScoreManager::savedHighScore, 500); // as read at the start
        // The ranking gets the score in every case, also when it is no new best.
        EXPECT_EQ(ScoreManager::iRankSubmissions, 1);
        runner.reset();
    }
    // The other mode's best is never touched.
    EXPECT_EQ(Read(ScoreManager::kChallengeKeys).best, 0);
}

TEST(ScoreManagerTimes, WholeSecondsRoundHalvesToEvenAndTheServerSpanCountsFromYearOne)
{
    // A half goes to the even neighbour: 0.5 becomes 0, while 1.5 and 2.5 both become 2. Just
    // above a half, 2.51 rounds up to 3. A value too large for 32 bits stops at the largest one,
    // and NaN gives 0.
    const std::pair<float, std::int32_t> seconds[] = {{0.4f, 0},  {0.5f, 0},   {1.5f, 2},
                                                      {2.5f, 2},  {2.51f, 3},  {205.0f, 205},
                                                      {-0.5f, 0}, {-1.5f, -2}, {3.0e10f, 2147483647}};
    for (const auto& [in, out] : seconds)
        EXPECT_EQ(ScoreManager::WholeSeconds(in), out) << in;
    EXPECT_EQ(ScoreManager::WholeSeconds(std::numeric_limits<float>::quiet_NaN()), 0);

    // Here fractions are cut, not rounded: 205.9 seconds stay 3 minutes 25. The span is written as
    // a date counted from the first day of year one, so 86401 seconds, a day and one second, reach
    // the second of January. A negative span is held at the start.
    const std::pair<double, const char*> spans[] = {{205.0, "0001-01-01 00:03:25"},
                                                    {205.9, "0001-01-01 00:03:25"},
                                                    {86401.0, "0001-01-02 00:00:01"},
                                                    {-30.0, "0001-01-01 00:00:00"}};
    for (const auto& [in, out] : spans)
        EXPECT_EQ(ScoreManager::ServerSpanText(SecondsToTicks(in)), out) << in;
}

TEST_F(ScoreManagerTest, ScoresAndTotalsBeyond32BitsAreStoredAsTheLargestValue)
{
    OpenWithBest("Challenge", {0, 0, 0, ""});
    // 2^40 needs 41 bits and its low 32 are zero, so simply cutting it to 32 bits would store 0.
    const BigInt huge = BigInt(1) << 40;
    ScoreManager::totalScore = huge;
    ScoreManager::totalBreakedBricks = huge;
    ScoreManager::totalKilledEnemies = 12;
    GameManager::GameOvered();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_BEST), kMax); // never a wrapped, negative best
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_TOTAL_BRICKS), kMax);
    // Each value is limited on its own: a total that fits is stored unchanged beside those that
    // don't.
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_TOTAL_KILLED), 12);
    EXPECT_TRUE(pv::Log::Contains("beyond the 32-bit store"));
    EXPECT_EQ(ScoreManager::ToStoredInt(-huge, "a test value"), std::numeric_limits<std::int32_t>::min());
}

TEST_F(ScoreManagerTest, AGameOfNeitherModeStoresNoBestNoTotalsAndSendsNothing)
{
    OpenWithBest("Challenge", {400, 1, 1, "x"});
    // Cleared after opening, because OpenWithBest needs a mode to choose the keys. The score of
    // 900 would beat the stored 400, so an unchanged best shows that the mode decided.
    GameManager::isChallengeMode = false;
    GameManager::isTimeAttackMode = false;
    ScoreManager::totalScore = 900;
    ScoreManager::totalBouncedLaser = 50;
    GameManager::GameOvered();
    EXPECT_TRUE(ScoreManager::bFinalScoreSaved);
    EXPECT_EQ(Read(ScoreManager::kChallengeKeys), (StoredBest{400, 1, 1, "x"}));
    EXPECT_EQ(Read(ScoreManager::kTimeAttackKeys).best, 0);
    // Asks whether the key exists, since reading a missing total as 0 would not tell it from a
    // stored 0.
    EXPECT_FALSE(Engine().GetSettings().HasKey(CDefine::KEY_TOTAL_BOUNCED.key));
    EXPECT_EQ(ScoreManager::iRankSubmissions, 0);
    EXPECT_TRUE(analytics->events.empty());
}

TEST_F(ScoreManagerTest, AGameSavesSubmitsAndLogsItsEndOnce)
{
    OpenWithBest("Time Attack", {0, 0, 0, ""});
    ScoreManager::totalScore = 300;
    ScoreManager::totalBouncedLaser = 9;
    GameManager::GameOvered();
    // 700 would beat the 300 already stored, so a second save would be visible in the best, the
    // totals and the submission count.
    ScoreManager::totalScore = 700; // a second game-over step of the same game (the pause screen's, say)
    ScoreManager::totalBouncedLaser = 10;
    GameManager::GameOvered();
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_TIMEATTACK_BEST), 300);
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_TOTAL_BOUNCED), 9);
    EXPECT_EQ(ScoreManager::iRankSubmissions, 1);
    EXPECT_EQ(analytics->Count("Check_Global_Ranking/Result Window"), 1);
    EXPECT_TRUE(pv::Log::Contains("already saved"));
    // The next game is a new one (the runner has ended its run: the frames are stepped by hand).
    Engine().LoadScene("GamePlayScene");
    runner->GetApp().StepFrame();
    runner->GetApp().StepFrame();
    EXPECT_FALSE(ScoreManager::bFinalScoreSaved);
    // The 10 reached after the save was not stored, so the new game starts from 9.
    EXPECT_EQ(ScoreManager::totalBouncedLaser, 9); // the totals are read back at the start
}

// The label shows the larger of the stored best and the running score: 100 stays below 200, then
// 100 + 150 = 250 passes it. The first argument of AddScore chooses what is counted, so "Brick"
// raises the brick total and "Other" adds points alone.
TEST_F(ScoreManagerTest, TheBestLabelShowsTheStoredBestUntilTheScorePassesIt)
{
    OpenWithBest("Challenge", {200, 0, 0, ""});
    EXPECT_EQ(BestLabel(), "Best : 200");
    ScoreManager::AddScore("Brick", 100);
    Seconds(0.1);
    EXPECT_EQ(BestLabel(), "Best : 200");
    ScoreManager::AddScore("Other", 150);
    Seconds(0.1);
    EXPECT_EQ(BestLabel(), "Best : 250");
    EXPECT_EQ(ScoreManager::totalBreakedBricks, 1); // another clause counts nothing
}

TEST_F(ScoreManagerTest, ANewWeekDuringAGameMakesTheBestToBeatZero)
{
    struct Case
    {
        const char* name;
        std::function<void()> newWeek;
    };
    // The week can change by two routes while a game holds the old best in memory. Both have to
    // reset that copy as well as the stored settings.
    const Case cases[] = {
        {"its own ranking reply", [] { ScoreManager::ResponseRangeRankingData(UserRankReply("\"8\"")); }},
        {"another reader's week rule", [] { CRankingWeek::Apply("8"); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetRoundState();
        ResetEndGameState();
        OpenWithBest("Challenge", {5000, 90, 91, "0001-01-01 00:01:32"});
        ScoreManager::AddScore("Brick", 300);
        Seconds(0.1);
        EXPECT_EQ(BestLabel(), "Best : 5000");
        c.newWeek();
        Seconds(0.1);
        // The 5000 read at the start has to go too. If it stayed, the 300 points of this game
        // would not count as a new best at the end.
        EXPECT_EQ(ScoreManager::savedHighScore, 0);
        EXPECT_EQ(BestLabel(), "Best : 300");
        GameManager::GameOvered();
        EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_BEST), 300); // the new week's first best
        EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_WEEK), 8);
        runner.reset();
    }
}

// A week that can be read and differs from the stored 7 clears the bests of both modes and is
// stored as the new week. A bad rank, or broken entries ahead of the data, don't stop the rule; a
// missing or unreadable week leaves everything as it was.
TEST(ScoreManagerReply, TheWeekRuleRunsOnEveryReadableWeekAndSkipsWhatIsMissing)
{
    struct Case
    {
        const char* name;
        std::string reply;
        bool cleared;
    };
    const Case cases[] = {
        {"the same week", UserRankReply("\"7\""), false},
        {"another week", UserRankReply("\"8\""), true},
        {"a number, not a text", UserRankReply("8"), true},
        {"a rank that is not a number", UserRankReply("\"8\"", "\"first\""), true},
        {"no rank", R"([[{"strSection":"USERRANKDATA","Weekly":"8"}]])", true},
        {"a broken member first", R"([5,[{"strSection":"USERRANKDATA","Weekly":"8"}]])", true},
        {"a broken record first", R"([[7,{"strSection":"USERRANKDATA","Weekly":"8"}]])", true},
        {"no week", R"([[{"strSection":"USERRANKDATA","ThisWeekRank":"3"}]])", false},
        {"a week that is not a number", UserRankReply("\"8x\""), false},
        {"a week with a fraction", UserRankReply("8.5"), false},
        {"another section only", R"([[{"strSection":"THISWEEK","Weekly":"8"}]])", false},
        {"not JSON", "<html>", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        pv::testing::TestHarness harness;
        harness.RegisterScene("Empty", [](pv::Scene&) {});
        ASSERT_TRUE(harness.LoadScene("Empty"));
        // The week rule keeps state for the whole run, so it is reset before each case, and once
        // more after the loop for the tests that follow.
        CRankingWeek::ResetRun();
        CDefine::SetSettingInt(CDefine::KEY_WEEK, 7);
        Write(ScoreManager::kChallengeKeys, {900, 10, 11, "0001-01-01 00:00:12"});
        Write(ScoreManager::kTimeAttackKeys, {800, 20, 21, "0001-01-01 00:00:22"});
        ScoreManager::ResponseRangeRankingData(c.reply);
        EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_WEEK), c.cleared ? 8 : 7);
        const StoredBest clear{0, 0, 0, ""};
        // The bests written above hold no zero and no empty text, so they equal the clear value
        // just when the rule has cleared them. Both modes are checked, because one week applies to
        // both.
        EXPECT_EQ(Read(ScoreManager::kChallengeKeys) == clear, c.cleared);
        EXPECT_EQ(Read(ScoreManager::kTimeAttackKeys) == clear, c.cleared);
    }
    CRankingWeek::ResetRun();
}
