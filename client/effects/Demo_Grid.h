#pragma once
// Pushes the warping grid where the player lifts a finger (or the left mouse button): a directed force of
// (0, 10), which the grid turns into (0, 0.08), at the release point in world units, radius 1. The push is
// applied in each physics step of the frame of the release, or once in the frame itself when that frame
// runs no physics step (slow motion, or a short frame), so no release is lost.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"

#include <cstdint>

namespace WarpGrid
{

class WarpingGrid;

class Demo_Grid : public pv::Component
{
public:
    /// The force asked for at a release.
    static constexpr pv::Vector2 kReleaseForce{0.0f, 10.0f};
    /// Radius of the push, world units.
    static constexpr float kReleaseRadius = 1.0f;

    /// The grid pushed.
    pv::Ref<WarpingGrid> grid;

    void OnPhysicsStep() override;
    void OnUpdate() override;

private:
    void PushAtRelease();

    std::int64_t m_lastStepFrame = -1;
};

} // namespace WarpGrid
