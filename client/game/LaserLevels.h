#pragma once
// A laser's level: also its damage to bricks and the points of a bar contact.

#include <cstdint>

enum class LaserLevels : std::int32_t
{
    Level00 = 0,
    Level01 = 1,
    Level02 = 2,
    Level03 = 3,
    Level04 = 4,
    Level05 = 5
};

/// The level as a number (damage and points).
constexpr std::int32_t LevelValue(LaserLevels level)
{
    return static_cast<std::int32_t>(level);
}
