// One physics step of the same scene through the engine and through raw Box2D, interleaved in one process
// so that both see the same machine state. Reports the engine's time per step, the ratio engine / raw
// (`ratio_vs_raw`) and the engine's heap allocations per step in steady state (`allocs_per_step`, counted by
// a replacement of the global operator new; Box2D's own pools allocate with malloc and are not counted).

#include "bench/common/AllocationCounter.h"
#include "bench/common/SmokeRun.h"
#include "bench/physics/BenchScene.h"
#include "bench/physics/EngineScene.h"
#include "bench/physics/RawScene.h"
#include "engine/core/Log.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void bench_physics_step(benchmark::State& state)
{
    pv::Log::SetEchoToStderr(false);
    pv::bench::RawScene raw;
    pv::bench::EngineScene engine;
    for (int i = 0; i < pv::bench::kWarmUpSteps; ++i)
    {
        raw.Step();
        engine.Step();
    }
    double rawSeconds = 0.0;
    double engineSeconds = 0.0;
    std::uint64_t allocations = 0;
    std::int64_t steps = 0;
    for (auto _ : state)
    {
        const Clock::time_point t0 = Clock::now();
        raw.Step();
        const Clock::time_point t1 = Clock::now();
        const std::uint64_t before = pv::bench::AllocationCount();
        engine.Step();
        allocations += pv::bench::AllocationCount() - before;
        const Clock::time_point t2 = Clock::now();
        rawSeconds += Seconds(t1 - t0);
        const double engineStep = Seconds(t2 - t1);
        engineSeconds += engineStep;
        state.SetIterationTime(engineStep);
        ++steps;
    }
    state.counters["ratio_vs_raw"] = rawSeconds > 0.0 ? engineSeconds / rawSeconds : 0.0;
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(steps);
    state.counters["raw_us"] = 1e6 * rawSeconds / static_cast<double>(steps);
    state.counters["engine_us"] = 1e6 * engineSeconds / static_cast<double>(steps);
    state.counters["events_per_step"] =
        static_cast<double>(engine.Events()) / static_cast<double>(steps + pv::bench::kWarmUpSteps);
    state.counters["raw_begins"] = static_cast<double>(raw.BeginContacts());
}

} // namespace

BENCHMARK(bench_physics_step)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(pv::bench::SmokeRun::Scaled(2000, 20));

BENCHMARK_MAIN();
