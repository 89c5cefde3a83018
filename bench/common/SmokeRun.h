#pragma once

namespace pv::bench
{

/// A benchmark program started with PV_BENCH_SMOKE=1 (as `make test` starts every one of them) runs each of
/// its benchmarks once and briefly, so that a program that crashes or cannot measure fails the test run
/// instead of rotting until somebody runs `make bench`. The figures of such a run mean nothing.
class SmokeRun
{
public:
    /// True when PV_BENCH_SMOKE is set to anything but "" or "0".
    static bool IsOn();
    /// `full` normally, `smoke` in a smoke run (frame counts, iterations, warm-ups).
    static int Scaled(int full, int smoke) { return IsOn() ? smoke : full; }
    /// Seconds of a benchmark's minimum time: `full` normally, a token time in a smoke run.
    static double MinTime(double full) { return IsOn() ? 0.001 : full; }
};

} // namespace pv::bench
