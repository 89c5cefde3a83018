#pragma once

namespace pv
{

/// Surface of a collider. Box2D mixes two touching materials: restitution takes the larger value, friction
/// the geometric mean (so a friction of 0 on either side slides freely).
struct PhysicsMaterial
{
    float friction = 0.4f;    ///< Coulomb friction, usually 0..1.
    float restitution = 0.0f; ///< Bounciness: 0 stops, 1 keeps the speed along the normal.

    bool operator==(const PhysicsMaterial&) const = default;
};

} // namespace pv
