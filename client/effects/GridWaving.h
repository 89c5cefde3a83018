#pragma once

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"

/// Belongs with the warping grid and moves nothing: at start it waits 2.5 s and ends; its physics step is
/// empty. The grid does not drift.
class GridWaving : public pv::Component
{
public:
    /// Seconds of game time the start sequence waits.
    static constexpr float kWaitSeconds = 2.5f;

    void OnStart() override { StartSequence(Wait()); }
    void OnPhysicsStep() override {}

private:
    pv::Sequence Wait() { co_await pv::WaitSeconds(kWaitSeconds); }
};
