/*
 * Checks how bodies and colliders behave in a running physics world: which contact and trigger
 * events arrive and in which step, where objects end up, and what queries return. A typical test
 * builds objects through the fixture, attaches an EventLog to those it watches, steps the headless
 * harness and then reads the logs, so a log has to be on its object before the event it should
 * record. Some logs carry a reaction that changes the scene in the middle of event delivery.
 * Frames last 1/60 s and physics steps 0.02 s, so a frame may run no step. Googletest builds a
 * fresh fixture, and with it a fresh engine, for each test.
 */
#include "tests/engine/physics/PhysicsTestSupport.h"

#include "engine/core/Ease.h"

#include <cmath>
#include <numbers>

namespace pv::physics_test
{
namespace
{

TEST_F(PhysicsTest, RestitutionOneCircleBouncesForAMinuteAtConstantSpeedWithoutTunnelling)
{
    // Thin walls (0.1) against 0.4 units of travel per step: only continuous collision keeps the ball in.
    MakeWall("left", {-5.05f, 0.0f}, {0.1f, 10.0f});
    MakeWall("right", {5.05f, 0.0f}, {0.1f, 10.0f});
    SceneObject& ball = Make("ball", {0.0f, 0.0f});
    Body& body = ball.AddComponent<Body>(BodyType::Dynamic);
    body.SetMaterial({.friction = 0.0f, .restitution = 1.0f});
    body.SetFixedRotation(true);
    body.SetVelocity({20.0f, 0.0f});
    ball.AddComponent<CircleCollider>(0.25f);
    const EventLog& log = LogOf(ball);

    // The loop keeps the worst values seen over 3600 frames and judges them once at the end, so
    // one defect gives one failure instead of thousands. With no friction, restitution 1 and fixed
    // rotation, nothing should take speed from the ball or push it off the x axis.
    int framesOutside = 0;
    float worstSpeedError = 0.0f;
    float worstDrift = 0.0f;
    for (int frame = 0; frame < 60 * 60; ++frame)
    {
        harness.StepFrames(1);
        const Vector3 p = ball.GetTransform().GetPosition();
        framesOutside += std::fabs(p.x) > 4.76f ? 1 : 0; // wall face 5 minus radius, plus Box2D's slop
        worstSpeedError = std::max(worstSpeedError, std::fabs(body.GetVelocity().Length() - 20.0f));
        worstDrift = std::max(worstDrift, std::fabs(p.y));
    }
    // 3600 frames of 1/60 s make the minute; the small margin allows for rounding in the sum.
    EXPECT_GE(engine.GetClock().GetTime(), 60.0 - 1e-6);
    EXPECT_EQ(framesOutside, 0);
    EXPECT_LT(worstSpeedError, 1e-3f);
    EXPECT_LT(worstDrift, 1e-3f);
    // 1200 units of travel: 4.75 to the first wall, then 9.5 per crossing (less Box2D's contact skin).
    EXPECT_NEAR(log.Count("collision"), 127, 3);
    // Hits alternate between the walls, so the two counts differ by at most one. The total above
    // follows from 1 + (1200 - 4.75) / 9.5, about 126.8.
    EXPECT_NEAR(log.Count("collision", "left"), log.Count("collision", "right"), 1);
}

// Neither body is dynamic, a pair for which Box2D makes no contact of its own, yet both sides must
// hear of the overlap. The probe covers 6 units in 1 s and the unit boxes overlap while its x is
// between -1 and 1: 2 units, 1/3 s, about 16 steps.
TEST_F(PhysicsTest, KinematicTriggerMovedByTweenEntersStaysEveryStepAndExits)
{
    SceneObject& box = Make("box", {0.0f, 0.0f});
    box.AddComponent<Body>(BodyType::Kinematic);
    box.AddComponent<BoxCollider>(Vector2{1.0f, 1.0f});
    SceneObject& probe = Make("probe", {-3.0f, 0.0f});
    probe.AddComponent<Body>(BodyType::Kinematic);
    probe.AddComponent<BoxCollider>(Vector2{1.0f, 1.0f}).SetTrigger(true);
    std::vector<float> probeXAtEvent;
    EventLog& boxLog = LogOf(box);
    // Reads the position while the event is being delivered, since after the run the probe stands
    // at its end point. Anything but a stay is recorded, so a repeated enter or an unexpected
    // collision also breaks the size check below.
    boxLog.reaction = [&](EventLog&, const EventLog::Entry& e)
    {
        if (e.kind != "stay")
        {
            probeXAtEvent.push_back(probe.GetTransform().GetPosition().x);
        }
    };
    EventLog& probeLog = LogOf(probe);
    engine.GetTweens().MoveTo(probe, {3.0f, 0.0f, 0.0f}, 1.0f).SetEase(Ease::Linear);

    // The tween ends after 1 s; the remaining half second would reveal an event that comes late or
    // twice.
    harness.StepSeconds(1.5);

    for (const EventLog* log : {&boxLog, &probeLog})
    {
        ASSERT_EQ(log->Count("enter"), 1);
        ASSERT_EQ(log->Count("exit"), 1);
        const std::int64_t enter = log->Steps("enter")[0];
        const std::int64_t exit = log->Steps("exit")[0];
        std::vector<std::int64_t> expected;
        // The enter and exit steps carry no stay themselves: an enter in step 35 and an exit in
        // step 52 call for stays in 36 to 51. Comparing whole lists catches a skipped step as well
        // as a doubled one.
        for (std::int64_t s = enter + 1; s < exit; ++s)
        {
            expected.push_back(s);
        }
        EXPECT_EQ(log->Steps("stay"), expected); // one stay on every step between enter and exit
        EXPECT_GE(expected.size(), 12u);         // about a third of a second of overlap
    }
    EXPECT_EQ(boxLog.entries.front().other, "probe");
    EXPECT_EQ(probeLog.entries.front().other, "box");
    ASSERT_EQ(probeXAtEvent.size(), 2u);
    EXPECT_GT(probeXAtEvent[0], -1.0f); // entered once the boxes overlap, not before
    EXPECT_LT(probeXAtEvent[0], -0.8f);
    EXPECT_GE(probeXAtEvent[1], 1.0f); // left once they no longer do
    EXPECT_LT(probeXAtEvent[1], 1.2f);
}

// The parameter says whether layers 8 and 10 interact. The same scene runs both ways, so the run
// with the pair switched on shows that the other is quiet because of the setting and not because
// the objects miss each other.
class LayerMatrixTest : public PhysicsTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(LayerMatrixTest, SwitchedOffPairMakesNeitherContactsNorTriggers)
{
    const bool interacts = GetParam();
    world.SetLayersInteract(8, 10, interacts);
    // A dynamic ball through a trigger strip towards a wall, and a non-dynamic pair that overlaps.
    SceneObject& ball = Make("ball", {-3.0f, 0.0f}, 8);
    ball.AddComponent<Body>().SetVelocity({5.0f, 0.0f});
    ball.AddComponent<CircleCollider>(0.25f);
    MakeWall("strip", {-1.5f, 0.0f}, {0.5f, 2.0f}, 10).GetComponent<BoxCollider>()->SetTrigger(true);
    MakeWall("wall", {0.0f, 0.0f}, {0.5f, 2.0f}, 10);
    // Zone and block overlap from the start, for x between 0 and 1, with no dynamic body in the
    // pair. At y = 10 they are out of the ball's way.
    SceneObject& zone = Make("zone", {0.0f, 10.0f}, 10);
    zone.AddComponent<Body>(BodyType::Kinematic);
    zone.AddComponent<BoxCollider>(Vector2{2.0f, 2.0f}).SetTrigger(true);
    MakeWall("block", {0.5f, 10.0f}, {1.0f, 1.0f}, 8);
    const EventLog& ballLog = LogOf(ball);
    const EventLog& zoneLog = LogOf(zone);

    // One second takes an unhindered ball from x = -3 to 2. A stopped one gets no farther than
    // about -0.5, where its edge meets the wall's face at -0.25.
    harness.StepSeconds(1.0);

    const int expected = interacts ? 1 : 0;
    EXPECT_EQ(ballLog.Count("collision", "wall"), expected);
    EXPECT_EQ(ballLog.Count("enter", "strip"), expected);
    EXPECT_EQ(zoneLog.Count("enter", "block"), expected);
    EXPECT_EQ(ball.GetTransform().GetPosition().x > 0.0f, !interacts); // passes through when switched off
}

INSTANTIATE_TEST_SUITE_P(OnAndOff, LayerMatrixTest, ::testing::Bool());

// On layer 8 the ball would fly through the wall. It touches the gate at x = -2.5 after 0.1 s and
// changes to layer 9 there; the wall is reached at x = -0.5, some 0.4 s later, so the new layer
// has to take hold on a collider that is already in flight.
TEST_F(PhysicsTest, LayerChangedAtRunTimeTakesEffectAtTheNextStep)
{
    world.SetLayersInteract(8, 10, false);
    SceneObject& ball = Make("ball", {-3.0f, 0.0f}, 8);
    ball.AddComponent<Body>().SetVelocity({5.0f, 0.0f});
    ball.AddComponent<CircleCollider>(0.25f);
    MakeWall("wall", {0.0f, 0.0f}, {0.5f, 2.0f}, 10);
    MakeWall("gate", {-2.0f, 0.0f}, {0.5f, 2.0f}, 9).GetComponent<BoxCollider>()->SetTrigger(true);
    EventLog& log = LogOf(ball);
    log.reaction = [&](EventLog&, const EventLog::Entry& e)
    {
        if (e.kind == "enter")
        {
            ball.SetLayer(9); // like a laser promoted at a contact
        }
    };
    // Layer 9 must meet 8 for the gate to notice the ball at first, and 10 for the ball to hit the
    // wall after its change.
    world.SetLayersInteract(9, 8, true);
    world.SetLayersInteract(9, 10, true);

    harness.StepSeconds(1.0);

    // Also fails if the change of layer inside the gate makes the same overlap begin a second
    // time.
    EXPECT_EQ(log.Count("enter", "gate"), 1);
    EXPECT_EQ(log.Count("collision", "wall"), 1);
    EXPECT_LT(ball.GetTransform().GetPosition().x, 0.0f);
}

// What the first log does inside its handler: remove just itself, which leaves the area in play,
// or switch off the whole area with its collider and other log.
enum class FirstReaction
{
    DestroyComponent,
    DeactivateObject,
};

class SameStepEntersTest : public PhysicsTest, public ::testing::WithParamInterface<FirstReaction>
{
};

// Both boxes are moved into the area between two frames, so a single step finds two overlaps, and
// x's enter is handed out first. The first log reacts to it by removing itself or the area while
// y's enter is still to come.
TEST_P(SameStepEntersTest, TwoObjectsEnteringOneTriggerGiveTwoEntersAndAHandlerGoneAfterTheFirstGetsNoSecond)
{
    SceneObject& area = MakeWall("area", {0.0f, 0.0f}, {2.0f, 2.0f});
    area.GetComponent<BoxCollider>()->SetTrigger(true);
    // Counted outside the log, whose own entries cannot be relied on once the component is
    // destroyed.
    int firstHandlerCalls = 0;
    // Added directly, because LogOf would return the existing log instead of adding a second one.
    // The order matters: this log must react before the second one is told.
    EventLog& first = area.AddComponent<EventLog>();
    first.reaction = [&](EventLog& self, const EventLog::Entry&)
    {
        ++firstHandlerCalls;
        if (GetParam() == FirstReaction::DestroyComponent)
        {
            engine.Destroy(self);
        }
        else
        {
            area.SetActive(false);
        }
    };
    EventLog& second = area.AddComponent<EventLog>();
    SceneObject& x = MakeWall("x", {10.0f, 0.0f}, {0.5f, 0.5f});
    SceneObject& y = MakeWall("y", {-10.0f, 0.0f}, {0.5f, 0.5f});
    const EventLog& xLog = LogOf(x);
    const EventLog& yLog = LogOf(y);
    harness.StepFrames(3);
    ASSERT_EQ(firstHandlerCalls, 0);

    // The boxes now span 0.05 to 0.55 and -0.55 to -0.05: inside the area but clear of each other,
    // so an entry in y's log can come from the area alone.
    x.GetTransform().SetPosition({0.3f, 0.0f, 0.0f});
    y.GetTransform().SetPosition({-0.3f, 0.0f, 0.0f});
    harness.StepFrames(3);

    EXPECT_EQ(firstHandlerCalls, 1);
    EXPECT_EQ(xLog.Count("enter", "area"), 1); // the other side of a delivered enter always gets it
    if (GetParam() == FirstReaction::DestroyComponent)
    {
        ASSERT_EQ(second.Count("enter"), 2);
        EXPECT_EQ(second.entries[0].other, "x"); // enable order
        EXPECT_EQ(second.entries[1].other, "y");
        EXPECT_EQ(second.entries[0].step, second.entries[1].step);
        EXPECT_EQ(yLog.Count("enter", "area"), 1);
    }
    else
    {
        // The area left the game during the first event: its later components and y, whose enter came
        // after, get nothing; x, which was told of the overlap, is told it ended.
        EXPECT_EQ(second.Count("enter"), 0);
        EXPECT_EQ(second.Count("stay"), 0);
        EXPECT_EQ(yLog.entries.size(), 0u);
        EXPECT_EQ(xLog.Count("exit", "area"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Reactions, SameStepEntersTest,
                         ::testing::Values(FirstReaction::DestroyComponent, FirstReaction::DeactivateObject));

// The circle of radius 0.5 scaled by 35 reaches 17.5, past the farthest box at distance 16. The
// boxes lie on a spiral, each 2 units farther out and 45 degrees round from the one before, so
// they are reached one by one in index order. The blast has no Body and neither do the boxes, so
// the events must come from pairs without any dynamic side.
TEST_F(PhysicsTest, GrowingTriggerSweepsOverStaticBoxesAndReportsEachOnce)
{
    SceneObject& blast = Make("blast", {0.0f, 0.0f});
    blast.GetTransform().SetLocalScale({0.1f, 0.1f, 0.0f});
    blast.AddComponent<CircleCollider>(0.5f).SetTrigger(true);
    const EventLog& blastLog = LogOf(blast);
    std::vector<SceneObject*> boxes;
    for (int i = 0; i < 8; ++i)
    {
        const float angle = static_cast<float>(i) * std::numbers::pi_v<float> / 4.0f;
        const float distance = 2.0f + 2.0f * static_cast<float>(i);
        boxes.push_back(&MakeWall("box" + std::to_string(i),
                                  {distance * std::cos(angle), distance * std::sin(angle)}, {0.5f, 0.5f}));
        LogOf(*boxes.back());
    }
    engine.GetTweens().ScaleTo(blast, {35.0f, 35.0f, 1.0f}, 2.0f);

    harness.StepSeconds(2.5);

    std::int64_t previousEnter = -1;
    for (int i = 0; i < 8; ++i)
    {
        const EventLog& log = *boxes[static_cast<std::size_t>(i)]->GetComponent<EventLog>();
        ASSERT_EQ(log.Count("enter", "blast"), 1) << i;
        // A box swallowed whole still overlaps the filled circle, so growing past it is no exit.
        EXPECT_EQ(log.Count("exit"), 0) << i;
        EXPECT_EQ(blastLog.Count("enter", "box" + std::to_string(i)), 1) << i;
        const std::int64_t enter = log.Steps("enter")[0];
        EXPECT_GT(enter, previousEnter) << "box " << i << " is farther out, so it is reached later";
        previousEnter = enter;
    }
    EXPECT_EQ(blastLog.Count("enter"), 8);
    EXPECT_EQ(blastLog.Count("exit"), 0);
}

TEST_F(PhysicsTest, CollisionReportsBothSidesWithNormalPointsAndRelativeVelocity)
{
    SceneObject& ball = Make("ball", {0.0f, 0.0f});
    ball.AddComponent<Body>().SetVelocity({5.0f, 0.0f});
    ball.AddComponent<CircleCollider>(0.25f);
    SceneObject& wall = MakeWall("wall", {2.0f, 0.0f}, {0.5f, 4.0f});
    const EventLog& ballLog = LogOf(ball);
    const EventLog& wallLog = LogOf(wall);

    // The ball's edge meets the wall's face at x = 1.75 when its centre is at 1.5, after about 0.3
    // s.
    harness.StepSeconds(0.5);

    ASSERT_EQ(ballLog.Count("collision"), 1);
    ASSERT_EQ(wallLog.Count("collision"), 1);
    // The counts asserted above guarantee that a first entry exists, and with no trigger in the
    // scene it is the collision.
    const Collision& seenByBall = ballLog.entries[0].collision;
    const Collision& seenByWall = wallLog.entries[0].collision;
    EXPECT_EQ(ballLog.entries[0].other, "wall");
    EXPECT_TRUE(seenByBall.otherCollider == wall.GetComponent<BoxCollider>());
    EXPECT_TRUE(seenByBall.collider == ball.GetComponent<CircleCollider>());
    EXPECT_NEAR(seenByBall.normal.x, -1.0f, 1e-4f); // from the wall towards the ball
    EXPECT_NEAR(seenByWall.normal.x, 1.0f, 1e-4f);
    // Each side gets its own velocity minus the other's, as it was before the impact: 5 - 0 for
    // the ball, 0 - 5 for the wall.
    EXPECT_NEAR(seenByBall.relativeVelocity.x, 5.0f, 1e-3f);
    EXPECT_NEAR(seenByWall.relativeVelocity.x, -5.0f, 1e-3f);
    ASSERT_EQ(seenByBall.pointCount, 1);
    EXPECT_NEAR(seenByBall.points[0].x, 1.75f, 0.05f);
    EXPECT_NEAR(seenByBall.points[0].y, 0.0f, 1e-3f);
    EXPECT_EQ(ballLog.entries[0].step, wallLog.entries[0].step);
}

TEST_F(PhysicsTest, CapsuleMovedOntoABallAtTheSeamOfItsPartsMakesOneCollision)
{
    // A 4 x 1 horizontal capsule: its straight part ends where its right cap's centre is, at x = 1.5. Moved
    // up by code (like the player's bar) it lands on a resting ball with its flat top and its cap at once.
    SceneObject& bar = Make("bar", {0.0f, 0.0f});
    bar.AddComponent<Body>(BodyType::Kinematic);
    const CapsuleCollider& capsule =
        bar.AddComponent<CapsuleCollider>(Vector2{4.0f, 1.0f}, CapsuleDirection::Horizontal);
    SceneObject& ball = Make("ball", {1.5f, 0.65f});
    ball.AddComponent<Body>().SetMaterial({.friction = 0.0f, .restitution = 1.0f});
    ball.AddComponent<CircleCollider>(0.1f);
    const EventLog& barLog = LogOf(bar);
    const EventLog& ballLog = LogOf(ball);
    // The bar's top is at 0.5 and the ball's lowest point at 0.55, so nothing may touch yet.
    harness.StepFrames(3);
    ASSERT_EQ(barLog.entries.size(), 0u);

    // Raises the top to 0.6, which is 0.05 into the ball. Flat part and cap can both begin to
    // touch in that step, but the event belongs to the pair of colliders and may come only once.
    // To be clear of the bar the ball's centre has to rise to 0.6 + 0.1 = 0.7.
    bar.GetTransform().SetPosition({0.0f, 0.1f, 0.0f});
    harness.StepSeconds(0.5);

    EXPECT_EQ(barLog.Count("collision", "ball"), 1);
    EXPECT_EQ(ballLog.Count("collision", "bar"), 1);
    EXPECT_GT(ball.GetTransform().GetPosition().y, 0.7f); // pushed out upwards
    EXPECT_EQ(capsule.GetSize().x, 4.0f);
}

TEST_F(PhysicsTest, DynamicTriggerPassesThroughASolidBodyAndReportsOnlyTriggerEvents)
{
    // A falling item (dynamic body, trigger collider) meets the bar (kinematic capsule) and removes itself.
    SceneObject& bar = Make("bar", {0.0f, 0.0f});
    bar.AddComponent<Body>(BodyType::Kinematic);
    bar.AddComponent<CapsuleCollider>(Vector2{3.0f, 0.5f}, CapsuleDirection::Horizontal);
    SceneObject& item = Make("item", {0.0f, 2.0f});
    item.AddComponent<Body>().SetVelocity({0.0f, -2.5f});
    item.AddComponent<CircleCollider>(0.2f).SetTrigger(true);
    SceneObject& ghost = Make("ghost", {1.0f, 2.0f}); // the same, left alone
    ghost.AddComponent<Body>().SetVelocity({0.0f, -2.5f});
    ghost.AddComponent<CircleCollider>(0.2f).SetTrigger(true);
    // Kept outside the log, which goes away together with the item.
    int itemEnters = 0;
    LogOf(item).reaction = [&](EventLog&, const EventLog::Entry& e)
    {
        itemEnters += e.kind == "enter" ? 1 : 0;
        item.Destroy();
    };
    const EventLog& barLog = LogOf(bar);
    const EventLog& ghostLog = LogOf(ghost);

    // At 2.5 units/s the ghost touches the bar at y = 0.45 (half height 0.25 plus radius 0.2)
    // after 0.62 s and leaves it at -0.45, 0.36 s or 18 steps later. It ends near y = -3.
    harness.StepSeconds(2.0);

    EXPECT_EQ(itemEnters, 1);
    EXPECT_EQ(harness.Find("item"), nullptr);
    EXPECT_EQ(barLog.Count("enter", "item"), 1);
    EXPECT_EQ(barLog.Count("exit", "<gone>"), 1); // the removed item's overlap ends; its handle reads none
    EXPECT_EQ(barLog.Count("collision"), 0);
    EXPECT_EQ(ghostLog.Count("enter", "bar"), 1);
    EXPECT_EQ(ghostLog.Count("exit", "bar"), 1);
    EXPECT_GT(ghostLog.Count("stay", "bar"), 5);
    EXPECT_LT(ghost.GetTransform().GetPosition().y, -1.0f); // fell straight through
}

// Nothing moves here: after the overlap the boxes are created with, switching the collider is the
// one cause of events. Four frames are 0.067 s, enough for three steps.
TEST_F(PhysicsTest, DisablingAColliderEndsItsOverlapsAndEnablingStartsThemAgain)
{
    SceneObject& area = MakeWall("area", {0.0f, 0.0f}, {2.0f, 2.0f});
    area.GetComponent<BoxCollider>()->SetTrigger(true);
    SceneObject& crate = MakeWall("crate", {0.0f, 0.0f}, {0.5f, 0.5f});
    const EventLog& areaLog = LogOf(area);
    const EventLog& crateLog = LogOf(crate);
    harness.StepFrames(4);
    ASSERT_EQ(areaLog.Count("enter", "crate"), 1);

    crate.GetComponent<BoxCollider>()->SetEnabled(false);
    harness.StepFrames(4);
    EXPECT_EQ(areaLog.Count("exit", "crate"), 1);
    EXPECT_EQ(crateLog.Count("exit", "area"), 1); // the crate's object is still active and listening
    const int staysBefore = areaLog.Count("stay");
    harness.StepFrames(4);
    // The boxes still lie on top of each other, so a disabled collider that went on being tested
    // would raise this count.
    EXPECT_EQ(areaLog.Count("stay"), staysBefore);

    crate.GetComponent<BoxCollider>()->SetEnabled(true);
    harness.StepFrames(4);
    EXPECT_EQ(areaLog.Count("enter", "crate"), 2);
}

TEST_F(PhysicsTest, DynamicBodyWritesItsPoseAndInterpolatesBetweenSteps)
{
    SceneObject& ball = Make("ball", {0.0f, 0.0f});
    ball.AddComponent<CircleCollider>(0.1f); // before the body: moves from its own static body onto it
    Body& body = ball.AddComponent<Body>();
    body.SetVelocity({3.0f, 0.0f});

    harness.StepFrames(2); // 1/30 s of game time: one step of 0.02 s, 2/3 of the next one accumulated
    ASSERT_EQ(Steps(), 1);
    EXPECT_NEAR(ball.GetTransform().GetPosition().x, 0.06f, 1e-5f);
    EXPECT_NEAR(body.GetInterpolatedPosition().x, 0.06f * (2.0f / 3.0f), 1e-4f);

    // Blending on from the old pose would draw the ball near 0.06 + 4.94 * 2/3 = 3.35, so a move
    // by code has to replace both ends of the interpolation.
    ball.GetTransform().SetPosition({5.0f, 1.0f, 0.0f}); // a teleport by code is drawn where it was put
    EXPECT_NEAR(body.GetInterpolatedPosition().x, 5.0f, 1e-6f);
    // The third frame brings the total to 0.05 s and runs the second step, which goes on from the
    // new place to about x = 5.06.
    harness.StepFrames(1);
    EXPECT_NEAR(ball.GetTransform().GetPosition().y, 1.0f, 1e-6f);
    EXPECT_GT(ball.GetTransform().GetPosition().x, 5.0f);
    EXPECT_NEAR(body.GetVelocity().x, 3.0f, 1e-6f); // the teleport kept the velocity
}

TEST_F(PhysicsTest, ABodyPlacedAgainIsDrawnAtItsNewPlaceFromItsFirstFrame)
{
    // A pooled laser's life: flying, then taken out and put back elsewhere (moved while disabled, or
    // teleported while it flies). No pose of its previous life may reach the frames of the new one.
    enum class Placing
    {
        ReenabledAfterMoving,
        MovedAfterReenabling,
        TeleportedWhileFlying,
    };
    for (const Placing placing :
         {Placing::ReenabledAfterMoving, Placing::MovedAfterReenabling, Placing::TeleportedWhileFlying})
    {
        SCOPED_TRACE(static_cast<int>(placing));
        SceneObject& laser = Make("laser", {0.0f, 0.0f});
        laser.AddComponent<CircleCollider>(0.1f);
        Body& body = laser.AddComponent<Body>();
        body.SetVelocity({0.0f, -6.0f});
        harness.StepFrames(7); // several steps: the interpolation runs between two poses of this life
        const Vector2 there{2.0f, 3.0f};
        if (placing == Placing::TeleportedWhileFlying)
        {
            laser.GetTransform().SetPosition({there.x, there.y, 0.0f});
        }
        else
        {
            laser.SetActive(false);
            if (placing == Placing::ReenabledAfterMoving)
                laser.GetTransform().SetPosition({there.x, there.y, 0.0f});
            laser.SetActive(true);
            if (placing == Placing::MovedAfterReenabling)
                laser.GetTransform().SetPosition({there.x, there.y, 0.0f});
        }
        // Set again for each way of placing, so the descent checked below does not hinge on what
        // disabling does to the velocity.
        body.SetVelocity({0.0f, -6.0f});
        // Drawn where it was put before any step, and then on its way down from there, frame by frame.
        float lastY = there.y;
        EXPECT_NEAR(body.GetInterpolatedPosition().x, there.x, 1e-5f);
        EXPECT_NEAR(body.GetInterpolatedPosition().y, there.y, 1e-5f);
        for (int frame = 0; frame < 4; ++frame)
        {
            harness.StepFrames(1);
            const Vector2 drawn = body.GetInterpolatedPosition();
            EXPECT_NEAR(drawn.x, there.x, 1e-5f) << "frame " << frame;
            EXPECT_LE(drawn.y, lastY + 1e-5f) << "frame " << frame;
            EXPECT_GE(drawn.y, laser.GetTransform().GetPosition().y - 1e-5f) << "frame " << frame;
            // One step falls 0.12, so in frame 0 the body must be drawn above 3 - 0.24 = 2.76. A
            // pose left from the earlier flight, near y = -0.6, would pull it far below: halfway
            // between the two is 1.2.
            EXPECT_GT(drawn.y, there.y - 6.0f * 0.02f * static_cast<float>(frame + 2)) << "frame " << frame;
            lastY = drawn.y;
        }
        laser.Destroy();
        // 7 + 4 + 1 frames are 0.2 s or ten whole steps, so each way of placing starts at the same
        // point between steps, apart from rounding.
        harness.StepFrames(1);
    }
}

TEST_F(PhysicsTest, KinematicBodyWithVelocityMovesItsObject)
{
    SceneObject& row = Make("row", {0.0f, 0.0f});
    row.AddComponent<Body>(BodyType::Kinematic).SetVelocity({0.0f, -1.0f});
    row.AddComponent<BoxCollider>();
    harness.StepSeconds(1.0);
    // Uses the steps actually run, 0.02 units each, because rounding can put the last step of the
    // second just before or after its end.
    EXPECT_NEAR(row.GetTransform().GetPosition().y, -0.02f * static_cast<float>(Steps()), 1e-4f);
}

// No frame is stepped in this test: a query has to see a new position, scale, trigger flag or
// active state at once, without waiting for the next physics step.
TEST_F(PhysicsTest, QueriesFollowMovesScaleAndLayers)
{
    SceneObject& pad = MakeWall("pad", {0.0f, 0.0f}, {1.0f, 1.0f}, 3);
    SceneObject& other = MakeWall("other", {0.0f, 0.0f}, {0.2f, 0.2f}, 4);
    const Collider* padCollider = pad.GetComponent<BoxCollider>();
    // The mask has one bit per layer. The point lies inside the pad (half width 0.5) but outside
    // the other box (half width 0.1), so the second query, for layer 4, finds nothing.
    EXPECT_TRUE(world.OverlapPoint({0.4f, 0.0f}, 1u << 3) == padCollider);
    EXPECT_FALSE(world.OverlapPoint({0.4f, 0.0f}, 1u << 4));
    std::vector<Ref<Collider>> found;
    world.OverlapPointAll({0.0f, 0.0f}, found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(found[0] == padCollider); // enable order
    EXPECT_TRUE(found[1] == other.GetComponent<BoxCollider>());

    pad.GetTransform().SetPosition({5.0f, 0.0f, 0.0f});
    EXPECT_FALSE(world.OverlapPoint({0.4f, 0.0f}, 1u << 3));
    EXPECT_TRUE(world.OverlapPoint({5.4f, 0.0f}, 1u << 3));
    // Three times as wide, the pad now spans x = 3.5 to 6.5.
    pad.GetTransform().SetLocalScale({3.0f, 1.0f, 1.0f});
    EXPECT_TRUE(world.OverlapPoint({6.4f, 0.0f}, 1u << 3));
    EXPECT_TRUE(world.OverlapBox({7.0f, 0.0f}, {1.2f, 0.2f}, 0.0f, 1u << 3)); // reaches the pad's edge at 6.5
    // A box 0.8 wide around x = 7 starts at 6.6, just short of the pad. The quarter turn below has
    // the same effect: it leaves a half width of 0.1, so the box starts at 6.9.
    EXPECT_FALSE(world.OverlapBox({7.0f, 0.0f}, {0.8f, 0.2f}, 0.0f, 1u << 3));
    EXPECT_TRUE(world.OverlapBox({7.0f, 0.0f}, {1.2f, 0.2f}, 90.0f, 1u << 3) ==
                nullptr); // turned upright it misses

    pad.GetComponent<BoxCollider>()->SetTrigger(true);
    // The last argument says whether triggers count as hits.
    EXPECT_FALSE(world.OverlapPoint({5.0f, 0.0f}, PhysicsWorld::kAllLayers, false));
    EXPECT_TRUE(world.OverlapPoint({5.0f, 0.0f}, PhysicsWorld::kAllLayers, true));
    pad.SetActive(false);
    EXPECT_FALSE(world.OverlapPoint({5.0f, 0.0f}));
}

} // namespace
} // namespace pv::physics_test
