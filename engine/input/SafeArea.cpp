#include "engine/input/SafeArea.h"

#include <algorithm>

namespace pv
{

namespace
{

/// Shares out at most size - 1 pixels between two opposite insets, in proportion to what was asked.
void Fit(int& low, int& high, int size)
{
    const int room = std::max(0, size - 1);
    const long long asked = static_cast<long long>(low) + high;
    if (asked <= room)
    {
        return;
    }
    low = static_cast<int>(static_cast<long long>(low) * room / asked);
    high = std::min(high, room - low);
}

} // namespace

void SafeArea::Report(const SafeInsets& insets)
{
    s_insets = {std::max(0, insets.top), std::max(0, insets.right), std::max(0, insets.bottom),
                std::max(0, insets.left)};
}

SafeInsets SafeArea::ClampedTo(int screenWidth, int screenHeight)
{
    SafeInsets insets = s_insets;
    Fit(insets.top, insets.bottom, screenHeight);
    Fit(insets.left, insets.right, screenWidth);
    return insets;
}

} // namespace pv
