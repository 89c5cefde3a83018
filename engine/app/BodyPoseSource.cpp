/*
 * Answers a draw-pose query from the object's Body, looked up through the caller's slot.
 */
#include "engine/app/BodyPoseSource.h"

#include "engine/core/ComponentSlot.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Body.h"

namespace pv
{

bool BodyPoseSource::GetDrawPose(const SceneObject& object, ComponentSlot& slot, Vector2& position,
                                 float& rotationDegrees) const
{
    const Body* body = slot.Get<Body>(object);
    // A body that is inactive or disabled counts as none; both outputs are then left untouched.
    if (body == nullptr || !body->IsActiveAndEnabled())
    {
        return false;
    }
    position = body->GetInterpolatedPosition();
    rotationDegrees = body->GetInterpolatedRotation();
    return true;
}

} // namespace pv
