#pragma once

#include "engine/core/Vector2.h"

namespace WarpGrid
{

/// One point of the warping grid, shared by reference between the grid and its springs. Every quantity is
/// per displayed frame: the grid steps once a frame without a time step.
class PointMass
{
public:
    /// Velocity factor a step applies unless a force raised the damping.
    static constexpr float kDefaultDamping = 0.98f;
    /// Squared speed below which a point comes to rest.
    static constexpr float kRestSpeedSquared = 0.001f * 0.001f;

    PointMass() = default;
    PointMass(const pv::Vector2& position, float inverseMass) : Position(position), InverseMass(inverseMass)
    {
    }

    /// Current position, world units.
    pv::Vector2 Position{};
    /// Displacement per frame.
    pv::Vector2 Velocity{};
    /// 1 for a moving point, 0 for a fixed anchor.
    float InverseMass = 1.0f;
    /// Forces gathered since the last step.
    pv::Vector2 acceleration{};
    /// Velocity factor of the next step (reset to 0.98 after each step).
    float damping = kDefaultDamping;

    /// Adds force x InverseMass to the gathered acceleration (anchors never move).
    void ApplyForce(const pv::Vector2& force) { acceleration += force * InverseMass; }
    /// Multiplies the damping of the next step.
    void IncreaseDamping(float factor) { damping *= factor; }
    /// One step: velocity gathers the acceleration, the position moves, small velocities snap to zero, then
    /// the velocity is damped and the damping reset.
    void Update()
    {
        Velocity += acceleration;
        Position += Velocity;
        acceleration = {};
        if (Velocity.LengthSquared() < kRestSpeedSquared)
            Velocity = {};
        Velocity *= damping;
        damping = kDefaultDamping;
    }
};

} // namespace WarpGrid
