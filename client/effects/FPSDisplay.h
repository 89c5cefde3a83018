#pragma once
// The frame-rate read-out: the real frame time smoothed exponentially (factor 0.1) and shown over everything
// as " N fps" in yellow, 2% of the screen height tall, its lower-left corner at the left edge halfway down.
// The first copy survives scene loads; later copies remove themselves.

#include "client/effects/SoleCopy.h"
#include "engine/render/FpsOverlay.h"

class FPSDisplay : public SoleCopy<FPSDisplay>
{
public:
    /// Smoothed real frame time, seconds (0 before the first drawn frame).
    float deltaTime() const { return m_overlay.GetSmoothedFrameTime(); }

    void OnEnable() override;
    void OnDisable() override;

private:
    pv::FpsOverlay m_overlay;
    bool m_registered = false;
};
