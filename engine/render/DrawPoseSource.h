#pragma once

#include "engine/core/Vector2.h"

namespace pv
{

class ComponentSlot;
class SceneObject;

/// Supplies the pose an object is drawn at when it differs from its transform, e.g. a physics body
/// interpolated between fixed steps so slow motion looks smooth.
class DrawPoseSource
{
public:
    virtual ~DrawPoseSource() = default;
    /// Writes the world position and rotation (degrees) to draw the object at and returns true, or returns
    /// false to draw it at its transform. `slot` is the caller's memory for this object between frames (the
    /// component the pose comes from), so the lookup is not repeated every frame.
    virtual bool GetDrawPose(const SceneObject& object, ComponentSlot& slot, Vector2& position,
                             float& rotationDegrees) const = 0;
};

} // namespace pv
