// Lasers and their pool: launch, the speed held per level, the bar bounce by the contact point, the stuck
// test, give-back, layers, and the pool's growth.

#include "PlayFixture.h"

#include "client/game/GameLayers.h"
#include "engine/core/Collision.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/TrailRenderer.h"

#include <cmath>

using namespace game_test;

namespace
{
float Speed(const Laser& laser)
{
    return laser.GetNowVelocity().Length();
}

pv::Vector3 Scale(const Laser& laser)
{
    return laser.GetTransform().GetLocalScale();
}
} // namespace

// FireLaser leaves the body at zero velocity when no start velocity is given, so the (0, -3) read
// below can only come from the launch, which waits for the laser to be seen for the first time.
TEST_F(PlayTest, AFiredLaserLaunchesAtItsFirstDrawAndFallsStraightDownAtThree)
{
    OpenEmpty();
    Laser& laser = FireLaser({1.0f, 2.0f});
    EXPECT_FALSE(laser.isVisible);
    Frames(1); // drawn (visibility worked out even without drawing): launched
    EXPECT_TRUE(laser.isVisible);
    // Ten more frames show that the launch speed is held, not only set once.
    Frames(10);
    EXPECT_TRUE(laser.GetObject().IsActiveInHierarchy());
    EXPECT_FLOAT_EQ(laser.GetNowVelocity().x, 0.0f);
    EXPECT_NEAR(laser.GetNowVelocity().y, -3.0f, 1e-4f);
    EXPECT_EQ(laser.myLevel, LaserLevels::Level00);
    EXPECT_EQ(laser.GetObject().GetLayer(), GameLayers::kLaser);
}

// The speed trails the level by one contact: after contact 1 the level is 1 but the speed is still
// the launch speed of 3.0, and 4.0 comes with contact 2. From contact 5 on, both level and speed
// stay at their top values.
TEST_F(PlayTest, EachBarContactLevelsUpScoresAndHoldsThePreviousLevelsSpeed)
{
    OpenEmpty();
    Laser& laser = FireLaser({0.0f, 0.0f});
    // Contacts at the bar's centre send it straight up; the top wall sends it back down.
    const float expected[] = {3.0f, 4.0f, 4.8f, 5.4f, 5.8f, 5.8f, 5.8f};
    for (int contact = 1; contact <= 7; ++contact)
    {
        SCOPED_TRACE(contact);
        ASSERT_TRUE(Until([&] { return GameStats::laserBarContacts == contact; }));
        // Reading a few frames after the contact checks the speed the laser keeps, not a value
        // that lasts for one step.
        Frames(3);
        EXPECT_NEAR(Speed(laser), expected[contact - 1], 1e-3f);
        EXPECT_EQ(LevelValue(laser.myLevel), std::min(contact, 5));
        // The laser must turn at the top wall before the next pass waits for another bar contact.
        ASSERT_TRUE(Until([&] { return laser.GetNowVelocity().y < 0.0f; }));
    }
    EXPECT_EQ(laser.GetObject().GetTag(), Laser::kBouncedTag);
    EXPECT_EQ(laser.GetObject().GetLayer(), GameLayers::kBouncedLaser);
    // Each contact scores the level it has just reached, 25 points for the seven, and all of them
    // must also be counted as points of bounced lasers.
    EXPECT_EQ(ScoreManager::totalScore, 1 + 2 + 3 + 4 + 5 + 5 + 5);
    EXPECT_EQ(ScoreManager::bouncedLaser, ScoreManager::totalScore);
}

TEST_F(PlayTest, TheBounceAngleDependsOnlyOnWhereTheLaserMeetsTheBar)
{
    // Offsets from the bar's centre (world units, on the bar's flat top) against incoming angles from
    // the vertical: the outgoing angle is atan(offset / width x 3) whatever the incoming direction.
    constexpr float kPi = 3.14159265f;
    // The laser's centre is 0.11 + 0.075 = 0.185 above the bar's centre when the two touch, so
    // aiming the centre at that height makes the contact fall at the wanted offset.
    constexpr float kContactAbove = 0.11f + 0.075f; // bar half height + laser radius
    const float offsets[] = {0.0f, 0.15f, 0.3f, 0.45f};
    const float incoming[] = {0.0f, 30.0f, 60.0f};
    OpenEmpty();
    const pv::Vector3 bar = Bar().GetTransform().GetPosition();
    for (const float offset : offsets)
    {
        for (const float degrees : incoming)
        {
            SCOPED_TRACE(testing::Message() << "offset " << offset << ", incoming " << degrees);
            const float a = degrees * kPi / 180.0f;
            // Unit direction of travel, measured from straight down: 0 degrees gives (0, -1), 30
            // degrees gives (0.5, -0.866), moving right as it falls.
            const pv::Vector2 along{std::sin(a), -std::cos(a)};
            const pv::Vector2 contact{bar.x + offset, bar.y + kContactAbove};
            // Start 1.3 units back along the path; every laser meets the bar on its own.
            const int contacts = GameStats::laserBarContacts;
            Laser& laser = FireLaser(contact - along * 1.3f, along * Laser::kLaunchSpeed);
            // The counter runs on through all twelve lasers, so the wait is for one more than the
            // count taken before this shot.
            ASSERT_TRUE(Until([&] { return GameStats::laserBarContacts == contacts + 1; }, 600));
            // For an offset of 0.3 this is atan(0.3 / 1.2 x 3) = atan(0.75), about 36.9 degrees to
            // the right of vertical.
            const float expected = std::atan(offset / 1.2f * 3.0f) * 180.0f / kPi;
            // With x passed before y, atan2 measures from the upward vertical, positive to the
            // right, which is the same convention as the expected angle.
            const float got = std::atan2(laser.storedVelocity.x, laser.storedVelocity.y) * 180.0f / kPi;
            EXPECT_NEAR(got, expected, 0.1f);
            // Given back at once, so this laser cannot come down again and add a contact to the
            // next one's count.
            laser.InActiveGameObject();
            Frames(1);
        }
    }
}

// Only the horizontal distance counts: the first case has heights of 5 and -4 and still gives 0.
// The others are (1.6 - 1.0) / 1.2 x 3 = 1.5 and its mirror image, so the sign tells the side.
TEST(LaserRulesTest, HitFactorIsTheOffsetOverTheWidthTimesThree)
{
    EXPECT_FLOAT_EQ(Laser::HitFactor({1.0f, 5.0f}, {1.0f, -4.0f}, 1.2f), 0.0f);
    EXPECT_FLOAT_EQ(Laser::HitFactor({1.6f, 0.0f}, {1.0f, 0.0f}, 1.2f), 1.5f);
    EXPECT_FLOAT_EQ(Laser::HitFactor({0.4f, 0.0f}, {1.0f, 0.0f}, 1.2f), -1.5f);
}

TEST_F(PlayTest, ThreeLikeContactsAtOneHeightSendTheLaserDown)
{
    OpenEmpty();
    // A purely sideways start is the case the stuck test exists for: the laser would run between
    // the side walls without ever coming down.
    Laser& laser = FireLaser({0.0f, 1.0f}, {3.0f, 0.0f});
    Frames(1);
    pv::SceneObject& wall = *Engine().Find("Field/LeftWall");
    pv::Collision hit;
    hit.other = wall.GetRef();
    // The handler is called by hand with no frame between the calls, so the height is exactly the
    // same at each contact. Two are tolerated and the third acts.
    laser.OnCollisionEnter(hit);
    laser.OnCollisionEnter(hit);
    EXPECT_FLOAT_EQ(laser.GetNowVelocity().y, 0.0f);
    laser.OnCollisionEnter(hit);
    const pv::Vector2 v = laser.GetNowVelocity();
    // The way out is three parts sideways to one part down, both scaled by the laser's speed. The
    // counter starts again from 0.
    EXPECT_FLOAT_EQ(v.x, 3.0f * laser.speed);
    EXPECT_FLOAT_EQ(v.y, -laser.speed);
    EXPECT_EQ(laser.hitCounter, 0);
}

TEST_F(PlayTest, TheTwentyFirstLaserGrowsThePoolAndLogsOnce)
{
    OpenEmpty();
    ASSERT_EQ(Pool().poolingObjectsList.size(), 20u);
    // No frame is stepped in this test, so none of the lasers, placed from x = -2.0 to 1.8, can
    // leave the screen and free a place. Using all twenty is not yet over the limit, hence no log
    // line.
    for (int i = 0; i < 20; ++i)
        FireLaser({-2.0f + 0.2f * static_cast<float>(i), 2.0f});
    EXPECT_FALSE(pv::Log::Contains("최대 값 초과"));
    FireLaser({0.0f, 1.0f});
    EXPECT_EQ(Pool().poolingObjectsList.size(), 21u);
    EXPECT_EQ(Pool().CountActive(), 21);
    int lines = 0;
    // The whole line is compared, including the 20, which is the size before the pool grew.
    for (const std::string& line : pv::Log::GetRecentLines())
        lines += line == "ERROR - 레이저 수가 최대 값 초과 : 20" ? 1 : 0;
    EXPECT_EQ(lines, 1);
}

TEST_F(PlayTest, ALaserThatLeavesTheScreenGoesBackToThePool)
{
    OpenEmpty();
    Laser& laser = FireLaser({2.4f, 0.0f}); // misses the bar at the centre
    // Falling off the screen is what deactivates the object; what the laser gathered in flight
    // must then be back at its starting state for the next user.
    ASSERT_TRUE(Until([&] { return !laser.GetObject().IsActiveSelf(); }, 300));
    EXPECT_FALSE(laser.isVisible);
    EXPECT_EQ(laser.startVel, pv::Vector2{});
    EXPECT_EQ(laser.GetObject().GetLayer(), GameLayers::kLaser);
    EXPECT_EQ(laser.myTrailRender->GetPointCount(), 0);
    // The next request reuses it.
    pv::SceneObject* again = Pool().UseAPooledObject({0.0f, 0.0f, 0.0f}, 0.0f);
    // The other pooled lasers are idle too, so getting this very object back shows that the
    // request takes the first free one in the list.
    EXPECT_EQ(again, &laser.GetObject());
}

TEST_F(PlayTest, ALaserGivenBackDuringItsLevelUpComesBackAtItsCreationScale)
{
    OpenEmpty();
    Laser& laser = FireLaser({0.0f, -2.0f});
    const pv::Vector3 created = Scale(laser);
    ASSERT_TRUE(Until([] { return GameStats::laserBarContacts == 1; }));
    // Guards the test itself: unless a tween is still running here, the give-back would not
    // interrupt any growth.
    EXPECT_GT(Engine().GetTweens().GetActiveCount(), 0u);
    laser.InActiveGameObject(); // in the middle of the 0.1 s growth
    FireLaser({0.0f, 0.0f});
    // Longer than the 0.1 s growth, so a tween left over from the first life would show in the
    // scale. At 3 units per second the laser falls only about 0.9 units, too little to reach the
    // bar and level up again.
    Seconds(0.3);
    EXPECT_EQ(&laser.GetObject(), Pool().poolingObjectsList[0].Get());
    EXPECT_FLOAT_EQ(Scale(laser).x, created.x);
    EXPECT_FLOAT_EQ(Scale(laser).y, created.y);
}

TEST_F(PlayTest, OnATallScreenEveryLifeOfALaserIsShrunk)
{
    Open("Challenge", 450, 900);
    Manager().patternData = Pattern({{1, 0, 0}});
    Frames(1);
    // 900 is 1.125 times the usual height of 800, which gives a scale of 0.875. Each life must
    // start at that same value; shrinking the reused object again would give a smaller one every
    // time.
    const float shrunk = 1.0f + (1.0f - 1.125f);
    for (int life = 0; life < 3; ++life)
    {
        SCOPED_TRACE(life);
        Laser& laser = FireLaser({2.4f, 0.0f});
        EXPECT_FLOAT_EQ(Scale(laser).x, shrunk);
        ASSERT_TRUE(Until([&] { return !laser.GetObject().IsActiveSelf(); }, 300));
    }
}

TEST_F(PlayTest, AnUnbouncedLaserPassesThroughBricksAndABouncedOneBouncesOffThem)
{
    OpenEmpty();
    pv::SceneObject& block = Engine().CreateObject("Block");
    // With a height of 0.5 around y = 0, the block's top is at 0.25, the line the bounced laser
    // must be above at the end.
    block.GetTransform().SetPosition({1.5f, 0.0f, 0.0f});
    block.SetLayer(GameLayers::kBrick);
    block.AddComponent<pv::BoxCollider>(pv::Vector2{0.8f, 0.5f});

    Laser& falling = FireLaser({1.5f, 1.5f});
    // One second at speed 3 carries the laser from 1.5 to about -1.5 if nothing stops it.
    Seconds(1.0);
    EXPECT_LT(falling.GetTransform().GetPosition().y, -0.5f); // fell straight through
    EXPECT_LT(falling.GetNowVelocity().y, 0.0f);

    Laser& bounced = FireLaser({1.5f, 1.5f}, {0.0f, -3.0f});
    // The layer is set by hand in place of a bar contact, so the layer alone decides whether the
    // brick is hit.
    bounced.GetObject().SetLayer(GameLayers::kBouncedLaser);
    Seconds(1.0);
    EXPECT_GT(bounced.GetTransform().GetPosition().y, 0.25f); // came back up off the top of the block
    EXPECT_GT(bounced.GetNowVelocity().y, 0.0f);
}
