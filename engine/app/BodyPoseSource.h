#pragma once

#include "engine/render/DrawPoseSource.h"

namespace pv
{

/// Draws objects that carry a physics body at the body's interpolated pose, so motion between fixed steps
/// (and in slow motion) looks smooth. Objects without a body are drawn at their transform.
class BodyPoseSource : public DrawPoseSource
{
public:
    bool GetDrawPose(const SceneObject& object, ComponentSlot& slot, Vector2& position,
                     float& rotationDegrees) const override;
};

} // namespace pv
