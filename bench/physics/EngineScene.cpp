/*
 * Builds the benchmark arena out of engine objects and advances it by one fixed step per call. The
 * constructor configures the world first, then creates walls, boxes, triggers and circles from the
 * shared layout functions, and syncs their transforms once at the end. After that each step
 * derives the sway from the step count, writes it into the box transforms and runs the physics.
 * The counters on triggers and circles all add to one total owned by the scene.
 */
#include "bench/physics/EngineScene.h"

#include "bench/physics/BenchScene.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/physics/Body.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"

#include <string>

namespace pv::bench
{

namespace
{

// Counts the physics events its object receives.
class EventCounter final : public Component
{
public:
    // Keeps the address of the caller's count, not a copy, so counters built on the same variable
    // share a total and the variable has to stay in place.
    explicit EventCounter(std::uint64_t& count) : m_count(&count) {}
    void OnCollisionEnter(const Collision&) override { ++*m_count; }
    void OnTriggerEnter(const TriggerContact&) override { ++*m_count; }
    void OnTriggerStay(const TriggerContact&) override { ++*m_count; }
    void OnTriggerExit(const TriggerContact&) override { ++*m_count; }

private:
    std::uint64_t* m_count;
};

// Adds a collider but no Body: walls and triggers stay that way, while the boxes get a kinematic
// Body from the caller.
SceneObject& AddBox(Engine& engine, const std::string& name, float x, float y, float w, float h)
{
    SceneObject& object = engine.CreateObject(name);
    object.GetTransform().SetPosition({x, y, 0.0f});
    object.AddComponent<BoxCollider>(Vector2{w, h});
    return object;
}

} // namespace

EngineScene::EngineScene()
{
    Engine& engine = m_harness.GetEngine();
    m_world = &PhysicsWorld::Of(engine);
    m_world->SetRestitutionThreshold(kRestitutionThreshold);
    m_world->SetIterations(kVelocityIterations, kPositionIterations);
    for (const WallBox& wall : kWalls)
    {
        AddBox(engine, "wall", wall.x, wall.y, wall.w, wall.h);
    }
    for (int i = 0; i < kBoxColumns * kBoxRows; ++i)
    {
        const Start s = BoxStart(i);
        SceneObject& box = AddBox(engine, "box", s.x, s.y, kBoxWidth, kBoxHeight);
        box.AddComponent<Body>(BodyType::Kinematic);
        // The order matters: element i must be the box placed by BoxStart(i), because Step() looks
        // up the rest position by index.
        m_boxes.push_back(&box);
    }
    // The strips' centres run from y = 1.5 to 1.5 + 3.4 * 9 = 32.1, inside the arena's height of
    // 36.
    for (int i = 0; i < kTriggerCount; ++i)
    {
        const Start s = TriggerStart(i);
        SceneObject& trigger = AddBox(engine, "trigger", s.x, s.y, kArenaWidth, kTriggerHeight);
        trigger.GetComponent<BoxCollider>()->SetTrigger(true);
        trigger.AddComponent<EventCounter>(m_events);
    }
    for (int i = 0; i < kCircleCount; ++i)
    {
        const Start s = CircleStart(i);
        SceneObject& circle = engine.CreateObject("circle");
        circle.GetTransform().SetPosition({s.x, s.y, 0.0f});
        Body& body = circle.AddComponent<Body>(BodyType::Dynamic);
        body.SetFixedRotation(true);
        // No friction and full restitution let the circles keep bouncing, so the load doesn't die
        // down during a long run.
        body.SetMaterial({.friction = 0.0f, .restitution = 1.0f});
        body.SetVelocity({s.vx, s.vy});
        circle.AddComponent<CircleCollider>(kCircleRadius);
        circle.AddComponent<EventCounter>(m_events);
    }
    m_world->SyncTransforms();
}

void EngineScene::Step()
{
    ++m_stepCount;
    const float sway = BoxSway(m_stepCount);
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
    {
        // The position is computed from the rest position, not added to the last one, so rounding
        // can't pile up. Box 0 rests at x = 24 / 8 = 3; at step 10 the sway is 0.4 * sin(0.5),
        // about 0.19, which puts it at 3.19.
        const Start s = BoxStart(static_cast<int>(i));
        m_boxes[i]->GetTransform().SetPosition({s.x + sway, s.y, 0.0f});
    }
    m_world->Step(kStep);
}

} // namespace pv::bench
