/*
 * Builds the same arena directly on Box2D and advances it with the same step length and iteration
 * counts as the engine side. Bodies are created in the order walls, boxes, sensors, circles, and
 * the world owns them; only the box pointers are kept, since those bodies are moved before each
 * step. The listener is attached before any body exists, so it sees contacts from the first step
 * on.
 */
#include "bench/physics/RawScene.h"

#include "bench/physics/BenchScene.h"

namespace pv::bench
{

namespace
{

// SetAsBox takes half extents, so a 1.6 x 0.6 box passes 0.8 and 0.3. Box2D copies the definition
// and clones the shape, which is why both can be locals.
b2Body* AddBox(b2World& world, b2BodyType type, float x, float y, float w, float h, bool sensor)
{
    b2BodyDef def;
    def.type = type;
    def.position.Set(x, y);
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape shape;
    shape.SetAsBox(0.5f * w, 0.5f * h);
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.isSensor = sensor;
    fixture.friction = 0.0f;
    fixture.restitutionThreshold = kRestitutionThreshold;
    body->CreateFixture(&fixture);
    return body;
}

} // namespace

RawScene::RawScene() : m_world(std::make_unique<b2World>(b2Vec2(0.0f, 0.0f)))
{
    // The header spells the size of m_boxes as 49; this stops the build if the grid changes
    // without it.
    static_assert(kBoxColumns * kBoxRows == 49);
    // With sleeping off, resting bodies can't drop out of the simulation and make later steps
    // cheaper.
    m_world->SetAllowSleeping(false);
    m_world->SetContactListener(&m_listener);
    for (const WallBox& wall : kWalls)
    {
        AddBox(*m_world, b2_staticBody, wall.x, wall.y, wall.w, wall.h, false);
    }
    for (int i = 0; i < kBoxColumns * kBoxRows; ++i)
    {
        const Start s = BoxStart(i);
        m_boxes[static_cast<std::size_t>(i)] =
            AddBox(*m_world, b2_kinematicBody, s.x, s.y, kBoxWidth, kBoxHeight, false);
    }
    for (int i = 0; i < kTriggerCount; ++i)
    {
        const Start s = TriggerStart(i);
        AddBox(*m_world, b2_staticBody, s.x, s.y, kArenaWidth, kTriggerHeight, true);
    }
    for (int i = 0; i < kCircleCount; ++i)
    {
        const Start s = CircleStart(i);
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(s.x, s.y);
        def.linearVelocity.Set(s.vx, s.vy);
        def.fixedRotation = true;
        b2Body* body = m_world->CreateBody(&def);
        b2CircleShape shape;
        shape.m_radius = kCircleRadius;
        b2FixtureDef fixture;
        fixture.shape = &shape;
        // The mass comes from the density: pi * 0.15 * 0.15 * 1, about 0.07 per circle.
        fixture.density = 1.0f;
        fixture.friction = 0.0f;
        fixture.restitution = 1.0f;
        fixture.restitutionThreshold = kRestitutionThreshold;
        body->CreateFixture(&fixture);
    }
}

void RawScene::Step()
{
    ++m_stepCount;
    const float sway = BoxSway(m_stepCount);
    for (int i = 0; i < kBoxColumns * kBoxRows; ++i)
    {
        const Start s = BoxStart(i);
        // SetTransform places the box at once and gives it no velocity, so the solver treats it as
        // standing still at its new place.
        m_boxes[static_cast<std::size_t>(i)]->SetTransform(b2Vec2(s.x + sway, s.y), 0.0f);
    }
    m_world->Step(kStep, kVelocityIterations, kPositionIterations);
}

} // namespace pv::bench
