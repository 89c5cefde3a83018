#include "client/scenes/PlayEndOfGame.h"

#include "client/scenes/PlayScreens.h"

#include "client/effects/ShockwaveScript.h"
#include "client/game/BombEffectManager.h"
#include "client/game/BombExecutor.h"
#include "client/game/BombNotifier.h"
#include "client/game/GameLayers.h"
#include "client/game/GameOverChecker.h"
#include "client/game/SwipeBarController.h"
#include "client/scenes/PlayEffects.h"
#include "client/scenes/PlayLayout.h"
#include "client/scenes/PlaySounds.h"
#include "client/screens/ScreenKit.h"
#include "client/screens/ScreenStyle.h"
#include "client/tables/TextCodes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"

namespace
{
using namespace PlayLayout;

// ---- layout (world units for the field, design units for the interface) ----------------------------------

/// The countdown sits between the score and the best label of the top strip.
constexpr pv::Vector2 kTimerAt{0.0f, 370.0f};
constexpr pv::Vector2 kTimerSize{90.0f, 28.0f};
constexpr float kTimerFontSize = 22.0f;
/// The large last five seconds, in the middle of the field behind the blocks and the lasers, so the play
/// stays readable through them (field children are placed relative to the field's anchor at its top edge).
constexpr pv::Vector2 kLastFiveAt{0.0f, 0.6f};
constexpr float kLastFiveFontSize = 2.8f;
constexpr pv::Color kLastFiveColour{1.0f, 0.36f, 0.5f, 0.8f};
constexpr int kLastFiveOrder = 5;
/// The bomb button sits in the top strip, left of the middle as the Time Attack pause button sits right of
/// it (the bottom of the screen belongs to the bar and the banner), its count on its shoulder and its
/// warning glow behind it.
constexpr pv::Vector2 kBombAt{-56.0f, 369.0f};
constexpr pv::Vector2 kBombSize{34.0f, 34.0f};
constexpr pv::Vector2 kBombCountAt{16.0f, -8.0f}; // low on the icon: the mode title runs above it
constexpr pv::Vector2 kBombCountSize{17.0f, 17.0f};
constexpr float kBombCountFontSize = 12.0f;
constexpr pv::Vector2 kWarningSize{56.0f, 56.0f};
/// The warning area: the two rows above the game-over line.
constexpr float kWarningHeight = 2.0f * kCellHeight;
/// The blast: a ring whose trigger circle grows with its scale (0.1 to 35), so that at its removal it
/// reaches about 5 units from the bar, over the lower half of the field.
constexpr float kBlastRadius = 0.15f;
constexpr int kBlastOrder = 70;
/// The shockwave ring shown with the blast: 2.4 units across at scale 1, grown to 3 in 0.6 s.
constexpr float kShockwaveSize = 2.4f;
constexpr float kShockwaveSpeed = 0.1f;
constexpr float kShockwaveLife = 1.0f;
constexpr pv::Color kShockwaveColour{1.0f, 0.55f, 0.85f, 0.45f};

// ---- templates -------------------------------------------------------------------------------------------

pv::Template BlastTemplate(const PlaySounds& sounds)
{
    return pv::Template("BombBlast",
                        [bomb = sounds.bomb](pv::SceneObject& root)
                        {
                            root.SetTag("Bomb");
                            root.SetLayer(GameLayers::kBomb);
                            auto& sprite = root.AddComponent<pv::SpriteRenderer>();
                            sprite.SetSprite("art/bomb_blast", "ring");
                            sprite.SetSize({2.0f * kBlastRadius, 2.0f * kBlastRadius});
                            sprite.SetBlendMode(pv::BlendMode::Additive);
                            sprite.SetSortingOrder(kBlastOrder);
                            root.AddComponent<pv::CircleCollider>(kBlastRadius).SetTrigger(true);
                            root.AddComponent<BombEffectManager>().bombSound = bomb;
                        });
}

pv::Template ShockwaveTemplate()
{
    return pv::Template("ShockWave",
                        [](pv::SceneObject& root)
                        {
                            auto& sprite = root.AddComponent<pv::SpriteRenderer>();
                            sprite.SetSprite("ring");
                            sprite.SetSize({kShockwaveSize, kShockwaveSize});
                            sprite.SetColor(kShockwaveColour);
                            sprite.SetBlendMode(pv::BlendMode::Additive);
                            sprite.SetSortingOrder(kBlastOrder);
                            root.GetTransform().SetLocalScale({ShockwaveScript::kRestScale,
                                                               ShockwaveScript::kRestScale,
                                                               ShockwaveScript::kRestScale});
                            auto& ring = root.AddComponent<ShockwaveScript>();
                            ring.speed = kShockwaveSpeed;
                            PlayEffects::DressBombRing(ring);
                            // One wave, then the ring rests invisible: it goes once the wave is over.
                            root.GetEngine().DestroyAfter(root, kShockwaveLife);
                        });
}

// ---- the line and the countdown --------------------------------------------------------------------------

pv::SceneObject& AddLastFive(pv::SceneObject& field)
{
    pv::SceneObject& object = field.CreateChild(PlayEndOfGame::kLastFiveName);
    object.GetTransform().SetLocalPosition({kLastFiveAt.x, kLastFiveAt.y - kFieldAnchorY, 0.0f});
    auto& text = object.AddComponent<pv::TextLabel>();
    text.SetFontSize(kLastFiveFontSize);
    text.SetColor(kLastFiveColour);
    text.SetSortingOrder(kLastFiveOrder);
    return object;
}

void AddChecker(pv::SceneObject& line, pv::SceneObject& canvas, pv::SceneObject& field,
                const PlaySounds& sounds, const PlayScreens::Parts& screens)
{
    pv::UILabel& timer = ScreenKit::AddLabel(canvas, PlayEndOfGame::kTimerName,
                                             {.position = kTimerAt,
                                              .size = kTimerSize,
                                              .fontSize = kTimerFontSize,
                                              .color = ScreenStyle::kAccent,
                                              .wrap = false});
    auto& checker = line.AddComponent<GameOverChecker>();
    checker.GameTimer = &timer;
    checker.ToBeContinueMenu = screens.continuePopup;
    checker.gameOverText = screens.gameOverText;
    checker.oneMoreBombText = screens.oneMoreBombText;
    checker.gameOverMenu = screens.resultPopup;
    checker.gameOverResult = sounds.gameOver;
    checker.krFont = pv::FontFace::Korean;
    checker.jpFont = pv::FontFace::Japanese;
    checker.zhFont = pv::FontFace::Chinese;
    checker.thFont = pv::FontFace::Thai;
    checker.LastFiveSceond = AddLastFive(field).GetRef();
}

// ---- the bomb --------------------------------------------------------------------------------------------

pv::SceneObject& AddWarningImage(pv::SceneObject& canvas)
{
    pv::UIImage& glow =
        ScreenKit::AddImage(canvas, PlayEndOfGame::kBombWarningName,
                            {.sprite = "art/bomb_warning", .position = kBombAt, .size = kWarningSize});
    glow.SetEnabled(false);
    return glow.GetObject();
}

pv::SceneObject& AddBombButton(pv::SceneObject& canvas, SwipeBarController* bar)
{
    pv::UIButton& button =
        ScreenKit::AddButton(canvas, PlayEndOfGame::kBombButtonName,
                             {.position = kBombAt, .size = kBombSize, .kind = ButtonKind::Ghost});
    pv::SceneObject& object = button.GetObject();
    pv::UIImage& icon = ScreenKit::AddImage(object, "Icon", {.sprite = "art/bomb", .size = kBombSize});
    button.SetTargetElement(&icon); // the icon dims while the button is spent
    pv::UIImage& badge = ScreenKit::AddImage(
        object, "Badge",
        {.sprite = "circle", .position = kBombCountAt, .size = kBombCountSize, .color = ScreenStyle::kGold});
    pv::UILabel& count = ScreenKit::AddLabel(badge.GetObject(), "Count",
                                             {.size = kBombCountSize,
                                              .fontSize = kBombCountFontSize,
                                              .color = ScreenStyle::kTextDark,
                                              .wrap = false});
    auto& executor = object.AddComponent<BombExecutor>();
    executor.myBombButton = &button;
    executor.swipeBar = bar;
    executor.bombCountText = &count;
    executor.bombCountBadge = badge.GetObject().GetRef();
    return object;
}

void AddWarningArea(pv::SceneObject& field, pv::SceneObject& warning, pv::SceneObject& button)
{
    pv::SceneObject& area = field.CreateChild(PlayEndOfGame::kWarningAreaName);
    area.GetTransform().SetLocalPosition(
        {0.0f, kGameOverLineY + kWarningHeight * 0.5f - kFieldAnchorY, 0.0f});
    area.SetLayer(GameLayers::kBombWarning);
    area.AddComponent<pv::BoxCollider>(pv::Vector2{2.0f * kFieldHalfWidth, kWarningHeight}).SetTrigger(true);
    auto& notifier = area.AddComponent<BombNotifier>();
    notifier.BombNotifierUI = warning.GetRef();
    notifier.myBombButton = button.GetRef();
}
} // namespace

void PlayEndOfGame::Build(pv::Scene& scene, pv::SceneObject& field, const PlayScreens::Parts& screens)
{
    const PlaySounds sounds = PlaySounds::Load(scene.GetEngine());
    pv::SceneObject* canvas = scene.FindRootObject("Canvas");
    pv::SceneObject* line = field.FindChild("GameOverLine");
    pv::SceneObject* barObject = field.FindChild("Bottom/SwipeBar");
    SwipeBarController* bar = barObject != nullptr ? barObject->GetComponent<SwipeBarController>() : nullptr;
    if (canvas == nullptr || line == nullptr || bar == nullptr)
    {
        pv::Log::Error("PlayEndOfGame: the scene needs \"Canvas\", \"GameOverLine\" and \"SwipeBar\"");
        return;
    }
    bar->BombEffector = BlastTemplate(sounds);
    bar->ShockWaveEffector = ShockwaveTemplate();
    AddChecker(*line, *canvas, field, sounds, screens);
    pv::SceneObject& warning = AddWarningImage(*canvas);
    pv::SceneObject& button = AddBombButton(*canvas, bar);
    AddWarningArea(field, warning, button);
}
