/*
 * Loads the play scene through its own builder and checks the effects found in it: grid, stars,
 * sparks, guide text, music and the optional frame rate text. The builder returns nothing to the
 * tests, so they look objects up by type, tag or name in the running engine. The grid and the
 * music manager outlive scene loads, which is why tests load repeatedly and compare counts and
 * addresses. Scene parameters and registrations must be in place before a load; the fixture's
 * constructor sees to both.
 */
#include "EffectsFixture.h"
#include "client/core/CScene.h"
#include "client/effects/ExplosionEffect.h"
#include "client/effects/FPSDisplay.h"
#include "client/effects/GridScope.h"
#include "client/effects/GuideTextController.h"
#include "client/effects/ScrollBackground.h"
#include "client/effects/WarpingGrid.h"
#include "client/game/GameManager.h"
#include "client/scenes/GamePlayScene.h"
#include "client/scenes/PlayEffects.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"

namespace effects_test
{
namespace
{

using WarpGrid::WarpingGrid;

class PlayEffectsTest : public EffectsTest
{
protected:
    PlayEffectsTest()
    {
        // Scene parameters are static and may remain from an earlier test, so they are cleared
        // before the mode is set.
        CScene::Clear();
        CScene::SetParam("mode", "Challenge");
        harness->RegisterScene(GamePlayScene::kName, GamePlayScene::Build);
        harness->RegisterScene("Elsewhere", [](pv::Scene& scene) { scene.CreateObject("Nothing"); });
    }
    ~PlayEffectsTest() override
    {
        // Put back here rather than in the test, so that it also happens when an assertion ends
        // the test early.
        PlayEffects::showFrameRate = false;
        CScene::Clear();
    }
    void Play()
    {
        // A failed ASSERT leaves this helper but not the calling test, which carries on and fails
        // at its own checks.
        ASSERT_TRUE(harness->LoadScene(GamePlayScene::kName));
        harness->StepFrames(3);
    }
    template <typename T>
    int Count()
    {
        std::vector<T*> found;
        Engine().FindObjectsOfType(found);
        return static_cast<int>(found.size());
    }
    int GridLines()
    {
        int lines = 0;
        // Lines are recognised by the name of the clone, so renaming their template would make
        // this count 0.
        Engine().ForEachObject([&lines](pv::SceneObject& o)
                               { lines += o.GetName() == "GridLine(Clone)" ? 1 : 0; });
        return lines;
    }
    // Looked up afresh on each call, so a grid replaced by a reload shows as a different address.
    WarpingGrid* Grid() { return Engine().FindObjectOfType<WarpingGrid>(); }
};

TEST_F(PlayEffectsTest, PlaySceneShowsTheGridBehindTheFieldWithStarsSparksGuideAndMusic)
{
    Play();
    ASSERT_EQ(Count<WarpingGrid>(), 1);
    WarpingGrid& grid = *Grid();
    EXPECT_TRUE(grid.initialised);
    EXPECT_TRUE(grid.GetObject().GetScene().IsPersistent());
    // The ring holds a whole frame, and the grid spans the view.
    EXPECT_EQ(grid.GetLinesDrawn(), static_cast<int>(grid.m_Renderers.size()));
    EXPECT_EQ(GridLines(), static_cast<int>(grid.m_Renderers.size()));
    // Two opposite corners are checked, below -2.8 and -4.9 at one and above 2.8 and 4.9 at the
    // other, so a grid that is large enough but off centre fails too.
    EXPECT_LT(grid.Point(1, 1).Position.x, -2.8f);
    EXPECT_LT(grid.Point(1, 1).Position.y, -4.9f);
    EXPECT_GT(grid.Point(grid.Columns() - 1, grid.Rows() - 1).Position.x, 2.8f);
    EXPECT_GT(grid.Point(grid.Columns() - 1, grid.Rows() - 1).Position.y, 4.9f);
    EXPECT_LT(grid.m_Renderers[0]->GetSortingLayer(), 0);

    EXPECT_EQ(Count<ScrollBackground>(), 2);
    EXPECT_EQ(Count<pv::ParticleSystem>(), 1);
    // The effect must use the system the scene made; a second one would also break the count
    // above.
    EXPECT_EQ(ExplosionEffect::Particles(), Engine().FindObjectOfType<pv::ParticleSystem>());
    EXPECT_EQ(Count<GuideTextController>(), 1);
    EXPECT_EQ(Count<FPSDisplay>(), 0);
    EXPECT_TRUE(Audio().IsMusicPlaying());
    EXPECT_EQ(Audio().MusicClip()->Name(), pv::SoundSynth::kMusicName);
}

TEST_F(PlayEffectsTest, ReloadsKeepOneGridAndOneMusicManagerAndAnotherSceneHidesTheGrid)
{
    Play();
    const WarpingGrid* first = Grid();
    const int lines = GridLines();
    Play();
    Play();
    EXPECT_EQ(Count<WarpingGrid>(), 1);
    EXPECT_EQ(Grid(), first);
    EXPECT_TRUE(Grid()->initialised);
    EXPECT_EQ(GridLines(), lines);
    std::vector<pv::SceneObject*> managers;
    Engine().FindAllWithTag("MusicManager", managers);
    EXPECT_EQ(managers.size(), 1u);
    EXPECT_EQ(MusicStarts(), 1);

    ASSERT_TRUE(harness->LoadScene("Elsewhere"));
    harness->StepFrames(2);
    ASSERT_EQ(Grid(), first);
    // The component lives on outside the play scene, but its lines are gone and it no longer
    // counts as initialised.
    EXPECT_FALSE(Grid()->initialised);
    EXPECT_EQ(GridLines(), 0);
    EXPECT_TRUE(Audio().IsMusicPlaying());
}

TEST_F(PlayEffectsTest, BrickAndEnemyBurstsPushTheGridOutwardAndLaserSparksDoNot)
{
    Play();
    const GameManager* manager = Engine().FindObjectOfType<GameManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_FALSE(manager->gameObjectBrick.empty());
    ASSERT_FALSE(manager->gameObjectEnemy.empty());
    struct Case
    {
        const char* what;
        const pv::Template* recipe;
        bool pushes;
    };
    // A bare effect with its default fields, which must leave the grid alone. The brick and enemy
    // rows use the manager's real recipes.
    pv::Template laser("Spark", [](pv::SceneObject& root) { root.AddComponent<ExplosionEffect>(); });
    for (const Case c : {Case{"brick", &manager->gameObjectBrick[0], true},
                         Case{"enemy", &manager->gameObjectEnemy[0], true}, Case{"laser", &laser, false}})
    {
        SCOPED_TRACE(c.what);
        WarpingGrid& grid = *Grid();
        for (WarpGrid::PointMass& p : grid.points) // at rest, so any movement comes from the burst
            p = WarpGrid::PointMass(p.Position, 1.0f);
        // The copy stands at y = 10, well away from the burst at (0.1, 1.1), so the push has to
        // come from the position passed in and not from the object's own.
        pv::SceneObject* copy = Engine().Clone(*c.recipe, {0.0f, 10.0f, 0.0f});
        ASSERT_NE(copy, nullptr);
        const ExplosionEffect* burst = copy->GetComponent<ExplosionEffect>();
        ASSERT_NE(burst, nullptr);
        const pv::Vector2 at{0.1f, 1.1f};
        // The grid point nearest the burst, and one far away.
        WarpGrid::PointMass* near = &grid.points[0];
        WarpGrid::PointMass* far = &grid.points[0];
        for (WarpGrid::PointMass& p : grid.points)
        {
            if ((p.Position - at).LengthSquared() < (near->Position - at).LengthSquared())
                near = &p;
            if ((p.Position - at).LengthSquared() > (far->Position - at).LengthSquared())
                far = &p;
        }
        // near and far point into the grid itself and change with it, so the starting positions
        // are copied before the burst.
        const pv::Vector2 nearStart = near->Position;
        const pv::Vector2 farStart = far->Position;
        burst->SpawnExplosion(at, ExplosionEffect::kRandomHue);
        harness->StepFrames(1);
        const pv::Vector2 moved = near->Position - nearStart;
        // The dot product is positive when the point moved away from the burst: a point to its
        // right has to go right, whatever the distance.
        if (c.pushes)
            EXPECT_GT(pv::Vector2::Dot(moved, nearStart - at), 0.0f); // outward
        else
            EXPECT_EQ(moved, (pv::Vector2{}));
        // The push is local: after one frame the farthest point has not moved at all.
        EXPECT_EQ(far->Position, farStart);
        // Removed so that the next row starts without this copy.
        copy->Destroy();
        harness->StepFrames(1);
    }
}

TEST_F(PlayEffectsTest, TheFrameRateReadOutAppearsWhenAskedAndOnlyOnce)
{
    PlayEffects::showFrameRate = true;
    Play();
    EXPECT_EQ(Count<FPSDisplay>(), 1);
    // The display from the first load persists, so the copy brought by the second load has to go
    // for the count to stay at 1.
    Play();
    EXPECT_EQ(Count<FPSDisplay>(), 1);
}

} // namespace
} // namespace effects_test
