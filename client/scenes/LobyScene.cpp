/*
 * Assembles the lobby around one menu controller. The controller is created first, and a reference
 * to it goes to the helpers that add buttons, whose clicks call its methods through OnLobby. In
 * the other direction, Build stores the title, the ranking boards, the menu and the cover in the
 * controller's fields, so it can reach them later. The ranking and nickname popups are handed over
 * as templates instead of being built with the canvas.
 */
#include "client/scenes/LobyScene.h"

#include "client/effects/AudioPlayer.h"
#include "client/game/BombController.h"
#include "client/scenes/LobySceneParts.h"
#include "client/screens/AttractMode.h"
#include "client/screens/GameCenterIconController.h"
#include "client/screens/ScreenKit.h"
#include "client/tables/TextCodes.h"
#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"

namespace
{
using GameCore::MenuController;
using LobySceneParts::OnLobby;
using namespace ScreenStyle;

// ---- layout (design units: the 450 x 800 canvas, origin at the centre, y up) ----------------------------
constexpr float kTopBarY = 366.0f;
constexpr float kNameX = -100.0f;
constexpr pv::Vector2 kNameSize{230.0f, 34.0f};
constexpr float kAchievementsX = 132.0f;
constexpr float kSettingsX = 192.0f;

constexpr float kPrismY = 294.0f;
constexpr pv::Vector2 kPrismSize{184.0f, 110.0f};
constexpr float kTitleY = 216.0f;
constexpr float kSubtitleY = 180.0f;

constexpr float kPlayRowY = -176.0f;
constexpr pv::Vector2 kPlayButton{200.0f, 66.0f};
// Half a button is 100 units, so 104 leaves a gap of 8 between the two columns. The outer edges
// are at 204, inside the canvas edge at 225.
constexpr float kPlayButtonX = 104.0f;
// The upper row ends at -209 and this one starts at -227, so 18 units lie between them. A change
// to either button height changes that gap.
constexpr float kSecondRowY = -252.0f;
constexpr pv::Vector2 kSecondButton{200.0f, 50.0f};

constexpr pv::Color kCoverBlack{0.0f, 0.0f, 0.0f, 1.0f};

// ---- the main screen ----------------------------------------------------------------------------------

void AddTopBar(pv::SceneObject& canvas, const pv::Ref<MenuController>& lobby)
{
    // The plate is 244 x 40 and spans x = -222 to 22, just inside the canvas edge at -225. The
    // label is shifted by 4 and spans -211 to 19, so the left-aligned name starts 11 units in from
    // the plate's edge.
    ScreenKit::AddImage(canvas, "NameTag",
                        {.sprite = "box",
                         .position = {kNameX, kTopBarY},
                         .size = {kNameSize.x + 14, kNameSize.y + 6},
                         .color = kPanelInset});
    ScreenKit::AddLabel(canvas, "Myname",
                        {.text = "",
                         .position = {kNameX + 4, kTopBarY},
                         .size = kNameSize,
                         .fontSize = 19.0f,
                         .color = kGold,
                         .align = pv::TextAlign::Left,
                         .playerName = true});

    // The size comes from the icon controller's own constants, so the button and the component
    // added to it below agree on one size.
    pv::UIButton& achievements = ScreenKit::AddIconButton(
        canvas, "Achievements Button", "art/icon_game_service", {kAchievementsX, kTopBarY},
        {GameCenterIconController::kWidth, GameCenterIconController::kHeight});
    achievements.GetObject().AddComponent<GameCenterIconController>();
    // The lambda captures nothing and receives the controller as its argument. The reference is
    // passed to OnLobby separately, and the other lobby buttons here follow the same pattern.
    achievements.AddClickListener(OnLobby(lobby, [](MenuController& m) { m.ConnectGameAchieve(); }));
    pv::UIButton& settings = ScreenKit::AddIconButton(canvas, "Setting Button", "art/icon_settings",
                                                      {kSettingsX, kTopBarY}, {44.0f, 44.0f});
    settings.AddClickListener(OnLobby(lobby, [](MenuController& m) { m.SettingButton(); }));
}

// The prism, the glow and both texts hang under one node, which is returned so that the controller
// can handle them as a group.
pv::SceneObject& AddTitle(pv::SceneObject& canvas)
{
    pv::SceneObject& title = ScreenKit::AddNode(canvas, "Title");
    ScreenKit::AddImage(title, "Prism",
                        {.sprite = "art/lobby_prism", .position = {0, kPrismY}, .size = kPrismSize});
    ScreenKit::AddImage(
        title, "TitleGlow",
        {.sprite = "glow", .position = {0, kTitleY}, .size = {400, 90}, .color = kAccent.WithAlpha(0.25f)});
    // Wrapping is off, so a longer translated title stays on one line instead of breaking into the
    // subtitle below.
    ScreenKit::AddLabel(title, "Game Title",
                        {.text = "Prism Volley",
                         .textCode = TextCode::kGameTitle,
                         .position = {0, kTitleY},
                         .size = {430, 58},
                         .fontSize = 46.0f,
                         .color = {0.85f, 0.97f, 1.0f, 1.0f},
                         .wrap = false});
    ScreenKit::AddLabel(title, "Subtitle",
                        {.text = "Bounce the lasers, break the blocks!",
                         .textCode = TextCode::kGameSubtitle,
                         .position = {0, kSubtitleY},
                         .size = {420, 24},
                         .fontSize = 16.0f,
                         .color = kTextDim});
    return title;
}

// Adds a grid of two by two buttons under one node. The wide upper row starts the two timed or
// endless games' loading, and the node is returned so that Build can store it in the controller.
pv::SceneObject& AddMenu(pv::SceneObject& canvas, const pv::Ref<MenuController>& lobby)
{
    pv::SceneObject& menu = ScreenKit::AddNode(canvas, "Menu");
    // The mode string given to the controller is separate from the caption. The caption may be
    // translated, but the mode has to keep the spelling the loading scenes use.
    ScreenKit::AddButton(menu, "Challenge Button",
                         {.caption = "Challenge",
                          .captionCode = TextCode::kLobbyChallenge,
                          .position = {-kPlayButtonX, kPlayRowY},
                          .size = kPlayButton,
                          .fontSize = 25.0f})
        .AddClickListener(OnLobby(lobby, [](MenuController& m) { m.StartChallengeMode("Challenge"); }));
    ScreenKit::AddButton(menu, "TimeAttack Button",
                         {.caption = "Time Attack",
                          .captionCode = TextCode::kLobbyTimeAttack,
                          .position = {kPlayButtonX, kPlayRowY},
                          .size = kPlayButton,
                          .kind = ButtonKind::Warm,
                          .fontSize = 25.0f})
        .AddClickListener(OnLobby(lobby, [](MenuController& m) { m.StartChallengeMode("Time Attack"); }));
    ScreenKit::AddButton(menu, "Stage Button",
                         {.caption = "Stages",
                          .captionCode = TextCode::kLobbyStages,
                          .position = {-kPlayButtonX, kSecondRowY},
                          .size = kSecondButton,
                          .kind = ButtonKind::Secondary})
        .AddClickListener(OnLobby(lobby, [](MenuController& m) { m.PlayStageMode(); }));
    // Quit does not end the game directly; it asks the controller for the exit popup.
    ScreenKit::AddButton(menu, "Quit Button",
                         {.caption = "Quit",
                          .captionCode = TextCode::kLobbyQuit,
                          .position = {kPlayButtonX, kSecondRowY},
                          .size = kSecondButton,
                          .kind = ButtonKind::Secondary})
        .AddClickListener(OnLobby(lobby, [](MenuController& m) { m.MakeExitPopup(); }));
    return menu;
}

// Puts the cover on a canvas of its own, apart from the main one, and gives the controller both
// the black image and the text.
void AddCover(pv::Scene& scene, MenuController& controller)
{
    pv::SceneObject& cover = ScreenKit::AddCanvas(scene, "Cover", 100);
    // The image is as large as the whole design canvas. It takes no touches, so on its own it does
    // not keep them from the buttons underneath.
    pv::UIImage& black =
        ScreenKit::AddImage(cover, "LoadingBlack",
                            {.sprite = "", .size = {450, 800}, .color = kCoverBlack, .takesTouches = false});
    controller.LoadingBlackImg = &black;
    controller.LoadingText = &ScreenKit::AddLabel(cover, "LoadingText",
                                                  {.text = "Loading...",
                                                   .textCode = TextCode::kLobbyLoading,
                                                   .position = {0, -40},
                                                   .size = {400, 40},
                                                   .fontSize = 24.0f,
                                                   .color = kAccent});
}
} // namespace

void LobyScene::Build(pv::Scene& scene)
{
    pv::Engine& engine = scene.GetEngine();
    pv::SceneObject& camera = scene.CreateObject("Main Camera");
    camera.GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
    camera.AddComponent<pv::Camera>().SetBackgroundColor(kBackground);
    camera.SetActive(false); // the music recipe is set before the sound player's creation hook
    AudioPlayer& player = camera.AddComponent<AudioPlayer>();
    player.MusicManager = MusicManagerTemplate();
    // Switching the object on again lets the player's creation hook run, so the music template has
    // to be assigned above this line.
    camera.SetActive(true);

    // The controller comes first among the objects so that every button can hold it; its fields are set
    // below, before the scene's creation hooks run.
    pv::SceneObject& controllerObject = scene.CreateObject("MenuController");
    MenuController& controller = controllerObject.AddComponent<MenuController>();
    // The helpers get this reference for their click handlers, so it has to exist before a button
    // is added.
    const pv::Ref<MenuController> lobby(&controller);
    controller.clickSound = pv::AudioSystem::Of(engine).GetService().GetClip("click");
    // These three fields receive recipes, not objects. Nothing of the popups or the ranking rows
    // appears in the scene at this point.
    controller.RankPopupObj = RankingPopupTemplate();
    controller.RankRowObj = RankRowTemplate();
    controller.setNickObj = NicknamePopupTemplate();

    // The name is relied on elsewhere: the ranking and nickname popups are created under the
    // object called "Canvas", so renaming it would affect them.
    pv::SceneObject& canvas = ScreenKit::AddCanvas(scene, "Canvas");
    // The backdrop fills the 450 x 800 design area and is added before the other parts so that it
    // lies behind them.
    ScreenKit::AddImage(canvas, "Backdrop", {.sprite = "art/lobby_backdrop", .size = {450, 800}});
    AddTopBar(canvas, lobby);
    // Each helper returns the top node of what it built, and the controller keeps a reference to
    // that node.
    controller.TitleObj = AddTitle(canvas).GetRef();
    controller.TopRankingObj = LobySceneParts::AddTopRanking(canvas, lobby).GetRef();
    controller.MenuObj = AddMenu(canvas, lobby).GetRef();
    LobySceneParts::AddPopups(canvas, controller);
    AddCover(scene, controller);
    // The demo component shares the controller's object and gets its reference to the lobby here,
    // as part of the build.
    controllerObject.AddComponent<AttractMode>().lobby = lobby;
    scene.CreateObject("BombController").AddComponent<BombController>(); // a bomb not used is gone
}
