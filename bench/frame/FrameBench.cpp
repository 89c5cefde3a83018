// The play scene at its busiest ("StressScene": 200 lasers with trails, 49 numbered bricks, the warping
// grid's 300 lines, 1,000 sparks, the interface labels and the banner), stepped with fixed frames after a
// warm-up of kWarmUpFrames.
//
// bench_game_frame: the software path (SDL's software renderer on an offscreen surface), one iteration per
// frame. Counters: update_ms, draw_ms, frame_ms (medians per frame), allocs_per_frame (malloc and operator
// new on every thread), and what the frame held: drawn (renderers), culled (left out, outside the view),
// geometry_calls (SDL_RenderGeometry calls), lasers, particles, grid_lines, world_labels.
//
// bench_game_frame_large/W/H: the same software path at a phone's picture size (1080 x 1920, 1440 x 2560):
// the figures of bench_game_frame, and PV_BENCH_CAPTURE_DIR gets stress-software-WxH.png to look at.
//
// bench_game_renderers: the same frames drawn by SDL's software renderer and by its OpenGL renderer (on
// Mesa's software rasteriser under a virtual display), side by side: draw_ms_software, draw_ms_gl,
// draw_gl_over_software, and each path's frame_ms and allocs_per_frame.

#include "bench/common/Median.h"
#include "bench/common/SmokeRun.h"
#include "bench/frame/StressRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using pv::bench::Median;

const int kWarmUpFrames = pv::bench::SmokeRun::Scaled(240, 5);
const int kMeasuredFrames = pv::bench::SmokeRun::Scaled(600, 3);

struct Figures
{
    double updateMs = 0.0;
    double drawMs = 0.0;
    double frameMs = 0.0;
    double allocsPerFrame = 0.0;
};

/// Collects samples and gives their medians (allocations as a mean).
class Samples
{
public:
    Samples()
    {
        m_update.reserve(kMeasuredFrames);
        m_draw.reserve(kMeasuredFrames);
        m_frame.reserve(kMeasuredFrames);
    }

    void Add(const FrameSample& sample)
    {
        m_update.push_back(sample.updateMs);
        m_draw.push_back(sample.drawMs);
        m_frame.push_back(sample.frameMs);
        m_allocations += static_cast<double>(sample.allocations);
    }

    Figures Result() const
    {
        const double frames = static_cast<double>(std::max<std::size_t>(1, m_frame.size()));
        return {Median(m_update), Median(m_draw), Median(m_frame), m_allocations / frames};
    }

private:
    std::vector<double> m_update;
    std::vector<double> m_draw;
    std::vector<double> m_frame;
    double m_allocations = 0.0;
};

/// With PV_BENCH_CAPTURE_DIR set, the last measured frame of each renderer is written there as
/// stress-<renderer>.png, so two builds can be compared pixel by pixel.
void SaveLastFrame(const StressRun& run, const std::string& suffix = "")
{
    if (const char* dir = std::getenv("PV_BENCH_CAPTURE_DIR"))
        run.SaveFrame(std::string(dir) + "/stress-" + run.RendererName() + suffix + ".png");
}

Figures Measure(StressRun& run, int frames)
{
    Samples samples;
    for (int i = 0; i < frames; ++i)
        samples.Add(run.Step());
    SaveLastFrame(run);
    return samples.Result();
}

void StepSoftwareFrames(benchmark::State& state, int width, int height, const std::string& captureSuffix)
{
    StressRun run(DrawPath::Software, kWarmUpFrames, width, height);
    if (!run.IsOpen())
    {
        state.SkipWithError(run.Error().c_str());
        return;
    }
    Samples samples;
    for (auto _ : state)
        samples.Add(run.Step());
    SaveLastFrame(run, captureSuffix);
    const Figures figures = samples.Result();
    state.counters["update_ms"] = figures.updateMs;
    state.counters["draw_ms"] = figures.drawMs;
    state.counters["frame_ms"] = figures.frameMs;
    state.counters["allocs_per_frame"] = figures.allocsPerFrame;
    state.counters["drawn"] = run.Drawn();
    state.counters["lasers"] = run.Lasers();
    state.counters["particles"] = run.Particles();
    state.counters["world_labels"] = run.WorldLabels();
    state.counters["grid_lines"] = run.GridLines();
    state.counters["culled"] = run.Culled();
    state.counters["geometry_calls"] = run.GeometryCalls();
}

void bench_game_frame(benchmark::State& state)
{
    StepSoftwareFrames(state, 450, 800, "");
}
BENCHMARK(bench_game_frame)->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond);

void bench_game_frame_large(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    StepSoftwareFrames(state, width, height, "-" + std::to_string(width) + "x" + std::to_string(height));
}
BENCHMARK(bench_game_frame_large)
    ->Args({1080, 1920})
    ->Args({1440, 2560})
    ->Iterations(kMeasuredFrames)
    ->Unit(benchmark::kMillisecond);

void bench_game_renderers(benchmark::State& state)
{
    for (auto _ : state)
    {
        Figures software;
        {
            StressRun run(DrawPath::Software, kWarmUpFrames);
            if (!run.IsOpen())
            {
                state.SkipWithError(run.Error().c_str());
                return;
            }
            software = Measure(run, kMeasuredFrames);
        }
        StressRun run(DrawPath::OpenGl, kWarmUpFrames);
        if (!run.IsOpen())
        {
            state.SkipWithError(run.Error().c_str());
            return;
        }
        const Figures gl = Measure(run, kMeasuredFrames);
        state.counters["draw_ms_software"] = software.drawMs;
        state.counters["draw_ms_gl"] = gl.drawMs;
        state.counters["draw_gl_over_software"] = software.drawMs > 0.0 ? gl.drawMs / software.drawMs : 0.0;
        state.counters["frame_ms_software"] = software.frameMs;
        state.counters["frame_ms_gl"] = gl.frameMs;
        state.counters["update_ms_gl"] = gl.updateMs;
        state.counters["allocs_per_frame_software"] = software.allocsPerFrame;
        state.counters["allocs_per_frame_gl"] = gl.allocsPerFrame;
    }
}
BENCHMARK(bench_game_renderers)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
