// Per-frame cost of the engine core in steady play: live sequences, running tweens and an idle scene.
// A counting global operator new reports heap allocations per frame (counter allocs_per_frame); steady
// state should show 0.

#include "bench/common/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/testing/TestHarness.h"

#include <benchmark/benchmark.h>

namespace
{

using pv::testing::TestHarness;

// Runs warm-up frames, then times one frame per iteration and reports the allocations per frame.
void RunFrames(benchmark::State& state, TestHarness& harness)
{
    harness.StepFrames(120);
    const std::size_t before = static_cast<std::size_t>(pv::bench::AllocationCount());
    for (auto _ : state)
    {
        harness.GetEngine().StepFixedFrame();
    }
    const std::size_t allocations = static_cast<std::size_t>(pv::bench::AllocationCount()) - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

class Ticker : public pv::Component
{
public:
    pv::Sequence Tick(float period)
    {
        while (true)
        {
            co_await pv::WaitSeconds(period);
            ++m_ticks;
            co_await pv::NextFrame();
        }
    }

private:
    int m_ticks = 0;
};

void bench_sequences_10000(benchmark::State& state)
{
    TestHarness harness;
    pv::Engine& engine = harness.GetEngine();
    for (int i = 0; i < 10000; ++i)
    {
        Ticker& t = engine.CreateObject("t").AddComponent<Ticker>();
        t.StartSequence(t.Tick(0.05f + 0.001f * static_cast<float>(i % 100)));
    }
    RunFrames(state, harness);
}
BENCHMARK(bench_sequences_10000)->Unit(benchmark::kMicrosecond);

// Each object ping-pongs between two points; every completion starts the next leg from its callback.
class Mover : public pv::Component
{
public:
    void Leg()
    {
        m_out = !m_out;
        GetEngine()
            .GetTweens()
            .MoveTo(GetObject(), m_out ? pv::Vector3{1, 1, 0} : pv::Vector3{0, 0, 0}, 0.3f)
            .OnComplete([this] { Leg(); });
    }

private:
    bool m_out = false;
};

void bench_tweens_10000(benchmark::State& state)
{
    TestHarness harness;
    pv::Engine& engine = harness.GetEngine();
    for (int i = 0; i < 10000; ++i)
    {
        engine.CreateObject("m").AddComponent<Mover>().Leg();
    }
    RunFrames(state, harness);
    state.counters["tweens"] = static_cast<double>(engine.GetTweens().GetActiveCount());
}
BENCHMARK(bench_tweens_10000)->Unit(benchmark::kMicrosecond);

class Idle : public pv::Component
{
public:
    void OnUpdate() override { ++m_frames; }

private:
    int m_frames = 0;
};

void bench_empty_frame_5000_objects(benchmark::State& state)
{
    TestHarness harness;
    pv::Engine& engine = harness.GetEngine();
    for (int i = 0; i < 5000; ++i)
    {
        pv::SceneObject& o = engine.CreateObject("o");
        if (i % 2 == 0)
        {
            o.AddComponent<Idle>();
        }
    }
    RunFrames(state, harness);
}
BENCHMARK(bench_empty_frame_5000_objects)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
