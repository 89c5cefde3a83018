/*
 * Pushes the grid once at the start, then animates the ring by physics steps, with repeatValue
 * both counting waves and stopping a ring that does not repeat.
 */
#include "client/effects/ShockwaveScript.h"

#include "client/core/CSingletonScene.h"
#include "client/effects/WarpingGrid.h"
#include "engine/core/Transform.h"

void ShockwaveScript::OnStart()
{
    GetTransform().SetLocalScale({kRestScale, kRestScale, kRestScale});
    if (gridForce <= 0.0f)
        return;
    if (WarpGrid::WarpingGrid* grid = CSingletonScene<WarpGrid::WarpingGrid>::Instance())
    {
        const pv::Vector3 at = GetTransform().GetPosition();
        grid->ApplyExplosiveForce(gridForce, {at.x, at.y}, gridRadius);
    }
}

void ShockwaveScript::OnPhysicsStep()
{
    if (!isRepeatable && repeatValue > 0)
        return;
    pv::Transform& transform = GetTransform();
    const pv::Vector3 scale = transform.GetLocalScale() + pv::Vector3{speed, speed, speed};
    // With speed 0.1, step 29 reaches 2.901 and step 30 would reach 3.001, so that step resets the
    // ring instead of showing it.
    if (scale.x > kFullScale)
    {
        transform.SetLocalScale({kRestScale, kRestScale, kRestScale});
        ++repeatValue;
        return;
    }
    transform.SetLocalScale(scale);
}
