/*
 * Checks when a renderer counts as seen by the camera and in what order its object's components
 * hear of it. A probe writes its hooks into a string list; tests move, turn, disable or deactivate
 * the object and compare that list. Moves are judged after a stepped frame, whereas disabling and
 * deactivating must log their events before the call returns.
 */
#include "RenderFixture.h"

#include "engine/render/SpriteRenderer.h"

#include <string>
#include <vector>

namespace pv
{
namespace
{

/// Writes every visibility and disable hook it hears into a shared log.
class Probe : public Component
{
public:
    explicit Probe(std::vector<std::string>& log) : m_log(log) {}
    void OnBecameVisible() override { m_log.push_back("visible"); }
    void OnBecameInvisible() override { m_log.push_back("invisible"); }
    void OnDisable() override { m_log.push_back("disable"); }

private:
    // A reference, so tests can read and clear the list while the probe lives; the list must
    // outlive the component.
    std::vector<std::string>& m_log;
};

class VisibilityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        world.AddCamera(10.0f); // view: x in [-2.8125, 2.8125], y in [-5, 5]
        SceneObject& object = world.Engine().CreateObject("thing");
        renderer = &object.AddComponent<SpriteRenderer>(); // no sprite: bounds come from its size
        renderer->SetSize({1.0f, 1.0f});
        object.AddComponent<Probe>(log);
        thing = &object;
    }

    void MoveTo(float x, float y) { thing->GetTransform().SetPosition({x, y, 0.0f}); }

    std::vector<std::string> log; // outlives the world, whose teardown still disables the probe
    test::RenderWorld world;
    SceneObject* thing = nullptr;
    SpriteRenderer* renderer = nullptr;
};

TEST_F(VisibilityTest, EnteringAndLeavingTheViewSendOneEventEach)
{
    MoveTo(20.0f, 0.0f);
    world.harness->StepFrames(2);
    // An object that starts out of view is simply hidden: no "invisible" is sent without an
    // earlier "visible".
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(renderer->IsVisible());

    MoveTo(0.0f, 0.0f);
    // Three frames in view still give a single entry, since events mark changes and not states.
    world.harness->StepFrames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"visible"}));
    EXPECT_TRUE(renderer->IsVisible());

    // Half a unit past the top edge the 1 x 1 bounds still touch the view; a full unit past they do not.
    MoveTo(0.0f, 5.5f);
    world.harness->StepFrames(1);
    EXPECT_EQ(log.size(), 1u);
    // At 5.5 the lower edge lies exactly on the view's top at 5, and touching counts as visible.
    // At 5.6 it is at 5.1, clear of the view.
    MoveTo(0.0f, 5.6f);
    world.harness->StepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"visible", "invisible"}));
}

TEST_F(VisibilityTest, BoundsFollowScaleAndRotation)
{
    MoveTo(3.55f, 0.0f); // the view's right edge is at 2.8125
    // Unscaled, the half width is 0.5 and the left edge is at 3.05, right of the view.
    world.harness->StepFrames(1);
    EXPECT_FALSE(renderer->IsVisible());
    thing->GetTransform().SetLocalScale({2.0f, 1.0f, 1.0f}); // half width 1: reaches x = 2.55
    world.harness->StepFrames(1);
    EXPECT_TRUE(renderer->IsVisible());
    // The scale is reset so that rotation alone decides. At double width, a 45 degree turn would
    // have a half extent of about 1.06 and reach x = 2.49, inside the view.
    thing->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
    thing->GetTransform().SetRotation(45.0f); // diagonal half extent 0.707: reaches x = 2.84, just outside
    world.harness->StepFrames(1);
    EXPECT_FALSE(renderer->IsVisible());
    // Without the rotation the left edge would be at 2.95 and still hidden, so this passes only if
    // the bounds turn with the object.
    MoveTo(3.45f, 0.0f); // reaches 2.74: inside
    world.harness->StepFrames(1);
    EXPECT_TRUE(renderer->IsVisible());
}

TEST_F(VisibilityTest, DeactivatingAVisibleObjectSendsInvisibleFirstAndReactivationStartsHidden)
{
    world.harness->StepFrames(1);
    ASSERT_EQ(log, (std::vector<std::string>{"visible"}));
    log.clear();

    thing->SetActive(false);
    // No frame has run since SetActive: both hooks are called within it, and "invisible" must come
    // before "disable".
    EXPECT_EQ(log, (std::vector<std::string>{"invisible", "disable"}));
    EXPECT_FALSE(renderer->IsVisible());
    world.harness->StepFrames(2);
    EXPECT_EQ(log.size(), 2u);

    log.clear();
    thing->SetActive(true);
    // Activation does not restore the earlier visibility; the next frame has to find the object in
    // view again.
    EXPECT_FALSE(renderer->IsVisible());
    EXPECT_TRUE(log.empty());
    world.harness->StepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"visible"}));
}

TEST_F(VisibilityTest, InvisibleComesFirstWhateverTheComponentOrderAlsoInChildren)
{
    // A parent whose probe comes before its renderer, and a seen child of it.
    std::vector<std::string> parentLog;
    std::vector<std::string> childLog;
    SceneObject& parent = world.Engine().CreateObject("parent");
    // The fixture adds its renderer first; here the probe leads. If "invisible" were sent only as
    // the renderer itself is disabled, this probe would log "disable" first.
    parent.AddComponent<Probe>(parentLog);
    parent.AddComponent<SpriteRenderer>().SetSize({1.0f, 1.0f});
    SceneObject& child = parent.CreateChild("child");
    child.AddComponent<Probe>(childLog);
    child.AddComponent<SpriteRenderer>().SetSize({1.0f, 1.0f});
    world.harness->StepFrames(1);
    ASSERT_EQ(parentLog, (std::vector<std::string>{"visible"}));
    ASSERT_EQ(childLog, (std::vector<std::string>{"visible"}));
    parentLog.clear();
    childLog.clear();

    // Only the parent is switched off, yet the child must get the same two events in the same
    // order.
    parent.SetActive(false);
    EXPECT_EQ(parentLog, (std::vector<std::string>{"invisible", "disable"}));
    EXPECT_EQ(childLog, (std::vector<std::string>{"invisible", "disable"}));
    world.harness->StepFrames(1);
    EXPECT_EQ(parentLog.size(), 2u) << "nothing more once inactive";
    // Both logs are locals that end before the fixture's world does. The probes refer to them, so
    // the objects are destroyed here and given a frame while the lists still exist.
    parent.Destroy();
    world.harness->StepFrames(1);
}

TEST_F(VisibilityTest, DisabledRendererIsNotVisibleAndAnInvisibleObjectSendsNothingOnDeactivation)
{
    world.harness->StepFrames(1);
    log.clear();
    renderer->SetEnabled(false);
    // The probe itself stays enabled, so no "disable" follows.
    EXPECT_EQ(log, (std::vector<std::string>{"invisible"}));
    world.harness->StepFrames(1);
    EXPECT_FALSE(renderer->IsVisible());

    renderer->SetEnabled(true);
    MoveTo(50.0f, 50.0f);
    // This frame settles the re-enabled renderer as hidden at its new place; clearing the log
    // afterwards leaves only what deactivation sends.
    world.harness->StepFrames(1);
    log.clear();
    thing->SetActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"disable"}));
}

TEST_F(VisibilityTest, CameraMovementChangesVisibility)
{
    world.harness->StepFrames(1);
    ASSERT_TRUE(renderer->IsVisible());
    Camera* camera = Camera::Main(world.Engine());
    ASSERT_NE(camera, nullptr);
    // The view now spans x from 7.1875 to 12.8125, while the object still ends at x = 0.5.
    camera->GetTransform().SetPosition({10.0f, 0.0f, 0.0f});
    world.harness->StepFrames(1);
    EXPECT_FALSE(renderer->IsVisible());
    EXPECT_EQ(log, (std::vector<std::string>{"visible", "invisible"}));
}

/// Deactivates its own object when it becomes visible, as a pooled object might.
class HideWhenSeen : public Component
{
public:
    // Changes the active state from inside a visibility event, while other renderers may still be
    // waiting for theirs.
    void OnBecameVisible() override { GetObject().SetActive(false); }
};

TEST_F(VisibilityTest, HandlersMayDeactivateObjectsDuringTheEvaluation)
{
    std::vector<SceneObject*> objects;
    for (int i = 0; i < 5; ++i)
    {
        SceneObject& o = world.Engine().CreateObject("hider");
        o.AddComponent<SpriteRenderer>();
        o.AddComponent<HideWhenSeen>();
        objects.push_back(&o);
    }
    // Each hider must get its event although others switch themselves off in the same pass; one
    // that was skipped would still be active below.
    world.harness->StepFrames(2);
    for (SceneObject* o : objects)
    {
        EXPECT_FALSE(o->IsActiveInHierarchy());
    }
    // The fixture's own object, in view all along, must not be lost amid the deactivations.
    EXPECT_TRUE(renderer->IsVisible());
}

} // namespace
} // namespace pv
