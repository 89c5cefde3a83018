#include "client/scenes/LobyScene.h"

#include "client/effects/AudioPlayer.h"
#include "client/effects/ToggleMusicImage.h"
#include "client/effects/ToggleSoundImage.h"
#include "client/game/BombController.h"
#include "client/screens/AttractMode.h"
#include "client/screens/ClipView.h"
#include "client/screens/GameCenterIconController.h"
#include "client/screens/MainGridViewScroller.h"
#include "client/screens/MenuController.h"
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

#include <string>

namespace
{
using GameCore::MenuController;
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

constexpr float kBoardY = 22.0f;
constexpr pv::Vector2 kBoardPanel{414.0f, 282.0f};
constexpr float kPageWidth = 412.0f; // distance between the two boards on the slider
constexpr pv::Vector2 kPageView{408.0f, 278.0f};
constexpr float kBoardHeaderY = 123.0f;
constexpr float kBoardCaptionY = 102.0f;
constexpr float kBoardFirstRowY = 73.0f;
constexpr float kBoardRowStep = 31.0f;
constexpr pv::Vector2 kBoardRow{372.0f, 28.0f};
constexpr float kBoardMineY = -84.0f;
constexpr float kBoardStatusY = 12.0f;
constexpr float kBoardButtonY = -121.0f;
constexpr float kArrowX = 178.0f;
constexpr float kSlideSeconds = 0.3f;
constexpr float kRankX = -162.0f;
constexpr float kFlagX = -130.0f;
constexpr float kNameColumnX = -30.0f;
constexpr float kNameColumnWidth = 166.0f;
constexpr float kScoreX = 124.0f;
constexpr float kScoreWidth = 110.0f;

constexpr float kPlayRowY = -176.0f;
constexpr pv::Vector2 kPlayButton{200.0f, 66.0f};
constexpr float kPlayButtonX = 104.0f;
constexpr float kSecondRowY = -252.0f;
constexpr pv::Vector2 kSecondButton{200.0f, 50.0f};

constexpr pv::Color kCoverBlack{0.0f, 0.0f, 0.0f, 1.0f};

/// Runs a method of the lobby's controller, if it still exists.
template <class Fn>
std::function<void()> OnLobby(const pv::Ref<MenuController>& lobby, Fn fn)
{
    return [lobby, fn]
    {
        if (MenuController* menu = lobby.Get())
            fn(*menu);
    };
}

// ---- the main screen ----------------------------------------------------------------------------------

void AddTopBar(pv::SceneObject& canvas, const pv::Ref<MenuController>& lobby)
{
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

    pv::UIButton& achievements = ScreenKit::AddIconButton(
        canvas, "Achievements Button", "art/icon_game_service", {kAchievementsX, kTopBarY},
        {GameCenterIconController::kWidth, GameCenterIconController::kHeight});
    achievements.GetObject().AddComponent<GameCenterIconController>();
    achievements.AddClickListener(OnLobby(lobby, [](MenuController& m) { m.ConnectGameAchieve(); }));
    pv::UIButton& settings = ScreenKit::AddIconButton(canvas, "Setting Button", "art/icon_settings",
                                                      {kSettingsX, kTopBarY}, {44.0f, 44.0f});
    settings.AddClickListener(OnLobby(lobby, [](MenuController& m) { m.SettingButton(); }));
}

pv::SceneObject& AddTitle(pv::SceneObject& canvas)
{
    pv::SceneObject& title = ScreenKit::AddNode(canvas, "Title");
    ScreenKit::AddImage(title, "Prism",
                        {.sprite = "art/lobby_prism", .position = {0, kPrismY}, .size = kPrismSize});
    ScreenKit::AddImage(
        title, "TitleGlow",
        {.sprite = "glow", .position = {0, kTitleY}, .size = {400, 90}, .color = kAccent.WithAlpha(0.25f)});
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

/// One mode's weekly top five with the player's own line; its labels are named after the mode's prefix.
void AddBoard(pv::SceneObject& slider, const std::string& prefix, float x, std::int32_t modeCode,
              const char* modeName, const char* rankingType, const pv::Ref<MenuController>& lobby)
{
    pv::SceneObject& page = ScreenKit::AddNode(slider, prefix + "Board", {x, 0});
    ScreenKit::AddLabel(page, prefix + "Mode",
                        {.text = modeName,
                         .textCode = modeCode,
                         .position = {0, kBoardHeaderY},
                         .size = {300, 28},
                         .fontSize = 22.0f,
                         .color = prefix == "Time_" ? kAccentWarm : kAccent,
                         .wrap = false});
    ScreenKit::AddLabel(page, prefix + "Weekly",
                        {.text = "Weekly Top 5",
                         .textCode = TextCode::kLobbyWeeklyTop,
                         .position = {0, kBoardCaptionY},
                         .size = {300, 20},
                         .fontSize = 14.0f,
                         .color = kTextDim,
                         .wrap = false});
    const char* medals[] = {"medal_1", "medal_2", "medal_3"};
    for (int i = 0; i < 5; ++i)
    {
        const std::string index = std::to_string(i);
        const float y = kBoardFirstRowY - kBoardRowStep * static_cast<float>(i);
        pv::SceneObject& row = ScreenKit::AddImage(page, prefix + "Row_" + index,
                                                   {.sprite = "box",
                                                    .position = {0, y},
                                                    .size = kBoardRow,
                                                    .color = i % 2 == 0 ? kRowEven : kRowOdd})
                                   .GetObject();
        if (i < 3)
            ScreenKit::AddImage(row, prefix + "Medal_" + index,
                                {.sprite = medals[i], .position = {kRankX, 0}, .size = {26, 26}});
        ScreenKit::AddLabel(row, prefix + "Rank Number_" + index,
                            {.text = std::to_string(i + 1),
                             .position = {kRankX, 0},
                             .size = {36, 28},
                             .fontSize = 17.0f,
                             .color = i < 3 ? kTextDark : kTextDim,
                             .wrap = false});
        ScreenKit::AddFlag(row, prefix + "Image_" + index, {kFlagX, 0});
        ScreenKit::AddLabel(row, prefix + "name_" + index,
                            {.text = "-",
                             .position = {kNameColumnX, 0},
                             .size = {kNameColumnWidth, 28},
                             .fontSize = 17.0f,
                             .color = kText,
                             .align = pv::TextAlign::Left,
                             .playerName = true});
        ScreenKit::AddLabel(row, prefix + "score_" + index,
                            {.text = "",
                             .position = {kScoreX, 0},
                             .size = {kScoreWidth, 28},
                             .fontSize = 17.0f,
                             .color = kAccent,
                             .align = pv::TextAlign::Right,
                             .wrap = false});
    }
    pv::SceneObject& mine = ScreenKit::AddImage(page, prefix + "MyLine",
                                                {.sprite = "box",
                                                 .position = {0, kBoardMineY},
                                                 .size = {kBoardRow.x + 4, kBoardRow.y + 4},
                                                 .color = kRowMine})
                                .GetObject();
    pv::UIImage& medal = ScreenKit::AddImage(
        mine, prefix + "MyRank_image",
        {.sprite = "", .position = {kRankX, 0}, .size = {26, 26}, .color = MenuController::kMedalColors[3]});
    medal.SetHideWithoutSprite(true);
    ScreenKit::AddLabel(mine, prefix + "MyRank",
                        {.text = "",
                         .position = {kRankX, 0},
                         .size = {36, 28},
                         .fontSize = 17.0f,
                         .color = kGold,
                         .wrap = false});
    ScreenKit::AddFlag(mine, prefix + "MyImage", {kFlagX, 0});
    ScreenKit::AddLabel(mine, prefix + "Myname",
                        {.text = "",
                         .position = {kNameColumnX, 0},
                         .size = {kNameColumnWidth, 28},
                         .fontSize = 17.0f,
                         .color = kGold,
                         .align = pv::TextAlign::Left,
                         .playerName = true});
    ScreenKit::AddLabel(mine, prefix + "Myscore",
                        {.text = "",
                         .position = {kScoreX, 0},
                         .size = {kScoreWidth, 28},
                         .fontSize = 17.0f,
                         .color = kGold,
                         .align = pv::TextAlign::Right,
                         .wrap = false});
    // Until the board's reply is shown: that it is coming, or that the server was not reached.
    pv::SceneObject& status = ScreenKit::AddImage(page, prefix + "StatusBox",
                                                  {.sprite = "box",
                                                   .position = {0, kBoardStatusY},
                                                   .size = {280, 46},
                                                   .color = kPanelInset.WithAlpha(0.92f)})
                                  .GetObject();
    ScreenKit::AddLabel(status, prefix + "Status",
                        {.text = "Loading...",
                         .textCode = TextCode::kLobbyLoading,
                         .size = {270, 40},
                         .fontSize = 19.0f,
                         .color = kAccentWarm});
    pv::UIButton& ranking = ScreenKit::AddButton(page, prefix + "Ranking Button",
                                                 {.caption = "Ranking",
                                                  .captionCode = TextCode::kLobbyRanking,
                                                  .position = {0, kBoardButtonY},
                                                  .size = {150, 34},
                                                  .kind = ButtonKind::Secondary,
                                                  .fontSize = 18.0f});
    const std::string type = rankingType;
    ranking.AddClickListener(OnLobby(lobby, [type](MenuController& m) { m.RankingButton(type); }));
}

pv::SceneObject& AddTopRanking(pv::SceneObject& canvas, const pv::Ref<MenuController>& lobby)
{
    pv::SceneObject& top = ScreenKit::AddNode(canvas, "TopRanking", {0, kBoardY});
    ScreenKit::AddPanel(top, "BoardPanel", {0, 0}, kBoardPanel, kPanelRim.WithAlpha(0.75f));
    pv::SceneObject& view = ScreenKit::AddNode(top, "Pages");
    view.AddComponent<ClipView>().SetSize(kPageView);
    pv::SceneObject& slider = ScreenKit::AddNode(view, "Slider", {kPageWidth / 2, 0});
    AddBoard(slider, "Challenge_", -kPageWidth / 2, TextCode::kLobbyChallenge, "Challenge", "Challenge Mode",
             lobby);
    AddBoard(slider, "Time_", kPageWidth / 2, TextCode::kLobbyTimeAttack, "Time Attack", "Time Attack Mode",
             lobby);

    MainGridViewScroller& scroller = slider.AddComponent<MainGridViewScroller>();
    pv::UIButton& left =
        ScreenKit::AddIconButton(top, "Left Arrow", "art/icon_prev", {-kArrowX, kBoardHeaderY - 9}, {24, 36});
    pv::UIButton& right =
        ScreenKit::AddIconButton(top, "Right Arrow", "art/icon_next", {kArrowX, kBoardHeaderY - 9}, {24, 36});
    scroller.leftArrowButton = &left;
    scroller.rightArrowButton = &right;
    const pv::Ref<MainGridViewScroller> slide(&scroller);
    left.AddClickListener(
        [slide]
        {
            if (slide)
                slide->MoveToLeft(kSlideSeconds);
        });
    right.AddClickListener(
        [slide]
        {
            if (slide)
                slide->MoveToRight(kSlideSeconds);
        });
    return top;
}

pv::SceneObject& AddMenu(pv::SceneObject& canvas, const pv::Ref<MenuController>& lobby)
{
    pv::SceneObject& menu = ScreenKit::AddNode(canvas, "Menu");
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
    ScreenKit::AddButton(menu, "Quit Button",
                         {.caption = "Quit",
                          .captionCode = TextCode::kLobbyQuit,
                          .position = {kPlayButtonX, kSecondRowY},
                          .size = kSecondButton,
                          .kind = ButtonKind::Secondary})
        .AddClickListener(OnLobby(lobby, [](MenuController& m) { m.MakeExitPopup(); }));
    return menu;
}

// ---- popups -------------------------------------------------------------------------------------------

pv::UIButton& AddPopupButton(pv::SceneObject& panel, const char* name, std::int32_t code, const char* english,
                             pv::Vector2 at, ButtonKind kind, pv::Vector2 size = kSmallButton)
{
    return ScreenKit::AddButton(
        panel, name, {.caption = english, .captionCode = code, .position = at, .size = size, .kind = kind});
}

pv::SceneObject& AddSwitchRow(pv::SceneObject& panel, const char* name, std::int32_t code,
                              const char* english, float y)
{
    pv::SceneObject& row = ScreenKit::AddNode(panel, name, {0, y});
    ScreenKit::AddLabel(row, "Caption",
                        {.text = english,
                         .textCode = code,
                         .position = {-40, 0},
                         .size = {200, 40},
                         .fontSize = 22.0f,
                         .align = pv::TextAlign::Left,
                         .wrap = false});
    return row;
}

pv::SceneObject& AddSettingPopup(pv::SceneObject& canvas, MenuController& controller,
                                 const pv::Ref<MenuController>& lobby)
{
    const PopupParts popup =
        ScreenKit::AddPopup(canvas, "Setting Popup",
                            {.size = {370, 420}, .title = "Settings", .titleCode = TextCode::kSettingsTitle});
    pv::SceneObject& panel = *popup.panel;

    pv::SceneObject& music = AddSwitchRow(panel, "Music", TextCode::kSettingsMusic, "Music", 110);
    pv::UIButton& musicButton =
        ScreenKit::AddIconButton(music, "Music Toggle", "art/icon_music_on", {120, 0}, {50, 50});
    ToggleMusicImage& musicSwitch = musicButton.GetObject().AddComponent<ToggleMusicImage>();
    musicSwitch.OnSprite = "art/icon_music_on";
    musicSwitch.OffSprite = "art/icon_music_off";
    const pv::Ref<ToggleMusicImage> musicRef(&musicSwitch);
    musicButton.AddClickListener(OnLobby(lobby,
                                         [musicRef](MenuController& m)
                                         {
                                             m.PlayClickSound();
                                             if (musicRef)
                                                 musicRef->SetMusicOnOff();
                                         }));

    pv::SceneObject& sound = AddSwitchRow(panel, "Sound", TextCode::kSettingsSound, "Sound", 50);
    pv::UIButton& soundButton =
        ScreenKit::AddIconButton(sound, "Sound Toggle", "art/icon_sound_on", {120, 0}, {50, 50});
    ToggleSoundImage& soundSwitch = soundButton.GetObject().AddComponent<ToggleSoundImage>();
    soundSwitch.OnSprite = "art/icon_sound_on";
    soundSwitch.OffSprite = "art/icon_sound_off";
    const pv::Ref<ToggleSoundImage> soundRef(&soundSwitch);
    soundButton.AddClickListener(OnLobby(lobby,
                                         [soundRef](MenuController& m)
                                         {
                                             if (soundRef)
                                                 soundRef->SetSoundOnOff();
                                             m.PlayClickSound();
                                         }));

    pv::UIButton& vibration = ScreenKit::AddButton(
        panel, "Vibration Button",
        {.caption = "Vibration On", .position = {0, -14}, .size = {300, 52}, .kind = ButtonKind::Secondary});
    controller.VibrationIcon =
        &ScreenKit::AddImage(vibration.GetObject(), "Icon",
                             {.sprite = "art/icon_vibration", .position = {-122, 0}, .size = {36, 36}});
    vibration.AddClickListener(OnLobby(lobby,
                                       [](MenuController& m)
                                       {
                                           m.PlayClickSound();
                                           m.VibrationOnOff();
                                       }));
    controller.VibrationText = ScreenKit::CaptionOf(vibration);

    AddPopupButton(panel, "Credit Button", TextCode::kSettingsCredits, "Credits", {0, -84},
                   ButtonKind::Secondary, {300, 50})
        .AddClickListener(OnLobby(lobby, [](MenuController& m) { m.CreditButton(); }));
    AddPopupButton(panel, "Close Button", TextCode::kClose, "Close", {0, -160}, ButtonKind::Primary)
        .AddClickListener(OnLobby(lobby, [](MenuController& m) { m.Close(); }));
    return *popup.root;
}

pv::SceneObject& AddCreditPopup(pv::SceneObject& canvas, const pv::Ref<MenuController>& lobby)
{
    const PopupParts popup =
        ScreenKit::AddPopup(canvas, "Credit Popup",
                            {.size = {370, 420}, .title = "Credits", .titleCode = TextCode::kCreditTitle});
    pv::SceneObject& panel = *popup.panel;
    const struct
    {
        std::int32_t code;
        const char* caption;
        const char* name;
        float y;
    } lines[] = {{TextCode::kCreditDevelopedBy, "Developed by", "Mallow Creek", 110},
                 {TextCode::kCreditMusicBy, "Music by", "Prism Volley Sound Lab", 30}};
    for (const auto& line : lines)
    {
        ScreenKit::AddLabel(panel, line.caption,
                            {.text = line.caption,
                             .textCode = line.code,
                             .position = {0, line.y + 18},
                             .size = {330, 28},
                             .fontSize = kCaptionSize,
                             .color = kTextDim});
        ScreenKit::AddLabel(panel, std::string(line.caption) + " Name",
                            {.text = line.name,
                             .position = {0, line.y - 10},
                             .size = {330, 32},
                             .fontSize = 23.0f,
                             .color = kGold});
    }
    AddPopupButton(panel, "Music Link", TextCode::kCreditMusicLink, "Visit music page", {0, -40},
                   ButtonKind::Secondary, {300, 48})
        .AddClickListener(OnLobby(lobby, [](MenuController& m) { m.ConnectHyperLink(); }));
    ScreenKit::AddLabel(panel, "Thanks",
                        {.text = "Thanks for playing!",
                         .textCode = TextCode::kCreditThanks,
                         .position = {0, -100},
                         .size = {330, 30},
                         .color = kAccent});
    AddPopupButton(panel, "Close Button", TextCode::kClose, "Close", {0, -160}, ButtonKind::Primary)
        .AddClickListener(OnLobby(lobby, [](MenuController& m) { m.Close(); }));
    return *popup.root;
}

pv::SceneObject& AddModePopup(pv::SceneObject& canvas, MenuController& controller,
                              const pv::Ref<MenuController>& lobby)
{
    const PopupParts popup = ScreenKit::AddPopup(
        canvas, "GetABomb Popup", {.size = {380, 450}, .title = "Challenge Mode", .rim = kGold});
    pv::SceneObject& panel = *popup.panel;
    controller.GetABombGameModeText = popup.title;
    ScreenKit::AddImage(panel, "Bomb", {.sprite = "art/icon_bomb", .position = {0, 110}, .size = {84, 84}});
    ScreenKit::AddLabel(panel, "Offer",
                        {.text = "Watch a short video and start with a bomb!",
                         .textCode = TextCode::kBombOfferText,
                         .position = {0, 40},
                         .size = {340, 56},
                         .fontSize = 20.0f});
    ScreenKit::AddLabel(panel, "Hint",
                        {.text = "A bomb blasts away the blocks near your bar.",
                         .textCode = TextCode::kBombOfferHint,
                         .position = {0, -6},
                         .size = {340, 44},
                         .fontSize = 16.0f,
                         .color = kTextDim});

    pv::UIButton& watch = ScreenKit::AddButton(panel, "ShowAdButton",
                                               {.caption = "Get a Bomb",
                                                .captionCode = TextCode::kBombOfferWatch,
                                                .position = {0, -68},
                                                .size = {300, 56},
                                                .kind = ButtonKind::Offer});
    watch.AddClickListener(OnLobby(lobby, [](MenuController& m) { m.ShowVideoAd(); }));
    controller.ShowAdButton = &watch;
    controller.yesText = ScreenKit::CaptionOf(watch);
    if (pv::UILabel* caption = controller.yesText.Get())
    {
        caption->GetTransform().SetLocalPosition({18, 0, 0});
        caption->SetSize({230, 50});
    }
    pv::UIButton& icon =
        ScreenKit::AddIconButton(watch.GetObject(), "ShowAdImage", "art/icon_video", {-112, 0}, {40, 40});
    icon.AddClickListener(OnLobby(lobby, [](MenuController& m) { m.ShowVideoAd(); }));
    controller.ShowAdImage = &icon;

    AddPopupButton(panel, "Play Button", TextCode::kBombOfferPlay, "Play", {0, -136}, ButtonKind::Primary,
                   {300, 56})
        .AddClickListener(OnLobby(lobby, [](MenuController& m) { m.PlayChallengeMode(); }));
    AddPopupButton(panel, "Close Button", TextCode::kClose, "Close", {0, -196}, ButtonKind::Secondary,
                   {140, 40})
        .AddClickListener(OnLobby(lobby, [](MenuController& m) { m.CloseGetABombPopup(); }));
    return *popup.root;
}

pv::SceneObject& AddExitPopup(pv::SceneObject& canvas, const pv::Ref<MenuController>& lobby)
{
    const PopupParts popup = ScreenKit::AddPopup(canvas, "Exit Popup", {.size = {360, 250}, .rim = kDanger});
    ScreenKit::AddImage(*popup.panel, "Icon",
                        {.sprite = "art/icon_quit", .position = {0, 66}, .size = {52, 52}});
    ScreenKit::AddLabel(*popup.panel, "Question",
                        {.text = "Do you want to quit the game?",
                         .textCode = TextCode::kExitQuestion,
                         .position = {0, 4},
                         .size = {320, 60},
                         .fontSize = 22.0f});
    AddPopupButton(*popup.panel, "Yes Button", TextCode::kExitYes, "Quit", {-78, -74}, ButtonKind::Danger)
        .AddClickListener(OnLobby(lobby, [](MenuController& m) { m.ExitApplication(); }));
    AddPopupButton(*popup.panel, "No Button", TextCode::kExitNo, "Cancel", {78, -74}, ButtonKind::Secondary)
        .AddClickListener(OnLobby(lobby, [](MenuController& m) { m.CloseExitPopup(); }));
    return *popup.root;
}

pv::SceneObject& AddUpdatePopup(pv::SceneObject& canvas, const pv::Ref<MenuController>& lobby)
{
    const PopupParts popup = ScreenKit::AddPopup(
        canvas, "Update Popup",
        {.size = {360, 280}, .title = "Update Available", .titleCode = TextCode::kUpdateTitle});
    ScreenKit::AddLabel(*popup.panel, "Text",
                        {.text = "A new version is waiting in the store.",
                         .textCode = TextCode::kUpdateText,
                         .position = {0, 10},
                         .size = {320, 70},
                         .fontSize = 21.0f});
    AddPopupButton(*popup.panel, "Update Button", TextCode::kUpdateButton, "Update", {0, -84},
                   ButtonKind::Primary, {220, 56})
        .AddClickListener(OnLobby(lobby, [](MenuController& m) { m.GoUpdateStore(); }));
    return *popup.root;
}

pv::SceneObject& AddReviewPopup(pv::SceneObject& canvas, MenuController& controller,
                                const pv::Ref<MenuController>& lobby)
{
    const PopupParts popup = ScreenKit::AddPopup(canvas, "Review Popup", {.size = {370, 300}, .rim = kGold});
    pv::SceneObject& panel = *popup.panel;
    const auto answer = [&lobby](bool hadFun)
    { return OnLobby(lobby, [hadFun](MenuController& m) { m.DidYouHaveFun(hadFun); }); };
    const auto page = [&panel](const char* name, std::int32_t code, const char* english)
    {
        pv::SceneObject& node = ScreenKit::AddNode(panel, name);
        ScreenKit::AddLabel(
            node, "Text",
            {.text = english, .textCode = code, .position = {0, 50}, .size = {330, 90}, .fontSize = 23.0f});
        return &node;
    };
    pv::SceneObject* question =
        page("Review Title", TextCode::kReviewQuestion, "Are you enjoying Prism Volley?");
    AddPopupButton(*question, "Yes Button", TextCode::kReviewYes, "Yes!", {-80, -80}, ButtonKind::Offer)
        .AddClickListener(answer(true));
    AddPopupButton(*question, "No Button", TextCode::kReviewNo, "Not really", {80, -80},
                   ButtonKind::Secondary)
        .AddClickListener(answer(false));
    pv::SceneObject* yes =
        page("Review Yes", TextCode::kReviewRateText, "Great! Would you rate us in the store?");
    AddPopupButton(*yes, "Rate Button", TextCode::kReviewRateNow, "Rate Now", {-80, -80}, ButtonKind::Offer)
        .AddClickListener(answer(true));
    AddPopupButton(*yes, "Later Button", TextCode::kReviewNotNow, "Not Now", {80, -80}, ButtonKind::Secondary)
        .AddClickListener(answer(false));
    pv::SceneObject* no =
        page("Review No", TextCode::kReviewSorryText, "Sorry to hear that. We'll keep making it better!");
    AddPopupButton(*no, "OK Button", TextCode::kOk, "OK", {0, -80}, ButtonKind::Primary)
        .AddClickListener(answer(false));
    controller.ReviewPopupTitle = question->GetRef();
    controller.ReviewPopupYesIDidFun = yes->GetRef();
    controller.ReviewPopupNoIdidntFun = no->GetRef();
    return *popup.root;
}

void AddCover(pv::Scene& scene, MenuController& controller)
{
    pv::SceneObject& cover = ScreenKit::AddCanvas(scene, "Cover", 100);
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
    camera.SetActive(true);

    // The controller comes first among the objects so that every button can hold it; its fields are set
    // below, before the scene's creation hooks run.
    pv::SceneObject& controllerObject = scene.CreateObject("MenuController");
    MenuController& controller = controllerObject.AddComponent<MenuController>();
    const pv::Ref<MenuController> lobby(&controller);
    controller.clickSound = pv::AudioSystem::Of(engine).GetService().GetClip("click");
    controller.RankPopupObj = RankingPopupTemplate();
    controller.RankRowObj = RankRowTemplate();
    controller.setNickObj = NicknamePopupTemplate();

    pv::SceneObject& canvas = ScreenKit::AddCanvas(scene, "Canvas");
    ScreenKit::AddImage(canvas, "Backdrop", {.sprite = "art/lobby_backdrop", .size = {450, 800}});
    AddTopBar(canvas, lobby);
    controller.TitleObj = AddTitle(canvas).GetRef();
    controller.TopRankingObj = AddTopRanking(canvas, lobby).GetRef();
    controller.MenuObj = AddMenu(canvas, lobby).GetRef();
    controller.SettingObj = AddSettingPopup(canvas, controller, lobby).GetRef();
    controller.CreditObj = AddCreditPopup(canvas, lobby).GetRef();
    controller.GetABombObj = AddModePopup(canvas, controller, lobby).GetRef();
    controller.ExitObj = AddExitPopup(canvas, lobby).GetRef();
    controller.UpdateObj = AddUpdatePopup(canvas, lobby).GetRef();
    controller.ReviewPopupObj = AddReviewPopup(canvas, controller, lobby).GetRef();
    for (const pv::Ref<pv::SceneObject>* popup :
         {&controller.SettingObj, &controller.CreditObj, &controller.GetABombObj, &controller.ExitObj,
          &controller.UpdateObj, &controller.ReviewPopupObj})
        (*popup)->SetActive(false);
    AddCover(scene, controller);
    controllerObject.AddComponent<AttractMode>().lobby = lobby;
    scene.CreateObject("BombController").AddComponent<BombController>(); // a bomb not used is gone
}
