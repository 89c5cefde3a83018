// Rules the game's scene data relies on: contacts that persist across collider rebuilds, interpolation that
// follows the pose only, and the speed up to which a trigger cannot be passed unseen.
#include "tests/engine/physics/PhysicsTestSupport.h"

#include "engine/core/Ease.h"

#include <cmath>

namespace pv::physics_test
{
namespace
{

TEST_F(PhysicsTest, SolidContactKeptAcrossRebuildsSendsOneEnterUntilTheBodiesPart)
{
    world.SetGravity({0.0f, -10.0f});
    SceneObject& floor = MakeWall("floor", {0.0f, 0.0f}, {2.0f, 0.2f});
    SceneObject& ball = Make("ball", {0.0f, 0.35f});
    ball.AddComponent<Body>(BodyType::Dynamic).SetFixedRotation(true);
    ball.AddComponent<CircleCollider>(0.25f);
    const EventLog& ballLog = LogOf(ball);
    const EventLog& floorLog = LogOf(floor);

    harness.StepSeconds(1.0); // lands and rests
    ASSERT_EQ(ballLog.Count("collision", "floor"), 1);

    // A widening bar: the floor's fixtures are rebuilt every frame while the ball rests on it.
    engine.GetTweens().ScaleTo(floor, {3.0f, 1.0f, 1.0f}, 1.0f).SetEase(Ease::Linear);
    harness.StepSeconds(1.5);
    EXPECT_EQ(ballLog.Count("collision", "floor"), 1) << "a rebuild while touching is no new touch";
    EXPECT_EQ(floorLog.Count("collision", "ball"), 1);

    // A punch-scaled brick: the floor swings wider and narrower under the ball.
    engine.GetTweens().PunchScale(floor, {0.5f, 0.0f, 0.0f}, 0.5f);
    harness.StepSeconds(1.0);
    EXPECT_EQ(ballLog.Count("collision", "floor"), 1);

    // A growing ball: its own fixtures are rebuilt while it rests.
    engine.GetTweens().ScaleTo(ball, {1.2f, 1.2f, 1.0f}, 1.0f).SetEase(Ease::Linear);
    harness.StepSeconds(1.5);
    EXPECT_EQ(ballLog.Count("collision", "floor"), 1);

    // Parting and touching again is a new touch.
    ball.GetTransform().SetPosition({0.0f, 2.0f, 0.0f});
    harness.StepSeconds(1.5);
    EXPECT_EQ(ballLog.Count("collision", "floor"), 2);

    // Shrunk away from the floor in a rebuild, then grown back: the touch ended, so it counts again.
    ball.GetTransform().SetLocalScale({0.2f, 0.2f, 1.0f});
    world.SetGravity({0.0f, 0.0f});
    ball.GetComponent<Body>()->SetVelocity({0.0f, 0.0f});
    harness.StepFrames(3);
    ball.GetTransform().SetLocalScale({1.2f, 1.2f, 1.0f});
    harness.StepFrames(3);
    EXPECT_EQ(ballLog.Count("collision", "floor"), 3);
}

TEST_F(PhysicsTest, InterpolationFollowsPoseThroughScaleChangesAndStopsAtATeleport)
{
    engine.GetClock().SetTimeScale(0.15f); // slow motion: about seven frames per physics step
    SceneObject& laser = Make("laser", {0.0f, 0.0f});
    Body& body = laser.AddComponent<Body>();
    body.SetVelocity({3.0f, 0.0f});
    laser.AddComponent<CircleCollider>(0.1f);
    harness.StepFrames(20);
    // A level-up tween changes the scale every frame; the pose between steps must keep moving.
    engine.GetTweens().ScaleTo(laser, {1.1f, 1.1f, 1.0f}, 0.1f);
    float last = body.GetInterpolatedPosition().x;
    int framesStill = 0;
    for (int frame = 0; frame < 60; ++frame)
    {
        harness.StepFrames(1);
        const float x = body.GetInterpolatedPosition().x;
        framesStill += x > last ? 0 : 1;
        last = x;
    }
    EXPECT_EQ(framesStill, 0) << "the drawn position stood still while only the scale changed";

    // Turning by code is a pose change: drawn where it was put.
    laser.GetTransform().SetRotation(30.0f);
    EXPECT_FLOAT_EQ(body.GetInterpolatedRotation(), 30.0f);
    laser.GetTransform().SetPosition({-4.0f, 1.0f, 0.0f});
    EXPECT_FLOAT_EQ(body.GetInterpolatedPosition().x, -4.0f);
}

class TriggerSpeedTest : public PhysicsTest
{
protected:
    /// How many of `phases` evenly spread starting offsets let a circle of `radius`, flying straight down at
    /// `speed`, pass a trigger strip of `thickness` without one trigger enter.
    int UnseenPasses(float radius, float thickness, float speed, int phases)
    {
        const float step = engine.GetClock().GetFixedDeltaTime();
        int unseen = 0;
        for (int i = 0; i < phases; ++i)
        {
            SceneObject& strip = engine.CreateObject("strip");
            strip.AddComponent<BoxCollider>(Vector2{4.0f, thickness}).SetTrigger(true);
            const EventLog& log = LogOf(strip);
            SceneObject& shot = engine.CreateObject("shot");
            const float offset = speed * step * static_cast<float>(i) / static_cast<float>(phases);
            shot.GetTransform().SetPosition({0.0f, 2.0f + offset, 0.0f});
            shot.AddComponent<Body>(BodyType::Kinematic).SetVelocity({0.0f, -speed});
            shot.AddComponent<CircleCollider>(radius);
            const int steps = static_cast<int>(std::ceil(4.0f / (speed * step))) + 2;
            for (int s = 0; s < steps; ++s)
            {
                world.Step(step);
            }
            unseen += log.Count("enter") == 0 ? 1 : 0;
            strip.Destroy();
            shot.Destroy();
            harness.StepFrames(1); // flushes the destroys (time scale 0: no steps of its own)
        }
        return unseen;
    }
};

TEST_F(TriggerSpeedTest, TriggerCannotBePassedUnseenBelowTheSpeedLimit)
{
    engine.GetClock().SetTimeScale(0.0f); // the test steps the world itself
    struct Case
    {
        float radius;
        float thickness;
    };
    // A laser-sized circle against a thin line, a point-like shot against a wide area, a large body against
    // a line of no thickness.
    const Case cases[] = {{0.1f, 0.05f}, {0.02f, 0.5f}, {0.4f, 0.0f}};
    const float step = engine.GetClock().GetFixedDeltaTime();
    for (const Case& c : cases)
    {
        const float limit = PhysicsWorld::TriggerSpeedLimit(c.radius, c.thickness, step);
        EXPECT_FLOAT_EQ(limit, (2.0f * c.radius + c.thickness) / step);
        EXPECT_EQ(UnseenPasses(c.radius, c.thickness, 0.95f * limit, 40), 0)
            << "radius " << c.radius << ", thickness " << c.thickness;
        EXPECT_GT(UnseenPasses(c.radius, c.thickness, 1.3f * limit, 40), 0)
            << "above the limit some passes go unseen (radius " << c.radius << ")";
    }
}

} // namespace
} // namespace pv::physics_test
