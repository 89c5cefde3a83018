#pragma once

#include "engine/core/Component.h"

/// An expanding ring: it starts at scale 0.001 and grows by `speed` on each axis every physics step; once its
/// x scale passes 3 it drops back to 0.001 and counts a wave. A ring that does not repeat grows once and then
/// rests, invisible at 0.001. A ring can push the warping grid outward where it starts (scene data: the
/// bomb's ring pushes hard).
class ShockwaveScript : public pv::Component
{
public:
    /// Scale the ring starts from and returns to.
    static constexpr float kRestScale = 0.001f;
    /// X scale past which a wave is complete.
    static constexpr float kFullScale = 3.0f;

    /// Grow again after each wave.
    bool isRepeatable = false;
    /// Scale growth per physics step.
    float speed = 0.1f;
    /// Completed waves.
    int repeatValue = 0;
    /// Outward push on the warping grid at start (0: none).
    float gridForce = 0.0f;
    /// Radius of that push, world units.
    float gridRadius = 0.0f;

    void OnStart() override;
    void OnPhysicsStep() override;
};
