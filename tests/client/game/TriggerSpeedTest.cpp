// Triggers are tested on the poses at the end of each physics step only (PhysicsWorld::TriggerSpeedLimit):
// every collider of the play scene that has to meet a trigger must move less per step than the two take to
// cross each other. Sizes are read off the live scene, speeds from the game's own constants, on a tall
// phone, the design screen and a tablet (their screen adaption scales objects differently).
#include "client/game/Brick.h"
#include "client/game/Enemy.h"
#include "client/game/GameManager.h"
#include "client/game/ItemsController.h"
#include "client/game/Laser.h"
#include "client/game/LaserShootingController.h"
#include "client/game/ShootingModuleController.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/client/game/PlayFixture.h"

#include <algorithm>
#include <cmath>

using namespace game_test;

namespace
{
/// The smaller of an object's world scale factors in the plane.
float WorldScale(const pv::SceneObject& object)
{
    const pv::Vector3 scale = object.GetTransform().GetLossyScale();
    return std::min(std::abs(scale.x), std::abs(scale.y));
}

float CircleRadius(const pv::SceneObject& object)
{
    const auto* circle = object.GetComponent<pv::CircleCollider>();
    return circle != nullptr ? circle->GetRadius() * WorldScale(object) : 0.0f;
}

/// Half the height of the object's box or capsule in world units.
float HalfHeight(const pv::SceneObject& object)
{
    if (const auto* box = object.GetComponent<pv::BoxCollider>())
        return 0.5f * box->GetSize().y * WorldScale(object);
    if (const auto* capsule = object.GetComponent<pv::CapsuleCollider>())
        return 0.5f * capsule->GetSize().y * WorldScale(object);
    return 0.0f;
}

float FastestLaser()
{
    float speed = Laser::kLaunchSpeed;
    for (int level = 1; level <= 5; ++level)
        speed += Laser::LevelSpeedStep(static_cast<LaserLevels>(level));
    return speed;
}
} // namespace

TEST_F(PlayTest, CollidersThatMustMeetATriggerStayUnderTheTriggerSpeedLimit)
{
    struct Screen
    {
        int width;
        int height;
    };
    for (const Screen screen : {Screen{1080, 2400}, Screen{450, 800}, Screen{768, 1024}})
    {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        runner.reset();
        ResetRoundState();
        Open("Challenge", screen.width, screen.height);
        Manager().patternData = Pattern({{1, 3, 3}});
        ASSERT_TRUE(
            Until([&] { return Engine().FindObjectOfType<Enemy>() && Engine().FindObjectOfType<Brick>(); }));
        const float step = Engine().GetClock().GetFixedDeltaTime();
        const auto limit = [step](float movingHalfExtent, float triggerHalfExtent)
        { return pv::PhysicsWorld::TriggerSpeedLimit(movingHalfExtent, 2.0f * triggerHalfExtent, step); };

        pv::SceneObject& enemy = Engine().FindObjectOfType<Enemy>()->GetObject();
        pv::SceneObject& brick = Engine().FindObjectOfType<Brick>()->GetObject();
        const float enemyRadius = CircleRadius(enemy);
        const float laserItemRadius = Brick::kLaserItemRadius * WorldScale(brick);
        ASSERT_GT(enemyRadius, 0.0f);

        // Bounced and split lasers enter enemies and laser items.
        const float laserRadius = CircleRadius(FireLaser({0.0f, 0.0f}).GetObject());
        ASSERT_GT(laserRadius, 0.0f);
        EXPECT_LT(FastestLaser(), limit(laserRadius, enemyRadius)) << "laser against an enemy";
        EXPECT_LT(FastestLaser(), limit(laserRadius, laserItemRadius)) << "laser against a laser item";

        // Module shots fly up into enemies and laser items.
        const ShootingModuleController* modules = Engine().FindObjectOfType<ShootingModuleController>();
        ASSERT_NE(modules, nullptr);
        pv::SceneObject* shot = Engine().Clone(modules->ShootableLaser, {0.0f, -20.0f, 0.0f}, 0.0f);
        ASSERT_NE(shot, nullptr);
        GameManager::ResizeObjectByScale(*shot);
        const float shotHalfLength = HalfHeight(*shot);
        ASSERT_GT(shotHalfLength, 0.0f);
        EXPECT_LT(LaserShootingController::kDefaultSpeed, limit(shotHalfLength, enemyRadius)) << "shot/enemy";
        EXPECT_LT(LaserShootingController::kDefaultSpeed, limit(shotHalfLength, laserItemRadius))
            << "shot/item";

        // Items fall onto the bar or into the catch area.
        pv::SceneObject* item =
            Engine().Clone(enemy.GetComponent<Enemy>()->Items, {0.0f, -20.0f, 0.0f}, 0.0f);
        ASSERT_NE(item, nullptr);
        const float itemRadius = CircleRadius(*item);
        const float itemSpeed = item->GetComponent<ItemsController>()->speed;
        ASSERT_GT(itemRadius, 0.0f);
        const float barHalf = HalfHeight(Bar());
        const float catchHalf = HalfHeight(*Engine().Find("Field/Bottom/CatchArea"));
        ASSERT_GT(barHalf, 0.0f);
        ASSERT_GT(catchHalf, 0.0f);
        EXPECT_LT(itemSpeed, limit(itemRadius, barHalf)) << "item against the bar";
        EXPECT_LT(itemSpeed, limit(itemRadius, catchHalf)) << "item against the catch area";

        // Rows march onto the game-over line, eased: at most twice their mean speed.
        const float rowSpeed = 2.0f * std::abs(GameManager::fDistanceY) / GameManager::movingDuration;
        const float lineHalf = HalfHeight(*Engine().Find("Field/GameOverLine"));
        ASSERT_GT(lineHalf, 0.0f);
        ASSERT_GT(rowSpeed, 0.0f);
        EXPECT_LT(rowSpeed, limit(HalfHeight(brick), lineHalf)) << "brick against the line";
        EXPECT_LT(rowSpeed, limit(enemyRadius, lineHalf)) << "enemy against the line";
        EXPECT_LT(rowSpeed, limit(laserItemRadius, lineHalf)) << "laser item against the line";
    }
}
