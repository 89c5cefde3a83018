/*
 * Builds the play scene in code: camera, score strip, walled field, bar with guns and stick, laser
 * pool and the game's managers, then the popups and the end of the game. Templates and sounds are
 * made first and handed down to the helpers, which return the objects they create so that later
 * steps can be wired to them. That makes the order in Build matter: the strip comes before the
 * stick and the managers, which point into it, and the bar before its stick. Field helpers take
 * design coordinates and subtract the parent's own position.
 */
#include "client/scenes/GamePlayScene.h"

#include "client/core/CSingleton.h"
#include "client/effects/AudioPlayer.h"
#include "client/effects/CameraControl.h"
#include "client/effects/CameraShake.h"
#include "client/effects/ExplosionEffect.h"
#include "client/effects/GuideTextController.h"
#include "client/game/AutoPlayer.h"
#include "client/game/CObjectPoolingManager.h"
#include "client/game/ControlStick.h"
#include "client/game/DesktopBarKeys.h"
#include "client/game/GameLayers.h"
#include "client/game/GameManager.h"
#include "client/game/GameStats.h"
#include "client/game/Laser.h"
#include "client/game/ScoreManager.h"
#include "client/game/ShootingModuleController.h"
#include "client/game/SwipeBarController.h"
#include "client/scenes/PlayEffects.h"
#include "client/scenes/PlayEndOfGame.h"
#include "client/scenes/PlayLayout.h"
#include "client/scenes/PlayScreens.h"
#include "client/scenes/PlaySounds.h"
#include "client/scenes/PlayTemplates.h"
#include "client/screens/ScreenText.h"
#include "client/tables/CLanguageControl.h"
#include "client/tables/TextCodes.h"
#include "engine/core/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISafeAreaFit.h"

#include <string>

namespace
{
using namespace PlayLayout;

constexpr pv::Color kBackground{0.015f, 0.02f, 0.07f, 1.0f};
constexpr pv::Color kNeon{0.3f, 0.85f, 1.0f, 1.0f};
// Full restitution and no friction, shared by the walls and the bar, so that these surfaces
// neither damp nor drag a laser that bounces off them.
constexpr pv::PhysicsMaterial kBouncy{.friction = 0.0f, .restitution = 1.0f};
constexpr int kFieldOrder = 0;
constexpr int kBarOrder = 50;
// One below the bar, so the guns are drawn behind it but in front of the field.
constexpr int kGunOrder = 49;

// ---- world ------------------------------------------------------------------------------------------------

void SetUpPhysics(pv::Engine& engine)
{
    pv::PhysicsWorld& world = pv::PhysicsWorld::Of(engine);
    // With no gravity, a laser keeps the course of its launch until it hits something.
    world.SetGravity({0.0f, 0.0f});
    // Set on the engine's physics world, so a scene built on top of this one can replace it after
    // Build, as StressScene does.
    world.SetLayerMatrix(GameLayers::PlayMatrix());
}

pv::SceneObject& AddCamera(pv::Scene& scene)
{
    pv::SceneObject& object = scene.CreateObject("Main Camera");
    // Set back from the field, which lies at z 0.
    object.GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
    auto& camera = object.AddComponent<pv::Camera>();
    camera.SetViewHeight(kViewHeight);
    camera.SetBackgroundColor(kBackground);
    object.AddComponent<AudioPlayer>();
    // The shake gets a function rather than a value, so it sees the flag as it is when it asks,
    // not as it was when the scene was built.
    object.AddComponent<CameraShake>().gameOver = [] { return GameManager::isGameOver; };
    return object;
}

pv::SceneObject& AddChild(pv::SceneObject& parent, const char* name, pv::Vector2 at)
{
    // The position is relative to the parent, so moving or shrinking the parent carries the child
    // along.
    pv::SceneObject& child = parent.CreateChild(name);
    child.GetTransform().SetLocalPosition({at.x, at.y, 0.0f});
    return child;
}

/// A child of the field root at a point of the design field (the root sits at the top edge of the field, so a
/// field shrunk for a tall screen stays under the score strip).
pv::SceneObject& AddToField(pv::SceneObject& field, const char* name, pv::Vector2 at)
{
    // The root stands at kFieldAnchorY, so at full size the two offsets cancel: a point at y lands
    // at kFieldAnchorY + (y - kFieldAnchorY) = y.
    return AddChild(field, name, {at.x, at.y - kFieldAnchorY});
}

/// The bar's group under the field root: the bar, its stick and the catch area under it, placed from the
/// bar's height (the screen adaption keeps the group low on tall screens).
pv::SceneObject& AddBottom(pv::SceneObject& field)
{
    return AddToField(field, "Bottom", {0.0f, kBarY});
}

/// A child of the bar's group at a point of the design field.
pv::SceneObject& AddToBottom(pv::SceneObject& bottom, const char* name, pv::Vector2 at)
{
    // AddBottom has already taken off the field root's offset, so only the group's own height is
    // removed here. The bar, at kBarY, ends up at local height 0.
    return AddChild(bottom, name, {at.x, at.y - kBarY});
}

void AddWall(pv::SceneObject& field, const char* name, pv::Vector2 centre, pv::Vector2 size)
{
    pv::SceneObject& wall = AddToField(field, name, centre);
    wall.SetLayer(GameLayers::kWall);
    auto& sprite = wall.AddComponent<pv::SpriteRenderer>();
    // Wider than tall means the top wall; the side walls are the tall ones.
    sprite.SetSprite(size.x > size.y ? "art/wall_top" : "art/wall_side", "white");
    sprite.SetSize(size);
    sprite.SetColor(kNeon);
    sprite.SetSortingOrder(kFieldOrder);
    wall.AddComponent<pv::BoxCollider>(size).SetMaterial(kBouncy);
}

void AddWalls(pv::SceneObject& field)
{
    // Half a thickness outside the field's edge, which puts the inner face exactly at
    // kFieldHalfWidth and leaves the full width to play in.
    const float sideX = kFieldHalfWidth + kWallThickness * 0.5f;
    const float bottom = -kViewHeight; // the side walls reach below the view, also when the field shrinks
    const float top = kFieldTop + kWallThickness;
    const float sideHeight = top - bottom;
    AddWall(field, "LeftWall", {-sideX, (top + bottom) * 0.5f}, {kWallThickness, sideHeight});
    AddWall(field, "RightWall", {sideX, (top + bottom) * 0.5f}, {kWallThickness, sideHeight});
    // Widened by one thickness on each side so that it reaches the outer faces of the side walls.
    // The corners overlap and leave no gap for a laser to slip through.
    AddWall(field, "TopWall", {0.0f, kFieldTop + kWallThickness * 0.5f},
            {2.0f * (kFieldHalfWidth + kWallThickness), kWallThickness});
}

void AddSpawnGrid(pv::SceneObject& field)
{
    // Placed at the design origin, so its children can take design coordinates without a further
    // offset.
    pv::SceneObject& grid = AddToField(field, "SpawnPosition", {0.0f, 0.0f});
    grid.SetTag("SpawnPosition");
    for (int i = 0; i < kSlots; ++i)
    {
        // The half cell centres the slot: slot 0 stands 0.5 cells from the left edge, slot 1
        // stands 1.5 cells from it. StressDriver::PlaceRow uses the same formula, so keep the two
        // in step.
        const float x = -kFieldHalfWidth + kCellWidth * (static_cast<float>(i) + 0.5f);
        AddChild(grid, ("Slot" + std::to_string(i)).c_str(), {x, kTopRowY});
    }
    // Stands straight below Slot0, so the offset between the two is exactly one row down.
    AddChild(grid, "NextRow", {-kFieldHalfWidth + kCellWidth * 0.5f, kTopRowY - kCellHeight});
}

// The guns hang under the bar and move with it. The controller must exist before this call,
// because its link to the gun group is set here.
void AddGuns(pv::SceneObject& bar, const PlayTemplates& templates, const PlaySounds& sounds,
             SwipeBarController& controller)
{
    pv::SceneObject& guns = AddChild(bar, "ShootingModules", {0.0f, 0.0f});
    // Mirrors one gun to both ends: x is -0.42 for the left and 0.42 for the right.
    for (const float side : {-1.0f, 1.0f})
    {
        pv::SceneObject& gun = AddChild(guns, side < 0.0f ? "LeftGun" : "RightGun", {side * 0.42f, 0.02f});
        auto& sprite = gun.AddComponent<pv::SpriteRenderer>();
        sprite.SetSprite("art/gun", "capsule");
        sprite.SetSize({0.12f, 0.2f});
        sprite.SetSortingOrder(kGunOrder);
    }
    auto& modules = guns.AddComponent<ShootingModuleController>();
    modules.ShootableLaser = templates.moduleShot;
    modules.shotSound = sounds.moduleShot;
    controller.shootingModuleCon = &modules;
}

// Ties the bar's two states to what they change. The names come from SwipeBarController, and the
// handlers look the parts up on the object they are given, so they hold no pointers of their own.
void AddBarLooks(pv::SceneObject& bar)
{
    auto& animator = bar.AddComponent<pv::Animator>();
    animator.AddBool(std::string(SwipeBarController::kExtendParameter), false,
                     [](pv::SceneObject& object, bool wide)
                     {
                         // Worked out from the base width and not from the current one, so setting
                         // the same state twice does not widen the bar twice, and false brings
                         // back the normal size.
                         const float factor = wide ? kWideBarFactor : 1.0f;
                         if (auto* capsule = object.GetComponent<pv::CapsuleCollider>())
                             capsule->SetSize({kBarWidth * factor, kBarHeight});
                         // Only the picture is scaled, through a tween, while the collider has
                         // already jumped to its new size. Scaling the bar itself would also
                         // stretch and shift the guns under it.
                         if (pv::SceneObject* look = object.FindChild("Look"))
                             object.GetEngine().GetTweens().ScaleTo(*look, {factor, 1.0f, 1.0f}, 0.15f);
                     });
    animator.AddBool(
        std::string(SwipeBarController::kModuleParameter), false,
        [](pv::SceneObject& object, bool raised)
        {
            if (pv::SceneObject* look = object.FindChild("Look"))
            {
                // White leaves the sprite's own colours as they are, which undoes the tint.
                if (auto* sprite = look->GetComponent<pv::SpriteRenderer>())
                    sprite->SetColor(raised ? pv::Color{1.0f, 0.75f, 0.35f, 1.0f} : pv::Color::White());
            }
        });
}

// The collider and the logic sit on the bar, the picture on a child named "Look". AddBarLooks
// finds that child by name, so renaming it would silently stop the widening and the tint.
pv::SceneObject& AddBar(pv::SceneObject& bottom, const PlayTemplates& templates, const PlaySounds& sounds)
{
    pv::SceneObject& bar = AddToBottom(bottom, "SwipeBar", {0.0f, kBarY});
    bar.SetTag(Laser::kBarTag);
    bar.SetLayer(GameLayers::kBar);
    bar.AddComponent<pv::CapsuleCollider>(pv::Vector2{kBarWidth, kBarHeight},
                                          pv::CapsuleDirection::Horizontal)
        .SetMaterial(kBouncy);
    bar.AddComponent<ExplosionEffect>();
    pv::SceneObject& look = AddChild(bar, "Look", {0.0f, 0.0f});
    auto& sprite = look.AddComponent<pv::SpriteRenderer>();
    sprite.SetSprite("art/bar", "capsule");
    // The picture is 8 percent wider and 60 percent taller than the collider, so a laser can cut
    // into its rim before it bounces.
    sprite.SetSize({kBarWidth * 1.08f, kBarHeight * 1.6f});
    sprite.SetSortingOrder(kBarOrder);
    auto& controller = bar.AddComponent<SwipeBarController>();
    controller.hitSound = sounds.barHit;
    controller.gotItem = sounds.gotItem;
    AddGuns(bar, templates, sounds, controller);
    AddBarLooks(bar);
    return bar;
}

// The stick, the desktop keys and the automatic player each get a reference to the same bar, so
// the bar and the guide have to be built first.
void AddControlStick(pv::SceneObject& bottom, pv::SceneObject& bar, pv::SceneObject& guide)
{
    pv::SceneObject& stick = AddToBottom(bottom, "ControlStick", {0.0f, kStickY});
    auto& sprite = stick.AddComponent<pv::SpriteRenderer>();
    sprite.SetSprite("art/stick", "ring");
    sprite.SetSize({0.5f, 0.2f});
    sprite.SetColor(kNeon.WithAlpha(0.6f));
    sprite.SetSortingOrder(kFieldOrder);
    auto& control = stick.AddComponent<ControlStick>();
    control.swipeBar = bar.GetRef();
    control.slowmodeGuideObj = guide.GetRef();
    stick.AddComponent<DesktopBarKeys>().swipeBar = bar.GetRef();
    // Read once, while the scene is built: changing the flag later does not add or remove the
    // player in a running scene.
    if (AutoPlayer::requested)
    {
        auto& autoplay = stick.AddComponent<AutoPlayer>();
        autoplay.swipeBar = bar.GetRef();
        autoplay.fieldHalfWidth = kFieldHalfWidth;
        autoplay.laserRadius = kLaserRadius;
    }
}

void AddGameOverLine(pv::SceneObject& field)
{
    pv::SceneObject& line = AddToField(field, "GameOverLine", {0.0f, kGameOverLineY});
    line.SetLayer(GameLayers::kGameOverLine);
    const pv::Vector2 size{2.0f * kFieldHalfWidth, kGameOverLineThickness};
    auto& sprite = line.AddComponent<pv::SpriteRenderer>();
    sprite.SetSprite("art/game_over_line", "white");
    // The drawn height is separate from the collider's, so the line's look can change without
    // moving the point where the game ends.
    sprite.SetSize({size.x, 0.06f});
    sprite.SetColor({1.0f, 0.35f, 0.45f, 0.8f});
    sprite.SetSortingOrder(kFieldOrder);
    // As a trigger it reports what touches it without stopping or turning it.
    line.AddComponent<pv::BoxCollider>(size).SetTrigger(true);
}

void AddCatchArea(pv::SceneObject& bottom)
{
    pv::SceneObject& area = AddToBottom(bottom, "CatchArea", {0.0f, kCatchAreaY});
    area.SetLayer(GameLayers::kCatchArea);
    // Half a unit wider than the field on each side, so something falling close to a wall still
    // meets it.
    area.AddComponent<pv::BoxCollider>(pv::Vector2{2.0f * kFieldHalfWidth + 1.0f, kCatchAreaHeight})
        .SetTrigger(true);
}

void AddLaserPool(pv::Scene& scene, const PlayTemplates& templates)
{
    // A root of its own and not a child of the field, so shrinking the field does not move the
    // waiting place.
    pv::SceneObject& object = scene.CreateObject("LaserPool");
    object.GetTransform().SetPosition({0.0f, kViewHeight, 0.0f}); // idle copies wait above the view
    object.AddComponent<CObjectPoolingManager>().poolingTargetObejct = templates.laser;
}

// ---- interface --------------------------------------------------------------------------------------------

pv::SceneObject& AddUi(pv::SceneObject& parent, const char* name, pv::Vector2 at)
{
    pv::SceneObject& object = parent.CreateChild(name);
    object.GetTransform().SetLocalPosition({at.x, at.y, 0.0f});
    return object;
}

pv::UILabel& AddLabel(pv::SceneObject& parent, const char* name, pv::Vector2 at, pv::Vector2 size,
                      float fontSize, pv::TextAlign align, const pv::Color& colour)
{
    auto& label = AddUi(parent, name, at).AddComponent<pv::UILabel>();
    label.SetSize(size);
    label.SetFontSize(fontSize);
    label.SetAlignment(align);
    label.SetColor(colour);
    // Text that is too long stays on one line instead of breaking into a second one, so the box
    // must be wide enough for the longest text.
    label.SetWrap(false);
    return label;
}

// Plain pointers to parts that belong to the canvas: they own nothing and must not be used once
// the canvas is gone. AddHud sets all four.
struct Hud
{
    pv::UILabel* score = nullptr;
    pv::UILabel* best = nullptr;
    pv::UILabel* mode = nullptr;
    pv::SceneObject* guide = nullptr;
};

Hud AddHud(pv::Scene& scene)
{
    pv::SceneObject& canvasObject = scene.CreateObject("Canvas");
    canvasObject.AddComponent<pv::UICanvas>();
    canvasObject.AddComponent<pv::UISafeAreaFit>();
    auto& strip = AddUi(canvasObject, "HudStrip", {0.0f, 376.0f}).AddComponent<pv::UIImage>();
    strip.SetSize({450.0f, 48.0f});
    strip.SetColor({0.02f, 0.04f, 0.12f, 0.85f});
    // Touches pass through the strip to whatever lies behind it.
    strip.SetRaycastTarget(false);
    Hud hud;
    hud.mode = &AddLabel(canvasObject, "ModeLabel", {0.0f, 391.0f}, {300.0f, 16.0f}, 12.0f,
                         pv::TextAlign::Center, {0.6f, 0.75f, 1.0f, 0.9f});
    // The strip's middle holds the bomb and pause buttons (and a mode's count): the scores keep to 18.
    hud.score = &AddLabel(canvasObject, "ScoreLabel", {-105.0f, 370.0f}, {220.0f, 28.0f}, 18.0f,
                          pv::TextAlign::Left, pv::Color::White());
    // Both score boxes are 220 wide, centred at -105 and 105, so they cover -215 to 5 and -5 to
    // 215. They share 10 units in the middle, but the texts are aligned to the outer ends.
    hud.best = &AddLabel(canvasObject, "BestLabel", {105.0f, 370.0f}, {220.0f, 28.0f}, 18.0f,
                         pv::TextAlign::Right, {1.0f, 0.85f, 0.4f, 1.0f});

    pv::SceneObject& guide = AddUi(canvasObject, "SlowModeGuide", {0.0f, -150.0f});
    auto& panel = guide.AddComponent<pv::UIImage>();
    panel.SetSprite("box");
    panel.SetSize({300.0f, 44.0f});
    panel.SetColor({0.02f, 0.05f, 0.15f, 0.7f});
    panel.SetRaycastTarget(false);
    // Loaded before the lookup below, whose English words serve as the fallback. The text is set
    // once, here.
    CSingleton<CLanguageControl>::Instance().LoadFromFile();
    AddLabel(guide, "Text", {0.0f, 0.0f}, {290.0f, 40.0f}, 18.0f, pv::TextAlign::Center, kNeon)
        .SetText(ScreenText::GetOr(TextCode::kGuideMoveBar, "Drag to move the bar"));
    hud.guide = &guide;
    return hud;
}

/// The start hint steps aside for the slow-motion guide: both tell how to move the bar.
void YieldStartHintTo(pv::Scene& scene, pv::SceneObject& guide)
{
    // Does nothing when the canvas, the hint or its controller is not found, so a call made before
    // the hint exists would be lost without a sign.
    pv::SceneObject* canvas = scene.FindRootObject("Canvas");
    pv::SceneObject* hint = canvas != nullptr ? canvas->FindChild("GuideText") : nullptr;
    if (GuideTextController* controller =
            hint != nullptr ? hint->GetComponent<GuideTextController>() : nullptr)
        controller->yieldTo = guide.GetRef();
}

pv::SceneObject& AddGameController(pv::Scene& scene, const PlayTemplates& templates, const Hud& hud)
{
    // Kept at the root of the scene: StressScene looks for the GameManager among the root objects
    // only.
    pv::SceneObject& object = scene.CreateObject("GameController");
    object.SetTag("GameController");
    auto& manager = object.AddComponent<GameManager>();
    // Templates and weights go in pairs, a weight belonging to the template at the same index, so
    // replace both lists together.
    manager.gameObjectEnemy = templates.enemies;
    manager.enemyWeights = templates.enemyWeights;
    manager.gameObjectBrick = templates.bricks;
    manager.brickWeights = templates.brickWeights;
    manager.gameMode = hud.mode;
    auto& score = object.AddComponent<ScoreManager>();
    score.scoreDisplay = hud.score;
    score.highScoreDisplay = hud.best;
    return object;
}
} // namespace

void GamePlayScene::Build(pv::Scene& scene)
{
    pv::Engine& engine = scene.GetEngine();
    // The counters are static and outlive a scene; without this a second game would go on counting
    // from the first one's totals.
    GameStats::Reset();
    SetUpPhysics(engine);
    PlayTemplates templates = PlayTemplates::Make(engine);
    // Changes the templates, so it has to run before they are handed to the guns, the pool and the
    // game manager.
    PlayEffects::AddGridPushes(templates);
    const PlaySounds sounds = PlaySounds::Load(engine);

    pv::SceneObject& camera = AddCamera(scene);
    const Hud hud = AddHud(scene);
    PlayEffects::Build(scene, camera);
    // Runs after PlayEffects::Build, since it needs the start hint to be on the canvas.
    YieldStartHintTo(scene, *hud.guide);
    // Everything on the field hangs under one root at the field's top edge, so the screen adaption shrinks
    // it as a whole, towards the score strip, on screens taller than the design; the bar's group under it is
    // kept low on the screen, so a tall screen's extra height goes to the bar's side of the game-over line
    // (the rows to the line stay as many as at the design size).
    pv::SceneObject& field = scene.CreateObject("Field");
    field.GetTransform().SetPosition({0.0f, kFieldAnchorY, 0.0f});
    pv::SceneObject& bottom = AddBottom(field);
    CameraControl& adaption = camera.AddComponent<CameraControl>();
    adaption.flexibleObject = field.GetRef();
    // The distance from the top of the view down to the field's root. With a view 8 high and the
    // anchor at 3.5, for instance, it is 4 - 3.5 = 0.5.
    adaption.flexibleTopMargin = kViewHeight * 0.5f - kFieldAnchorY;
    adaption.bottomObject = bottom.GetRef();
    // The distance from the bottom of the view up to the bar. With the same view and a bar at -3
    // it is -3 + 4 = 1.
    adaption.bottomMargin = kBarY + kViewHeight * 0.5f;
    // Passes the measured values on to GameManager's static fields, so the camera code need not
    // know the game's classes.
    adaption.screenMeasured = [](float ratio, float scale)
    {
        GameManager::fScreenScaleRatio = ratio;
        GameManager::fScale = scale;
    };
    AddWalls(field);
    AddSpawnGrid(field);
    pv::SceneObject& bar = AddBar(bottom, templates, sounds);
    AddControlStick(bottom, bar, *hud.guide);
    AddGameOverLine(field);
    AddCatchArea(bottom);
    AddLaserPool(scene, templates);
    AddGameController(scene, templates, hud);
    // The end of the game takes the popups this returns, so the two calls cannot change places.
    const PlayScreens::Parts screens = PlayScreens::Build(scene);
    PlayEndOfGame::Build(scene, field, screens);
}
