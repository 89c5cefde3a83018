/*
 * Fixes the rules of the engine's frame loop: the order of hooks in a frame, when components are
 * created, started and destroyed, and how game time, physics steps and pausing depend on each
 * other. Many tests hand one log to Recorder components, step the harness by a set number of
 * frames and then compare or count the entries. The log must be declared before the harness, since
 * hooks still write to it during shutdown. The clock tests read the engine's Clock or count steps
 * in a small component of their own.
 */
#include "Recorder.h"

#include "engine/core/Engine.h"
#include "engine/testing/TestHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pv::test
{
namespace
{

using testing::TestHarness;

// Records the engine-system frame points next to the component hooks.
class PointSystem : public EngineSystem
{
public:
    // Keeps a pointer to the caller's log, so the log must outlive the engine that holds this
    // system.
    explicit PointSystem(std::vector<std::string>& log) : m_log(&log) {}
    void OnInputPoll() override { m_log->push_back("sys:input"); }
    // Runs once per physics step, after the components' own step hooks, while the after-physics
    // point below comes once a frame when the steps are done.
    void OnPhysicsStep(float) override { m_log->push_back("sys:world"); }
    void OnAfterPhysics(float) override { m_log->push_back("sys:afterPhysics"); }
    void OnDraw() override { m_log->push_back("sys:draw"); }
    void OnEndOfFrame() override { m_log->push_back("sys:end"); }

private:
    std::vector<std::string>* m_log;
};

TEST(Frame, OneFrameRunsHooksInOrder)
{
    std::vector<std::string> log; // outlives the engine, whose shutdown runs hooks
    TestHarness harness({.seed = 1,
                         .frameTime = 0.05,
                         .assetsDir = {},
                         .echoLog = false}); // 0.05 s: two physics steps of 0.02 in the first frame
    Engine& engine = harness.GetEngine();
    engine.AddSystem<PointSystem>(log);

    SceneObject& object = engine.CreateObject("a");
    Recorder& recorder = object.AddComponent<Recorder>(log, "a");
    EXPECT_EQ(log, (std::vector<std::string>{"a:create", "a:enable"})) << "creation then enable, at once";
    // Both hooks ran inside AddComponent, before any frame. Clearing the log leaves only the
    // frame's own hooks for the next comparison.
    log.clear();

    harness.StepFrames(1);
    // 0.05 s of game time holds the steps at 0.02 and 0.04, so the pair of component step and
    // world step appears twice. The start hook comes before the first step, and update, late and
    // draw follow once each.
    EXPECT_EQ(log, (std::vector<std::string>{"sys:input", "a:start", "a:physics", "sys:world", "a:physics",
                                             "sys:world", "sys:afterPhysics", "a:update", "a:late",
                                             "sys:draw", "sys:end"}));
    log.clear();

    object.Destroy();
    EXPECT_TRUE(object.GetRef().IsValid()) << "destroy is deferred to the end of the frame";
    harness.StepFrames(1);
    // 0.05 + 0.05 = 0.1 s of game time: steps at 0.06, 0.08, 0.10 -> this frame holds three.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a:physics"), 3);
    // The object still takes part in the whole frame. Disable and destroy are the last two
    // entries, in that order, and only then is the object count zero.
    EXPECT_EQ(log[log.size() - 2], "a:disable");
    EXPECT_EQ(log.back(), "a:destroy");
    EXPECT_EQ(engine.GetObjectCount(), 0u);
    (void)recorder;
}

TEST(Frame, CloneRunsCreationAfterTheWholeTreeIsBuilt)
{
    std::vector<std::string> log; // outlives the engine, whose shutdown runs hooks
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    struct Finder : Component
    {
        std::vector<std::string>* log;
        explicit Finder(std::vector<std::string>& l) : log(&l) {}
        void OnCreate() override
        {
            // The child and its component exist already when the root's creation hook runs.
            log->push_back(GetObject().FindChild("child") ? "root sees child" : "root sees nothing");
        }
    };
    // The hooks of components added in here wait until the function has returned, which is why
    // "built" is logged first. The hooks then run from the root down to the child.
    const Template recipe("Thing",
                          [&](SceneObject& root)
                          {
                              root.AddComponent<Finder>(log);
                              root.CreateChild("child").AddComponent<Recorder>(log, "child");
                              log.push_back("built");
                          });
    SceneObject* copy = engine.Clone(recipe, Vector3{1, 2, 0}, 90.0f);
    ASSERT_NE(copy, nullptr);
    // The copy takes the template's name with "(Clone)" added.
    EXPECT_EQ(copy->GetName(), "Thing(Clone)");
    EXPECT_EQ(log, (std::vector<std::string>{"built", "root sees child", "child:create", "child:enable"}));
    EXPECT_EQ(copy->GetTransform().GetPosition(), (Vector3{1, 2, 0}));
    EXPECT_FLOAT_EQ(copy->GetTransform().GetRotation(), 90.0f);
    EXPECT_EQ(engine.Clone(Template(), Vector3{}), nullptr) << "an empty template clones to nothing";
}

TEST(Frame, InactiveObjectDefersCreationAndStartsWhenActivated)
{
    std::vector<std::string> log; // outlives the engine, whose shutdown runs hooks
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    SceneObject& parent = engine.CreateObject("parent");
    // Switched off before the child exists, so the child's component is added below an inactive
    // parent and its creation hook is held back.
    parent.SetActive(false);
    SceneObject& child = parent.CreateChild("child");
    child.AddComponent<Recorder>(log, "c");
    harness.StepFrames(2);
    EXPECT_TRUE(log.empty()) << "no hook while the parent is inactive";

    parent.SetActive(true);
    // The held-back hooks run inside SetActive itself. The start hook still waits for the next
    // frame.
    EXPECT_EQ(log, (std::vector<std::string>{"c:create", "c:enable"}));
    log.clear();
    harness.StepFrames(1);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "c:start");

    log.clear();
    parent.SetActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"c:disable"}));
    // Being active in the hierarchy depends on the parent as well, while the child's own flag is
    // untouched. That flag lets the child come back when the parent does.
    EXPECT_FALSE(child.IsActiveInHierarchy());
    EXPECT_TRUE(child.IsActiveSelf());
}

TEST(Frame, DisabledComponentGetsNoFrameHooksAndStartsOnlyOnce)
{
    std::vector<std::string> log; // outlives the engine, whose shutdown runs hooks
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    Recorder& r = engine.CreateObject("o").AddComponent<Recorder>(log, "r");
    // Creation and enabling already ran in AddComponent, but no frame has passed, so the start
    // hook is still due when the component is switched off.
    r.SetEnabled(false);
    log.clear();
    harness.StepFrames(3);
    EXPECT_TRUE(log.empty());
    r.SetEnabled(true);
    harness.StepFrames(1);
    r.SetEnabled(false);
    r.SetEnabled(true);
    harness.StepFrames(1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "r:start"), 1);
    // The first enable was cleared from the log, so the two counted here come from the two
    // SetEnabled(true) calls. The two updates are the two frames stepped while enabled.
    EXPECT_EQ(std::count(log.begin(), log.end(), "r:enable"), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "r:update"), 2);
}

TEST(Frame, TimeScaleZeroFreezesGameTimeButFrameHooksRun)
{
    std::vector<std::string> log; // outlives the engine, whose shutdown runs hooks
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    engine.CreateObject("o").AddComponent<Recorder>(log, "o");
    engine.GetClock().SetTimeScale(0.0f);
    harness.StepFrames(10);
    EXPECT_EQ(engine.GetClock().GetFrameTime(), 0.0);
    EXPECT_EQ(engine.GetClock().GetDeltaTime(), 0.0f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "o:physics"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "o:update"), 10);
    // Real time ignores the scale: ten frames at the harness's default of 1/60 s still add up.
    EXPECT_NEAR(engine.GetClock().GetRealTime(), 10.0 / 60.0, 1e-9);
}

TEST(Frame, ClockCapsLongFramesAndStepsPhysicsAtFixedRate)
{
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    Clock& clock = engine.GetClock();
    // Calls the engine directly, because the harness would step with its own fixed frame time.
    engine.StepFrame(2.0);
    EXPECT_NEAR(clock.GetDeltaTime(), 1.0 / 3.0, 1e-6) << "frame time capped at 1/3 s";
    EXPECT_NEAR(clock.GetRealDeltaTime(), 2.0, 1e-6) << "real time is not capped";
    // The capped frame holds 16.67 steps. The 16 whole ones run, and about 0.013 s is carried
    // over.
    EXPECT_EQ(clock.GetPhysicsStepCount(), 16); // 0.333 s / 0.02 s

    harness.StepSeconds(1.0);
    // The carried remainder and rounding can move one step across the boundary, hence the
    // tolerance of 1.
    EXPECT_NEAR(clock.GetPhysicsStepCount(), 16 + 50, 1) << "0.02 s of game time per step";

    clock.SetTimeScale(0.5f);
    const auto before = clock.GetPhysicsStepCount();
    harness.StepFrames(120); // 2 s real = 1 s game
    EXPECT_NEAR(clock.GetPhysicsStepCount() - before, 50, 1);
}

TEST(Frame, FreezingDuringAPhysicsStepSkipsTheFramesRemainingSteps)
{
    TestHarness harness({.frameTime = 0.1}); // five steps a frame
    Engine& engine = harness.GetEngine();
    struct Freezer : Component
    {
        int steps = 0;
        void OnPhysicsStep() override
        {
            if (++steps == 2)
            {
                GetEngine().GetClock().SetTimeScale(0.0f); // as a game over does from a contact
            }
        }
    };
    Freezer& freezer = engine.CreateObject("f").AddComponent<Freezer>();
    harness.StepFrames(3);
    // Five steps were due in the first frame. The freeze in the second step holds back the other
    // three, and the two frozen frames that follow add none.
    EXPECT_EQ(freezer.steps, 2);
    engine.GetClock().SetTimeScale(1.0f);
    harness.StepFrames(1);
    EXPECT_EQ(freezer.steps, 2 + 3 + 5) << "the held-back steps run when the game resumes";
}

TEST(Frame, ApplicationPauseReachesEnabledComponents)
{
    std::vector<std::string> log; // outlives the engine, whose shutdown runs hooks
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    engine.CreateObject("a").AddComponent<Recorder>(log, "a");
    SceneObject& b = engine.CreateObject("b");
    b.AddComponent<Recorder>(log, "b");
    // With its object inactive, b must miss the pause that a receives.
    b.SetActive(false);
    log.clear();
    // Pauses from inside the frame, at the input poll, so the pause hook is the first entry in the
    // log.
    harness.InjectAtInputPoll([](Engine& e) { e.SetApplicationPaused(true); });
    harness.StepFrames(1);
    EXPECT_EQ(log.front(), "a:pause");
    EXPECT_EQ(std::count(log.begin(), log.end(), "b:pause"), 0);
    // The engine is already paused, so this call changes nothing; the next one is a real change
    // and sends the resume hook.
    engine.SetApplicationPaused(true);
    engine.SetApplicationPaused(false);
    EXPECT_EQ(log.back(), "a:resume");
    EXPECT_EQ(std::count(log.begin(), log.end(), "a:pause"), 1) << "repeating the same state sends nothing";
}

} // namespace
} // namespace pv::test
