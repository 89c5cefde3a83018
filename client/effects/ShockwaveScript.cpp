#include "client/effects/ShockwaveScript.h"

#include "engine/core/Transform.h"

void ShockwaveScript::OnStart()
{
    GetTransform().SetLocalScale({kRestScale, kRestScale, kRestScale});
}

void ShockwaveScript::OnPhysicsStep()
{
    if (!isRepeatable && repeatValue > 0)
        return;
    pv::Transform& transform = GetTransform();
    const pv::Vector3 scale = transform.GetLocalScale() + pv::Vector3{speed, speed, speed};
    if (scale.x > kFullScale)
    {
        transform.SetLocalScale({kRestScale, kRestScale, kRestScale});
        ++repeatValue;
        return;
    }
    transform.SetLocalScale(scale);
}
