/*
 * Puts the pause button, the pause menu and the continue and result popups on one canvas and wires
 * their buttons to a single PauseController on that canvas. Build creates the controller first,
 * because the click listeners hold a reference to it, then the popups, and hands their roots back
 * to the controller once they exist. Labels and markers to be filled in later are passed on as
 * pointers, to the ResultController or through Parts. BindGridPause and Report do not use Parts:
 * they look the controller up when they run, so they cope with there being none.
 */
#include "client/scenes/PlayScreens.h"

#include "client/core/CScene.h"
#include "client/core/CSingleton.h"
#include "client/core/CSingletonScene.h"
#include "client/effects/WarpingGrid.h"
#include "client/game/AutoPlayer.h"
#include "client/scenes/PlaySounds.h"
#include "client/scenes/StagePlayScene.h"
#include "client/scenes/StartButtonPause.h"
#include "client/screens/PauseController.h"
#include "client/screens/ResultController.h"
#include "client/screens/ScreenKit.h"
#include "client/tables/CLanguageControl.h"
#include "client/tables/TextCodes.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"

#include <string>

namespace
{
using GameCore::PauseController;
using GameCore::ResultController;

// ---- layout, design units of the 450 x 800 canvas -----------------------------------------------------
// The pause button sits in the middle of the HUD strip, between the score and the best score; where the
// middle shows a count (Time Attack's countdown, a stage's rows) the button stands just right of it.
constexpr pv::Vector2 kPauseButtonAt{0.0f, 369.0f};
constexpr pv::Vector2 kPauseButtonBesideTimerAt{68.0f, 369.0f};
constexpr pv::Vector2 kPauseButtonSize{38.0f, 28.0f};
// Two of these bars stand 5 units either side of the button's centre. Being 4 wide, they cover x
// from -7 to -3 and from 3 to 7, which leaves a gap of 6.
constexpr pv::Vector2 kPauseBarSize{4.0f, 13.0f};

constexpr pv::Vector2 kPauseMenuSize{340.0f, 350.0f};
// The menu's buttons are centred at y 55, -20 and -95, so a height of 58 leaves 17 units between
// them. The lowest ends at -124, inside the panel's edge at -175.
constexpr pv::Vector2 kMenuButtonSize{260.0f, 58.0f};

constexpr pv::Vector2 kContinueSize{380.0f, 430.0f};
constexpr float kContinueTitleSize = 26.0f;
constexpr pv::Vector2 kVideoIconSize{104.0f, 104.0f};
constexpr pv::Vector2 kWatchButtonSize{290.0f, 62.0f};
constexpr pv::Vector2 kDeclineButtonSize{236.0f, 46.0f};

// The panel reaches 310 below its centre. The share button, at -258 with a height of 38, ends at
// -277, which leaves 33 units under it.
constexpr pv::Vector2 kResultSize{390.0f, 620.0f};
constexpr pv::Vector2 kResultAt{0.0f, 8.0f};
// A row is twice this wide, 330 units, and the name and value widths add up to exactly that (240 +
// 90). Change the three together, or the two boxes overlap or drift apart.
constexpr float kRowHalfWidth = 165.0f;
constexpr float kRowNameWidth = 240.0f;
constexpr float kRowValueWidth = 90.0f;
constexpr float kRowHeight = 34.0f;
/// The medal stands just before a one-digit rank (only ranks 1 to 3 have one).
constexpr float kMedalX = kRowHalfWidth - 38.0f;
// Centred at x 127, the medal covers 112 to 142. That lies inside the value's box (75 to 165) and
// leaves 23 units at its right for the digit.
constexpr pv::Vector2 kMedalSize{30.0f, 35.0f};
/// Heights of the result popup's rows, relative to its panel's centre.
struct ResultRows
{
    // Fixed positions from top to bottom; nothing moves by itself when a row grows. The first
    // three rows are 36 apart for a kRowHeight of 34, so 2 units separate them.
    float bounced = 214.0f;
    float killed = 178.0f;
    float bricks = 142.0f;
    float rule = 116.0f;
    float totalName = 92.0f;
    float total = 50.0f;
    float newRecord = -6.0f;
    float best = -48.0f;
    float rank = -86.0f;
    // With the button heights of AddResultButtons (52, 44 and 38) these centres leave gaps of 10
    // and 11 units: the first button ends at -174, the second runs from -184 to -228, the third
    // starts at -239.
    float playAgain = -148.0f;
    float mainMenu = -206.0f;
    float share = -258.0f;
};
constexpr ResultRows kResultRows{};
constexpr float kRowTextSize = 17.0f;
constexpr float kScoreSize = 46.0f;

/// The mark of a demo game, just under the HUD strip.
constexpr pv::Vector2 kDemoMarkAt{0.0f, 322.0f};
constexpr pv::Vector2 kDemoMarkSize{160.0f, 44.0f};
constexpr float kDemoMarkTextSize = 30.0f;

/// Right-to-left languages lay a row out from the right.
bool RightToLeft()
{
    // Only LANG_ARB counts. The rows and the medal ask while they are being built, so the side
    // they take is the one of the language set at that moment.
    return CSingleton<CLanguageControl>::Instance().GetDefaultLang() == LANG_ARB;
}

// ---- pause ----------------------------------------------------------------------------------------------

/// Whether the middle of the HUD strip shows a count: Time Attack's countdown or a stage's rows (a stage
/// chosen on the list comes without a scene parameter, so the scene itself tells).
bool MiddleShowsCount(const pv::Scene& scene)
{
    // Read once, when the pause button is placed, so the "mode" parameter has to be set before
    // Build runs.
    return CScene::GetParam("mode") == "Time Attack" || scene.GetName() == StagePlayScene::kName;
}

void AddPauseButton(pv::SceneObject& canvas, PauseController& pause)
{
    pv::UIButton& button = ScreenKit::AddButton(
        canvas, "Pause Button",
        {.position = MiddleShowsCount(canvas.GetScene()) ? kPauseButtonBesideTimerAt : kPauseButtonAt,
         .size = kPauseButtonSize,
         .kind = ButtonKind::Secondary});
    for (const float x : {-5.0f, 5.0f})
        ScreenKit::AddImage(
            button.GetObject(), "Bar",
            {.sprite = "box", .position = {x, 0.0f}, .size = kPauseBarSize, .color = ScreenStyle::kText});
    // Holding a plain reference requires the controller to live as long as the button; it is a
    // component of the canvas the button stands on.
    button.AddClickListener([&pause] { pause.Pause(); });
}

// Returns the popup's root, not the panel the buttons hang on: the root is what gets shown and
// hidden as one piece.
pv::SceneObject& AddPauseMenu(pv::SceneObject& canvas, PauseController& pause)
{
    const PopupParts popup =
        ScreenKit::AddPopup(canvas, "Pause Menu",
                            {.size = kPauseMenuSize, .title = "Paused", .titleCode = TextCode::kPauseTitle});
    struct Entry
    {
        // The name identifies the button's object, the caption is its English text and the code
        // selects the text in the language table.
        const char* name;
        const char* caption;
        std::int32_t code;
        ButtonKind kind;
        float y;
        // A pointer to the PauseController method to run on a click, which lets one loop wire
        // different actions.
        void (PauseController::*action)();
    };
    const Entry entries[] = {
        {"Resume", "Resume", TextCode::kPauseResume, ButtonKind::Primary, 55.0f, &PauseController::Resume},
        {"Restart", "Restart", TextCode::kPauseRestart, ButtonKind::Secondary, -20.0f,
         &PauseController::Restart},
        {"Main Menu", "Main Menu", TextCode::kPauseMainMenu, ButtonKind::Danger, -95.0f,
         &PauseController::ToLoby},
    };
    for (const Entry& entry : entries)
    {
        pv::UIButton& button = ScreenKit::AddButton(*popup.panel, entry.name,
                                                    {.caption = entry.caption,
                                                     .captionCode = entry.code,
                                                     .position = {0.0f, entry.y},
                                                     .size = kMenuButtonSize,
                                                     .kind = entry.kind});
        // The action is copied into the listener because the entries array is gone once this
        // function returns; a reference to the entry would dangle by the first click.
        button.AddClickListener([&pause, action = entry.action] { (pause.*action)(); });
    }
    return *popup.root;
}

// ---- continue -------------------------------------------------------------------------------------------

void AddContinuePopup(pv::SceneObject& canvas, PauseController& pause, PlayScreens::Parts& parts)
{
    // The title given here is only the starting text. Its label, like the offer's below, goes out
    // through Parts so that the game-over line can use both.
    const PopupParts popup = ScreenKit::AddPopup(canvas, "To Be Continue Popup",
                                                 {.size = kContinueSize,
                                                  .title = "Game Over",
                                                  .titleCode = TextCode::kContinueHeadlineBlock,
                                                  .rim = ScreenStyle::kAccentWarm});
    parts.continuePopup = popup.root;
    parts.gameOverText = popup.title;
    popup.title->SetFontSize(kContinueTitleSize); // "Game Over" runs long in some languages
    parts.oneMoreBombText = &ScreenKit::AddLabel(*popup.panel, "One More Bomb",
                                                 {.text = "Watch a video to continue with a bomb!",
                                                  .textCode = TextCode::kContinueOfferBlock,
                                                  .position = {0.0f, 112.0f},
                                                  .size = {kContinueSize.x - 40.0f, 84.0f},
                                                  .fontSize = ScreenStyle::kBodySize - 1.0f});

    // The picture is itself a button, without a caption, so that a click on it works like one on
    // the button below. AddButton has to put a UIImage on the button's object, since the pointer
    // is used without a check.
    pv::UIButton& image =
        ScreenKit::AddButton(*popup.panel, "Show Ad Image",
                             {.position = {0.0f, 20.0f}, .size = kVideoIconSize, .kind = ButtonKind::Ghost});
    auto& icon = *image.GetObject().GetComponent<pv::UIImage>();
    icon.SetSprite("art/video_play");
    // The picture stays drawn even when its sprite is missing, so the place to click does not
    // vanish. The medal of the result popup is set the opposite way.
    icon.SetHideWithoutSprite(false);
    // A white tint shows the picture in its own colours instead of the colour that came with the
    // button's kind.
    icon.SetColor(pv::Color::White());
    pv::UIButton& watch = ScreenKit::AddButton(*popup.panel, "Show Ad Button",
                                               {.caption = "Watch & Continue",
                                                .captionCode = TextCode::kContinueWatch,
                                                .position = {0.0f, -80.0f},
                                                .size = kWatchButtonSize,
                                                .kind = ButtonKind::Offer});
    pv::UIButton& decline = ScreenKit::AddButton(*popup.panel, "Decline",
                                                 {.caption = "No, thanks",
                                                  .captionCode = TextCode::kContinueDecline,
                                                  .position = {0.0f, -160.0f},
                                                  .size = kDeclineButtonSize,
                                                  .kind = ButtonKind::Secondary,
                                                  .fontSize = ScreenStyle::kCaptionSize + 1.0f});
    // Both ways to accept the offer run the same action, so a change to it needs only this one
    // listener.
    for (pv::UIButton* video : {&image, &watch})
        video->AddClickListener([&pause] { pause.ContinueWithAdAndBomb(); });
    // Turning the offer down leads on to the result popup, not straight to the menu.
    decline.AddClickListener([&pause] { pause.ShowResultPopup(); });
    // The controller gets both buttons that start the video, so whatever it does to one it can do
    // to the other.
    pause.ShowAdImage = &image;
    pause.ShowAdButton = &watch;
}

// ---- result ---------------------------------------------------------------------------------------------

/// A row: its name on one side, its value on the other (mirrored for right-to-left languages); returns the
/// value.
pv::UILabel& AddRow(pv::SceneObject& panel, const char* name, const char* english, std::int32_t code, float y,
                    pv::Color valueColor = ScreenStyle::kText)
{
    // Multiplying by the side mirrors the row. The name's centre is -165 + 120 = -45 and the
    // value's 165 - 45 = 120; right-to-left they become 45 and -120. The alignment flips too, so
    // that both texts keep to the outer edges.
    const float side = RightToLeft() ? -1.0f : 1.0f;
    const float nameCentre = -kRowHalfWidth + kRowNameWidth * 0.5f;
    const float valueCentre = kRowHalfWidth - kRowValueWidth * 0.5f;
    ScreenKit::AddLabel(panel, name,
                        {.text = english,
                         .textCode = code,
                         .position = {nameCentre * side, y},
                         .size = {kRowNameWidth, kRowHeight},
                         .fontSize = kRowTextSize,
                         .color = ScreenStyle::kTextDim,
                         .align = side > 0.0f ? pv::TextAlign::Left : pv::TextAlign::Right});
    // The value's object is named after the row, such as "Best Score Value", which keeps it
    // distinct from the name's label. It shows "0" until the caller or the controller sets a text.
    return ScreenKit::AddLabel(panel, std::string(name) + " Value",
                               {.text = "0",
                                .position = {valueCentre * side, y},
                                .size = {kRowValueWidth, kRowHeight},
                                .fontSize = kRowTextSize + 1.0f,
                                .color = valueColor,
                                .align = side > 0.0f ? pv::TextAlign::Right : pv::TextAlign::Left});
}

void AddNewRecord(pv::SceneObject& panel, ResultController& result)
{
    // The parts carry no position of their own and so share the node's centre. They are added from
    // back to front: glow, pill, text.
    pv::SceneObject& marker = ScreenKit::AddNode(panel, "NewRecord", {0.0f, kResultRows.newRecord});
    ScreenKit::AddImage(
        marker, "Glow",
        {.sprite = "glow", .size = {300.0f, 70.0f}, .color = ScreenStyle::kGold.WithAlpha(0.35f)});
    ScreenKit::AddImage(marker, "Pill",
                        {.sprite = "box", .size = {250.0f, 34.0f}, .color = ScreenStyle::kGold});
    ScreenKit::AddLabel(marker, "Text",
                        {.text = "New Record!",
                         .textCode = TextCode::kResultNewRecord,
                         .size = {240.0f, 32.0f},
                         .fontSize = ScreenStyle::kBodySize - 1.0f,
                         .color = ScreenStyle::kTextDark});
    // The controller gets the node and not its parts, so switching that one object takes glow,
    // pill and text along.
    result.NewRecord = &marker;
}

void AddRank(pv::SceneObject& panel, ResultController& result, float y)
{
    result.globalRankingValue =
        &AddRow(panel, "Weekly Rank", "Weekly Rank", TextCode::kResultWeeklyRank, y, ScreenStyle::kAccent);
    // Replaces the row's "0", which would read as a real rank while the answer is still on its
    // way.
    result.globalRankingValue->SetText(ResultController::kRankPending);
    // The medal has to follow the value to the other side: right-to-left the value's box runs from
    // -165 to -75 and the medal stands at -127.
    const float medalX = RightToLeft() ? -kMedalX : kMedalX;
    // Starts with no sprite and a clear colour, so nothing shows before a rank has earned a medal.
    pv::UIImage& medal = ScreenKit::AddImage(
        panel, "My Rank",
        {.sprite = "", .position = {medalX, y}, .size = kMedalSize, .color = pv::Color::Clear()});
    medal.SetHideWithoutSprite(true);
    result.myRankObj = &medal.GetObject();
    // The sprites for ranks 1, 2 and 3 are given by name, so the controller can set the fitting
    // one when the rank is known.
    result.myRankImage01 = "art/result_medal_1";
    result.myRankImage02 = "art/result_medal_2";
    result.myRankImage03 = "art/result_medal_3";
}

void AddResultButtons(pv::SceneObject& panel, PauseController& pause)
{
    struct Entry
    {
        // Serves as the object's name and as the English caption, so renaming a button here also
        // changes what anyone looking it up by name must use.
        const char* name;
        std::int32_t code;
        ButtonKind kind;
        float y;
        pv::Vector2 size;
        float fontSize;
        void (PauseController::*action)();
    };
    const Entry entries[] = {
        {"Play Again",
         TextCode::kResultPlayAgain,
         ButtonKind::Primary,
         kResultRows.playAgain,
         {264.0f, 52.0f},
         ScreenStyle::kButtonTextSize,
         &PauseController::Restart},
        {"Main Menu",
         TextCode::kResultMainMenu,
         ButtonKind::Secondary,
         kResultRows.mainMenu,
         {264.0f, 44.0f},
         ScreenStyle::kButtonTextSize - 2.0f,
         &PauseController::ToLoby},
        {"Share",
         TextCode::kResultShare,
         ButtonKind::Secondary,
         kResultRows.share,
         {200.0f, 38.0f},
         ScreenStyle::kCaptionSize + 1.0f,
         &PauseController::ShareResult},
    };
    for (const Entry& entry : entries)
    {
        pv::UIButton& button = ScreenKit::AddButton(panel, entry.name,
                                                    {.caption = entry.name,
                                                     .captionCode = entry.code,
                                                     .position = {0.0f, entry.y},
                                                     .size = entry.size,
                                                     .kind = entry.kind,
                                                     .fontSize = entry.fontSize});
        // As in the pause menu, the method pointer is copied because the array does not outlive
        // this function.
        button.AddClickListener([&pause, action = entry.action] { (pause.*action)(); });
    }
}

void AddResultPopup(pv::SceneObject& canvas, PauseController& pause, PlayScreens::Parts& parts)
{
    const PopupParts popup = ScreenKit::AddPopup(
        canvas, ResultController::kObjectName,
        {.size = kResultSize, .position = kResultAt, .title = "Result", .titleCode = TextCode::kResultTitle});
    pv::SceneObject& panel = *popup.panel;
    // The controller sits on the popup's root, the object that PauseController::resultPopup points
    // to. Report relies on this when it fetches the ResultController from there.
    ResultController& result = popup.root->AddComponent<ResultController>();
    result.bouncedLasersValue = &AddRow(panel, "Bounced Lasers", "Bounced Lasers",
                                        TextCode::kResultBouncedLasers, kResultRows.bounced);
    result.killedEnemiesValue = &AddRow(panel, "Destroyed Enemies", "Destroyed Enemies",
                                        TextCode::kResultKilledEnemies, kResultRows.killed);
    result.breakedBricksValue =
        &AddRow(panel, "Broken Bricks", "Broken Bricks", TextCode::kResultBrokenBricks, kResultRows.bricks);
    ScreenKit::AddImage(panel, "Rule",
                        {.sprite = "white",
                         .position = {0.0f, kResultRows.rule},
                         .size = {kRowHalfWidth * 2.0f, 2.0f},
                         .color = ScreenStyle::kPanelRim.WithAlpha(0.4f)});
    ScreenKit::AddLabel(panel, "Total Score",
                        {.text = "Total Score",
                         .textCode = TextCode::kResultTotalScore,
                         .position = {0.0f, kResultRows.totalName},
                         .size = {kRowHalfWidth * 2.0f, 30.0f},
                         .fontSize = kRowTextSize,
                         .color = ScreenStyle::kTextDim});
    result.totalScoreValue = &ScreenKit::AddLabel(panel, "Total Score Value",
                                                  {.text = "0",
                                                   .position = {0.0f, kResultRows.total},
                                                   .size = {kRowHalfWidth * 2.0f, 60.0f},
                                                   .fontSize = kScoreSize,
                                                   .color = ScreenStyle::kText});
    AddNewRecord(panel, result);
    result.highestScoreValue = &AddRow(panel, "Best Score", "Best Score", TextCode::kResultBestScore,
                                       kResultRows.best, ScreenStyle::kGold);
    AddRank(panel, result, kResultRows.rank);
    AddResultButtons(panel, pause);
    parts.resultPopup = popup.root;
    parts.result = &result;
}

/// A demo game of the lobby's attract mode says so while it plays.
void AddDemoMark(pv::SceneObject& canvas)
{
    pv::SceneObject& mark = ScreenKit::AddNode(canvas, "Demo Mark", kDemoMarkAt);
    ScreenKit::AddImage(
        mark, "Plate", {.position = {}, .size = kDemoMarkSize, .color = ScreenStyle::kShade.WithAlpha(0.5f)});
    ScreenKit::AddLabel(mark, "Text",
                        {.text = "DEMO",
                         .size = kDemoMarkSize,
                         .fontSize = kDemoMarkTextSize,
                         .color = ScreenStyle::kGold,
                         .wrap = false});
}
} // namespace

PlayScreens::Parts PlayScreens::Build(pv::Scene& scene)
{
    Parts parts;
    pv::SceneObject& canvas = ScreenKit::AddCanvas(scene, "Play Screens", kCanvasOrder);
    // Created before the screens because the button listeners take a reference to it.
    PauseController& pause = canvas.AddComponent<PauseController>();
    pause.clickSound = PlaySounds::Load(scene.GetEngine()).click;
    AddPauseButton(canvas, pause);
    // Added ahead of the popups, so an open popup is drawn over the mark.
    if (AutoPlayer::attract)
        AddDemoMark(canvas);
    // Drawn in this order: the continue popup covers the pause menu, the result popup both.
    parts.pauseMenu = &AddPauseMenu(canvas, pause);
    AddContinuePopup(canvas, pause, parts);
    AddResultPopup(canvas, pause, parts);
    // The roots are hidden once they are fully built. The pause button hangs directly on the
    // canvas and stays visible.
    for (pv::SceneObject* screen : {parts.pauseMenu, parts.continuePopup, parts.resultPopup})
        screen->SetActive(false);
    // The controller needs all three roots to switch between the screens; until these lines run it
    // knows none of them.
    pause.pauseMenu = parts.pauseMenu;
    pause.tobeContinuePopup = parts.continuePopup;
    pause.resultPopup = parts.resultPopup;
    // Takes a Ref instead of a plain pointer, so the component can tell when the controller is
    // gone.
    canvas.AddComponent<StartButtonPause>().pause = pv::Ref<PauseController>(&pause);
    parts.canvas = &canvas;
    parts.pause = &pause;
    BindGridPause();
    return parts;
}

void PlayScreens::BindGridPause()
{
    // The grid asks every frame; the pause screen is looked up again once the one it held is gone (none:
    // not paused).
    WarpGrid::WarpingGrid::PAUSE_STATUS = [held = pv::Ref<PauseController>()]() mutable
    {
        // The function outlives a scene, so it keeps a Ref that turns empty when its object is
        // destroyed. That is also why the lambda is mutable: it replaces what it holds after a
        // scene change. While no controller exists, the search repeats on every call.
        if (!held)
        {
            // With no current engine the Ref stays empty and the answer below is "not paused".
            pv::Engine* engine = pv::Engine::Current();
            held = pv::Ref<PauseController>(engine != nullptr ? engine->FindObjectOfType<PauseController>()
                                                              : nullptr);
        }
        const PauseController* pause = held.Get();
        return pause != nullptr && pause->isPaused;
    };
}

nlohmann::ordered_json PlayScreens::Report()
{
    const PauseController* pause = CSingletonScene<PauseController>::Instance();
    // The null pointer becomes a JSON null, which tells "no play scene" apart from a report whose
    // values are false.
    if (!pause)
        return nullptr;
    const ResultController* result =
        pause->resultPopup ? pause->resultPopup->GetComponent<ResultController>() : nullptr;
    const bool resultShown = pause->resultPopup && pause->resultPopup->IsActiveSelf();
    nlohmann::ordered_json report;
    report["paused"] = pause->isPaused;
    report["result_popup"] = resultShown;
    // The record is asked about only while the popup is shown; before that the entry is false
    // whatever IsNewRecord would return.
    report["new_record"] = resultShown && ResultController::IsNewRecord();
    const std::optional<std::int32_t> rank = result ? result->Rank() : std::nullopt;
    // A default-constructed JSON value is null, so a rank that has not arrived is written as null
    // and not as 0.
    report["weekly_rank"] = rank ? nlohmann::ordered_json(*rank) : nlohmann::ordered_json();
    report["video_continues"] = pause->VideoContinues();
    return report;
}
