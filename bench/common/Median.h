#pragma once
// The median of a benchmark's samples (the upper middle one of an even count), 0 for none.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace pv::bench
{

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace pv::bench
