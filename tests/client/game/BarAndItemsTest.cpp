// The touch control with its slow motion, the desktop keys, the bar's items and their return sequences, the
// two-lasers split, missed items, and the bar's game-over and continue reactions.

#include "PlayFixture.h"

#include "client/game/ControlStick.h"
#include "client/game/Enemy.h"
#include "client/game/GameLayers.h"
#include "client/game/ShootingModuleController.h"
#include "engine/core/Animator.h"
#include "engine/core/TriggerContact.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/render/TrailRenderer.h"

using namespace game_test;

namespace
{
// World heights for touches, turned into screen points by Screen(): a touch at -3 steers the bar
// and ends the slow motion, while one at 3 does neither.
constexpr float kLowerHalfY = -3.0f;
constexpr float kUpperHalfY = 3.0f;
} // namespace

// Shared helpers for the bar's tests. They look the bar and the canvas up anew on each call and
// store nothing, so they stay usable when a test closes its scene and opens another.
class BarTest : public PlayTest
{
protected:
    float TimeScale() { return Engine().GetClock().GetTimeScale(); }
    bool GuideShown() { return Engine().Find("Canvas/SlowModeGuide") != nullptr; }
    bool StartHintShown() { return Engine().Find("Canvas/GuideText") != nullptr; }
    float BarX() { return Bar().GetTransform().GetPosition().x; }

    /// The bar catching an item of the tag, as its trigger area reports it.
    void Catch(const char* tag)
    {
        // The contact is built by hand and passed straight to the bar's handler, so a catch needs
        // no falling item and no physics step. Its effects can be checked before another frame
        // runs. The item is destroyed only after the handler returns, because the contact refers
        // to it.
        pv::SceneObject& item = Engine().CreateObject("CaughtItem");
        item.SetTag(tag);
        pv::TriggerContact contact;
        contact.other = item.GetRef();
        BarController().OnTriggerEnter(contact);
        item.Destroy();
    }
    bool Wide() { return BarController().isExtendItem; }
    bool Modules() { return BarController().isShootingModule; }
};

TEST_F(BarTest, LiftingTheFingerSlowsTheGameAndShowsTheGuideUntilTheLowerHalfIsTouched)
{
    // No finger has touched yet, and that alone must not count as a lifted finger: the slow motion
    // waits for a first touch.
    OpenEmpty();
    Frames(5);
    EXPECT_EQ(TimeScale(), 1.0f); // before the first touch
    EXPECT_FALSE(GuideShown());

    Input().InjectTouchDown(Screen({1.0f, kLowerHalfY}));
    Frames(12);
    EXPECT_EQ(TimeScale(), 1.0f);
    EXPECT_NEAR(BarX(), 1.0f, 0.01f); // the bar followed within 0.1 s
    EXPECT_TRUE(StartHintShown()) << "the start hint runs its course while the finger is down";
    Input().InjectTouchUp(Screen({1.0f, kLowerHalfY}));
    Frames(2);
    EXPECT_FLOAT_EQ(TimeScale(), ControlStick::kSlowMotionScale);
    EXPECT_TRUE(GuideShown());
    EXPECT_FALSE(StartHintShown()) << "one drag hint at a time: the start hint steps aside";

    // A touch in the upper half neither moves the bar nor ends the slow motion.
    Input().InjectTouchDown(Screen({-1.0f, kUpperHalfY}));
    Frames(20);
    EXPECT_FLOAT_EQ(TimeScale(), ControlStick::kSlowMotionScale);
    EXPECT_NEAR(BarX(), 1.0f, 0.01f);
    // The upper finger is lifted before the next touch, so the return to full speed can only come
    // from the lower half.
    Input().InjectTouchUp(Screen({-1.0f, kUpperHalfY}));
    Frames(2);

    Input().InjectTouchDown(Screen({-1.5f, kLowerHalfY}));
    Frames(2);
    EXPECT_EQ(TimeScale(), 1.0f);
    EXPECT_FALSE(GuideShown());
    EXPECT_FALSE(StartHintShown()) << "and does not come back";
}

TEST_F(BarTest, AStationaryTouchKeepsFullSpeedWithoutMovingTheBar)
{
    OpenEmpty();
    Input().InjectTouchDown(Screen({0.5f, kLowerHalfY}));
    // Gives the bar time to reach the finger, so that x is its resting place and any later change
    // would be drift.
    Frames(15);
    const float x = BarX();
    ASSERT_NEAR(x, 0.5f, 0.01f);
    // What keeps full speed is the finger being down, not its movement.
    Frames(60); // held still
    EXPECT_EQ(TimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(BarX(), x);
}

TEST_F(BarTest, HeldArrowKeysMoveTheBarAsAFingerAndReleasingSlowsTheGame)
{
    OpenEmpty();
    Input().InjectKeyDown(SDLK_RIGHT);
    Frames(30);
    EXPECT_GT(BarX(), 1.5f);
    EXPECT_EQ(TimeScale(), 1.0f);
    // No frame runs between this release and the next press, so a key is held in every frame until
    // the last release and the slow motion can only be seen there.
    Input().InjectKeyUp(SDLK_RIGHT);
    Input().InjectKeyDown(SDLK_a);
    Frames(30);
    EXPECT_LT(BarX(), 1.0f);
    Input().InjectKeyUp(SDLK_a);
    Frames(3);
    EXPECT_FLOAT_EQ(TimeScale(), ControlStick::kSlowMotionScale);
}

TEST_F(BarTest, ItemTimelinesFollowTheMostRecentReturnSequence)
{
    // One moment of a timeline: at counts seconds from its start, and wide and modules are the
    // states expected just after the catch, if there is one.
    struct Step
    {
        double at;
        const char* tag; // nullptr: only check
        bool wide;
        bool modules;
    };
    struct Timeline
    {
        const char* name;
        std::vector<Step> steps;
    };
    // The last two checks of each timeline sit 0.1 s either side of the expected end. In the
    // first, the catch at 3 does not move the end to 9: it stays at 0 + 6. In the second, the
    // catch at 4 does move it, from 6 to 4 + 6 = 10.
    const Timeline timelines[] = {
        // Modules at 0, the wide bar at 2 (modules off), modules again at 3: the first module sequence still
        // runs out at 6.
        {"modules-wide-modules",
         {{0.0, SwipeBarController::kShootingModuleTag.data(), false, true},
          {2.0, SwipeBarController::kExtendBarTag.data(), true, false},
          {3.0, SwipeBarController::kShootingModuleTag.data(), false, true},
          {5.9, nullptr, false, true},
          {6.1, nullptr, false, false}}},
        // Two wide-bar items 4 s apart: wide until 6 s after the second.
        {"wide-wide",
         {{0.0, SwipeBarController::kExtendBarTag.data(), true, false},
          {4.0, SwipeBarController::kExtendBarTag.data(), true, false},
          {9.9, nullptr, true, false},
          {10.1, nullptr, false, false}}},
    };
    for (const Timeline& timeline : timelines)
    {
        SCOPED_TRACE(timeline.name);
        // The round's state is static and outlives a scene, so each timeline clears it before
        // opening its own.
        ResetRoundState();
        OpenEmpty();
        const double start = Now();
        for (const Step& step : timeline.steps)
        {
            // Waits for what is left until an absolute moment, so the overshoot of one wait does
            // not add to the next.
            Seconds(start + step.at - Now());
            if (step.tag != nullptr)
                Catch(step.tag);
            EXPECT_EQ(Wide(), step.wide) << "at " << step.at;
            EXPECT_EQ(Modules(), step.modules) << "at " << step.at;
        }
        runner.reset();
    }
}

TEST_F(BarTest, TheWideBarWidensTheColliderAndAModuleCatchStopsItAtOnce)
{
    OpenEmpty();
    Frames(1);
    Catch(SwipeBarController::kShootingModuleTag.data());
    ShootingModuleController& modules = *BarController().shootingModuleCon;
    EXPECT_TRUE(modules.IsShooting());
    // No frame runs between this catch and the next check, so the shooting must stop inside the
    // handler itself.
    Catch(SwipeBarController::kExtendBarTag.data());
    EXPECT_FALSE(modules.IsShooting());
    EXPECT_TRUE(Bar().GetComponent<pv::Animator>()->GetBool(SwipeBarController::kExtendParameter));
    EXPECT_FLOAT_EQ(Bar().GetComponent<pv::CapsuleCollider>()->GetSize().x, 1.8f);
    // Just past the 6 s the wide bar lasts, so the collider is back from 1.8 to its usual 1.2.
    Seconds(6.1);
    EXPECT_FLOAT_EQ(Bar().GetComponent<pv::CapsuleCollider>()->GetSize().x, 1.2f);
}

TEST_F(BarTest, TwoLasersForEveryBouncedLaserSplitLeftAndRightAtLevelOne)
{
    OpenEmpty();
    std::vector<Laser*> bounced;
    for (float x : {-1.5f, 0.0f, 1.5f})
    {
        Laser& laser = FireLaser({x, 0.0f}, {0.6f, 2.9f});
        // Setting the layer by hand marks the laser as bounced without a real contact with the
        // bar.
        laser.GetObject().SetLayer(GameLayers::kBouncedLaser);
        bounced.push_back(&laser);
    }
    FireLaser({2.0f, 2.0f}); // not bounced: not split
    Frames(2);
    ASSERT_EQ(Pool().CountActive(), 4);
    Catch(SwipeBarController::kTwoLasersTag.data());
    // The three bounced lasers stay in play and each adds two: 4 + 3 * 2 = 10.
    EXPECT_EQ(Pool().CountActive(), 10);
    Frames(2); // drawn: launched
    // Sides are judged against the 0.6 sideways speed the bounced lasers were fired with, not
    // against zero, so a split laser counts as left even if it still drifts slightly right.
    int left = 0;
    int right = 0;
    for (const pv::Ref<pv::SceneObject>& pooled : Pool().poolingObjectsList)
    {
        const Laser* laser = pooled->GetComponent<Laser>();
        // Passes over resting pool objects, the three bounced lasers and the one that never
        // bounced, leaving the six new ones.
        if (!pooled->IsActiveInHierarchy() || pooled->GetLayer() != GameLayers::kSplitLaser)
            continue;
        EXPECT_EQ(pooled->GetTag(), Laser::kBouncedTag);
        EXPECT_EQ(laser->myLevel, LaserLevels::Level01);
        EXPECT_EQ(laser->myTrailRender->GetStartColor(), Laser::LevelColour(LaserLevels::Level01));
        EXPECT_NEAR(laser->GetNowVelocity().Length(), 3.0f, 1e-3f);
        (laser->GetNowVelocity().x < 0.6f ? left : right) += 1;
    }
    EXPECT_EQ(left, 3);
    EXPECT_EQ(right, 3);
}

TEST_F(BarTest, ATwoLasersItemWithNoBouncedLaserOnlyPlaysItsSound)
{
    OpenEmpty();
    FireLaser({1.0f, 1.0f});
    Frames(1);
    Catch(SwipeBarController::kTwoLasersTag.data());
    EXPECT_EQ(Pool().CountActive(), 1);
}

TEST_F(BarTest, AFallingItemIsCaughtByTheBarOrRemovedByTheCatchArea)
{
    OpenEmpty();
    // The item template is the enemies' drop.
    pv::SceneObject* enemy = Engine().Clone(Manager().gameObjectEnemy[0], {0.0f, 4.0f, 0.0f});
    // The drop is read from a live enemy, which is destroyed before any frame runs so that it
    // takes no part in the test.
    const pv::Template drop = enemy->GetComponent<Enemy>()->Items;
    enemy->Destroy();
    const auto dropItem = [&](float x) { return Engine().Clone(drop, {x, 0.0f, 0.0f})->GetRef(); };
    // The bar's collider is 1.2 wide, so from the centre it reaches 0.6 to each side: an item at
    // 2.3 falls past it.
    const pv::Ref<pv::SceneObject> missed = dropItem(2.3f);
    const pv::Ref<pv::SceneObject> caught = dropItem(0.0f);
    Seconds(2.5);
    // A reference tests false once its object is destroyed. Both items end that way, so only the
    // count below tells the caught one from the missed one.
    EXPECT_FALSE(missed);
    EXPECT_FALSE(caught);
    EXPECT_EQ(GameStats::itemsCaught, 1);
}

TEST_F(BarTest, TheBarVanishesAtAGameOverAndComesBackAfterAContinue)
{
    OpenEmpty();
    Frames(1);
    GameManager::isGameOver = true;
    Frames(1);
    EXPECT_FALSE(GameManager::isGameOver); // the bar has reacted
    // Only the collider and the look are switched off; the bar's own logic keeps running, which is
    // how it notices the continue later.
    EXPECT_FALSE(Bar().GetComponent<pv::CapsuleCollider>()->IsEnabled());
    EXPECT_FALSE(Bar().FindChild("Look")->IsActiveSelf());
    // The count stays at 1 for the rest of the test, which is why the second game over needs no
    // new continue to bring the bar back.
    GameManager::isGameContinuedCount = 1;
    Frames(1);
    EXPECT_TRUE(Bar().GetComponent<pv::CapsuleCollider>()->IsEnabled());
    EXPECT_TRUE(Bar().FindChild("Look")->IsActiveSelf());
    // After a continue a later game over hides the bar for one frame only.
    GameManager::isGameOver = true;
    Frames(1);
    EXPECT_FALSE(Bar().FindChild("Look")->IsActiveSelf());
    Frames(1);
    EXPECT_TRUE(Bar().FindChild("Look")->IsActiveSelf());
}
