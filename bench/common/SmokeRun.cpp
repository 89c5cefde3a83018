/*
 * Looks up the smoke switch in the environment once, at the first call, and keeps that answer
 * afterwards.
 */
#include "bench/common/SmokeRun.h"

#include <cstdlib>
#include <string_view>

namespace pv::bench
{

bool SmokeRun::IsOn()
{
    static const bool on = []
    {
        const char* value = std::getenv("PV_BENCH_SMOKE");
        return value != nullptr && std::string_view(value) != "" && std::string_view(value) != "0";
    }();
    return on;
}

} // namespace pv::bench
