#pragma once
// The time since the process started: from the kernel's record of the process start (which counts loading
// the executable and its libraries), else from the moment this library was initialised.

namespace pv
{

/// Measures start-up time.
class StartupClock
{
public:
    /// Seconds since the process started.
    static double SecondsSinceProcessStart();
};

} // namespace pv
