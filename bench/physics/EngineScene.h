#pragma once

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/testing/TestHarness.h"

#include <cstdint>
#include <vector>

namespace pv::bench
{

/// The benchmark scene built from engine objects: bodies, colliders and one event counter per trigger.
class EngineScene
{
public:
    EngineScene();

    /// Moves the kinematic boxes through their transforms (as a tween would), then steps the physics world.
    void Step();

    /// Trigger events (enter, stay, exit) and collisions delivered so far.
    std::uint64_t Events() const { return m_events; }
    /// The physics world.
    PhysicsWorld& World() { return *m_world; }

private:
    pv::testing::TestHarness m_harness;
    PhysicsWorld* m_world = nullptr;
    std::vector<SceneObject*> m_boxes;
    std::uint64_t m_events = 0;
    int m_stepCount = 0;
};

} // namespace pv::bench
