/*
 * Reads an object's draw pose from its Body component, leaving both outputs untouched when there
 * is no active, enabled body to ask.
 */
#include "engine/app/BodyPoseSource.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Body.h"

namespace pv
{

bool BodyPoseSource::GetDrawPose(const SceneObject& object, Vector2& position, float& rotationDegrees) const
{
    const Body* body = object.GetComponent<Body>();
    if (body == nullptr || !body->IsActiveAndEnabled())
    {
        return false;
    }
    position = body->GetInterpolatedPosition();
    rotationDegrees = body->GetInterpolatedRotation();
    return true;
}

} // namespace pv
