/*
 * Turns the ordinary play scene into a stage game. GamePlayScene builds the field first, then
 * Build looks up the objects it needs by name, puts a StagePlayManager on the round controller and
 * adds the rows label, the closing hint and the result panel. Each widget the manager needs is
 * stored in one of its fields as it is made. Control comes back through the panel's buttons, whose
 * listeners call the manager's operations.
 */
#include "client/scenes/StagePlayScene.h"

#include "client/effects/AudioPlayer.h"
#include "client/game/GameManager.h"
#include "client/game/GameOverChecker.h"
#include "client/game/StagePlayManager.h"
#include "client/scenes/GamePlayScene.h"
#include "client/scenes/PlayScreens.h"
#include "client/scenes/PlaySounds.h"
#include "client/screens/ScreenKit.h"
#include "client/screens/ScreenStyle.h"
#include "client/tables/TextCodes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"

#include <functional>

namespace
{
// ---- layout (design units) -------------------------------------------------------------------------------

/// The rows spawned sit where Time Attack shows its countdown, between the score and the best.
constexpr pv::Vector2 kRowsAt{0.0f, 370.0f};
constexpr pv::Vector2 kRowsSize{90.0f, 28.0f};
constexpr float kRowsFontSize = 20.0f;
/// The result panel.
constexpr pv::Vector2 kPanelSize{360.0f, 330.0f};
// The score and best lines are centred 62 - 24 = 38 units apart and are 34 high, so 4 units stay
// free between them. Raising the line height past 38 makes them overlap.
constexpr pv::Vector2 kScoreAt{0.0f, 62.0f};
constexpr pv::Vector2 kBestAt{0.0f, 24.0f};
constexpr pv::Vector2 kLineSize{320.0f, 34.0f};
constexpr pv::Vector2 kNextAt{0.0f, -42.0f};
// Retry and the stage list button share one row, 160 units between centres, so a small button
// wider than that would run into its neighbour.
constexpr pv::Vector2 kRetryAt{-80.0f, -112.0f};
constexpr pv::Vector2 kListAt{80.0f, -112.0f};
/// The result panel's canvas draws over the play screens (the pause button and menu, the modes' popups).
constexpr int kResultCanvasOrder = PlayScreens::kCanvasOrder + 10;
/// The closing-in hint, over the middle of the field.
constexpr pv::Vector2 kHintAt{0.0f, 40.0f};
constexpr pv::Vector2 kHintSize{380.0f, 64.0f};
constexpr float kHintFontSize = 20.0f;

/// A click that plays the click sound, then runs an operation of the scene's StagePlayManager.
std::function<void()> OnManager(pv::Scene& scene, StagePlayManager& manager,
                                void (StagePlayManager::*operation)())
{
    // Stays empty when the scene has no root object of this name. The button then makes no sound
    // but still runs its operation.
    pv::Ref<AudioPlayer> audio;
    if (const pv::SceneObject* camera = scene.FindRootObject("Main Camera"))
        audio = camera->GetComponent<AudioPlayer>();
    // Everything is captured by value because the listener outlives this call. The manager is held
    // through a Ref, not the plain reference passed in, so that a click can find out whether it
    // still exists.
    return [audio, clip = PlaySounds::Load(scene.GetEngine()).click,
            self = pv::Ref<StagePlayManager>(manager), operation]
    {
        if (AudioPlayer* player = audio.Get())
            player->PlayInstance(clip);
        // With the manager gone, the click still sounds and nothing else happens.
        if (StagePlayManager* target = self.Get())
            (target->*operation)();
    };
}

void AddClosingHint(pv::SceneObject& canvas, StagePlayManager& manager)
{
    pv::SceneObject& hint = ScreenKit::AddNode(canvas, "StageClosingHint", kHintAt);
    ScreenKit::AddImage(hint, "Plate", {.size = kHintSize, .color = ScreenStyle::kShade});
    // The text box is 360 by 56, which leaves a margin of 10 at the sides and 4 above and below
    // inside the plate. A long translation has to stay on one line, with the font allowed down to
    // 10.
    ScreenKit::AddLabel(hint, "Text",
                        {.text = "No lasers left: the rows close in",
                         .textCode = TextCode::kStageClosingIn,
                         .size = {kHintSize.x - 20.0f, kHintSize.y - 8.0f},
                         .fontSize = kHintFontSize,
                         .color = ScreenStyle::kWarning,
                         .minFontSize = kHintFontSize * 0.5f,
                         .maxLines = 1});
    // Hidden from the start. The manager receives the reference, and nothing in this function
    // shows the hint again.
    hint.SetActive(false);
    manager.closingHint = hint.GetRef();
}

void AddResultPanel(pv::Scene& scene, StagePlayManager& manager)
{
    pv::SceneObject& canvas = ScreenKit::AddCanvas(scene, "StageResultCanvas", kResultCanvasOrder);
    // The hint shares the result canvas, so it too is drawn above the play screens.
    AddClosingHint(canvas, manager);
    // The title is only a space here. Its label goes to the manager as resultTitle, so the wording
    // can be set once the result is known.
    const PopupParts popup =
        ScreenKit::AddPopup(canvas, StagePlayScene::kResultPopupName,
                            {.size = kPanelSize, .title = " ", .rim = ScreenStyle::kGold});
    manager.resultPanel = popup.root->GetRef();
    manager.resultTitle = popup.title;
    // Score and best are created without text, and the manager keeps their addresses to fill them
    // in.
    manager.resultScore = &ScreenKit::AddLabel(
        *popup.panel, "Score",
        {.position = kScoreAt, .size = kLineSize, .fontSize = ScreenStyle::kBodySize + 4.0f});
    manager.resultBest = &ScreenKit::AddLabel(
        *popup.panel, "Best", {.position = kBestAt, .size = kLineSize, .color = ScreenStyle::kGold});
    pv::UIButton& next = ScreenKit::AddButton(*popup.panel, "Next",
                                              {.caption = "Next Stage",
                                               .captionCode = TextCode::kStageNext,
                                               .position = kNextAt,
                                               .kind = ButtonKind::Offer});
    // The listener receives a pointer to the member function, so all three buttons share OnManager
    // and differ only in the operation they name.
    next.AddClickListener(OnManager(scene, manager, &StagePlayManager::NextStage));
    manager.nextButton = &next;
    pv::UIButton& retry = ScreenKit::AddButton(*popup.panel, "Retry",
                                               {.caption = "Play Again",
                                                .captionCode = TextCode::kResultPlayAgain,
                                                .position = kRetryAt,
                                                .size = ScreenStyle::kSmallButton,
                                                .fontSize = ScreenStyle::kCaptionSize + 2.0f});
    retry.AddClickListener(OnManager(scene, manager, &StagePlayManager::Retry));
    manager.retryButton = &retry;
    // Unlike Next and Retry, this button is not stored in the manager, so the listener is attached
    // straight to the returned button.
    ScreenKit::AddButton(*popup.panel, "Stages",
                         {.caption = "Stages",
                          .captionCode = TextCode::kStageList,
                          .position = kListAt,
                          .size = ScreenStyle::kSmallButton,
                          .kind = ButtonKind::Secondary,
                          .fontSize = ScreenStyle::kCaptionSize + 2.0f})
        .AddClickListener(OnManager(scene, manager, &StagePlayManager::ToStageList));
}
} // namespace

void StagePlayScene::Build(pv::Scene& scene)
{
    // Has to run first, since the lookups below search for objects that it creates.
    GamePlayScene::Build(scene);
    pv::SceneObject* controller = scene.FindRootObject("GameController");
    pv::SceneObject* canvas = scene.FindRootObject("Canvas");
    pv::SceneObject* field = scene.FindRootObject("Field");
    // The line is a child of the field, not a root object. A missing field leaves it null, which
    // the check below catches as well.
    pv::SceneObject* line = field != nullptr ? field->FindChild("GameOverLine") : nullptr;
    // Checked before anything is added, so a failure leaves the plain play scene without any stage
    // pieces, and only the log tells of it.
    if (controller == nullptr || canvas == nullptr || line == nullptr)
    {
        pv::Log::Error("StagePlayScene: the play scene lacks its round controller, canvas or line");
        return;
    }
    // The manager must exist before the label and the panel, because both are written into its
    // fields and the button listeners refer to it.
    auto& manager = controller->AddComponent<StagePlayManager>();
    manager.gameManager = controller->GetComponent<GameManager>();
    manager.overChecker = line->GetComponent<GameOverChecker>();
    // Goes on the play scene's own canvas, not the result canvas, so it lies beneath the result
    // panel.
    manager.rowsText = &ScreenKit::AddLabel(*canvas, "StageRows",
                                            {.position = kRowsAt,
                                             .size = kRowsSize,
                                             .fontSize = kRowsFontSize,
                                             .color = ScreenStyle::kAccent,
                                             .wrap = false});
    AddResultPanel(scene, manager);
}
