// The block table: how its lines become kinds and which lines are refused, the shipped kinds with their art,
// the draw among kinds by weight (the very draws the rows have always made for the shipped weights), and a
// new brick kind added as one line of assets/blocks.csv and one picture, playing in the real play scene.

#include "PlayFixture.h"

#include "client/game/BlockKindTable.h"
#include "client/game/Brick.h"
#include "client/game/Enemy.h"
#include "engine/core/Collision.h"
#include "engine/core/Random.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/testing/TestHarness.h"

#include <filesystem>
#include <map>

using namespace game_test;

namespace
{
CSVRow Line(const char* role, const char* name, const char* art, CSVValue weight, const char* damage,
            const char* look = "")
{
    return {{"Role", role}, {"Name", name},     {"Art", art},
            {"Look", look}, {"Weight", weight}, {"Damage", damage}};
}

int SkippedLines()
{
    int skipped = 0;
    for (const std::string& line : pv::Log::GetRecentLines())
        skipped += line.find("skipped") != std::string::npos ? 1 : 0;
    return skipped;
}
} // namespace

TEST(BlockKindTableTest, LinesBecomeKindsAndLinesThatBreakTheRulesAreSkipped)
{
    pv::Log::ClearRecentLines();
    const BlockKindTable table = BlockKindTable::FromRows({
        Line("Brick", "Brick", "brick_common", 8, "Level", "brick_common_shine"),
        Line("Enemy", "Saucer", "enemy_saucer", 1, "Touch"),
        Line("Brick", "Steel", "brick_steel", 3, "Single"), // no look: the body alone
        Line("Wall", "Wall", "wall", 1, "Level"),           // no such role
        Line("brick", "Lower", "brick_lower", 1, "Level"),  // roles are exact
        Line("Brick", "", "brick_nameless", 1, "Level"),    // no name
        Line("Brick", "Bare", "", 1, "Level"),              // no art
        Line("Brick", "Light", "brick_light", 0, "Level"),  // weight below 1
        Line("Brick", "Heavy", "brick_heavy", 1000001, "Level"),
        Line("Brick", "Half", "brick_half", 1.5f, "Level"),  // not a whole number
        Line("Brick", "Soft", "brick_soft", 1, "Touch"),     // an enemy's damage
        Line("Enemy", "Tank", "enemy_tank", 1, "Level"),     // a brick's damage
        Line("Enemy", "Ghost", "enemy_ghost", 1, "Maybe"),   // no such damage
        Line("Enemy", "Saucer", "enemy_saucer", 1, "Touch"), // the name is taken
    });
    ASSERT_EQ(table.Kinds().size(), 3u);
    const std::vector<stBlockKind> bricks = table.OfRole(EBlockRole::Brick);
    ASSERT_EQ(bricks.size(), 2u);
    EXPECT_EQ(bricks[0].strName, "Brick");
    EXPECT_EQ(bricks[0].strLook, "brick_common_shine");
    EXPECT_EQ(bricks[0].iWeight, 8);
    EXPECT_EQ(bricks[1].strName, "Steel");
    EXPECT_EQ(bricks[1].strLook, "");
    EXPECT_EQ(bricks[1].eDamage, EBlockDamage::Single);
    ASSERT_EQ(table.OfRole(EBlockRole::Enemy).size(), 1u);
    EXPECT_EQ(table.OfRole(EBlockRole::Enemy)[0].eDamage, EBlockDamage::Touch);
    EXPECT_EQ(SkippedLines(), 11);
    EXPECT_TRUE(pv::Log::Contains("line 5 skipped: Role must be Brick or Enemy"));
    EXPECT_TRUE(pv::Log::Contains("line 15 skipped: a kind named Saucer comes before it"));

    pv::Log::ClearRecentLines();
    EXPECT_TRUE(BlockKindTable::FromRows({Line("Brick", "Brick", "brick_common", 1, "Level")})
                    .OfRole(EBlockRole::Enemy)
                    .empty());
    EXPECT_TRUE(pv::Log::Contains("the table holds no enemy kind"));
}

TEST(BlockKindTableTest, TheShippedKindsAreTheCommonBrickTheCrystalAndTwoEnemiesAndTheirArtIsThere)
{
    pv::testing::TestHarness harness; // the table is a text resource of the engine
    const BlockKindTable& table = BlockKindTable::Shipped();
    const std::vector<stBlockKind> bricks = table.OfRole(EBlockRole::Brick);
    const std::vector<stBlockKind> enemies = table.OfRole(EBlockRole::Enemy);
    ASSERT_EQ(bricks.size(), 2u);
    ASSERT_EQ(enemies.size(), 2u);
    // Four bricks in five are the common one; the enemies come alike.
    EXPECT_EQ(bricks[0].strName, "Brick");
    EXPECT_EQ(bricks[0].iWeight * 5, (bricks[0].iWeight + bricks[1].iWeight) * 4);
    EXPECT_EQ(enemies[0].iWeight, enemies[1].iWeight);
    const auto artFile = [](const std::string& art)
    { return std::filesystem::path(PV_ASSETS_DIR) / "art" / (art + ".svg"); };
    for (const stBlockKind& kind : table.Kinds())
    {
        SCOPED_TRACE(kind.strName);
        EXPECT_TRUE(std::filesystem::is_regular_file(artFile(kind.strArt)));
        EXPECT_TRUE(kind.strLook.empty() || std::filesystem::is_regular_file(artFile(kind.strLook)));
    }
    EXPECT_EQ(&BlockKindTable::Shipped(), &table) << "read once per assets folder";
}

TEST(BlockKindTableTest, EachKindComesWithItsShareOfTheWeight)
{
    struct Case
    {
        EBlockRole role;
        std::vector<std::int32_t> weights;
        std::size_t count;
    };
    const Case cases[] = {
        {EBlockRole::Brick, {8, 2}, 2},    {EBlockRole::Brick, {8, 1, 1}, 3},
        {EBlockRole::Brick, {5, 3, 2}, 3}, {EBlockRole::Brick, {}, 4},        // no weights: alike
        {EBlockRole::Enemy, {1, 1}, 2},    {EBlockRole::Enemy, {1, 3, 0}, 3}, // below 1 weighs 1
        {EBlockRole::Brick, {7}, 1},       {EBlockRole::Enemy, {2}, 1},
    };
    constexpr int kDraws = 20000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.weights) +
                     (c.role == EBlockRole::Brick ? " bricks" : " enemies"));
        pv::Random random(11);
        std::vector<int> seen(c.count, 0);
        for (int i = 0; i < kDraws; ++i)
        {
            const std::size_t kind = BlockKindTable::Draw(c.role, c.weights, c.count, random);
            ASSERT_LT(kind, c.count);
            ++seen[kind];
        }
        double total = 0.0;
        for (std::size_t i = 0; i < c.count; ++i)
            total += i < c.weights.size() ? std::max(1, c.weights[i]) : 1;
        for (std::size_t i = 0; i < c.count; ++i)
        {
            const double weight = i < c.weights.size() ? std::max(1, c.weights[i]) : 1;
            EXPECT_NEAR(seen[i] / static_cast<double>(kDraws), weight / total, 0.015) << "kind " << i;
        }
    }
    pv::Random random(1);
    EXPECT_EQ(BlockKindTable::Draw(EBlockRole::Brick, {8, 2}, 0, random), 0u);
}

TEST(BlockKindTableTest, TheShippedWeightsDrawExactlyAsTheRowsAlwaysHave)
{
    // Bricks: a draw of 0 to 9, below 8 the common brick, else one of the others drawn uniformly; enemies:
    // one drawn uniformly. The same picks from the same generator, and the generator left where it was.
    struct Case
    {
        EBlockRole role;
        std::vector<std::int32_t> weights;
    };
    for (const Case& c : {Case{EBlockRole::Brick, {8, 2}}, Case{EBlockRole::Enemy, {1, 1}}})
    {
        pv::Random table(5);
        pv::Random rule(5);
        for (int i = 0; i < 2000; ++i)
        {
            const int expected = c.role == EBlockRole::Enemy ? rule.Range(0, 2)
                                 : rule.Range(0, 10) < 8     ? 0
                                                             : rule.Range(1, 2);
            ASSERT_EQ(BlockKindTable::Draw(c.role, c.weights, 2, table), static_cast<std::size_t>(expected));
        }
        EXPECT_EQ(table.NextU64(), rule.NextU64());
    }
}

class NewBrickKindTest : public PlayTest
{
protected:
    /// The shipped assets with one more brick kind: one line of the block table and its picture.
    NewBrickKindTest()
    {
        assets.AppendLine("blocks.csv", "Brick,SteelBrick,brick_steel,,4,Single");
        assets.Write("art/brick_steel.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="48">
  <rect x="1" y="1" width="62" height="46" rx="4" fill="#d0d8e0" stroke="#ffffff" stroke-width="2"/>
</svg>
)");
        assetsDir = assets.GetPath();
    }

    AssetsCopy assets;
};

TEST_F(NewBrickKindTest, ALineOfTheBlockTableAndItsPictureMakeAKindThatPlays)
{
    OpenWithPattern(Pattern({{30, 0, 7}}));
    ASSERT_EQ(Manager().gameObjectBrick.size(), 3u);
    EXPECT_EQ(Manager().gameObjectBrick[2].GetName(), "SteelBrick");
    // Weights 8, 2 and 4: the common brick in 8 of 14, the new kind in 4.
    std::map<std::string, int> byKind = BricksByNameOver(60);
    ASSERT_EQ(byKind.size(), 3u);
    const double all = byKind["Brick(Clone)"] + byKind["CrystalBrick(Clone)"] + byKind["SteelBrick(Clone)"];
    ASSERT_GT(all, 400.0);
    EXPECT_NEAR(byKind["SteelBrick(Clone)"] / all, 4.0 / 14.0, 0.06);
    EXPECT_NEAR(byKind["Brick(Clone)"] / all, 8.0 / 14.0, 0.06);

    // It wears its own picture and takes one hit from a laser of any level.
    Brick* steel = nullptr;
    for (const pv::Ref<Brick>& brick : GameManager::BrickMoves)
    {
        if (brick && brick->HasStarted() && !brick->IsBroken() && brick->eDamage == EBlockDamage::Single)
            steel = brick.Get();
    }
    ASSERT_NE(steel, nullptr);
    EXPECT_EQ(steel->GetObject().GetName(), "SteelBrick(Clone)");
    const pv::Sprite* art = Engine().GetSystem<pv::RenderSystem>()->GetSprites().Find("art/brick_steel");
    ASSERT_NE(art, nullptr) << "the picture was read from the assets";
    EXPECT_EQ(steel->GetObject().GetComponent<pv::SpriteRenderer>()->GetSprite(), art);
    Laser& laser = FireLaser({0.0f, -2.0f});
    laser.GetObject().SetTag(Laser::kBouncedTag);
    laser.myLevel = LaserLevels::Level05;
    const std::int32_t before = steel->myNumber;
    pv::Collision hit;
    hit.other = laser.GetObject().GetRef();
    steel->OnCollisionEnter(hit);
    EXPECT_EQ(steel->myNumber, before - 1);
}
