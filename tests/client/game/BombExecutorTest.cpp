// The bomb in the real play scene: the button and the stored count, the blast that grows from the bar and
// goes after 1.5 s, its shock wave through the warping grid, the continue's blast that spends nothing, and
// the lobby's clearing of the count.

#include "EndGameFixture.h"

#include "client/effects/PointMass.h"
#include "client/effects/WarpingGrid.h"
#include "client/game/BombController.h"
#include "client/game/BombEffectManager.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestHarness.h"

using namespace endgame_test;

namespace
{
std::int32_t StoredBombs(pv::Engine& engine)
{
    return engine.GetSettings().GetInt("Bomb : ", 0);
}

/// Summed speed of the warping grid's points within radius of a world point.
float GridMotionNear(pv::Engine& engine, pv::Vector2 at, float radius)
{
    WarpGrid::WarpingGrid* grid = engine.FindObjectOfType<WarpGrid::WarpingGrid>();
    float motion = 0.0f;
    for (int c = 0; grid != nullptr && c < grid->Columns(); ++c)
        for (int r = 0; r < grid->Rows(); ++r)
        {
            const WarpGrid::PointMass& point = grid->Point(c, r);
            if ((point.Position - at).Length() < radius)
                motion += point.Velocity.Length();
        }
    return motion;
}
} // namespace

TEST_F(EndGameTest, WithoutAStoredBombTheButtonIsSpentFromTheStart)
{
    OpenQuiet("Challenge");
    ReopenWithBombs(0);
    EXPECT_FALSE(Bomb().myBombButton->IsInteractable());
    EXPECT_FALSE(Bomb().bombCountBadge->IsActiveSelf());
    Bomb().myBombButton->Click(); // a spent button does not click
    Bomb().ExecuteBombInGame();   // nor does the press itself do anything
    Frames(1);
    EXPECT_EQ(Engine().Find("BombBlast(Clone)"), nullptr);
    EXPECT_EQ(StoredBombs(Engine()), 0);
}

TEST_F(EndGameTest, PressingTheBombWithTwoStoredLeavesOneAndSpendsTheButton)
{
    OpenQuiet("Challenge");
    ReopenWithBombs(2);
    BombExecutor& bomb = Bomb();
    ASSERT_TRUE(bomb.myBombButton->IsInteractable());
    EXPECT_EQ(bomb.bombCountText->GetText(), "2");
    bomb.myBombButton->Click();
    EXPECT_EQ(StoredBombs(Engine()), 1);
    EXPECT_EQ(bomb.gotBombs, 1);
    EXPECT_FALSE(bomb.myBombButton->IsInteractable()); // one bomb per play scene, even with more left
    EXPECT_EQ(bomb.bombCountText->GetText(), "1");
    Frames(1);
    const pv::SceneObject* blast = Engine().Find("BombBlast(Clone)");
    ASSERT_NE(blast, nullptr);
    EXPECT_TRUE(blast->CompareTag("Bomb"));
    EXPECT_NEAR(blast->GetTransform().GetPosition().x, Bar().GetTransform().GetPosition().x, 1e-4);
    EXPECT_NE(Engine().Find("ShockWave(Clone)"), nullptr);
    bomb.myBombButton->Click();
    EXPECT_EQ(StoredBombs(Engine()), 1);
    // The next play scene reads the one left.
    ReopenWithBombs(StoredBombs(Engine()));
    EXPECT_TRUE(Bomb().myBombButton->IsInteractable());
}

TEST_F(EndGameTest, TheShockWavePushesTheWarpingGridAroundTheBar)
{
    OpenQuiet("Challenge");
    // The grid is only looks: it ripples in drawn frames only.
    Engine().GetSystem<pv::RenderSystem>()->SetDrawEnabled(true);
    ReopenWithBombs(1);
    const pv::Vector3 bar = Bar().GetTransform().GetPosition();
    ASSERT_TRUE(Until(
        [&] {
            return GridMotionNear(Engine(), {bar.x, bar.y}, 2.0f) < 0.01f;
        }))
        << "the grid's opening pulse dies down";
    Bomb().myBombButton->Click();
    Frames(3);
    EXPECT_GT(GridMotionNear(Engine(), {bar.x, bar.y}, 2.0f), 0.1f);
}

TEST_F(EndGameTest, TheBlastBreaksWhatItReachesNearTheBarAndGoesAfterOneAndAHalfSeconds)
{
    OpenQuiet("Challenge");
    ReopenWithBombs(1);
    WithoutGameOverLine();
    // Broken bricks and dead enemies are removed a second later, so what the blast did is noted as it
    // happens.
    const pv::Ref<Brick> low = Place(false, {1.5f, -1.6f}, 40).GetComponent<Brick>();
    const pv::Ref<Enemy> near = Place(true, {-1.5f, -0.6f}).GetComponent<Enemy>();
    const pv::Ref<Brick> high = Place(false, {0.0f, 3.3f}, 40).GetComponent<Brick>();
    bool lowBroken = false;
    bool nearDead = false;
    const auto note = [&]
    {
        lowBroken = lowBroken || (low && low->IsBroken());
        nearDead = nearDead || (near && near->IsDead());
    };
    Frames(1);
    Bomb().myBombButton->Click();
    Frames(1);
    const pv::Ref<pv::SceneObject> blast = Engine().Find("BombBlast(Clone)")->GetRef();
    const double start = Now();
    Seconds(0.5);
    note();
    const float early = blast->GetTransform().GetLocalScale().x;
    EXPECT_GT(early, BombEffectManager::kStartScale);
    EXPECT_LT(early, BombEffectManager::kEndScale);
    Until(
        [&]
        {
            note();
            return !blast;
        },
        200);
    EXPECT_NEAR(Now() - start, BombEffectManager::kRemovalLead + 1.0, 0.05); // 2 s growth, gone at 1.5 s
    EXPECT_TRUE(lowBroken);
    EXPECT_TRUE(nearDead);
    EXPECT_EQ(GameStats::bricksBroken, 1);
    EXPECT_EQ(GameStats::enemiesDestroyed, 1);
    ASSERT_TRUE(high);
    EXPECT_FALSE(high->IsBroken()); // the top of the field is out of reach
}

TEST_F(EndGameTest, TheContinuesBlastSpendsNoStoredBomb)
{
    OpenQuiet("Challenge", "video");
    ReopenWithBombs(1);
    Place(false, OnTheLine(0.0f));
    // The continue screen's video plays to its end before the game goes on.
    ASSERT_GT(
        TimeWhen([&] { return GameManager::isGameContinuedCount == 1 && !Checker().IsContinueOffered(); }),
        0.0);
    Frames(1);
    EXPECT_NE(Engine().Find("BombBlast(Clone)"), nullptr);
    EXPECT_EQ(StoredBombs(Engine()), 1);
    EXPECT_TRUE(Bomb().myBombButton->IsInteractable());
}

TEST(BombControllerTest, TheLobbyClearsTheCountAndAVideoGrantsOne)
{
    pv::testing::TestHarness harness;
    harness.GetEngine().GetSettings().SetInt("Bomb : ", 3);
    harness.RegisterScene("Lobby", [](pv::Scene& scene)
                          { scene.CreateObject("Bombs").AddComponent<BombController>(); });
    ASSERT_TRUE(harness.LoadScene("Lobby"));
    EXPECT_EQ(StoredBombs(harness.GetEngine()), 0); // a bomb granted and not used is gone
    harness.FindObjectOfType<BombController>()->SetBomb(1);
    EXPECT_EQ(StoredBombs(harness.GetEngine()), 1);
}

TEST_F(EndGameTest, OpeningTheLobbyClearsABombNotUsed)
{
    OpenQuiet("Challenge");
    ReopenWithBombs(1);
    Engine().LoadScene("LobyScene");
    Frames(2);
    EXPECT_NE(Engine().FindObjectOfType<BombController>(), nullptr);
    EXPECT_EQ(StoredBombs(Engine()), 0);
}
