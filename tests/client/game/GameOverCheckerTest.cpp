// The game-over line in the real play scene: one end however many blocks cross, the continue popup and its
// texts, the final end after a continue, the Time Attack countdown with its last five seconds, and the
// popup's font by language.

#include "EndGameFixture.h"

#include "client/core/CSingleton.h"
#include "client/tables/CLanguageControl.h"
#include "client/tables/TextCodes.h"
#include "engine/render/TextLabel.h"
#include "engine/testing/TestHarness.h"

using namespace endgame_test;

namespace
{
std::string Text(std::int32_t code)
{
    return CSingleton<CLanguageControl>::Instance().GetReadingText(code);
}

const std::string& LabelText(const pv::Ref<pv::UILabel>& label)
{
    return label->GetText();
}
} // namespace

TEST_F(EndGameTest, BlocksCrossingInOneStepEndTheGameOnce)
{
    struct Case
    {
        const char* name;
        bool firstIsEnemy;
        bool secondIsEnemy;
    };
    for (const Case& pair : {Case{"two bricks", false, false}, Case{"a brick and an enemy", false, true}})
    {
        SCOPED_TRACE(pair.name);
        ResetRoundState();
        ResetEndGameState();
        OpenQuiet("Challenge");
        Frames(2);
        Place(pair.firstIsEnemy, OnTheLine(-1.2f));
        Place(pair.secondIsEnemy, OnTheLine(1.2f));
        const double crossed = Now();
        const double offered = TimeWhen([&] { return Checker().IsContinueOffered(); });
        EXPECT_NEAR(offered - crossed, GameOverChecker::kFirstEndDelay, 0.05);
        EXPECT_EQ(Plays("game over"), 1);
        EXPECT_EQ(Engine().GetClock().GetTimeScale(), 0.0f);
        EXPECT_FALSE(Checker().bGoGameOver); // the line is ready again for the game after a continue
        EXPECT_EQ(State(), RunReport::kStateContinueOffered);
        runner.reset();
    }
}

TEST_F(EndGameTest, AfterAContinueTheNextBlockEndsTheGameOneSecondLaterWithoutAPopup)
{
    OpenQuiet("Challenge", "video");
    Frames(2);
    Place(false, OnTheLine(0.0f));
    // The continue screen's video plays to its end before the game goes on.
    ASSERT_GT(
        TimeWhen([&] { return GameManager::isGameContinuedCount == 1 && !Checker().IsContinueOffered(); }),
        0.0);
    EXPECT_NE(Engine().Find("BombBlast(Clone)"), nullptr); // the continue sets off a bomb at the bar
    EXPECT_EQ(Engine().GetClock().GetTimeScale(), 1.0f);
    Seconds(2.0); // the blast is over
    // Two more blocks in one step: one final end, one save, one submission.
    Place(false, OnTheLine(-1.5f));
    Place(true, OnTheLine(1.5f));
    const double crossed = Now();
    const double over = TimeWhen([&] { return State() == RunReport::kStateGameOver; });
    EXPECT_NEAR(over - crossed, GameOverChecker::kFinalEndDelay, 0.05);
    EXPECT_FALSE(Checker().IsContinueOffered());
    EXPECT_EQ(GameManager::isGameContinuedCount, 1);
    EXPECT_EQ(ScoreManager::iRankSubmissions, 1);
    EXPECT_EQ(analytics->Count("Check_Global_Ranking/Result Window"), 1);
    EXPECT_FALSE(pv::Log::Contains("already saved"));
    EXPECT_EQ(GameOverChecker::eEndReason, GameOverChecker::EEndReason::Line);
}

TEST_F(EndGameTest, ALaserItemOnTheLineDoesNotEndTheGame)
{
    OpenQuiet("Challenge");
    Frames(2);
    pv::SceneObject& item = Place(false, OnTheLine(0.0f));
    item.GetComponent<Brick>()->ChangeToLaserTurret();
    Seconds(1.0);
    EXPECT_EQ(State(), RunReport::kStatePlaying);
    EXPECT_FALSE(Checker().bGoGameOver);
    Place(false, OnTheLine(1.5f)); // a brick that is still a brick does
    Seconds(0.1);
    EXPECT_TRUE(Checker().bGoGameOver);
}

TEST_F(EndGameTest, ChallengeRunsNoCountdownAndKeepsThePopupsSceneTexts)
{
    OpenQuiet("Challenge");
    Seconds(3.0);
    EXPECT_EQ(LabelText(Checker().GameTimer), "");
    EXPECT_FALSE(Checker().LastFiveSceond->IsActiveSelf());
    Place(false, OnTheLine(0.0f));
    ASSERT_GT(TimeWhen([&] { return Checker().IsContinueOffered(); }), 0.0);
    EXPECT_EQ(LabelText(Checker().gameOverText), Text(TextCode::kContinueHeadlineBlock));
    EXPECT_EQ(LabelText(Checker().oneMoreBombText), Text(TextCode::kContinueOfferBlock));
    EXPECT_EQ(GameOverChecker::eEndReason, GameOverChecker::EEndReason::Line);
}

TEST_F(EndGameTest, TimeAttackCountsDownFromThreeMinutesAndFlashesTheLastFive)
{
    OpenQuiet("Time Attack");
    Frames(1);
    GameOverChecker& checker = Checker();
    std::vector<std::string> shown{LabelText(checker.GameTimer)};
    std::vector<std::string> large;
    std::vector<double> largeAt;
    const double offered = TimeWhen(
        [&]
        {
            if (LabelText(checker.GameTimer) != shown.back())
                shown.push_back(LabelText(checker.GameTimer));
            const pv::TextLabel* digits = checker.LastFiveSecondText.Get();
            if (checker.LastFiveSceond->IsActiveSelf() && digits->GetColor().a > 0.0f &&
                (large.empty() || digits->GetText() != large.back()))
            {
                large.push_back(digits->GetText());
                largeAt.push_back(Now());
            }
            return checker.IsContinueOffered();
        },
        20000);
    ASSERT_EQ(shown.size(), 181u); // "3:00" to "0:00"
    EXPECT_EQ(shown[0], "3:00");
    EXPECT_EQ(shown[1], "2:59");
    EXPECT_EQ(shown[115], "1:05");
    EXPECT_EQ(shown[171], "0:09");
    EXPECT_EQ(shown[180], "0:00");
    EXPECT_EQ(large, (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
    EXPECT_NEAR(largeAt.front(), 175.0, 0.05);
    // The time runs out one second after "0:00"; the popup opens 0.3 s later with the time-up texts.
    EXPECT_NEAR(offered, 181.3, 0.05);
    EXPECT_EQ(checker.gameTimerValue, -1);
    EXPECT_EQ(LabelText(checker.gameOverText), Text(TextCode::kContinueHeadlineTimeUp));
    EXPECT_EQ(LabelText(checker.oneMoreBombText), Text(TextCode::kContinueOfferTimeUp));
    EXPECT_FALSE(checker.LastFiveSceond->IsActiveSelf());
    EXPECT_EQ(GameOverChecker::eEndReason, GameOverChecker::EEndReason::Time);
}

TEST_F(EndGameTest, TimeAttackAfterAContinueEndsOneSecondAfterTheTimeRunsOut)
{
    struct Case
    {
        const char* name;
        double blockAt; ///< when a block reaches the line; 0: none, the time runs out first
        double overAt;  ///< game time of the final end
    };
    // Continued after the time ran out: 1 s of play. Continued after a block: the countdown runs on (it
    // stood still with the game) and the game ends 1 s after "0:00".
    for (const Case& run : {Case{"after the time", 0.0, 182.3}, Case{"after a block", 2.0, 181.0}})
    {
        SCOPED_TRACE(run.name);
        ResetRoundState();
        ResetEndGameState();
        OpenQuiet("Time Attack", "video");
        if (run.blockAt > 0.0)
        {
            Seconds(run.blockAt);
            Place(false, OnTheLine(0.0f));
        }
        const double over = TimeWhen([&] { return State() == RunReport::kStateGameOver; }, 20000);
        EXPECT_NEAR(over, run.overAt, 0.05);
        EXPECT_EQ(GameManager::isGameContinuedCount, 1);
        EXPECT_EQ(GameOverChecker::eEndReason, GameOverChecker::EEndReason::Time);
        EXPECT_EQ(ScoreManager::iRankSubmissions, 1);
        runner.reset();
    }
}

TEST(GameOverCheckerFontTest, TimeAttackGivesThePopupTheFaceOfTheLanguage)
{
    struct Case
    {
        E_LANG language;
        bool chineseMissing;
        pv::FontFace expected;
    };
    // The scene's face is Latin; a missing face keeps the headline's current one (set to Thai here).
    const Case cases[] = {
        {LANG_KOR, false, pv::FontFace::Korean},  {LANG_JAP, false, pv::FontFace::Japanese},
        {LANG_CHI, false, pv::FontFace::Chinese}, {LANG_TAI, false, pv::FontFace::Chinese},
        {LANG_THA, false, pv::FontFace::Thai},    {LANG_ENG, false, pv::FontFace::Latin},
        {LANG_RUS, false, pv::FontFace::Latin},   {LANG_CHI, true, pv::FontFace::Thai},
    };
    CLanguageControl& texts = CSingleton<CLanguageControl>::Instance();
    const E_LANG before = texts.GetDefaultLang();
    const bool timeAttack = GameManager::isTimeAttackMode;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.language));
        pv::testing::TestHarness harness;
        harness.RegisterScene("Line",
                              [&](pv::Scene& scene)
                              {
                                  pv::SceneObject& line = scene.CreateObject("Line");
                                  auto& headline = line.CreateChild("Headline").AddComponent<pv::UILabel>();
                                  auto& offer = line.CreateChild("Offer").AddComponent<pv::UILabel>();
                                  headline.SetFont(c.chineseMissing ? pv::FontFace::Thai
                                                                    : pv::FontFace::Latin);
                                  auto& checker = line.AddComponent<GameOverChecker>();
                                  checker.gameOverText = &headline;
                                  checker.oneMoreBombText = &offer;
                                  checker.krFont = pv::FontFace::Korean;
                                  checker.jpFont = pv::FontFace::Japanese;
                                  if (!c.chineseMissing)
                                      checker.zhFont = pv::FontFace::Chinese;
                                  checker.thFont = pv::FontFace::Thai;
                              });
        texts.SetDefaultLang(c.language, "");
        GameManager::isTimeAttackMode = true;
        ASSERT_TRUE(harness.LoadScene("Line"));
        harness.StepFrames(1);
        const GameOverChecker& checker = *harness.FindObjectOfType<GameOverChecker>();
        EXPECT_EQ(checker.gameOverText->GetFont(), c.expected);
        EXPECT_EQ(checker.oneMoreBombText->GetFont(), c.expected);
    }
    texts.SetDefaultLang(before, "");
    GameManager::isTimeAttackMode = timeAttack;
}
