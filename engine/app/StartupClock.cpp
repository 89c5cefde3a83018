#include "engine/app/StartupClock.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include <time.h>
#include <unistd.h>

namespace pv
{

namespace
{

const std::chrono::steady_clock::time_point g_loaded = std::chrono::steady_clock::now();

/// Seconds after boot at which this process started (field 22 of /proc/self/stat); negative when unknown.
double ProcessStartAfterBoot()
{
    std::ifstream stat("/proc/self/stat");
    std::string text;
    std::getline(stat, text);
    // The command name (field 2) is in parentheses and may hold spaces: count fields after its end.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
    {
        return -1.0;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i)
    {
        if (i == 22)
        {
            const long ticks = sysconf(_SC_CLK_TCK);
            return ticks > 0 ? std::stod(field) / static_cast<double>(ticks) : -1.0;
        }
    }
    return -1.0;
}

} // namespace

double StartupClock::SecondsSinceProcessStart()
{
    timespec now{};
    const double start = ProcessStartAfterBoot();
    if (start >= 0.0 && clock_gettime(CLOCK_BOOTTIME, &now) == 0)
    {
        const double sinceBoot = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
        if (sinceBoot >= start)
        {
            return sinceBoot - start;
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_loaded).count();
}

} // namespace pv
