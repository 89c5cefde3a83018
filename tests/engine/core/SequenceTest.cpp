/*
 * Checks sequences, the coroutines a component starts and the engine resumes at set points of a
 * frame. Runner supplies the bodies, which write marks with the frame number, and each test starts
 * one, steps frames and compares the marks. A started sequence runs at once up to its first wait
 * and is then resumed by the frame loop until it returns or is stopped. Stopping may come from a
 * handle, the component, deactivation or destruction, and the running count and pool use show that
 * nothing is left behind.
 */
#include "engine/core/Engine.h"
#include "engine/core/FramePool.h"
#include "engine/core/Sequence.h"
#include "engine/testing/TestHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pv::test
{
namespace
{

using testing::TestHarness;

// A component whose sequences write what they reach, with the frame count at which they reached it.
class Runner : public Component
{
public:
    std::vector<std::string> marks;

    void Mark(const std::string& what)
    {
        // Gives text such as end@61, so one string comparison checks both what was reached and in
        // which frame.
        marks.push_back(what + "@" + std::to_string(GetEngine().GetClock().GetFrameCount()));
    }

    Sequence WaitGame(float seconds)
    {
        Mark("begin");
        co_await WaitSeconds(seconds);
        Mark("end");
        // Stored in real time, so a test that slows the game clock can measure how long the wait
        // really took.
        m_endRealTime = GetEngine().GetClock().GetRealTime();
    }
    Sequence WaitReal(float seconds)
    {
        co_await WaitRealSeconds(seconds);
        Mark("real");
    }
    Sequence Loop()
    {
        while (true)
        {
            co_await NextFrame();
            ++ticks;
        }
    }
    Sequence Phases()
    {
        co_await NextPhysicsStep();
        Mark(GetEngine().GetClock().IsInPhysicsStep() ? "physics" : "not physics");
        co_await EndOfFrame();
        Mark("end of frame");
        // Asked for while the end of the frame is being handled, so it has to wait for the next
        // frame and not resume in the same pass.
        co_await EndOfFrame();
        Mark("next end of frame");
    }
    // The coroutine keeps the reference, not a copy, so the caller's flag must outlive the
    // sequence; that is also how a test can change it during the wait.
    Sequence Until(const bool& flag)
    {
        co_await WaitUntil([&flag] { return flag; });
        Mark("flag");
    }
    Sequence HideWhenTested()
    {
        co_await WaitUntil(
            [this]
            {
                GetObject().SetActive(false); // ends this very sequence while its condition runs
                return true;
            });
        Mark("never");
    }
    Sequence StopSelf()
    {
        co_await NextFrame();
        StopAllSequences();
        Mark("after stop"); // still runs: the stop takes effect when the sequence next waits
        co_await NextFrame();
        Mark("never");
    }
    Sequence Chain(int left)
    {
        co_await WaitSeconds(0.1f);
        Mark("chain " + std::to_string(left));
        if (left > 0)
        {
            // The successor's frame is allocated while this one still exists; this one is released
            // when the body returns right after.
            StartSequence(Chain(left - 1)); // a sequence starting its successor, as timers do
        }
    }

    Sequence Inner(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            co_await NextFrame();
            Mark("inner " + std::to_string(i));
        }
    }
    Sequence Outer()
    {
        Mark("outer begins");
        co_await Inner(2);
        Mark("outer continues");
        co_await Inner(0); // an inner sequence without waits returns at once
        co_await WaitSeconds(0.0f);
        Mark("outer ends");
    }

    int ticks = 0;
    // Negative until WaitGame has finished, which no real clock reading is.
    double m_endRealTime = -1.0;
};

TEST(Sequence, RunsAtOnceUpToItsFirstWaitAndZeroWaitLastsAFrame)
{
    TestHarness harness;
    Runner& r = harness.GetEngine().CreateObject("r").AddComponent<Runner>();
    // The body has reached its wait by the time this returns, so the first mark carries frame 0. A
    // wait of zero still gives up the rest of the frame and ends in frame 1.
    r.StartSequence(r.WaitGame(0.0f));
    EXPECT_EQ(r.marks, (std::vector<std::string>{"begin@0"}));
    harness.StepFrames(1);
    EXPECT_EQ(r.marks, (std::vector<std::string>{"begin@0", "end@1"}));
}

TEST(Sequence, GameClockWaitEndsAtFirstFrameReachingItsEnd)
{
    TestHarness harness; // 1/60 s frames
    Runner& r = harness.GetEngine().CreateObject("r").AddComponent<Runner>();
    // Starting at frame 1 shows that the wait counts from its own start: 1 s is 60 frames, so it
    // ends in frame 61 and not 60.
    harness.StepFrames(1);
    r.StartSequence(r.WaitGame(1.0f));
    harness.StepFrames(59);
    EXPECT_EQ(r.marks.size(), 1u);
    harness.StepFrames(1);
    EXPECT_EQ(r.marks.back(), "end@61");
}

TEST(Sequence, GameClockWaitIsFrozenAtScaleZeroAndStretchedBySlowMotion)
{
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    Runner& r = engine.CreateObject("r").AddComponent<Runner>();

    engine.GetClock().SetTimeScale(0.0f);
    r.StartSequence(r.WaitGame(1.0f));
    harness.StepFrames(600); // 10 s of real time
    EXPECT_EQ(r.marks.size(), 1u) << "a game-clock wait does not advance at time scale 0";

    // The same wait goes on from where it stood; the frozen 10 s must not have counted towards it.
    engine.GetClock().SetTimeScale(0.15f);
    const double start = engine.GetClock().GetRealTime();
    harness.StepUntil([&] { return r.marks.size() == 2; });
    ASSERT_EQ(r.marks.size(), 2u);
    // 1/0.15 is about 6.67 s. The wait ends on the first frame that reaches its time, so it may be
    // late by up to one frame of 1/60 s.
    EXPECT_NEAR(r.m_endRealTime - start, 1.0 / 0.15, 1.0 / 60.0 + 1e-9)
        << "1 s of game time at 0.15 is 1/0.15 s real";
}

TEST(Sequence, RealTimeWaitIgnoresTimeScale)
{
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    Runner& r = engine.CreateObject("r").AddComponent<Runner>();
    engine.GetClock().SetTimeScale(0.0f);
    r.StartSequence(r.WaitReal(0.5f));
    // 0.5 s is 30 frames of real time, so after 29 nothing may have happened even though the game
    // clock stands still.
    harness.StepFrames(29);
    EXPECT_TRUE(r.marks.empty());
    harness.StepFrames(1);
    EXPECT_EQ(r.marks, (std::vector<std::string>{"real@30"}));
}

TEST(Sequence, PhysicsAndEndOfFrameWaitsResumeAtTheirFramePoints)
{
    // With frames of 0.02 s the first frame already contains a physics step, so the first two
    // marks both fall in frame 1.
    TestHarness harness({.frameTime = 0.02});
    Runner& r = harness.GetEngine().CreateObject("r").AddComponent<Runner>();
    r.StartSequence(r.Phases());
    harness.StepFrames(2);
    EXPECT_EQ(r.marks, (std::vector<std::string>{"physics@1", "end of frame@1", "next end of frame@2"}));
}

TEST(Sequence, ConditionIsTestedFromTheNextFrame)
{
    TestHarness harness;
    Runner& r = harness.GetEngine().CreateObject("r").AddComponent<Runner>();
    // True at the start, yet the sequence must still wait: the condition is not tested inside the
    // starting call. Three frames with false follow, so the mark falls in frame 4.
    bool flag = true;
    r.StartSequence(r.Until(flag));
    EXPECT_TRUE(r.marks.empty());
    flag = false;
    harness.StepFrames(3);
    EXPECT_TRUE(r.marks.empty());
    flag = true;
    harness.StepFrames(1);
    EXPECT_EQ(r.marks, (std::vector<std::string>{"flag@4"}));
}

TEST(Sequence, ConditionThatEndsItsOwnSequenceIsSafe)
{
    TestHarness harness;
    SceneObject& o = harness.GetEngine().CreateObject("o");
    Runner& r = o.AddComponent<Runner>();
    const SequenceHandle handle = r.StartSequence(r.HideWhenTested());
    // The first frame runs the condition, which returns true after ending its sequence; the second
    // would reveal a late resume.
    harness.StepFrames(2);
    EXPECT_FALSE(o.IsActiveSelf());
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(r.marks.empty()) << "a sequence ended by its own condition does not resume";
    EXPECT_EQ(harness.GetEngine().GetSequences().GetRunningCount(), 0u);
}

TEST(Sequence, StopDeactivationAndDestroyEndSequences)
{
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    SceneObject& parent = engine.CreateObject("parent");
    Runner& r = parent.CreateChild("child").AddComponent<Runner>();

    SequenceHandle handle = r.StartSequence(r.Loop());
    harness.StepFrames(2);
    EXPECT_EQ(r.ticks, 2);
    r.StopSequence(handle);
    EXPECT_FALSE(handle.IsRunning());
    harness.StepFrames(2);
    EXPECT_EQ(r.ticks, 2) << "stopped by its handle";
    handle.Stop(); // stopping again is harmless

    handle = r.StartSequence(r.Loop());
    parent.SetActive(false);
    EXPECT_FALSE(handle.IsRunning()) << "deactivating an ancestor stops the sequence at once";
    parent.SetActive(true);
    // Ticks stay at 2 from here, which tells a stopped sequence from one that was merely paused by
    // the inactive parent.
    harness.StepFrames(2);
    EXPECT_EQ(r.ticks, 2) << "reactivation does not restart it";

    r.SetEnabled(false);
    // Started while the component is disabled but its object is active, which is allowed; the
    // extra tick shows that it also keeps running.
    handle = r.StartSequence(r.Loop());
    harness.StepFrames(1);
    EXPECT_EQ(r.ticks, 3) << "disabling the component alone does not stop its sequences";

    parent.Destroy();
    harness.StepFrames(1);
    EXPECT_FALSE(handle.IsRunning()) << "destruction stops it";
    EXPECT_EQ(engine.GetSequences().GetRunningCount(), 0u);
}

TEST(Sequence, InactiveObjectRefusesToStartOne)
{
    TestHarness harness;
    SceneObject& o = harness.GetEngine().CreateObject("o");
    Runner& r = o.AddComponent<Runner>();
    o.SetActive(false);
    // Creating the coroutine runs none of its body, so a refused start leaves not even the begin
    // mark, and the returned handle is empty.
    const SequenceHandle handle = r.StartSequence(r.WaitGame(1.0f));
    EXPECT_TRUE(handle.IsEmpty());
    EXPECT_TRUE(r.marks.empty());
    EXPECT_EQ(harness.GetEngine().GetSequences().GetRunningCount(), 0u);
}

TEST(Sequence, StopFromInsideTakesEffectAtTheNextWait)
{
    TestHarness harness;
    Runner& r = harness.GetEngine().CreateObject("r").AddComponent<Runner>();
    r.StartSequence(r.StopSelf());
    // Frame 1 resumes the body, which stops itself, writes its mark and ends at the next wait. Two
    // more frames prove that it is not resumed.
    harness.StepFrames(3);
    EXPECT_EQ(r.marks, (std::vector<std::string>{"after stop@1"}));
    EXPECT_EQ(harness.GetEngine().GetSequences().GetRunningCount(), 0u);
}

TEST(Sequence, ChainsReuseFramesWithoutGrowingThePool)
{
    TestHarness harness;
    Runner& r = harness.GetEngine().CreateObject("r").AddComponent<Runner>();
    r.StartSequence(r.Chain(3));
    // 0.1 s is 6 frames, and each link starts in the frame in which the previous one ends, giving
    // 6, 12, 18 and 24. The remaining frames of the second leave time for a surplus link to show.
    harness.StepSeconds(1.0);
    EXPECT_EQ(r.marks, (std::vector<std::string>{"chain 3@6", "chain 2@12", "chain 1@18", "chain 0@24"}));
    // Each finished link must have returned its frame; one that was kept would be counted here.
    EXPECT_EQ(FramePool::BlocksInUse(), 0u);
}

TEST(Sequence, AwaitingAnotherSequenceRunsItAsAPart)
{
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    SceneObject& o = engine.CreateObject("r");
    Runner& r = o.AddComponent<Runner>();
    const SequenceHandle handle = r.StartSequence(r.Outer());
    // The inner sequence takes frames 1 and 2, and the outer one continues within frame 2. The
    // empty inner sequence costs no frame, and the zero wait ends in frame 3.
    harness.StepFrames(4);
    EXPECT_EQ(r.marks, (std::vector<std::string>{"outer begins@0", "inner 0@1", "inner 1@2",
                                                 "outer continues@2", "outer ends@3"}));
    EXPECT_FALSE(handle.IsRunning());

    // Stopping the outer sequence while the inner one waits frees both.
    r.marks.clear();
    // Starts at frame 4, so the inner sequence has made one step at frame 5 and is waiting for its
    // second when the object is deactivated.
    const SequenceHandle second = r.StartSequence(r.Outer());
    harness.StepFrames(1);
    o.SetActive(false);
    harness.StepFrames(3);
    EXPECT_EQ(r.marks, (std::vector<std::string>{"outer begins@4", "inner 0@5"}));
    EXPECT_FALSE(second.IsRunning());
    EXPECT_EQ(FramePool::BlocksInUse(), 0u);
}

TEST(Sequence, ManySequencesInterleaveInStartOrder)
{
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    std::vector<Runner*> runners;
    for (int i = 0; i < 3; ++i)
    {
        runners.push_back(&engine.CreateObject("r" + std::to_string(i)).AddComponent<Runner>());
    }
    struct Order : Component
    {
        std::vector<int>* out = nullptr;
        Sequence Tick(int id)
        {
            for (int k = 0; k < 2; ++k)
            {
                co_await NextFrame();
                out->push_back(id);
            }
        }
    };
    std::vector<int> order;
    Order& o = engine.CreateObject("o").AddComponent<Order>();
    o.out = &order;
    for (int id = 0; id < 3; ++id)
    {
        o.StartSequence(o.Tick(id));
    }
    harness.StepFrames(3);
    // Each frame resumes the waiting sequences in the order they were started, giving two full
    // rounds instead of 0, 0, 1, 1, 2, 2. The third frame adds nothing, as all have returned.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1, 2}));
}

} // namespace
} // namespace pv::test
