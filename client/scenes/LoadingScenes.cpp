/*
 * Builds the screen shown while a game is being started. Two public builders pass their mode's
 * texts and accent colour to one shared Build, which loads the text table, settles the "mode"
 * parameter and then adds the camera and the parts of a single canvas. Labels get an English text
 * together with a text code. What happens after building is left to components: one on the loading
 * text, and the loading controller and the back key action on the canvas.
 */
#include "client/scenes/LoadingScenes.h"

#include "client/core/CScene.h"
#include "client/core/CSingleton.h"
#include "client/game/AutoPlayer.h"
#include "client/game/Brick.h"
#include "client/game/Laser.h"
#include "client/screens/BackKeyAction.h"
#include "client/screens/LoadingController.h"
#include "client/screens/LoadingTextChanger.h"
#include "client/screens/ScreenKit.h"
#include "client/tables/CLanguageControl.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"

#include <array>
#include <cstdint>

namespace
{
// Layout, design units of the 450 x 800 canvas.
constexpr float kTitleY = 210.0f;
constexpr float kModeY = 150.0f;
constexpr float kIconsY = 30.0f;
constexpr float kIconSpacing = 96.0f;
constexpr pv::Vector2 kIconSize{64.0f, 64.0f};
constexpr float kLoadingTextY = -78.0f;
constexpr float kBarY = -124.0f;
constexpr pv::Vector2 kBarSize{320.0f, 16.0f};
constexpr float kBarRim = 3.0f;
constexpr float kStartFill = 0.1f;
constexpr float kTipY = -250.0f;
constexpr pv::Vector2 kTipSize{380.0f, 90.0f};

// Texts.
constexpr std::int32_t kTitleText = 10000001;
constexpr std::int32_t kChallengeText = 10000003;
constexpr std::int32_t kTimeAttackText = 10000043;
constexpr std::int32_t kLoadingText = 10003001;
// Both fields go to the same label, so the English text and the code have to stand for the same
// tip.
struct Tip
{
    std::int32_t code;
    const char* english; ///< shown until the table's text is filled in
};
// The size is written out, so it must change with the list. Too few entries would still compile
// and leave zeroed ones at the end, with a null text that AddTip could pick.
constexpr std::array<Tip, 5> kTips = {{
    {10003010, "Tip: A laser that touches your bar rises one level."},
    {10003011, "Tip: Lift your finger to slow the game down."},
    {10003012, "Tip: Destroyed enemies drop items."},
    {10003013, "Tip: Don't let a block reach the line at the bottom!"},
    {10003014, "Tip: Watch a video in the lobby to start with a bomb."},
}};

// Filled in by position in the two public builders, so the order of the fields matters. The
// strings are not owned; string literals are passed, which outlive the scene.
struct LoadingMode
{
    // Stored as a parameter and not shown. The lobby's buttons pass the same two spellings,
    // "Challenge" and "Time Attack", so a change here has to be made there too.
    const char* mode;      ///< the "mode" parameter
    std::int32_t modeText; ///< its name's text code
    const char* modeName;  ///< the English name, until the table's text is filled in
    pv::Color accent;
};

void AddCamera(pv::Scene& scene)
{
    pv::SceneObject& object = scene.CreateObject("Main Camera");
    object.GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
    object.AddComponent<pv::Camera>().SetBackgroundColor(ScreenStyle::kBackground);
}

void AddTitle(pv::SceneObject& canvas, const LoadingMode& mode)
{
    ScreenKit::AddImage(canvas, "Glow",
                        {.sprite = "glow",
                         .position = {0.0f, kTitleY},
                         .size = {420.0f, 150.0f},
                         .color = mode.accent.WithAlpha(0.22f)});
    ScreenKit::AddLabel(canvas, "Title",
                        {.text = "Prism Volley",
                         .textCode = kTitleText,
                         .position = {0.0f, kTitleY},
                         .size = {420.0f, 70.0f},
                         .fontSize = 46.0f,
                         .color = ScreenStyle::kText});
    ScreenKit::AddLabel(canvas, "Mode",
                        {.text = mode.modeName,
                         .textCode = mode.modeText,
                         .position = {0.0f, kModeY},
                         .size = {400.0f, 44.0f},
                         .fontSize = 26.0f,
                         .color = mode.accent});
}

/// The game's pieces in a row: an enemy, a brick and a laser, over the bar.
void AddIcons(pv::SceneObject& canvas)
{
    struct Icon
    {
        const char* sprite;
        pv::Color tint;
    };
    // The explicit alpha of 1 makes the brick opaque, whatever alpha its colour comes with.
    const std::array<Icon, 3> icons = {{
        {"art/enemy_drone", pv::Color::White()},
        {"art/brick_crystal", Brick::ColourFor(3).WithAlpha(1.0f)},
        {"art/laser", Laser::LevelColour(LaserLevels::Level04)},
    }};
    for (std::size_t i = 0; i < icons.size(); ++i)
    {
        // Subtracting 1 centres a row of three: indices 0, 1 and 2 give x = -96, 0 and 96, which
        // leaves 32 units between icons 64 wide. Another number of icons needs another offset.
        const float x = (static_cast<float>(i) - 1.0f) * kIconSpacing;
        ScreenKit::AddImage(
            canvas, "Icon",
            {.sprite = icons[i].sprite, .position = {x, kIconsY}, .size = kIconSize, .color = icons[i].tint});
    }
    // At y = -26 and 22 high, the bar's top edge is at -15, which is 13 units below the icons'
    // bottom edge at -2.
    ScreenKit::AddImage(canvas, "Bar",
                        {.sprite = "art/bar", .position = {0.0f, kIconsY - 56.0f}, .size = {150.0f, 22.0f}});
}

void AddProgress(pv::SceneObject& canvas, const LoadingMode& mode)
{
    pv::SceneObject& loadingText = ScreenKit::AddLabel(canvas, "Loading Text",
                                                       {.text = "Loading",
                                                        .textCode = kLoadingText,
                                                        .position = {0.0f, kLoadingTextY},
                                                        .size = {320.0f, 36.0f},
                                                        .fontSize = ScreenStyle::kBodySize,
                                                        .color = ScreenStyle::kTextDim})
                                       .GetObject();
    // The changer goes on the label's own object, which is why the label's object is fetched
    // above.
    loadingText.AddComponent<LoadingTextChanger>();

    // Rim, track and fill share one centre and are added from back to front. The rim adds 3 units
    // on every side, so it measures 326 x 22 around a track of 320 x 16.
    ScreenKit::AddImage(canvas, "Bar Rim",
                        {.sprite = "box",
                         .position = {0.0f, kBarY},
                         .size = {kBarSize.x + 2.0f * kBarRim, kBarSize.y + 2.0f * kBarRim},
                         .color = mode.accent.WithAlpha(0.55f)});
    ScreenKit::AddImage(
        canvas, "Bar Track",
        {.sprite = "box", .position = {0.0f, kBarY}, .size = kBarSize, .color = ScreenStyle::kPanelInset});
    pv::UIImage& fill = ScreenKit::AddImage(
        canvas, "Progress Bar",
        {.sprite = "box", .position = {0.0f, kBarY}, .size = kBarSize, .color = mode.accent});
    // The bar starts at a tenth, 32 of its 320 units, before any progress is reported.
    fill.SetFillAmount(kStartFill);
    // The controller is given the address of the fill image, so the image has to be created first.
    canvas.AddComponent<LoadingController>().progressBar = &fill;
}

void AddTip(pv::Scene& scene, pv::SceneObject& canvas)
{
    // The upper bound is the table's size, so this relies on Range leaving that bound out: five
    // tips give the indices 0 to 4.
    const Tip& tip = kTips[static_cast<std::size_t>(
        scene.GetEngine().GetRandom().Range(0, static_cast<int>(kTips.size())))];
    pv::SceneObject& panel =
        ScreenKit::AddPanel(canvas, "Tip", {0.0f, kTipY}, kTipSize, ScreenStyle::kPanelRim.WithAlpha(0.45f));
    // The text box is 350 x 74 inside a panel of 380 x 90, a margin of 15 units at the sides and 8
    // above and below.
    ScreenKit::AddLabel(panel, "Text",
                        {.text = tip.english,
                         .textCode = tip.code,
                         .size = {kTipSize.x - 30.0f, kTipSize.y - 16.0f},
                         .fontSize = ScreenStyle::kCaptionSize + 1.0f,
                         .color = ScreenStyle::kTextDim});
}

/// The back key gives up the start: back to the lobby (a demo game that has not begun ends as a demo does).
void AddBackKey(pv::SceneObject& canvas)
{
    // The action holds a reference that can be checked instead of the canvas itself, so a call
    // after the canvas is gone finds null and does nothing. The demo flag is read when the key is
    // pressed, not when the scene is built.
    canvas.AddComponent<BackKeyAction>().action = [self = canvas.GetRef()]
    {
        pv::SceneObject* object = self.Get();
        if (object == nullptr)
            return;
        if (AutoPlayer::attract)
            AutoPlayer::EndDemo(object->GetEngine());
        else
            object->GetEngine().LoadScene(LoadingController::kLobbyScene);
    };
}

void Build(pv::Scene& scene, const LoadingMode& mode)
{
    // The table is loaded before the labels that carry text codes are added.
    CSingleton<CLanguageControl>::Instance().LoadFromFile();
    // A mode that is already set is kept. The texts and colours on screen still come from the
    // argument, so they follow the scene that was opened and not the parameter.
    if (CScene::GetParam("mode").empty())
        CScene::SetParam("mode", mode.mode);
    AddCamera(scene);
    pv::SceneObject& canvas = ScreenKit::AddCanvas(scene);
    AddTitle(canvas, mode);
    AddIcons(canvas);
    AddProgress(canvas, mode);
    AddTip(scene, canvas);
    AddBackKey(canvas);
}
} // namespace

void LoadingScenes::BuildChallengeMode(pv::Scene& scene)
{
    Build(scene, {"Challenge", kChallengeText, "Challenge Mode", ScreenStyle::kAccent});
}

void LoadingScenes::BuildTimeAttackMode(pv::Scene& scene)
{
    Build(scene, {"Time Attack", kTimeAttackText, "Time Attack Mode", ScreenStyle::kAccentWarm});
}
