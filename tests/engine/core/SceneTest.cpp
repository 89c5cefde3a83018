/*
 * Checks how scenes replace one another: immediate and stepwise loads, objects that survive a
 * load, sequences ended by an unload, and builders that create clones or ask for another scene.
 * Scenes are registered as builder functions, and a load runs the builder and swaps the result in
 * at the end of a frame. The harness's own LoadScene returns with the new scene in place, while
 * the engine's call just records the request until a frame is stepped. Recorder lines show the
 * order of hooks across the swap.
 */
#include "Recorder.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/testing/TestHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pv::test
{
namespace
{

using testing::TestHarness;

struct Counter : Component
{
    int updates = 0;
    void OnUpdate() override { ++updates; }
    // Never finishes by itself, so when a test finds it no longer running, something else must
    // have ended it.
    Sequence Forever()
    {
        while (true)
        {
            co_await NextFrame();
        }
    }
};

// Two scenes with one tagged object each, recording their hooks.
class SceneFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"First", "Second"})
        {
            // The builder runs later, after this loop has ended. It copies the name pointer, which
            // refers to a string literal and stays valid, and reaches the log through the fixture.
            harness.RegisterScene(name,
                                  [this, name](Scene& scene)
                                  {
                                      SceneObject& o = scene.CreateObject(std::string(name) + "Object");
                                      o.SetTag("Marker");
                                      o.AddComponent<Recorder>(log, name);
                                  });
        }
    }
    // Declared before the harness on purpose: members are destroyed in reverse order, so the list
    // still exists while the harness tears down recorders that write to it. The engine reference
    // comes from the harness and has to follow it.
    std::vector<std::string> log;
    TestHarness harness;
    Engine& engine = harness.GetEngine();
};

TEST_F(SceneFixture, LoadReplacesTheSceneAtTheEndOfTheFrame)
{
    ASSERT_TRUE(harness.LoadScene("First"));
    EXPECT_EQ(log, (std::vector<std::string>{"First:create", "First:enable"}));
    SceneObject* first = harness.FindWithTag("Marker");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetScene().GetName(), "First");
    EXPECT_EQ(&engine.GetActiveScene(), &first->GetScene());

    struct Loader : Component
    {
        void OnUpdate() override
        {
            // Limits the component to one request, even if its update runs again.
            if (!asked)
            {
                asked = true;
                GetEngine().LoadScene("Second");
                // Still the old scene for the rest of this frame.
                *seenDuringFrame = GetEngine().Find("FirstObject") != nullptr;
            }
        }
        bool asked = false;
        // Points outside the component because the component is destroyed with the old scene
        // before the test reads the answer.
        bool* seenDuringFrame = nullptr;
    };
    bool seenDuringFrame = false;
    first->AddComponent<Loader>().seenDuringFrame = &seenDuringFrame;
    // Drops the lines of the first load, so what follows comes from the swap alone.
    log.clear();
    harness.StepFrames(1);
    EXPECT_TRUE(seenDuringFrame);
    EXPECT_EQ(harness.Find("FirstObject"), nullptr);
    ASSERT_NE(harness.Find("SecondObject"), nullptr);
    // The old scene's hooks end before the new one's begin.
    const auto destroyAt = std::find(log.begin(), log.end(), "First:destroy");
    const auto createAt = std::find(log.begin(), log.end(), "Second:create");
    // Both lines must be present before their places are compared; a missing one would give the
    // end iterator and make the order meaningless.
    ASSERT_NE(destroyAt, log.end());
    ASSERT_NE(createAt, log.end());
    EXPECT_LT(destroyAt, createAt);
}

TEST_F(SceneFixture, UnknownSceneIsRefusedWithALogLine)
{
    // Lines logged earlier could also contain the name, so the list is emptied before the refused
    // load.
    Log::ClearRecentLines();
    EXPECT_FALSE(engine.LoadScene("Nowhere"));
    EXPECT_TRUE(Log::Contains("Nowhere"));
    // The stepwise variant reports the refusal through an invalid operation instead of a bool.
    EXPECT_FALSE(engine.LoadSceneAsync("Nowhere").IsValid());
}

TEST_F(SceneFixture, SurvivorOutlivesASceneLoad)
{
    harness.LoadScene("First");
    SceneObject& keeper = engine.CreateObject("Keeper");
    SceneObject& child = keeper.CreateChild("KeeperChild");
    Counter& counter = child.AddComponent<Counter>();
    const SequenceHandle sequence = counter.StartSequence(counter.Forever());
    // Called on the root after the child and its sequence exist; both must move along with it.
    keeper.SurviveSceneLoads();
    const Ref<SceneObject> keeperRef(keeper);
    // An ordinary object of the same scene serves as the contrast: it has to go while the keeper
    // stays.
    const Ref<SceneObject> plain(*harness.Find("FirstObject"));

    harness.LoadScene("Second");
    harness.StepFrames(1);
    EXPECT_TRUE(keeperRef) << "the survivor and its subtree live on";
    EXPECT_FALSE(plain);
    EXPECT_TRUE(sequence.IsRunning());
    // The path still leads to the same child address, so the subtree was kept and not rebuilt.
    EXPECT_EQ(harness.Find("Keeper/KeeperChild"), &child);
    EXPECT_TRUE(keeper.GetScene().IsPersistent());
    harness.LoadScene("First");
    EXPECT_TRUE(keeperRef);
    // A lower bound is enough, because the exact number of frames stepped during the loads is not
    // what is tested.
    EXPECT_GE(counter.updates, 1);
}

TEST_F(SceneFixture, UnloadEndsTheSequencesOfItsObjects)
{
    harness.LoadScene("First");
    Counter& counter = harness.Find("FirstObject")->AddComponent<Counter>();
    const SequenceHandle sequence = counter.StartSequence(counter.Forever());
    harness.LoadScene("Second");
    EXPECT_FALSE(sequence.IsRunning());
    // The count is checked besides the handle, so a sequence that merely lost its handle would
    // still be noticed.
    EXPECT_EQ(engine.GetSequences().GetRunningCount(), 0u);
}

TEST_F(SceneFixture, DestroysAskedForDuringAnUnloadAreHarmless)
{
    struct Chain : Component
    {
        Ref<SceneObject> next;
        void OnDestroy() override
        {
            if (SceneObject* n = next.Get())
            {
                n->Destroy(); // already going with the scene
            }
        }
    };
    harness.LoadScene("First");
    SceneObject& a = engine.CreateObject("a");
    SceneObject& b = engine.CreateObject("b");
    // The two objects refer to each other, so whichever is taken down first asks for the
    // destruction of the other in the middle of the unload.
    a.AddComponent<Chain>().next = b.GetRef();
    b.AddComponent<Chain>().next = a.GetRef();
    a.Destroy(); // queued, then the load below removes it first
    harness.LoadScene("Second");
    // Further frames give a destroy request left in the queue the chance to act on an object that
    // is already gone.
    harness.StepFrames(2);
    EXPECT_EQ(harness.Find("a"), nullptr);
    EXPECT_EQ(harness.Find("b"), nullptr);
    EXPECT_NE(harness.Find("SecondObject"), nullptr);
}

TEST_F(SceneFixture, BuilderThatAsksForAnotherSceneHandsOverToIt)
{
    // Registers a scene while a builder is running, which must not disturb the builder being
    // executed, and creates one object before the request and one after it, so both have to be
    // discarded.
    harness.RegisterScene("Redirect",
                          [](Scene& scene)
                          {
                              scene.CreateObject("RedirectObject");
                              scene.GetEngine().LoadScene("Second");
                              scene.GetEngine().RegisterScene("Extra", [](Scene&) {});
                              scene.CreateObject("LateObject");
                          });
    ASSERT_TRUE(harness.LoadScene("First"));
    engine.LoadScene("Redirect");
    harness.StepFrames(2);
    EXPECT_EQ(harness.Find("FirstObject"), nullptr);
    EXPECT_EQ(harness.Find("RedirectObject"), nullptr) << "the abandoned build leaves nothing behind";
    // One object in total means that LateObject was dropped as well, although it is not looked up
    // by name.
    EXPECT_EQ(engine.GetObjectCount(), 1u);
    ASSERT_NE(harness.Find("SecondObject"), nullptr);
    EXPECT_EQ(harness.Find("SecondObject")->GetScene().GetName(), "Second");
}

TEST(SceneAsync, ProgressHoldsAtNineTenthsUntilActivationIsAllowed)
{
    std::vector<std::string> log;
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    harness.RegisterScene("Loading", [](Scene& scene) { scene.CreateObject("LoadingObject"); });
    std::vector<SceneBuilder> steps;
    // Each step makes one part of the scene. The index is copied because the steps run after the
    // loop, while the log is shared by reference.
    for (int i = 0; i < 3; ++i)
    {
        steps.push_back(
            [&log, i](Scene& scene) {
                scene.CreateObject("Part" + std::to_string(i))
                    .AddComponent<Recorder>(log, "part" + std::to_string(i));
            });
    }
    engine.RegisterScene("Play", std::move(steps));
    harness.LoadScene("Loading");

    SceneLoadOperation load = engine.LoadSceneAsync("Play");
    load.SetAllowActivation(false);
    EXPECT_FLOAT_EQ(load.GetProgress(), 0.0f);
    std::vector<float> progress;
    // Three frames build one step each, giving 0.9 * 1/3 = 0.3, then 0.6, then 0.9. The remaining
    // three show that progress waits there while activation is held back.
    for (int frame = 0; frame < 6; ++frame)
    {
        harness.StepFrames(1);
        progress.push_back(load.GetProgress());
    }
    EXPECT_FLOAT_EQ(progress[0], 0.3f);
    EXPECT_FLOAT_EQ(progress[1], 0.6f);
    for (std::size_t i = 2; i < progress.size(); ++i)
    {
        EXPECT_FLOAT_EQ(progress[i], 0.9f) << "frame " << i;
    }
    EXPECT_FALSE(load.IsDone());
    EXPECT_TRUE(log.empty()) << "objects of a scene still loading run no hooks";
    EXPECT_EQ(harness.Find("Part0"), nullptr) << "nor are they found";
    EXPECT_NE(harness.Find("LoadingObject"), nullptr) << "the running scene goes on meanwhile";

    load.SetAllowActivation(true);
    // All building is done, so a single frame is enough to activate the scene and remove the old
    // one.
    harness.StepFrames(1);
    EXPECT_TRUE(load.IsDone());
    EXPECT_FLOAT_EQ(load.GetProgress(), 1.0f);
    EXPECT_EQ(harness.Find("LoadingObject"), nullptr);
    EXPECT_NE(harness.Find("Part2"), nullptr);
    // Hooks held back during loading are delivered object by object in build order: create and
    // enable of one part come before those of the next.
    EXPECT_EQ(log, (std::vector<std::string>{"part0:create", "part0:enable", "part1:create", "part1:enable",
                                             "part2:create", "part2:enable"}));
}

TEST(SceneAsync, ClonesMadeByABuilderLandInTheSceneBeingBuilt)
{
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    // The builder below captures this by reference, so the template has to live until the load has
    // finished.
    const Template block("Block", [](SceneObject& root) { root.SetTag("Block"); });
    harness.RegisterScene("A", [](Scene& scene) { scene.CreateObject("a"); });
    harness.RegisterScene("B",
                          [&](Scene& scene)
                          {
                              // Both calls go through the engine and name no scene. They must land
                              // in B although A is still the active scene while B is being built.
                              scene.GetEngine().Clone(block, Vector3{1, 0, 0});
                              scene.GetEngine().CreateObject("b");
                          });
    harness.LoadScene("A");
    SceneLoadOperation load = engine.LoadSceneAsync("B");
    harness.StepFrames(1);
    EXPECT_TRUE(load.IsDone());
    SceneObject* clone = harness.FindWithTag("Block");
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetScene().GetName(), "B");
    EXPECT_EQ(harness.Find("b")->GetScene().GetName(), "B");
}

} // namespace
} // namespace pv::test
