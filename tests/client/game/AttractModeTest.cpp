// The lobby's attract mode: an idle lobby starts a demo game that plays itself through the loading scene; a
// person's touch brings the lobby back, and so does the demo game's own end. A demo game records nothing as
// the player's.

#include "PlayFixture.h"

#include "client/core/CDefine.h"
#include "client/game/AutoPlayer.h"
#include "client/game/GameManager.h"
#include "client/game/ScoreManager.h"
#include "client/platform/desktop/DesktopAdView.h"
#include "client/screens/AttractMode.h"
#include "engine/core/Scene.h"
#include "engine/ui/UILabel.h"

using namespace game_test;

namespace
{
class AttractTest : public ::testing::Test
{
protected:
    AttractTest()
    {
        ResetRoundState();
        CDefine::iEnterMainMenuCount = 0; // a first opening of the lobby: no popup of its own
    }
    ~AttractTest() override
    {
        runner.reset();
        AutoPlayer::requested = false;
        AutoPlayer::attract = false;
        AutoPlayer::demoReturned = false;
        ResetRoundState();
    }

    void OpenLobby()
    {
        RunOptions options;
        options.app.headless = true;
        options.app.dataDir = data.GetPath();
        options.seconds = 100000.0;
        options.noDraw = true;
        options.scene = "LobyScene";
        runner = std::make_unique<GameRunner>(options);
        ASSERT_TRUE(runner->Init());
    }
    std::string Scene() { return runner->GetEngine().GetActiveScene().GetName(); }
    /// From an idle lobby into the demo game's play.
    void IntoTheDemo()
    {
        OpenLobby();
        RealSeconds(AttractMode::kIdleSeconds + 7.0);
        ASSERT_EQ(Scene(), "GamePlayScene");
        ASSERT_TRUE(AutoPlayer::attract);
    }
    void RealSeconds(double seconds)
    {
        const pv::Clock& clock = runner->GetEngine().GetClock();
        const double end = clock.GetRealTime() + seconds;
        while (clock.GetRealTime() < end && runner->StepFrame())
        {
        }
    }
    pv::Input& Input() { return pv::InputSystem::Of(runner->GetEngine()).GetInput(); }

    pv::testing::TempDir data;
    std::unique_ptr<GameRunner> runner;
};
} // namespace

TEST_F(AttractTest, ADemoGameStoresNoTotalsNoBestAndSubmitsNothing)
{
    IntoTheDemo();
    for (int frame = 0; frame < 20000 && ScoreManager::totalScore == 0; ++frame)
        runner->StepFrame();
    ASSERT_GT(ScoreManager::totalScore, 0) << "the demo scores as it plays";
    EXPECT_EQ(ScoreManager::totalBouncedLaser, 0);
    EXPECT_EQ(ScoreManager::totalBreakedBricks, 0);
    EXPECT_EQ(ScoreManager::totalKilledEnemies, 0);

    GameManager::GameOvered(); // the demo's end, as a declined continue ends a game
    runner->StepFrame();
    EXPECT_EQ(ScoreManager::iRankSubmissions, 0);
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_BEST), 0);
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_TOTAL_BOUNCED), 0);
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_TOTAL_BRICKS), 0);
}

TEST_F(AttractTest, AnIdleLobbyPlaysADemoUntilSomebodyTouchesTheScreen)
{
    OpenLobby();
    RealSeconds(AttractMode::kIdleSeconds - 5.0);
    EXPECT_EQ(Scene(), "LobyScene"); // idle, but not long enough
    RealSeconds(12.0);               // past the idle time, the loading scene and into the play
    ASSERT_EQ(Scene(), "GamePlayScene");
    EXPECT_TRUE(AutoPlayer::attract);
    EXPECT_NE(runner->GetEngine().FindObjectOfType<AutoPlayer>(), nullptr);
    pv::SceneObject* mark = runner->GetEngine().Find("Demo Mark");
    ASSERT_NE(mark, nullptr) << "a demo says it is one";
    ASSERT_NE(mark->FindChild("Text"), nullptr);
    EXPECT_EQ(mark->FindChild("Text")->GetComponent<pv::UILabel>()->GetText(), "DEMO");
    RealSeconds(5.0);
    EXPECT_GT(GameStats::rowsSpawned, 0);

    Input().InjectTouchDown({200.0f, 300.0f}, 1);
    RealSeconds(0.2);
    EXPECT_EQ(Scene(), "LobyScene");
    EXPECT_FALSE(AutoPlayer::attract);
    EXPECT_FALSE(AutoPlayer::requested);
}

TEST_F(AttractTest, TouchingTheLobbyKeepsItFromStartingTheDemo)
{
    OpenLobby();
    for (int i = 0; i < 4; ++i)
    {
        RealSeconds(AttractMode::kIdleSeconds * 0.5);
        Input().InjectKey(SDLK_SPACE);
    }
    RealSeconds(1.0);
    EXPECT_EQ(Scene(), "LobyScene");
    EXPECT_FALSE(AutoPlayer::attract);
}

TEST_F(AttractTest, ADemosReturnIsNoOpeningOfTheLobby)
{
    // A person who never plays: the first opening, then demo after demo. None of the returns counts as an
    // opening, so neither the review popup (second opening) nor an interstitial (third) ever comes.
    OpenLobby();
    RealSeconds(0.1);
    ASSERT_EQ(CDefine::iEnterMainMenuCount, 1);
    for (int demo = 1; demo <= 3; ++demo)
    {
        SCOPED_TRACE(demo);
        RealSeconds(AttractMode::kIdleSeconds + 7.0);
        ASSERT_EQ(Scene(), "GamePlayScene");
        EXPECT_NE(runner->GetEngine().Find("Demo Mark"), nullptr);
        Input().InjectTouchDown({200.0f, 300.0f}, 1);
        RealSeconds(0.2);
        Input().InjectTouchUp({200.0f, 300.0f}, 1);
        RealSeconds(1.5); // an interstitial would be up by now
        ASSERT_EQ(Scene(), "LobyScene");
        EXPECT_EQ(CDefine::iEnterMainMenuCount, 1);
        const DesktopAdView* ads = runner->GetEngine().FindObjectOfType<DesktopAdView>();
        EXPECT_TRUE(ads == nullptr || !ads->IsFullScreenShown()) << "no interstitial";
        const pv::SceneObject* review = runner->GetEngine().Find("Review Popup");
        EXPECT_TRUE(review == nullptr || !review->IsActiveInHierarchy()) << "no review popup";
    }
    // The player's own next opening counts again.
    runner->GetEngine().LoadScene("LobyScene");
    RealSeconds(0.2);
    EXPECT_EQ(CDefine::iEnterMainMenuCount, 2);
}
