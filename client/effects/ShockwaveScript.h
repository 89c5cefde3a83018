#pragma once

#include "engine/core/Component.h"

/// An expanding ring: it starts at scale 0.001 and grows by `speed` on each axis every physics step; once its
/// x scale passes 3 it drops back to 0.001 and counts a wave. A ring that does not repeat grows once and then
/// rests, invisible at 0.001.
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

    void OnStart() override;
    void OnPhysicsStep() override;
};
