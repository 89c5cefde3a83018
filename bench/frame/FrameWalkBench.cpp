// bench_frame_walk: the game's screens one after the other, drawn by the software path headless at the
// portrait size, as a player meets them (ScreenTour): the lobby left alone, a game from its first row of
// bricks with 5 lasers up to 400 lasers in flight, the pause menu, the continue offer and the result popup.
// Each stage runs its settling frames (scene loads, pools growing, caches filling), then kMeasuredFrames
// measured ones. Counters per stage: <stage>_allocs_per_frame (malloc and operator new on every thread; the
// goal is 0 in every stage), <stage>_frame_ms (median of the whole frame, presenting included) and
// <stage>_drawn (the share of frames drawn: still screens are left undrawn or, behind a popup on a stopped
// game, drawn at a lower rate) and <stage>_frames_allocating (frames with any allocation: the game's own
// periodic work, such as the offline lobby asking for the rankings again every few seconds, shows as a few
// frames, a drawing that allocates as every frame). The table is printed as well.

#include "bench/common/AllocationCounter.h"
#include "bench/common/Median.h"
#include "bench/common/SmokeRun.h"
#include "client/platform/AndroidManager.h"
#include "client/platform/desktop/DesktopPlugin.h"
#include "client/runner/GameRunner.h"
#include "client/runner/ScreenTour.h"
#include "engine/app/App.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TempDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using pv::bench::Median;

const int kMeasuredFrames = pv::bench::SmokeRun::Scaled(240, 2);

struct StageFigures
{
    std::string name;
    double allocsPerFrame = 0.0;
    double frameMs = 0.0;
    double drawnShare = 0.0;
    int framesAllocating = 0;
};

/// Runs a stage: its settling frames, then the measured ones.
StageFigures Walk(GameRunner& runner, const ScreenTour::Stage& stage)
{
    pv::Engine& engine = runner.GetEngine();
    const pv::RenderSystem& render = runner.GetApp().GetRender();
    const int settle = pv::bench::SmokeRun::Scaled(stage.settleFrames, 2);
    for (int i = 0; i < settle; ++i)
    {
        stage.hold(engine);
        runner.GetApp().StepFrame();
    }
    std::vector<double> frameMs;
    frameMs.reserve(static_cast<std::size_t>(kMeasuredFrames));
    std::uint64_t allocations = 0;
    int drawn = 0;
    int allocating = 0;
    for (int i = 0; i < kMeasuredFrames; ++i)
    {
        stage.hold(engine);
        const std::uint64_t before = pv::bench::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        runner.GetApp().StepFrame();
        const auto end = std::chrono::steady_clock::now();
        const std::uint64_t made = pv::bench::AllocationCount() - before;
        allocations += made;
        allocating += made > 0 ? 1 : 0;
        frameMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        drawn += render.WasFrameReused() || render.WasFrameHeld() ? 0 : 1;
    }
    const double frames = static_cast<double>(std::max(1, kMeasuredFrames));
    return {stage.name, static_cast<double>(allocations) / frames, Median(std::move(frameMs)),
            static_cast<double>(drawn) / frames, allocating};
}

void bench_frame_walk(benchmark::State& state)
{
    for (auto _ : state)
    {
        pv::testing::TempDir data;
        // Offline, as a player without a network: exchanges that can never answer would otherwise keep
        // retrying through the frames measured.
        DesktopPluginSettings plugin;
        plugin.dataDir = data.GetPath();
        plugin.noNetwork = true;
        AndroidManager::SetActivity(std::make_shared<DesktopPlugin>(plugin));
        RunOptions options;
        options.scene = "LobyScene";
        options.app.headless = true;
        options.app.seed = 7;
        options.app.dataDir = data.GetPath();
        options.seconds = 1.0e6;
        options.stopAtGameEnd = false;
        GameRunner runner(options);
        if (!runner.Init())
        {
            state.SkipWithError("the lobby did not open");
            return;
        }
        std::vector<StageFigures> figures;
        for (const ScreenTour::Stage& stage : ScreenTour::Stages())
            figures.push_back(Walk(runner, stage));
        std::printf("%-26s %16s %10s %7s %17s\n", "stage", "allocs_per_frame", "frame_ms", "drawn",
                    "frames_allocating");
        for (const StageFigures& f : figures)
        {
            std::printf("%-26s %16.2f %10.3f %6.0f%% %10d of %d\n", f.name.c_str(), f.allocsPerFrame,
                        f.frameMs, f.drawnShare * 100.0, f.framesAllocating, kMeasuredFrames);
            state.counters[f.name + "_frames_allocating"] = f.framesAllocating;
            state.counters[f.name + "_allocs_per_frame"] = f.allocsPerFrame;
            state.counters[f.name + "_frame_ms"] = f.frameMs;
            state.counters[f.name + "_drawn"] = f.drawnShare;
        }
    }
}
BENCHMARK(bench_frame_walk)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
