/*
 * Describes the play field's objects as templates: a name plus a function that fits out an empty
 * object with sprite, collider, effects and controller. PlayTemplates::Make loads the sounds,
 * makes the shared templates (laser, item, hit flash, module shot) and then one template for each
 * kind in the block table. Brick templates take a copy of the hit flash and enemy templates one of
 * the item, so those two must be made first. Components that take sounds or templates get them
 * inside the building functions, which therefore capture their inputs by value.
 */
#include "client/scenes/PlayTemplates.h"

#include "client/effects/ExplosionEffect.h"
#include "client/game/BlockKindTable.h"
#include "client/game/Brick.h"
#include "client/game/Enemy.h"
#include "client/game/GameLayers.h"
#include "client/game/ItemsController.h"
#include "client/game/Laser.h"
#include "client/game/LaserItemController.h"
#include "client/game/LaserShootingController.h"
#include "client/game/TurretLaserController.h"
#include "client/scenes/PlayLayout.h"
#include "client/scenes/PlaySounds.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Body.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/render/TrailRenderer.h"

#include <string>

namespace
{
// Sorting orders inside the world layer: blocks under lasers, lasers under effects.
constexpr int kBlockOrder = 10;
constexpr int kBlockDetailOrder = 11;
constexpr int kBlockLabelOrder = 12;
constexpr int kFlashOrder = 13;
constexpr int kItemOrder = 20;
constexpr int kLaserTrailOrder = 30;
constexpr int kLaserOrder = 31;
constexpr int kBeamOrder = 40;

// No friction and full restitution: a laser leaves a brick as fast as it came and is not slowed
// along the surface.
constexpr pv::PhysicsMaterial kBouncy{.friction = 0.0f, .restitution = 1.0f};
/// Enemy art is drawn square; the cell is wider than tall, so the sprite is set taller in own units.
constexpr pv::Vector2 kEnemySpriteSize{0.92f, 1.15f};

// Takes the picture's name without its folder and adds "art/" itself, while the controllers'
// sprite fields below need the full name. The fallback is a plain shape to use when the picture is
// missing. The renderer is returned so that a caller can chain a blend mode.
pv::SpriteRenderer& AddSprite(pv::SceneObject& object, const std::string& art, const char* fallback,
                              pv::Vector2 size, int order)
{
    auto& sprite = object.AddComponent<pv::SpriteRenderer>();
    sprite.SetSprite("art/" + art, fallback);
    sprite.SetSize(size);
    sprite.SetSortingOrder(order);
    return sprite;
}

pv::Template LaserTemplate()
{
    return pv::Template("Laser",
                        [](pv::SceneObject& root)
                        {
                            root.SetLayer(GameLayers::kLaser);
                            AddSprite(root, "laser", "glow",
                                      {PlayLayout::kLaserSpriteSize, PlayLayout::kLaserSpriteSize},
                                      kLaserOrder)
                                .SetBlendMode(pv::BlendMode::Additive);
                            auto& trail = root.AddComponent<pv::TrailRenderer>();
                            trail.SetTime(0.22f);
                            // The trail starts 0.075 * 1.6 = 0.12 units wide, a little under the
                            // collider's 0.15, and tapers to nothing.
                            trail.SetWidth(PlayLayout::kLaserRadius * 1.6f, 0.0f);
                            trail.SetMinVertexDistance(0.03f);
                            trail.SetCapacity(64);
                            trail.SetSortingOrder(kLaserTrailOrder);
                            auto& body = root.AddComponent<pv::Body>(pv::BodyType::Dynamic);
                            body.SetGravityScale(0.0f);
                            body.SetFixedRotation(true);
                            // For small, fast bodies: the laser is only 0.15 units across and
                            // could otherwise pass through a thin wall of 0.12 between two physics
                            // steps.
                            body.SetBullet(true);
                            auto& collider = root.AddComponent<pv::CircleCollider>(PlayLayout::kLaserRadius);
                            collider.SetMaterial(kBouncy);
                            auto& sparks = root.AddComponent<ExplosionEffect>();
                            sparks.numToSpawn = 40;
                            // Added last, when body, collider, trail and sparks are already on the
                            // object.
                            root.AddComponent<Laser>();
                        });
}

pv::Template ItemTemplate()
{
    return pv::Template("Item",
                        [](pv::SceneObject& root)
                        {
                            root.SetLayer(GameLayers::kItem);
                            AddSprite(root, "item_two_lasers", "circle", {0.46f, 0.46f}, kItemOrder);
                            // Kinematic body and trigger collider: the item is moved by its
                            // velocity alone, and touching something reports a contact without
                            // pushing either side.
                            root.AddComponent<pv::Body>(pv::BodyType::Kinematic);
                            root.AddComponent<pv::CircleCollider>(0.2f).SetTrigger(true);
                            auto& item = root.AddComponent<ItemsController>();
                            // The three looks an item can take. The sprite set above is the first
                            // of them, so the item has a picture from the start.
                            item.spriteTwoLaser = "art/item_two_lasers";
                            item.spriteShootingModule = "art/item_shooting_module";
                            item.spriteExtendBar = "art/item_extend_bar";
                        });
}

pv::Template HitFlashTemplate()
{
    return pv::Template("HitFlash",
                        [](pv::SceneObject& root)
                        {
                            // The same size as the brick's sprite, so at a brick's place and scale
                            // it covers it exactly. Its order puts it above the number as well.
                            AddSprite(root, "brick_flash", "box", {0.96f, 0.92f}, kFlashOrder)
                                .SetBlendMode(pv::BlendMode::Additive);
                        });
}

pv::Template ModuleShotTemplate(const PlaySounds& sounds)
{
    (void)sounds;
    return pv::Template("ModuleShot",
                        [](pv::SceneObject& root)
                        {
                            root.SetTag("LaserModule");
                            root.SetLayer(GameLayers::kModuleShot);
                            AddSprite(root, "module_shot", "capsule", {0.08f, 0.24f}, kLaserOrder)
                                .SetBlendMode(pv::BlendMode::Additive);
                            auto& body = root.AddComponent<pv::Body>(pv::BodyType::Dynamic);
                            body.SetGravityScale(0.0f);
                            body.SetFixedRotation(true);
                            body.SetBullet(true);
                            // Slightly smaller than the sprite of 0.08 by 0.24. Unlike the laser's
                            // collider it gets no bouncy material.
                            root.AddComponent<pv::BoxCollider>(pv::Vector2{0.06f, 0.2f});
                            auto& sparks = root.AddComponent<ExplosionEffect>();
                            sparks.numToSpawn = 24;
                            root.AddComponent<LaserShootingController>();
                        });
}

/// The beam of a laser item: a long thin box through the brick, left-right at rest (own units; the brick's
/// scale makes it about 20 units long, so it crosses the whole field either way).
void AddTurretBeam(pv::SceneObject& brick, const PlaySounds& sounds)
{
    // The beam is a child of the brick, so it takes on the brick's position and scale.
    pv::SceneObject& beam = brick.CreateChild("Turret");
    beam.SetTag("TurretLaser");
    beam.SetLayer(GameLayers::kTurretBeam);
    AddSprite(beam, "turret_beam", "white", {26.0f, 0.3f}, kBeamOrder).SetBlendMode(pv::BlendMode::Additive);
    // A trigger, so the beam overlaps what it crosses instead of shoving it or deflecting lasers.
    // It is a little thinner than the drawn beam, 0.25 against 0.3.
    beam.AddComponent<pv::BoxCollider>(pv::Vector2{26.0f, 0.25f}).SetTrigger(true);
    auto& turret = beam.AddComponent<TurretLaserController>();
    turret.turretLaserSound = sounds.turret;
}

pv::Template BrickTemplate(const stBlockKind& kind, const PlaySounds& sounds, const pv::Template& flash)
{
    // Captures copies because the function can run long after Make has returned, when its local
    // sounds no longer exist. Copying the sounds only shares the clips.
    return pv::Template(
        kind.strName,
        [kind, sounds, flash](pv::SceneObject& root)
        {
            root.SetTag("Brick");
            root.SetLayer(GameLayers::kBrick);
            AddSprite(root, kind.strArt, "box", {0.96f, 0.92f}, kBlockOrder);
            root.AddComponent<pv::Body>(pv::BodyType::Kinematic);
            // Solid, not a trigger, so lasers bounce off it. The box is a touch larger than the
            // sprite (0.98 by 0.96 against 0.96 by 0.92).
            root.AddComponent<pv::BoxCollider>(pv::Vector2{0.98f, 0.96f}).SetMaterial(kBouncy);
            root.AddComponent<ExplosionEffect>();

            pv::SceneObject& label = root.CreateChild("Number");
            auto& text = label.AddComponent<pv::TextLabel>();
            text.SetFontSize(0.5f);
            text.SetColor({1.0f, 1.0f, 1.0f, 0.95f});
            text.SetSortingOrder(kBlockLabelOrder);

            // The child is created even for a kind without a look, so every brick has the same
            // children; it then simply carries no sprite.
            pv::SceneObject& detail = root.CreateChild("Look");
            if (!kind.strLook.empty())
                AddSprite(detail, kind.strLook, "box", {0.96f, 0.92f}, kBlockDetailOrder);

            // Every brick carries the arrow and the beam, whatever its kind, so a brick can turn
            // into a laser item without building anything new.
            pv::SceneObject& arrow = root.CreateChild("LaserItem");
            AddSprite(arrow, "arrow_updown", "arrow", {0.62f, 0.8f}, kBlockDetailOrder);
            auto& item = arrow.AddComponent<LaserItemController>();
            item.laserItemSpriteUpDown = "art/arrow_updown";
            item.laserItemSpriteLeftRight = "art/arrow_leftright";

            AddTurretBeam(root, sounds);

            // Comes after the children, so number, look, arrow and beam exist by the time the
            // Brick component is added.
            auto& brick = root.AddComponent<Brick>();
            brick.itemDropNumber = PlayLayout::kBrickItemDropNumber;
            brick.eDamage = kind.eDamage;
            brick.hitEffector = flash;
            brick.hitSound = sounds.brickHit;
            brick.explosionSound = sounds.brickBreak;
        });
}

pv::Template EnemyTemplate(const stBlockKind& kind, const PlaySounds& sounds, const pv::Template& item)
{
    return pv::Template(kind.strName,
                        [art = kind.strArt, sounds, item](pv::SceneObject& root)
                        {
                            root.SetTag("Enemy");
                            root.SetLayer(GameLayers::kEnemy);
                            AddSprite(root, art, "circle", kEnemySpriteSize, kBlockOrder);
                            // A trigger lets lasers pass through an enemy, where a brick's solid
                            // box throws them back.
                            root.AddComponent<pv::CircleCollider>(0.42f).SetTrigger(true);
                            root.AddComponent<ExplosionEffect>();
                            pv::SceneObject& muzzle = root.CreateChild("ShotPoint");
                            // The sprite is 1.15 tall and ends 0.575 below the centre, so shots
                            // start just inside the enemy's lower edge.
                            muzzle.GetTransform().SetLocalPosition({0.0f, -0.55f, 0.0f});
                            auto& enemy = root.AddComponent<Enemy>();
                            enemy.shotPoint = muzzle.GetRef();
                            enemy.Items = item;
                            enemy.itemDropNumber = PlayLayout::kEnemyItemDropNumber;
                            enemy.shotSound = sounds.enemyShot;
                            enemy.explosionSound = sounds.enemyDeath;
                        });
}

/// A template for every kind of the table, with the kinds' weights.
void AddBlocks(PlayTemplates& t, const BlockKindTable& kinds, const PlaySounds& sounds)
{
    // Templates and weights are parallel lists: entry i of one belongs to entry i of the other, so
    // both must be extended together and in the table's order. A role other than Brick is built as
    // an enemy.
    for (const stBlockKind& kind : kinds.Kinds())
    {
        if (kind.eRole == EBlockRole::Brick)
        {
            t.bricks.push_back(BrickTemplate(kind, sounds, t.hitFlash));
            t.brickWeights.push_back(kind.iWeight);
        }
        else
        {
            t.enemies.push_back(EnemyTemplate(kind, sounds, t.item));
            t.enemyWeights.push_back(kind.iWeight);
        }
    }
}
} // namespace

PlayTemplates PlayTemplates::Make(pv::Engine& engine)
{
    return Make(engine, BlockKindTable::Shipped());
}

PlayTemplates PlayTemplates::Make(pv::Engine& engine, const BlockKindTable& kinds)
{
    const PlaySounds sounds = PlaySounds::Load(engine);
    PlayTemplates t;
    t.laser = LaserTemplate();
    t.item = ItemTemplate();
    t.hitFlash = HitFlashTemplate();
    t.moduleShot = ModuleShotTemplate(sounds);
    // Must follow the hit flash and the item, since the block templates copy both; made earlier,
    // they would carry empty templates.
    AddBlocks(t, kinds, sounds);
    return t;
}
