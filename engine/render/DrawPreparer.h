#pragma once

namespace pv
{

class RenderSystem;

/// Work that only a drawn frame needs, such as placing the sprites that show a simulation. A component that
/// does such work in its frame step can leave it out while the render system does not draw
/// (RenderSystem::IsDrawEnabled) and register as a preparer: PrepareFrame is then called before the world is
/// drawn, in every drawn frame and in RenderSystem::DrawNow, so a frame drawn outside the run still shows
/// the latest state.
class DrawPreparer
{
public:
    virtual ~DrawPreparer() = default;
    /// Brings what is drawn up to date; called on the main thread before the draw list is sorted.
    virtual void PrepareFrame(RenderSystem& system) = 0;
};

} // namespace pv
