#pragma once

#include "client/effects/PointMass.h"

namespace WarpGrid
{

/// A spring of the warping grid between two points that only pulls. Stored by value; its ends belong to the
/// grid, whose point arrays never move while springs refer to them.
class Spring
{
public:
    /// A velocity counts as zero below this squared length.
    static constexpr float kZeroVelocitySquared = 1e-10f;
    /// Target length as a part of the ends' distance when the spring is made.
    static constexpr float kTargetRatio = 0.95f;

    Spring(PointMass& end1, PointMass& end2, float stiffness, float damping)
        : End1(&end1), End2(&end2), TargetLength((end1.Position - end2.Position).Length() * kTargetRatio),
          Stiffness(stiffness), Damping(damping)
    {
    }

    /// First end.
    PointMass* End1;
    /// Second end.
    PointMass* End2;
    /// Length below which the spring does not pull.
    float TargetLength;
    /// Pull per unit of overstretch.
    float Stiffness;
    /// Resistance to the ends' relative velocity.
    float Damping;

    /// Gathers the spring's pull into both ends' accelerations; nothing when both ends are at rest (before
    /// any square root) or the spring is not stretched.
    void Update() const
    {
        if (End1->Velocity.LengthSquared() < kZeroVelocitySquared &&
            End2->Velocity.LengthSquared() < kZeroVelocitySquared)
            return;
        pv::Vector2 x = End1->Position - End2->Position;
        const float length = x.Length();
        if (length <= TargetLength)
            return;
        x = (x / length) * (length - TargetLength);
        const pv::Vector2 dv = End2->Velocity - End1->Velocity;
        const pv::Vector2 force = x * Stiffness - dv * Damping;
        End1->ApplyForce(-force);
        End2->ApplyForce(force);
    }
};

} // namespace WarpGrid
