// The stress scene (the play scene at its busiest) draws what it holds: each check reads the finished frame
// at points taken from the scene itself (laser heads, trail points, line sprites, bricks, sparks, labels).

#include "PlayFixture.h"

#include "client/effects/ExplosionEffect.h"
#include "client/effects/WarpingGrid.h"
#include "client/game/Brick.h"
#include "client/scenes/PlayLayout.h"
#include "client/runner/StressDriver.h"
#include "client/runner/StressScene.h"
#include "engine/app/App.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"

namespace game_test
{
namespace
{

class StressSceneTest : public ::testing::Test
{
protected:
    StressSceneTest() { ResetRoundState(); }
    ~StressSceneTest() override
    {
        runner.reset();
        ResetRoundState();
    }

    void Open()
    {
        RunOptions options;
        options.app.headless = true;
        options.app.dataDir = data.GetPath();
        options.app.seed = 7;
        options.app.frames = 100000;
        options.scene = StressScene::kName;
        options.params["mode"] = "Challenge";
        runner = std::make_unique<GameRunner>(options);
        ASSERT_TRUE(runner->Init());
    }

    pv::Engine& Engine() const { return runner->GetEngine(); }
    pv::RenderSystem& Render() const { return runner->GetApp().GetRender(); }

    /// The pixel of the finished frame at a world point (what was drawn there).
    SDL_Color At(const pv::SurfacePtr& frame, pv::Vector2 world) const
    {
        const SDL_FPoint p = Render().GetMainView().WorldToPixel(world);
        const int x = std::clamp(static_cast<int>(p.x), 0, frame->w - 1);
        const int y = std::clamp(static_cast<int>(p.y), 0, frame->h - 1);
        const auto* px = static_cast<const Uint8*>(frame->pixels) + y * frame->pitch + x * 4;
        return {px[0], px[1], px[2], px[3]};
    }

    static int Brightness(SDL_Color c) { return c.r + c.g + c.b; }

    pv::testing::TempDir data;
    std::unique_ptr<GameRunner> runner;
};

TEST_F(StressSceneTest, AFrameAtItsBusiestShowsEveryKindOfPiece)
{
    Open();
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE(runner->StepFrame());
    const pv::SurfacePtr frame = Render().CaptureNow();
    ASSERT_TRUE(frame);
    const int background =
        Brightness(At(frame, {0.0f, 10.0f})); // clamped into the top-left corner: HUD strip

    // What the scene holds.
    ASSERT_EQ(GameManager::BrickMoves.size(), static_cast<std::size_t>(StressDriver::kBlocks));
    CObjectPoolingManager* pool = CObjectPoolingManager::instance();
    ASSERT_NE(pool, nullptr);
    // The driver tops the lasers up before the draw; the draw may hand back one that left the view.
    EXPECT_GE(pool->CountActive(), StressDriver::kLasers - 3);
    const pv::ParticleSystem* sparks = ExplosionEffect::Particles();
    ASSERT_NE(sparks, nullptr);
    EXPECT_GT(sparks->GetCount(), StressDriver::kParticles - 300);
    EXPECT_LE(sparks->GetCount(), StressDriver::kParticles);
    auto* grid = Engine().FindObjectOfType<WarpGrid::WarpingGrid>();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->initialised);
    ASSERT_EQ(grid->m_Renderers.size(), static_cast<std::size_t>(grid->maxInstantiatedLines));
    EXPECT_GE(grid->GetLinesDrawn(), grid->maxInstantiatedLines);

    // Every laser head is a bright glow: additive white over whatever lies below.
    int lasers = 0;
    int brightHeads = 0;
    int trails = 0;
    int litTrails = 0;
    for (const pv::Ref<pv::SceneObject>& pooled : pool->poolingObjectsList)
    {
        const pv::SceneObject* laser = pooled.Get();
        if (laser == nullptr || !laser->IsActiveInHierarchy())
            continue;
        const pv::Vector2 head = laser->GetComponent<pv::Body>()->GetInterpolatedPosition();
        const pv::TrailRenderer* trail = laser->GetComponent<pv::TrailRenderer>();
        // Heads under the interface are hidden by it: the score strip at the top and the banner over the
        // bottom 60 of the 800 design pixels (0.75 units).
        const bool underInterface = head.y > PlayLayout::kViewHeight * 0.5f - PlayLayout::kHudHeight ||
                                    head.y < -PlayLayout::kViewHeight * 0.5f + 0.75f + 0.1f;
        if (!underInterface && trail->GetPointCount() >= 3)
        {
            ++lasers;
            brightHeads += Brightness(At(frame, head)) > background + 300 ? 1 : 0;
        }
        if (trail->GetPointCount() >= 6)
        {
            ++trails;
            const pv::Vector2 middle = trail->GetPoint(trail->GetPointCount() / 2);
            litTrails += Brightness(At(frame, middle)) > background + 60 ? 1 : 0;
        }
    }
    ASSERT_GT(lasers, 150);
    EXPECT_GT(brightHeads, lasers * 97 / 100);
    ASSERT_GT(trails, 150);
    EXPECT_GT(litTrails, trails * 9 / 10) << "trails are drawn along their recorded points";

    // Bricks: their tinted art covers their cells; the number sits in white at the centre of each.
    int tinted = 0;
    int numbered = 0;
    for (const pv::Ref<Brick>& ref : GameManager::BrickMoves)
    {
        const Brick* brick = ref.Get();
        ASSERT_NE(brick, nullptr);
        const pv::Vector3 at = brick->GetTransform().GetPosition();
        const SDL_Color corner = At(frame, {at.x - 0.25f, at.y + 0.18f});
        tinted += Brightness(corner) > background + 120 ? 1 : 0;
        int white = 0;
        for (float dx = -0.2f; dx <= 0.2f; dx += 0.02f)
        {
            const SDL_Color c = At(frame, {at.x + dx, at.y});
            white += c.r > 220 && c.g > 220 && c.b > 220 ? 1 : 0;
        }
        numbered += white > 0 ? 1 : 0;
    }
    EXPECT_GT(tinted, StressDriver::kBlocks * 8 / 10);
    EXPECT_EQ(numbered, StressDriver::kBlocks);

    // The grid: line sprites in the open field below the bricks show the grid's blue over the background.
    int openLines = 0;
    int blueLines = 0;
    for (const pv::Ref<pv::SpriteRenderer>& line : grid->m_Renderers)
    {
        const pv::Vector3 at = line->GetTransform().GetPosition();
        if (at.y > -0.6f || at.y < PlayLayout::kGameOverLineY + 0.2f)
            continue;
        ++openLines;
        const SDL_Color c = At(frame, {at.x, at.y});
        blueLines += c.b > c.r + 15 || Brightness(c) > background + 200 ? 1 : 0;
    }
    ASSERT_GT(openLines, 20);
    // The play scene's lines are under two pixels wide, so a midpoint lands on one's pixels about half the
    // time. (SDL's software renderer gets them as one batch of quads, each cut to whole pixels as a copy of
    // the line sprite was; a line moves by less than a pixel from where the copy put it.)
    EXPECT_GT(blueLines, openLines * 4 / 10);

    // The score label in the interface strip.
    int scoreInk = 0;
    for (float dx = 0.0f; dx < 1.5f; dx += 0.02f)
    {
        const SDL_Color c = At(frame, {-PlayLayout::kViewHalfWidth + 0.15f + dx, 4.63f});
        scoreInk += c.r > 200 && c.g > 200 && c.b > 200 ? 1 : 0;
    }
    EXPECT_GT(scoreInk, 5);
}

} // namespace
} // namespace game_test
