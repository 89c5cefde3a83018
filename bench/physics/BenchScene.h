#pragma once

// The scene both sides of the physics benchmark build: a walled arena with 500 dynamic circles flying at
// 6 units/s, a 7 x 7 grid of kinematic boxes that sway sideways (moved by code every step) and 10 static
// trigger strips. Every number comes from here so the engine and raw Box2D simulate the same bodies.

#include <array>
#include <cmath>
#include <cstdint>

namespace pv::bench
{

inline constexpr float kStep = 0.02f;
inline constexpr int kVelocityIterations = 8;
inline constexpr int kPositionIterations = 3;
inline constexpr float kArenaWidth = 24.0f;
inline constexpr float kArenaHeight = 36.0f;
inline constexpr float kWallThickness = 1.0f;
inline constexpr int kCircleCount = 500;
inline constexpr float kCircleRadius = 0.15f;
inline constexpr float kCircleSpeed = 6.0f;
inline constexpr int kBoxColumns = 7;
inline constexpr int kBoxRows = 7;
inline constexpr float kBoxWidth = 1.6f;
inline constexpr float kBoxHeight = 0.6f;
inline constexpr float kBoxSway = 0.4f; ///< Amplitude of the boxes' sideways motion.
inline constexpr int kTriggerCount = 10;
inline constexpr float kTriggerHeight = 0.5f;
inline constexpr float kRestitutionThreshold = 0.01f;

/// A body's start: position and velocity.
struct Start
{
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
};

/// Four walls around the arena: centre x, y and full width, height.
struct WallBox
{
    float x, y, w, h;
};
inline constexpr std::array<WallBox, 4> kWalls{{
    {0.5f * kArenaWidth, -0.5f * kWallThickness, kArenaWidth + 2 * kWallThickness, kWallThickness},
    {0.5f * kArenaWidth, kArenaHeight + 0.5f * kWallThickness, kArenaWidth + 2 * kWallThickness,
     kWallThickness},
    {-0.5f * kWallThickness, 0.5f * kArenaHeight, kWallThickness, kArenaHeight},
    {kArenaWidth + 0.5f * kWallThickness, 0.5f * kArenaHeight, kWallThickness, kArenaHeight},
}};

/// Circle `i`: on a jittered grid in the lower part of the arena, heading in a direction from a fixed hash.
inline Start CircleStart(int i)
{
    const int columns = 25;
    const float spacing = kArenaWidth / static_cast<float>(columns + 1);
    const float x = spacing * static_cast<float>(1 + i % columns);
    const float y = 0.5f + 0.45f * static_cast<float>(i / columns);
    const std::uint32_t h = static_cast<std::uint32_t>(i) * 2654435761u;
    const float angle = static_cast<float>(h % 6283u) * 0.001f;
    return {x, y, kCircleSpeed * std::cos(angle), kCircleSpeed * std::sin(angle)};
}

/// Box `i` (row-major): its rest position in the upper part of the arena.
inline Start BoxStart(int i)
{
    const float dx = kArenaWidth / static_cast<float>(kBoxColumns + 1);
    const float dy = 2.0f;
    return {dx * static_cast<float>(1 + i % kBoxColumns), 14.0f + dy * static_cast<float>(i / kBoxColumns), 0,
            0};
}

/// Sideways offset of every box after `step` steps.
inline float BoxSway(int step)
{
    return kBoxSway * std::sin(0.05f * static_cast<float>(step));
}

/// Trigger strip `i`: full-width strips spread over the arena height.
inline Start TriggerStart(int i)
{
    return {0.5f * kArenaWidth, 1.5f + 3.4f * static_cast<float>(i), 0, 0};
}

/// Steps run before measuring so contacts and pools reach their steady state.
inline constexpr int kWarmUpSteps = 200;

} // namespace pv::bench
