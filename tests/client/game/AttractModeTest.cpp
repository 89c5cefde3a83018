// The lobby's attract mode: an idle lobby starts a demo game that plays itself through the loading scene; a
// person's touch brings the lobby back, and so does the demo game's own end.

#include "PlayFixture.h"

#include "client/game/AutoPlayer.h"
#include "client/screens/AttractMode.h"
#include "engine/core/Scene.h"

using namespace game_test;

namespace
{
class AttractTest : public ::testing::Test
{
protected:
    AttractTest() { ResetRoundState(); }
    ~AttractTest() override
    {
        runner.reset();
        AutoPlayer::requested = false;
        AutoPlayer::attract = false;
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
    void RealSeconds(double seconds)
    {
        const pv::Clock& clock = runner->GetEngine().GetClock();
        const double end = clock.GetRealTime() + seconds;
        while (clock.GetRealTime() < end)
            runner->StepFrame();
    }
    pv::Input& Input() { return pv::InputSystem::Of(runner->GetEngine()).GetInput(); }

    pv::testing::TempDir data;
    std::unique_ptr<GameRunner> runner;
};
} // namespace

TEST_F(AttractTest, AnIdleLobbyPlaysADemoUntilSomebodyTouchesTheScreen)
{
    OpenLobby();
    RealSeconds(AttractMode::kIdleSeconds - 5.0);
    EXPECT_EQ(Scene(), "LobyScene"); // idle, but not long enough
    RealSeconds(12.0);               // past the idle time, the loading scene and into the play
    ASSERT_EQ(Scene(), "GamePlayScene");
    EXPECT_TRUE(AutoPlayer::attract);
    EXPECT_NE(runner->GetEngine().FindObjectOfType<AutoPlayer>(), nullptr);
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
