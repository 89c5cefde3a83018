// Bricks, enemies, laser items with their turrets, and the bar's shooting modules.

#include "PlayFixture.h"

#include "client/game/Brick.h"
#include "client/game/Enemy.h"
#include "client/game/GameLayers.h"
#include "client/game/ShootingModuleController.h"
#include "client/game/TurretLaserController.h"
#include "engine/core/Collision.h"
#include "engine/core/TriggerContact.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"

#include <map>

using namespace game_test;

// Checks how bricks, enemies, laser items and the bar's shooting modules behave, with objects
// cloned from the game manager's templates into an empty play scene. Many hits are tagged objects
// passed straight to a collision or trigger handler, so the result can be read at once; other
// tests send lasers or a blast through real physics. A brick's number comes from a static block
// counter, which has to be set before the brick is cloned. Scores, breaks, kills and shots are
// read from static counters, so a test that opens several scenes resets them for each.
class BlocksTest : public PlayTest
{
protected:
    /// A brick of the common template placed like a spawned one, for a row number; started.
    Brick& PlaceBrick(pv::Vector2 at, std::int32_t row, std::int32_t dropEvery = 0)
    {
        GameManager::blockCounter = row;
        pv::SceneObject* object = Engine().Clone(Manager().gameObjectBrick[0], {at.x, at.y, 0.0f});
        GameManager::ResizeObjectByDistance(*object);
        Brick& brick = *object->GetComponent<Brick>();
        // Set before the first frame: every n-th broken brick turns into a laser item, and 0 turns
        // that off.
        brick.itemDropNumber = dropEvery;
        Frames(1);
        return brick;
    }
    // No frame is stepped here, unlike in PlaceBrick, so a caller can read the clock before the
    // enemy has run; the others step their own.
    Enemy& PlaceEnemy(pv::Vector2 at, std::int32_t dropEvery = 0)
    {
        pv::SceneObject* object = Engine().Clone(Manager().gameObjectEnemy[0], {at.x, at.y, 0.0f});
        GameManager::ResizeObjectByDistance(*object);
        Enemy& enemy = *object->GetComponent<Enemy>();
        enemy.itemDropNumber = dropEvery;
        return enemy;
    }
    /// A tagged object standing for something that hits (a shot, a beam, a bomb).
    pv::SceneObject& Hitter(const char* tag)
    {
        // It has no collider, so physics never reports it; it hits only when a test passes it to
        // Collide or Enter.
        pv::SceneObject& object = Engine().CreateObject(tag);
        object.SetTag(tag);
        return object;
    }
    static void Collide(Brick& brick, pv::SceneObject& other)
    {
        pv::Collision hit;
        hit.other = other.GetRef();
        brick.OnCollisionEnter(hit);
    }
    template <class T>
    static void Enter(T& target, pv::SceneObject& other)
    {
        pv::TriggerContact contact;
        contact.other = other.GetRef();
        target.OnTriggerEnter(contact);
    }
    static std::string Label(const Brick& brick) { return brick.textBox->GetText(); }
};

TEST_F(BlocksTest, ABrickOfRow37BreaksAtThe37thModuleShotOrThe8thLevel5Hit)
{
    OpenEmpty();
    Brick& byShots = PlaceBrick({-1.5f, 1.0f}, 37);
    EXPECT_EQ(Label(byShots), "37");
    pv::SceneObject& shot = Hitter("LaserModule");
    // Each shot takes one off: 36 shots bring 37 down to 1, and the next one reaches 0 and breaks
    // the brick.
    for (int i = 0; i < 36; ++i)
        Collide(byShots, shot);
    EXPECT_FALSE(byShots.IsBroken());
    EXPECT_EQ(Label(byShots), "1");
    Collide(byShots, shot);
    EXPECT_TRUE(byShots.IsBroken());

    Brick& byLaser = PlaceBrick({1.5f, 1.0f}, 37);
    Laser& laser = FireLaser({1.5f, -2.0f});
    laser.GetObject().SetTag(Laser::kBouncedTag);
    laser.myLevel = LaserLevels::Level05;
    // A level 5 laser takes five off: seven hits leave 37 - 35 = 2, and the eighth gives -3. The
    // number is not clamped, so a laser must break a brick below zero as well as at it.
    for (int i = 0; i < 7; ++i)
        Collide(byLaser, laser.GetObject());
    EXPECT_FALSE(byLaser.IsBroken());
    Collide(byLaser, laser.GetObject());
    EXPECT_TRUE(byLaser.IsBroken());
    EXPECT_EQ(byLaser.myNumber, -3);
    EXPECT_EQ(GameManager::destroyedBricks, 2);
}

TEST_F(BlocksTest, ALevelZeroLaserFlashesABrickAndLeavesItsNumber)
{
    OpenEmpty();
    Brick& brick = PlaceBrick({0.0f, 1.0f}, 3);
    // The level stays as FireLaser leaves it, so this hit takes nothing off the number.
    Laser& laser = FireLaser({0.0f, -2.0f});
    laser.GetObject().SetTag(Laser::kBouncedTag);
    const std::size_t children = brick.GetObject().GetChildCount();
    Collide(brick, laser.GetObject());
    EXPECT_EQ(brick.myNumber, 3);
    EXPECT_EQ(brick.GetObject().GetChildCount(), children + 1); // the flash copy
}

TEST_F(BlocksTest, AboutOneInFiveBricksOfRow40ShowsAFourth)
{
    OpenWithPattern(Pattern(std::vector<std::array<std::int32_t, 3>>(40, {40, 0, 7})));
    GameManager::createTime = 0.25f;
    WithoutGameOverLine();
    // Keyed by index and generation, so a later brick that reuses a freed slot is still counted as
    // a brick of its own.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> labels;
    ASSERT_TRUE(Until(
        [&]
        {
            std::vector<Brick*> bricks;
            Engine().FindObjectsOfType(bricks);
            for (Brick* brick : bricks)
            {
                // A brick that has not started may not show its final label yet; it is picked up
                // in a later frame.
                if (brick->HasStarted())
                {
                    const pv::HandleId id = brick->GetObject().GetRef().GetId();
                    // Runs on every frame, but emplace keeps the first entry, so a brick counts
                    // once, and one removed before the fortieth row is still counted.
                    labels.emplace(std::pair{id.index, id.generation}, Label(*brick));
                }
            }
            return GameStats::rowsSpawned >= 40;
        }));
    int tenths = 0;
    for (const auto& [id, label] : labels)
    {
        EXPECT_TRUE(label == "4" || label == "40") << label;
        tenths += label == "4" ? 1 : 0;
    }
    ASSERT_GT(labels.size(), 250u);
    // For an expected share of 0.2, the standard deviation over 250 bricks is about 0.025, so
    // limits 0.07 either side leave nearly three deviations for chance.
    const double share = static_cast<double>(tenths) / static_cast<double>(labels.size());
    EXPECT_GT(share, 0.13);
    EXPECT_LT(share, 0.27);
}

TEST_F(BlocksTest, EveryTenthBrokenBrickBecomesALaserItemAndNoneWithZero)
{
    for (const std::int32_t every : {10, 0})
    {
        SCOPED_TRACE(every);
        // The count of broken bricks carries over between scenes; without a reset the second pass
        // would not begin at its first brick.
        ResetRoundState();
        OpenEmpty();
        pv::SceneObject& bomb = Hitter("Bomb");
        std::vector<std::int32_t> laserItems;
        for (int n = 1; n <= 20; ++n)
        {
            Brick& brick = PlaceBrick({0.0f, 0.0f}, 5, every);
            Enter(brick, bomb);
            if (brick.GetObject().CompareTag("LaserItem"))
                laserItems.push_back(n);
        }
        if (every == 10)
            EXPECT_EQ(laserItems, (std::vector<std::int32_t>{10, 20}));
        else
            EXPECT_TRUE(laserItems.empty());
        // This counter holds points, not bricks: 100 for each break, including the breaks that
        // became laser items.
        EXPECT_EQ(ScoreManager::breakedBricks, 20 * 100);
        runner.reset();
    }
}

TEST_F(BlocksTest, ALaserItemFiresItsTurretWhenABouncedLaserTouchesItAndVanishesAtItsThirdStep)
{
    OpenEmpty();
    // With a drop on every break, this first brick is certain to become a laser item.
    Brick& brick = PlaceBrick({0.0f, 2.0f}, 1, 1);
    const double start = Now();
    Enter(brick, Hitter("Bomb"));
    ASSERT_TRUE(brick.IsLaserItem());
    EXPECT_EQ(brick.GetObject().GetLayer(), GameLayers::kLaserItem);
    // The solid box gives way to a trigger circle, so a laser sets the item off without a solid
    // collision.
    EXPECT_FALSE(brick.GetObject().GetComponent<pv::BoxCollider>()->IsEnabled());
    EXPECT_TRUE(brick.GetObject().GetComponent<pv::CircleCollider>()->IsTrigger());

    // A bounced laser flying up into the item through real physics.
    Laser& laser = FireLaser({0.0f, 0.5f}, {0.0f, 3.0f});
    laser.GetObject().SetTag(Laser::kBouncedTag);
    laser.GetObject().SetLayer(GameLayers::kBouncedLaser);
    TurretLaserController& turret = *brick.Turret;
    ASSERT_TRUE(Until([&] { return turret.IsShowing(); }, 120));
    EXPECT_EQ(GameStats::turretBeams, 1);
    Seconds(0.15);
    EXPECT_FALSE(turret.IsShowing());

    // Steps of a laser item: the first 0.4 s after the brick's start, then every 6 s; it vanishes at its
    // third and is gone 1 s later.
    const pv::Ref<Brick> item = &brick;
    // The steps fall at 0.4, 6.4 and 12.4 s, so 12.3 and 12.5 enclose the third. Removal follows
    // at 13.4, and until then the object exists but is no longer a laser item.
    Seconds(start + 12.3 - Now());
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->IsLaserItem());
    Seconds(start + 12.5 - Now());
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->IsLaserItem());
    Seconds(start + 13.5 - Now());
    EXPECT_FALSE(item);
}

TEST_F(BlocksTest, ABombBreaksAnyBrickThroughItsTriggerAndScoresIt)
{
    OpenEmpty();
    Brick& brick = PlaceBrick({1.0f, 1.0f}, 250);
    pv::SceneObject& bomb = Engine().CreateObject("Blast");
    bomb.SetTag("Bomb");
    bomb.SetLayer(GameLayers::kBomb);
    bomb.GetTransform().SetPosition({1.0f, 0.5f, 0.0f});
    // The circle reaches from 0.5 up to 1.3 and so covers the brick's centre at 1.0; the number
    // 250 plays no part in the break.
    bomb.AddComponent<pv::CircleCollider>(0.8f).SetTrigger(true);
    Frames(3);
    EXPECT_TRUE(brick.IsBroken());
    EXPECT_EQ(ScoreManager::totalScore, 100);
    // Vanished: no sprite, no collider; removed after 1 s.
    const pv::Ref<pv::SceneObject> object = brick.GetObject().GetRef();
    EXPECT_EQ(brick.GetObject().GetComponent<pv::SpriteRenderer>()->GetSprite(), nullptr);
    Seconds(1.1);
    EXPECT_FALSE(object);
}

TEST_F(BlocksTest, ABrokenBrickBreaksOnceAndATurretBeamDoesNotBreakALaserItemAgain)
{
    OpenEmpty();
    Brick& brick = PlaceBrick({0.0f, 1.0f}, 1, 1);
    pv::SceneObject& shot = Hitter("LaserModule");
    Collide(brick, shot);
    Collide(brick, shot); // a second hit in the same step
    EXPECT_EQ(GameManager::destroyedBricks, 1);
    ASSERT_TRUE(brick.IsLaserItem());
    // Calling the handler directly passes by the layer matrix, so this tests the brick's own
    // guard; the matrix is checked separately at the end.
    Enter(brick, Hitter("TurretLaser"));
    Enter(brick, Hitter("Bomb"));
    EXPECT_EQ(GameManager::destroyedBricks, 1);
    EXPECT_EQ(ScoreManager::totalScore, 100);
    std::vector<pv::CircleCollider*> circles;
    brick.GetObject().GetComponents(circles);
    // Becoming a laser item a second time would show as another circle collider.
    EXPECT_EQ(circles.size(), 1u);
    EXPECT_FALSE(pv::PhysicsWorld::Of(Engine()).GetLayerMatrix().Interacts(GameLayers::kTurretBeam,
                                                                           GameLayers::kLaserItem));
}

TEST_F(BlocksTest, ATurretBeamBreaksABrickOnlyAtExactlyZero)
{
    OpenEmpty();
    Brick& brick = PlaceBrick({0.0f, 1.0f}, 2);
    pv::SceneObject& beam = Hitter("TurretLaser");
    // A beam takes one off per entry: 2 becomes 1, then 0.
    Enter(brick, beam);
    EXPECT_FALSE(brick.IsBroken());
    Enter(brick, beam);
    EXPECT_TRUE(brick.IsBroken());
}

TEST_F(BlocksTest, AnEnemyFiresFirstBetweenOneAndTwoSecondsAfterItsStartThenEveryOneToFour)
{
    OpenEmpty();
    PlaceEnemy({0.5f, 3.0f});
    const double start = Now();
    ASSERT_TRUE(Until([] { return GameStats::lasersFired == 1; }));
    const double first = Now() - start;
    EXPECT_GE(first, 1.0);
    // The two extra frames allow for the clock being read before the enemy's first frame and for
    // the shot being noticed only after a whole frame.
    EXPECT_LE(first, 2.0 + 2.0 / 60);
    double last = Now();
    for (int shot = 2; shot <= 4; ++shot)
    {
        ASSERT_TRUE(Until([&] { return GameStats::lasersFired == shot; }));
        EXPECT_GE(Now() - last, 1.0 - 1e-6);
        EXPECT_LE(Now() - last, 4.0 + 2.0 / 60);
        last = Now();
    }
}

TEST_F(BlocksTest, AnEnemyOffScreenWhenItsTimerFiresNeverFires)
{
    OpenEmpty();
    PlaceEnemy({0.5f, 9.0f}); // above the view
    // Ten seconds cover the longest first wait of 2 s and two more of 4 s, so a timer that merely
    // skipped one shot would be noticed.
    Seconds(10.0);
    EXPECT_EQ(GameStats::lasersFired, 0);
}

TEST_F(BlocksTest, AnEnemyScoresTwiceAndDiesOnceWhenTwoLasersEnterInOneStep)
{
    OpenEmpty();
    // A drop on every kill makes a second death visible as a second item.
    Enemy& enemy = PlaceEnemy({0.5f, 1.0f}, 1);
    Frames(1);
    for (const float dx : {-0.05f, 0.05f})
    {
        Laser& laser = FireLaser({0.5f + dx, 0.4f}, {0.0f, 3.0f});
        laser.GetObject().SetTag(Laser::kBouncedTag);
        laser.GetObject().SetLayer(GameLayers::kSplitLaser);
    }
    ASSERT_TRUE(Until([&] { return enemy.IsDead(); }, 60));
    // Leaves time for a second death to show, should the other laser's entry arrive after the
    // first.
    Frames(5);
    // One kill adds 100 points to two sums, the total and the enemies' own; dying twice would make
    // each 200.
    EXPECT_EQ(ScoreManager::totalScore, 100);
    EXPECT_EQ(ScoreManager::killedEnemies, 100);
    EXPECT_EQ(GameManager::destroyedEnemies, 1);
    EXPECT_EQ(GameStats::itemsDropped, 1);
    const pv::Ref<pv::SceneObject> object = enemy.GetObject().GetRef();
    Seconds(1.1);
    EXPECT_FALSE(object);
}

TEST_F(BlocksTest, TheFifthKillDropsAnItem)
{
    OpenEmpty();
    pv::SceneObject& bomb = Hitter("Bomb");
    std::vector<std::int64_t> drops;
    for (int kill = 1; kill <= 10; ++kill)
    {
        Enemy& enemy = PlaceEnemy({0.0f, 1.0f}, 5);
        Frames(1);
        Enter(enemy, bomb);
        // Records the running total after each kill, so the list steps up at the fifth and tenth
        // and stays level between. The kill count therefore carries over from one enemy to the
        // next.
        drops.push_back(GameStats::itemsDropped);
    }
    EXPECT_EQ(drops, (std::vector<std::int64_t>{0, 0, 0, 0, 1, 1, 1, 1, 1, 2}));
}

TEST_F(BlocksTest, ModulesFireNothingInTheFirstSecondThenPairsEveryFifthOfASecondUntilTurnedOff)
{
    OpenEmpty();
    Frames(1);
    ShootingModuleController& modules = *BarController().shootingModuleCon;
    modules.ChangePosition(true);
    Seconds(0.95);
    EXPECT_EQ(GameStats::moduleShots, 0);
    Seconds(0.1);
    EXPECT_EQ(GameStats::moduleShots, 2);
    Seconds(0.4);
    // By 1.45 s pairs have left at about 1.0, 1.2 and 1.4 s, which makes six shots.
    EXPECT_EQ(GameStats::moduleShots, 6);
    modules.ChangePosition(false);
    // A second at this rate would add about five more pairs if turning the modules off left the
    // firing running.
    Seconds(1.0);
    EXPECT_EQ(GameStats::moduleShots, 6);
    // Shots that hit nothing are gone once they leave the field (the top wall stops them).
    Seconds(2.0);
    std::vector<pv::SceneObject*> shots;
    Engine().FindAllWithTag("LaserModule", shots);
    EXPECT_TRUE(shots.empty());
}
