/*
 * Checks how tweens carry positions, scales and colours to a target value, and how they end. The
 * fixture steps an engine in frames of 0.1 seconds, so a tween of 1.0 second takes ten frames.
 * Reaching the end, or a kill that asks for completion, sets the final value and runs the
 * callback. A plain kill, or destroying or deactivating the target, drops the tween silently and
 * leaves the value where it was. The pool test relies on this to reuse an object without old
 * tweens acting on it.
 */
#include "engine/core/ColorTarget.h"
#include "engine/core/Engine.h"
#include "engine/testing/TestHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pv::test
{
namespace
{

using testing::TestHarness;

// Stands in for a sprite: a component with a colour.
class Tinted : public Component, public ColorTarget
{
public:
    Color GetColor() const override { return m_color; }
    void SetColor(const Color& color) override { m_color = color; }

private:
    Color m_color{1, 1, 1, 1};
};

// Gives each test a new engine with one object "o". The order of the members matters: they are
// initialised top to bottom, and each reference below the harness reaches into the engine it owns.
class TweenFixture : public ::testing::Test
{
protected:
    TestHarness harness{{.frameTime = 0.1}};
    Engine& engine = harness.GetEngine();
    TweenManager& tweens = engine.GetTweens();
    SceneObject& object = engine.CreateObject("o");
};

TEST_F(TweenFixture, MoveUsesOutQuadByDefaultAndEndsExactlyOnTarget)
{
    bool done = false;
    tweens.MoveTo(object, {10, 0, 0}, 1.0f).OnComplete([&] { done = true; });
    harness.StepFrames(5);
    // Out-quad is t * (2 - t), so halfway in time x is already 10 * 0.75 = 7.5, where a linear
    // move would be at 5.
    EXPECT_NEAR(object.GetTransform().GetPosition().x, 10.0f * (0.5f * (2.0f - 0.5f)),
                1e-4f); // out-quad at 0.5
    EXPECT_FALSE(done);
    harness.StepFrames(5);
    // Compared exactly, so the last frame must land on the target itself and not merely close to
    // it.
    EXPECT_EQ(object.GetTransform().GetPosition(), (Vector3{10, 0, 0}));
    EXPECT_TRUE(done);
    EXPECT_EQ(tweens.GetActiveCount(), 0u);
}

TEST_F(TweenFixture, EasingDelayAndLocalMoves)
{
    SceneObject& child = object.CreateChild("child");
    // The parent's offset separates the two spaces: the local target (0, 4, 0) ends at (100, 4, 0)
    // in the world.
    object.GetTransform().SetLocalPosition({100, 0, 0});
    // Frames 1 and 2 are the delay and frames 3 to 6 the move, so after four frames it is half
    // done, at y = 2.
    tweens.MoveLocalTo(child, {0, 4, 0}, 0.4f).SetEase(Ease::Linear).SetDelay(0.2f);
    harness.StepFrames(2);
    EXPECT_EQ(child.GetTransform().GetLocalPosition(), (Vector3{0, 0, 0})) << "still in its delay";
    harness.StepFrames(2);
    EXPECT_NEAR(child.GetTransform().GetLocalPosition().y, 2.0f, 1e-4f);
    harness.StepFrames(2);
    EXPECT_EQ(child.GetTransform().GetPosition(), (Vector3{100, 4, 0}));
}

TEST_F(TweenFixture, GameClockTweenFreezesAtScaleZeroUnlessRealTime)
{
    SceneObject& other = engine.CreateObject("other");
    tweens.ScaleTo(object, {2, 2, 1}, 0.5f);
    tweens.ScaleTo(other, {2, 2, 1}, 0.5f).SetRealTime();
    // Set after both tweens have started: the game-clock one must stand still while the real-time
    // one finishes its 0.5 seconds in five frames.
    engine.GetClock().SetTimeScale(0.0f);
    harness.StepFrames(5);
    EXPECT_EQ(object.GetTransform().GetLocalScale(), Vector3::One());
    EXPECT_EQ(other.GetTransform().GetLocalScale(), (Vector3{2, 2, 1}));
}

TEST_F(TweenFixture, PunchScaleOscillatesAndReturnsToItsStart)
{
    object.GetTransform().SetLocalScale({1, 1, 1});
    tweens.PunchScale(object, {0.7f, 0.7f, 0}, 1.0f, 2, 0.3f);
    std::vector<float> xs;
    // One sample per frame over the whole second; the tenth is the end, where the scale must be
    // back at exactly 1.
    for (int i = 0; i < 10; ++i)
    {
        harness.StepFrames(1);
        xs.push_back(object.GetTransform().GetLocalScale().x);
    }
    EXPECT_GT(*std::max_element(xs.begin(), xs.end()), 1.3f) << "swings above the start";
    const float lowest = *std::min_element(xs.begin(), xs.end());
    EXPECT_LT(lowest, 1.0f) << "and, with elasticity, below it";
    // The downward swing is limited to the punch times the elasticity: 1 - 0.7 * 0.3 = 0.79, less
    // a small rounding margin.
    EXPECT_GT(lowest, 1.0f - 0.7f * 0.3f - 1e-4f) << "but no further than elasticity allows";
    EXPECT_EQ(object.GetTransform().GetLocalScale(), (Vector3{1, 1, 1}));
}

TEST_F(TweenFixture, FadeAndColourChangeTheTarget)
{
    Tinted& tint = object.AddComponent<Tinted>();
    tint.SetColor({1, 0, 0, 1});
    tweens.FadeTo(tint, 0.0f, 0.2f);
    harness.StepFrames(2);
    EXPECT_EQ(tint.GetColor(), (Color{1, 0, 0, 0})) << "fade keeps the colour";
    // Linear, so that red is at 0.5 after one of two frames; the default out-quad would leave it
    // at 0.25.
    tweens.ColorTo(tint, Color{0, 0, 0, 0}, 0.2f).SetEase(Ease::Linear);
    harness.StepFrames(1);
    EXPECT_NEAR(tint.GetColor().r, 0.5f, 1e-4f);
}

TEST_F(TweenFixture, KillTweensOfATargetStopsThemWithoutCallbacks)
{
    Tinted& tint = object.AddComponent<Tinted>();
    SceneObject& other = engine.CreateObject("other");
    int callbacks = 0;
    tweens.MoveTo(object, {5, 0, 0}, 1.0f).OnComplete([&] { ++callbacks; });
    tweens.FadeTo(tint, 0.0f, 1.0f).OnComplete([&] { ++callbacks; });
    const TweenHandle kept = tweens.MoveTo(other, {5, 0, 0}, 1.0f);
    harness.StepFrames(1);
    // Counts two, because the fade's target is a component of the object: killing by object
    // reaches its components as well as its transform.
    EXPECT_EQ(tweens.KillTweensOf(object), 2);
    const Vector3 frozen = object.GetTransform().GetPosition();
    // Twice the tweens' duration, so a survivor would have moved the object or called back by now.
    harness.StepFrames(20);
    EXPECT_EQ(object.GetTransform().GetPosition(), frozen);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(other.GetTransform().GetPosition(), (Vector3{5, 0, 0}));
    EXPECT_FALSE(kept.IsActive());

    // Only the transform tweens, leaving the colour.
    tweens.MoveTo(object, {1, 0, 0}, 1.0f);
    tweens.FadeTo(tint, 0.5f, 1.0f);
    EXPECT_EQ(tweens.KillTransformTweensOf(object), 1);
    EXPECT_EQ(tweens.KillTweensOf(tint), 1);

    // Kill with complete jumps to the end and calls back.
    const TweenHandle h = tweens.ScaleTo(object, {3, 3, 3}, 1.0f).OnComplete([&] { ++callbacks; });
    // Acts at once, without a frame being stepped.
    h.Kill(true);
    EXPECT_EQ(object.GetTransform().GetLocalScale(), (Vector3{3, 3, 3}));
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenFixture, TweenOfADestroyedObjectEndsQuietly)
{
    int callbacks = 0;
    Tinted& tint = engine.CreateObject("t").AddComponent<Tinted>();
    tweens.MoveTo(object, {5, 0, 0}, 0.3f).OnComplete([&] { ++callbacks; });
    tweens.FadeTo(tint, 0.0f, 0.3f).OnComplete([&] { ++callbacks; });
    // Covers both ways a target can go: a whole object here, and just the component of another
    // object on the next line.
    object.Destroy();
    engine.Destroy(tint);
    harness.StepFrames(5);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(tweens.GetActiveCount(), 0u);
}

TEST_F(TweenFixture, CallbackMayStartTheNextTween)
{
    int legs = 0;
    // A std::function because the lambda has to name itself. Callbacks hold it by reference, so it
    // must outlive the frames stepped below.
    std::function<void()> leg = [&]
    {
        // The first move ends with legs = 1 and starts the one to x = 1, the next starts the one
        // to x = 2, and the third call starts nothing.
        if (++legs < 3)
        {
            tweens.MoveTo(object, {static_cast<float>(legs), 0, 0}, 0.1f).OnComplete([&] { leg(); });
        }
    };
    tweens.MoveTo(object, {0, 1, 0}, 0.1f).OnComplete([&] { leg(); });
    harness.StepFrames(10);
    EXPECT_EQ(legs, 3);
    EXPECT_EQ(object.GetTransform().GetPosition(), (Vector3{2, 0, 0}));
}

// A pool in the manner of the game's laser pool: objects made once, handed out active, given back with
// their scale restored and deactivated.
class Pool
{
public:
    // Items begin inactive, which is how Take recognises a free one. The pool keeps plain pointers
    // to objects created through the engine.
    explicit Pool(Engine& engine)
    {
        for (int i = 0; i < 2; ++i)
        {
            SceneObject& item = engine.CreateObject("pooled");
            item.CreateChild("look").AddComponent<Tinted>();
            item.SetActive(false);
            m_items.push_back(&item);
        }
    }
    // Hands out the first inactive item, so an item given back at the front is the next one taken.
    // With none free it returns the first item, still in use.
    SceneObject& Take()
    {
        for (SceneObject* item : m_items)
        {
            if (!item->IsActiveSelf())
            {
                item->SetActive(true);
                return *item;
            }
        }
        return *m_items.front();
    }
    // Only the item's own scale is restored; a child's position and colour stay as they were.
    static void GiveBack(SceneObject& item)
    {
        item.GetTransform().SetLocalScale(Vector3::One());
        item.SetActive(false);
    }

private:
    std::vector<SceneObject*> m_items;
};

TEST_F(TweenFixture, DeactivationEndsTheTweensOfTheSubtreeSoAPooledObjectComesBackClean)
{
    Pool pool(engine);
    SceneObject& laser = pool.Take();
    SceneObject& look = *laser.FindChild("look");
    Tinted& tint = *look.GetComponent<Tinted>();
    int callbacks = 0;
    // The three tweens cover the item's transform, its child's transform and a component on the
    // child, so ending them has to reach the whole subtree.
    tweens.ScaleTo(laser, Vector3{1.1f, 1.1f, 1.0f}, 0.5f).OnComplete([&] { ++callbacks; }); // level-up
    tweens.MoveLocalTo(look, {0, 1, 0}, 0.5f).OnComplete([&] { ++callbacks; });
    tweens.FadeTo(tint, 0.0f, 0.5f).OnComplete([&] { ++callbacks; });
    const TweenHandle unrelated = tweens.MoveTo(object, {5, 0, 0}, 0.5f);
    harness.StepFrames(2);
    ASSERT_GT(laser.GetTransform().GetLocalScale().x, 1.0f);

    Pool::GiveBack(laser); // mid tween
    EXPECT_EQ(tweens.GetActiveCount(), 1u) << "only the tween of the object still in play runs on";
    harness.StepFrames(10);
    EXPECT_EQ(callbacks, 0) << "ended tweens do not complete";
    EXPECT_FALSE(unrelated.IsActive());
    EXPECT_EQ(object.GetTransform().GetPosition(), (Vector3{5, 0, 0})) << "other objects' tweens run on";

    SceneObject& again = pool.Take();
    ASSERT_EQ(&again, &laser);
    harness.StepFrames(10);
    EXPECT_EQ(again.GetTransform().GetLocalScale(), Vector3::One()) << "no stale level-up tween";
    // Taken as found, since the ended tweens left the child partway; the check is that nothing
    // moves it further.
    const Vector3 lookAt = look.GetTransform().GetLocalPosition();
    const float alpha = tint.GetColor().a;
    harness.StepFrames(5);
    EXPECT_EQ(look.GetTransform().GetLocalPosition(), lookAt);
    EXPECT_EQ(tint.GetColor().a, alpha);

    // A tween started while the object is inactive runs, until the next deactivation ends it.
    Pool::GiveBack(again);
    tweens.ScaleTo(again, {2, 2, 1}, 0.2f);
    harness.StepFrames(3);
    EXPECT_EQ(again.GetTransform().GetLocalScale(), (Vector3{2, 2, 1}));
}

TEST(Ease, CurvesStartAtZeroAndEndAtOne)
{
    // Back and elastic curves may leave the 0 to 1 range in between, so only the two ends are
    // common to them all.
    for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                   Ease::InOutCubic, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::InBack,
                   Ease::OutBack, Ease::OutElastic, Ease::OutBounce})
    {
        EXPECT_NEAR(Evaluate(e, 0.0f), 0.0f, 1e-5f) << static_cast<int>(e);
        EXPECT_NEAR(Evaluate(e, 1.0f), 1.0f, 1e-5f) << static_cast<int>(e);
    }
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
    // The first half of this curve is 2 * t * t, so 0.25 gives 0.125.
    EXPECT_FLOAT_EQ(Evaluate(Ease::InOutQuad, 0.25f), 0.125f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 2.0f), 1.0f) << "progress is clamped";
}

} // namespace
} // namespace pv::test
