#pragma once

#include "engine/core/Ref.h"

namespace pv
{

class SceneObject;
class Collider; // the physics library's collider component

/// An overlap with a trigger area (enter, stay or exit), as seen from the receiving component's object.
struct TriggerContact
{
    Ref<SceneObject> other;      ///< The object on the other side.
    Ref<Collider> otherCollider; ///< The other side's collider.
    Ref<Collider> collider;      ///< The receiving side's own collider.
};

} // namespace pv
