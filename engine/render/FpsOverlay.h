#pragma once

#include "engine/render/OverlayDrawer.h"

namespace pv
{

/// Frames-per-second read-out drawn over everything: the real frame time smoothed exponentially (factor 0.1),
/// shown as " N fps" in yellow, 2% of the screen height tall, with its lower-left corner at the left edge
/// halfway down the screen. Add it with RenderSystem::AddOverlay.
class FpsOverlay : public OverlayDrawer
{
public:
    /// Feeds one frame's real duration in seconds (call once per frame).
    void AddFrame(float realSeconds);
    /// Smoothed frame time in seconds (0 before the first frame).
    float GetSmoothedFrameTime() const { return m_deltaTime; }

    void DrawOverlay(RenderSystem& system) override;

private:
    float m_deltaTime = 0.0f;
    long m_lastFrame = -1;
    char m_text[32] = {};
};

} // namespace pv
