// One headless frame with 2,000 sprites, 300 line sprites, 1,000 particles and 50 world labels. Reports the
// frame time and the heap allocations per frame (counter allocs_per_frame; the goal in steady state is 0).

#include "bench/common/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/LineSprite.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/testing/TestHarness.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

using namespace pv;

/// The benchmark scene, built once per run.
struct Scene
{
    // Members initialise in declaration order, so the device exists before the harness, and the
    // body can hand *device to the RenderSystem it adds to the harness's engine.
    Scene()
        : device(RenderDevice::Create({.width = 450, .height = 800, .headless = true})),
          harness(std::make_unique<testing::TestHarness>())
    {
        Engine& engine = harness->GetEngine();
        render = &engine.AddSystem<RenderSystem>(*device);
        render->SetReuseStillFrames(false); // measured is the drawing, also of frames that repeat
        engine.CreateObject("Main Camera").AddComponent<Camera>().SetBackgroundColor({0.05f, 0.05f, 0.1f, 1});
        // One generator supplies the sprites and then the particles, so an extra draw anywhere
        // below shifts every random value after it.
        Random& random = engine.GetRandom();
        const char* sprites[] = {"circle", "box", "glow", "ring", "capsule", "arrow"};
        for (int i = 0; i < 2000; ++i)
        {
            SceneObject& o = engine.CreateObject("sprite");
            o.GetTransform().SetPosition({random.Range(-3.0f, 3.0f), random.Range(-5.5f, 5.5f), 0.0f});
            o.GetTransform().SetRotation(random.Range(0.0f, 360.0f));
            SpriteRenderer& r = o.AddComponent<SpriteRenderer>();
            // Six is a multiple of three, so blend mode is tied to the sprite: indices 0 and 3,
            // "circle" and "ring", are the additive ones. The seven sorting orders share no factor
            // with six, so each sprite appears at every order.
            r.SetSprite(sprites[i % 6]);
            r.SetSize({0.4f, 0.3f});
            r.SetColor({random.Range(0.0f, 1.0f), random.Range(0.0f, 1.0f), 1.0f, 0.8f});
            r.SetSortingOrder(i % 7);
            r.SetBlendMode(i % 3 == 0 ? BlendMode::Additive : BlendMode::Alpha);
        }
        for (int i = 0; i < 300; ++i)
        {
            LineSprite& line = engine.CreateObject("line").AddComponent<LineSprite>();
            // Lines fill 10 columns of 30 rows. For i = 64 the row is 4 and the column 2, which
            // starts the line at (-1.8, -3.6) and ends it at (-1.2, -3.55).
            const float y = -5.0f + static_cast<float>(i % 30) * 0.35f;
            const float x = -3.0f + static_cast<float>(i / 30) * 0.6f;
            line.SetLine({x, y}, {x + 0.6f, y + 0.05f}, 0.02f);
            line.SetColor({0.3f, 0.3f, 1.0f, 0.5f});
            line.SetSortingLayer(-1);
        }
        ParticleSystem& sparks = engine.CreateObject("sparks").AddComponent<ParticleSystem>();
        sparks.SetCapacity(1000);
        // With no fade, a huge duration and no removal at the threshold, the particles outlast the
        // run, so late iterations draw the same load as early ones. The capacity equals the number
        // emitted below.
        sparks.SetFadeSpeed(0.0f);
        for (int i = 0; i < 1000; ++i)
        {
            sparks.Emit({.position = {random.Range(-3.0f, 3.0f), random.Range(-5.0f, 5.0f)},
                         .velocity = {random.Range(-0.01f, 0.01f), random.Range(-0.01f, 0.01f)},
                         .tint = {1.0f, 0.6f, 0.2f, 1.0f},
                         .duration = 1e9f,
                         .scale = {2.0f, 1.0f},
                         .lengthMultiplier = 40.0f,
                         .damping = 1.0f,
                         .removeAtThreshold = false});
        }
        for (int i = 0; i < 50; ++i)
        {
            SceneObject& o = engine.CreateObject("label");
            // Seven labels to a row: i = 49 gives column 0, row 7, at (-2.5, 3.9).
            o.GetTransform().SetPosition(
                {-2.5f + static_cast<float>(i % 7) * 0.8f, -4.5f + static_cast<float>(i / 7) * 1.2f, 0});
            TextLabel& label = o.AddComponent<TextLabel>();
            // Gives 50 different strings, "3" to "346", so no two labels share a text.
            label.SetText(std::to_string(i * 7 + 3));
            label.SetFontSize(0.35f);
            label.SetSortingLayer(2);
        }
        harness->StepFrames(5); // warm up: textures of the labels, buffers reach their size
    }
    // Ends the engine, and the RenderSystem using *device, while the device is still alive. This
    // body runs before any member is destroyed, so that holds even if the fields are reordered.
    ~Scene() { harness.reset(); }

    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<testing::TestHarness> harness;
    RenderSystem* render = nullptr;
};

// Built on the first call, which each benchmark makes before its timed loop, so setup is not
// measured. Both benchmarks then work on the same scene, including any state earlier frames left
// in it.
Scene& SharedScene()
{
    static Scene scene;
    return scene;
}

// Calls the render system's draw hooks directly instead of stepping the engine, so the rest of a
// frame's work stays out of the time.
void bench_render_draw(benchmark::State& state)
{
    Scene& scene = SharedScene();
    long long allocations = 0;
    long long frames = 0;
    for (auto _ : state)
    {
        const long long before = static_cast<long long>(pv::bench::AllocationCount());
        scene.render->OnDraw();
        scene.render->OnAfterDraw();
        // SDL queues draw commands; flushing runs them inside the iteration that issued them, so
        // their cost is timed there.
        SDL_RenderFlush(scene.device->Renderer());
        allocations += static_cast<long long>(pv::bench::AllocationCount()) - before;
        ++frames;
    }
    // Dividing as doubles keeps rare allocations visible: 3 over 1,000 frames reports 0.003, where
    // integer division would give 0.
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["drawn"] = scene.render->GetDrawnCount();
}
BENCHMARK(bench_render_draw)->Unit(benchmark::kMillisecond);

// Steps the whole engine by one frame through the harness, so time and allocations cover more than
// the drawing measured by bench_render_draw.
void bench_render_frame(benchmark::State& state)
{
    Scene& scene = SharedScene();
    long long allocations = 0;
    long long frames = 0;
    for (auto _ : state)
    {
        const long long before = static_cast<long long>(pv::bench::AllocationCount());
        scene.harness->StepFrames(1);
        allocations += static_cast<long long>(pv::bench::AllocationCount()) - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(bench_render_frame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
