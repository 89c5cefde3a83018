// The play scene at full load, without drawing: 200 bounced lasers in flight in a field of 49 numbered
// bricks. Reports the time of one frame's update (logic, physics, sequences, tweens, visibility), the heap
// allocations per frame (allocs_per_frame; the goal once the pool has grown is 0), and the ratio of the frame
// to the engine's bare physics step of the same bodies. Under 200 lasers the bricks are hit far more often
// than in play: each brick keeps a flash copy (and its 1 s removal) per hit of the last second, so the few
// allocations left are those copies growing to the peak hit rate.

#include "bench/common/AllocationCounter.h"
#include "bench/common/SmokeRun.h"
#include "client/game/Brick.h"
#include "client/game/CObjectPoolingManager.h"
#include "client/game/GameLayers.h"
#include "client/game/GameManager.h"
#include "client/game/Laser.h"
#include "client/runner/GameRunner.h"
#include "client/scenes/PlayLayout.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/testing/TempDir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace
{
constexpr int kLasers = 200;
constexpr int kRows = 7;

/// The loaded scene, built once.
struct FullField
{
    FullField()
    {
        RunOptions options;
        options.app.headless = true;
        options.app.dataDir = data.GetPath();
        options.app.seed = 3;
        options.seconds = 1.0e6;
        options.noDraw = true;
        options.scene = "GamePlayScene"; // the runner opens the lobby unless told otherwise
        options.params["mode"] = "Challenge";
        runner = std::make_unique<GameRunner>(options);
        if (!runner->Init())
            throw std::runtime_error("bench_game: the play scene did not open");
        pv::Engine& engine = runner->GetEngine();
        GameManager* found = engine.FindObjectOfType<GameManager>();
        if (found == nullptr)
            throw std::runtime_error("bench_game: the play scene has no GameManager");
        GameManager& manager = *found;
        manager.patternData = {{{"No", 1}, {"Enemies", 0}, {"Bricks", 0}}};
        runner->StepFrame();
        GameManager::createTime = 1.0e6f; // the blocks stand still
        PlaceBricks(manager);
        CloseTheFloor(engine);
        FireLasers(engine);
        // The pool and the flash copies have grown, every start hook has run.
        for (int i = 0; i < pv::bench::SmokeRun::Scaled(1200, 10); ++i)
            runner->StepFrame();
    }

    void PlaceBricks(GameManager& manager)
    {
        pv::Engine& engine = runner->GetEngine();
        GameManager::blockCounter = 100000;
        for (int row = 0; row < kRows; ++row)
        {
            for (int slot = 0; slot < PlayLayout::kSlots; ++slot)
            {
                const float x = -PlayLayout::kFieldHalfWidth + PlayLayout::kCellWidth * (slot + 0.5f);
                const float y = PlayLayout::kTopRowY - PlayLayout::kCellHeight * static_cast<float>(row);
                pv::SceneObject* brick = engine.Clone(manager.gameObjectBrick[0], {x, y, 0.0f});
                GameManager::ResizeObjectByDistance(*brick);
                brick->GetComponent<Brick>()->itemDropNumber = 0;
            }
        }
    }

    /// A floor under the bar keeps every laser in the field.
    static void CloseTheFloor(pv::Engine& engine)
    {
        pv::SceneObject& floor = engine.CreateObject("Floor");
        floor.SetLayer(GameLayers::kWall);
        floor.GetTransform().SetPosition({0.0f, -4.6f, 0.0f});
        floor.AddComponent<pv::BoxCollider>(pv::Vector2{6.0f, 0.2f})
            .SetMaterial({.friction = 0.0f, .restitution = 1.0f});
    }

    void FireLasers(pv::Engine& engine)
    {
        CObjectPoolingManager& pool = *CObjectPoolingManager::instance();
        pv::Random& random = engine.GetRandom();
        for (int i = 0; i < kLasers; ++i)
        {
            const pv::Vector3 at{random.Range(-2.5f, 2.5f), random.Range(-3.4f, -0.2f), 0.0f};
            pv::SceneObject* object = pool.UseAPooledObject(at, 0.0f);
            Laser& laser = *object->GetComponent<Laser>();
            const float angle = random.Range(0.0f, 6.2831853f);
            laser.SetStartVelocity({std::cos(angle) * 3.0f, std::sin(angle) * 3.0f});
            object->SetTag(Laser::kBouncedTag);
            object->SetLayer(GameLayers::kBouncedLaser);
            laser.myLevel = LaserLevels::Level01;
        }
    }

    pv::testing::TempDir data;
    std::unique_ptr<GameRunner> runner;
};

FullField& Field()
{
    static FullField field;
    return field;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PlaySceneFrame(benchmark::State& state)
{
    FullField& field = Field();
    GameRunner& runner = *field.runner;
    std::uint64_t allocations = 0;
    std::int64_t frames = 0;
    double frameSeconds = 0.0;
    for (auto _ : state)
    {
        const std::uint64_t before = pv::bench::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        runner.StepFrame();
        frameSeconds += SecondsSince(start);
        allocations += pv::bench::AllocationCount() - before;
        ++frames;
    }
    // The engine's bare physics step of the same bodies. A 60 Hz frame holds 5/6 of a 0.02 s step.
    pv::PhysicsWorld& world = pv::PhysicsWorld::Of(runner.GetEngine());
    const int kSteps = pv::bench::SmokeRun::Scaled(300, 3);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i)
        world.Step(0.02f);
    const double stepSeconds = SecondsSince(start) / kSteps;
    const double frame = frameSeconds / static_cast<double>(frames);
    state.counters["frame_update_ms"] = frame * 1.0e3;
    state.counters["physics_step_ms"] = stepSeconds * 1.0e3;
    state.counters["ratio_to_physics"] = frame / (stepSeconds * (1.0 / 60.0) / 0.02);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["lasers_in_flight"] = CObjectPoolingManager::instance()->CountActive();
}
BENCHMARK(BM_PlaySceneFrame)->Unit(benchmark::kMicrosecond)->MinTime(pv::bench::SmokeRun::MinTime(2.0));

} // namespace

BENCHMARK_MAIN();
