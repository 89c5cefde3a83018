#pragma once

namespace pv
{

class RenderSystem;

/// Something drawn over the world in screen pixels after the world pass: the interface canvas, a
/// frames-per-second read-out, a debug view. Registered with RenderSystem::AddOverlay.
class OverlayDrawer
{
public:
    virtual ~OverlayDrawer() = default;
    /// Draws into system.GetSdlRenderer() in output pixels (origin top left).
    virtual void DrawOverlay(RenderSystem& system) = 0;
};

} // namespace pv
