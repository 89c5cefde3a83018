#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"

namespace pv
{

class SceneObject;
class Collider; // the physics library's collider component

/// A solid contact that began during a physics step, as seen from one side (the receiving component's
/// object). Filled by the physics system and delivered after the world step.
struct Collision
{
    Ref<SceneObject> other;      ///< The object on the other side.
    Ref<Collider> otherCollider; ///< The other side's collider.
    Ref<Collider> collider;      ///< The receiving side's own collider.
    Vector2 normal;              ///< Unit contact normal, pointing from the other side towards this one.
    Vector2 relativeVelocity;    ///< Velocity of this side relative to the other at the contact (units/s).
    int pointCount = 0;          ///< Number of valid entries in points (0..2).
    Vector2 points[2];           ///< Contact points in world units.
};

} // namespace pv
