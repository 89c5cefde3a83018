// The effects' hot paths on a 40 x 70 warping grid (spacing 0.15, the whole view and a margin) and a burst of
// 200 sparks. The grid's step (springs and points) and its drawing (placing the ring of 300 line sprites)
// are measured apart, on a grid at rest and on one that a burst has set rippling. The baseline draws the
// same lines the straightforward way, with a new line object for every line each frame. Each benchmark
// reports allocs_per_frame (the goal is 0) and the lines placed per frame.

#include "bench/common/AllocationCounter.h"
#include "client/effects/ExplosionEffect.h"
#include "client/effects/WarpingGrid.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/LineSprite.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/testing/TestHarness.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

using WarpGrid::WarpingGrid;

constexpr int kColumns = 40;
constexpr int kRows = 70;
constexpr float kSpacing = 0.15f;

pv::Template LineRecipe()
{
    return pv::Template("Line",
                        [](pv::SceneObject& root)
                        {
                            auto& sprite = root.AddComponent<pv::SpriteRenderer>();
                            sprite.SetSize({2.0f, 1.0f});
                            sprite.SetBlendMode(pv::BlendMode::Additive);
                        });
}

/// A headless engine with a render system and a 40 x 70 grid centred on the view. At rest: built, and the
/// creation pulse cancelled, so every point is still. Rippling: three bursts, renewed every 120 frames.
struct GridScene
{
    explicit GridScene(bool rippling, bool render = true)
        : device(pv::RenderDevice::Create({.width = 450, .height = 800, .headless = true})),
          harness(std::make_unique<pv::testing::TestHarness>())
    {
        pv::Engine& engine = harness->GetEngine();
        if (render)
            engine.AddSystem<pv::RenderSystem>(*device);
        engine.CreateObject("Main Camera").AddComponent<pv::Camera>();
        grid = &engine.CreateObject("Grid").AddComponent<WarpingGrid>();
        grid->size = {-0.5f * kSpacing * (kColumns - 1), -0.5f * kSpacing * (kRows - 1),
                      kSpacing * (kColumns - 1), kSpacing * (kRows - 1)};
        grid->spacing = {kSpacing, kSpacing};
        grid->lineTemplate = LineRecipe();
        grid->CreateGrid();
        for (WarpGrid::PointMass& p : grid->points)
            p = WarpGrid::PointMass(p.Position, 1.0f);
        if (rippling)
            Burst();
        harness->StepFrames(2);
    }
    ~GridScene() { harness.reset(); }

    void Burst() const
    {
        grid->ApplyExplosiveForce(30.0f, {-1.0f, 2.0f}, 2.5f);
        grid->ApplyExplosiveForce(30.0f, {1.5f, -1.0f}, 2.5f);
        grid->ApplyExplosiveForce(120.0f, {0.0f, -3.5f}, 5.0f);
    }

    std::unique_ptr<pv::RenderDevice> device;
    std::unique_ptr<pv::testing::TestHarness> harness;
    WarpingGrid* grid = nullptr;
};

/// Runs body once per iteration and reports allocations per iteration.
template <class Body>
void Measure(benchmark::State& state, Body&& body)
{
    long long allocations = 0;
    long long frames = 0;
    for (auto _ : state)
    {
        const auto before = static_cast<long long>(pv::bench::AllocationCount());
        body(frames);
        allocations += static_cast<long long>(pv::bench::AllocationCount()) - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}

void GridStep(benchmark::State& state, bool rippling)
{
    GridScene scene(rippling);
    Measure(state,
            [&](long long frame)
            {
                if (rippling && frame % 120 == 0)
                    scene.Burst();
                scene.grid->Simulate();
            });
    int moving = 0;
    for (const WarpGrid::PointMass& p : scene.grid->points)
        moving += p.Velocity.LengthSquared() > 0.0f ? 1 : 0;
    state.counters["moving_points"] = moving;
}
void bench_grid_step_rest(benchmark::State& state)
{
    GridStep(state, false);
}
void bench_grid_step_burst(benchmark::State& state)
{
    GridStep(state, true);
}
BENCHMARK(bench_grid_step_rest)->Unit(benchmark::kMicrosecond);
BENCHMARK(bench_grid_step_burst)->Unit(benchmark::kMicrosecond);

void GridDraw(benchmark::State& state, bool rippling)
{
    GridScene scene(rippling);
    Measure(state, [&](long long) { scene.grid->Draw(); });
    state.counters["lines"] = scene.grid->GetLinesDrawn();
}
void bench_grid_draw_rest(benchmark::State& state)
{
    GridDraw(state, false);
}
void bench_grid_draw_burst(benchmark::State& state)
{
    GridDraw(state, true);
}
BENCHMARK(bench_grid_draw_rest)->Unit(benchmark::kMicrosecond);
BENCHMARK(bench_grid_draw_burst)->Unit(benchmark::kMicrosecond);

/// The straightforward drawing: last frame's line objects go, and every line of this frame gets a new
/// object with a line sprite (the same lines QuickDraw places); a frame (without the blit) removes the old
/// ones. The grid itself stands still, so only the drawing is measured.
void bench_grid_draw_baseline_new_lines(benchmark::State& state)
{
    GridScene scene(true, false);
    scene.grid->initialised = false;
    pv::Engine& engine = scene.harness->GetEngine();
    std::vector<pv::Ref<pv::SceneObject>> lines;
    const WarpingGrid& grid = *scene.grid;
    auto add = [&](const pv::Vector2& a, const pv::Vector2& b, float thickness)
    {
        pv::SceneObject& o = engine.CreateObject("Line");
        o.AddComponent<pv::LineSprite>().SetLine(a, b, thickness);
        lines.emplace_back(o);
    };
    Measure(state,
            [&](long long)
            {
                for (const pv::Ref<pv::SceneObject>& line : lines)
                    if (pv::SceneObject* o = line.Get())
                        o->Destroy();
                lines = {};
                for (int y = 1; y < grid.Rows(); ++y)
                {
                    for (int x = 1; x < grid.Columns(); ++x)
                    {
                        const pv::Vector2& p = grid.Point(x, y).Position;
                        if (x > 1)
                            add(grid.Point(x - 1, y).Position, p, grid.minLineWidth);
                        if (y > 1)
                        {
                            add(grid.Point(x, y - 1).Position, p, grid.minLineWidth);
                            if (x > 1)
                            {
                                const pv::Vector2& ll = grid.Point(x - 1, y - 1).Position;
                                const pv::Vector2& lr = grid.Point(x, y - 1).Position;
                                const pv::Vector2& hl = grid.Point(x - 1, y).Position;
                                add((ll + lr) * 0.5f, (hl + p) * 0.5f, grid.minLineWidth);
                                add((ll + hl) * 0.5f, (lr + p) * 0.5f, grid.minLineWidth);
                            }
                        }
                    }
                }
                scene.harness->StepFrames(1);
            });
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(bench_grid_draw_baseline_new_lines)->Unit(benchmark::kMicrosecond);

/// One burst of 200 sparks into the scene's particle system, then one tick of every live spark.
void bench_sparks_200(benchmark::State& state)
{
    pv::testing::TestHarness harness;
    pv::Engine& engine = harness.GetEngine();
    auto& effect = engine.CreateObject("Brick").AddComponent<ExplosionEffect>();
    ExplosionEffect::Particles()->SetCapacity(2048);
    Measure(state,
            [&](long long)
            {
                effect.SpawnExplosion({0.5f, 1.0f}, ExplosionEffect::kRandomHue);
                ExplosionEffect::Particles()->Advance(1.0f);
            });
    state.counters["live_sparks"] = ExplosionEffect::Particles()->GetCount();
}
BENCHMARK(bench_sparks_200)->Unit(benchmark::kMicrosecond);

/// A whole headless frame (engine step, grid step and draw, 200 sparks in flight, software blit).
void bench_effects_frame(benchmark::State& state)
{
    GridScene scene(true);
    pv::Engine& engine = scene.harness->GetEngine();
    auto& effect = engine.CreateObject("Brick").AddComponent<ExplosionEffect>();
    ExplosionEffect::Particles(); // the scene's particle system, made with the scene as the play scene does
    scene.harness->StepFrames(3);
    Measure(state,
            [&](long long frame)
            {
                if (frame % 60 == 0)
                {
                    effect.SpawnExplosion({0.0f, 1.0f}, ExplosionEffect::kRandomHue);
                    scene.Burst();
                }
                scene.harness->StepFrames(1);
            });
}
BENCHMARK(bench_effects_frame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
