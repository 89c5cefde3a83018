#include "client/scenes/StageListScene.h"

#include "client/core/CSingleton.h"
#include "client/effects/AudioPlayer.h"
#include "client/game/StageBatch.h"
#include "client/game/StageManager.h"
#include "client/game/StageRecords.h"
#include "client/game/StageTable.h"
#include "client/scenes/PlaySounds.h"
#include "client/screens/BackKeyAction.h"
#include "client/screens/ScreenKit.h"
#include "client/screens/ScreenStyle.h"
#include "client/tables/CLanguageControl.h"
#include "client/tables/TextCodes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/DesignCanvas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISafeAreaFit.h"
#include "engine/ui/UIScrollList.h"

#include <algorithm>
#include <string>

namespace
{
// ---- layout (design units) -------------------------------------------------------------------------------

constexpr pv::Vector2 kTitleAt{0.0f, 346.0f};
constexpr pv::Vector2 kTitleSize{400.0f, 50.0f};
/// The grid of stage buttons scrolls inside this viewport, five to a row, between the title and the back
/// button.
constexpr pv::Vector2 kListAt{0.0f, 24.0f};
constexpr pv::Vector2 kListSize{430.0f, 572.0f};
constexpr int kColumns = 5;
constexpr float kColumnStep = 84.0f;
constexpr float kRowHeight = 100.0f;
constexpr float kListPadding = 8.0f;
/// A stage button as it looks at the design size; on other shapes its height follows so that it keeps
/// this look on the screen (the canvas stretches each axis on its own).
constexpr pv::Vector2 kStageButton{76.0f, 88.0f};
constexpr float kMinAspectFix = 0.5f;
constexpr float kMaxAspectFix = 2.0f;
/// Inside a stage button: the number high, then the cleared mark and the best score.
constexpr pv::Vector2 kNumberAt{0.0f, 14.0f};
constexpr pv::Vector2 kNumberSize{70.0f, 40.0f};
constexpr float kNumberFontSize = 30.0f;
constexpr pv::Vector2 kMarkAt{0.0f, -14.0f};
constexpr pv::Vector2 kBestAt{0.0f, -32.0f};
constexpr pv::Vector2 kSmallLine{72.0f, 18.0f};
constexpr float kSmallFontSize = 15.0f;
/// The back button stands clear of the banner strip at the bottom (62 units) with room to spare.
constexpr pv::Vector2 kBackAt{0.0f, -300.0f};
constexpr float kCameraHeight = 10.0f;
/// The lobby's night-sky backdrop behind the list, a little larger than the design so that it also fills the
/// edges a phone's safe area leaves.
constexpr pv::Vector2 kBackdropSize{450.0f * 1.2f, 800.0f * 1.2f};

/// Plays the click of every button before it acts.
std::function<void()> ClickSound(pv::Engine& engine, pv::SceneObject& camera)
{
    // The clip is loaded once here and travels with the handler, which is copied into every
    // button. The player is looked up at each click, and if it is gone the click is silent and the
    // button's other listeners are unaffected.
    return [audio = pv::Ref<AudioPlayer>(camera.GetComponent<AudioPlayer>()),
            clip = PlaySounds::Load(engine).click]
    {
        if (AudioPlayer* player = audio.Get())
            player->PlayInstance(clip);
    };
}

pv::SceneObject& AddCamera(pv::Scene& scene)
{
    pv::SceneObject& object = scene.CreateObject("Main Camera");
    object.GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
    auto& camera = object.AddComponent<pv::Camera>();
    camera.SetViewHeight(kCameraHeight);
    camera.SetBackgroundColor(ScreenStyle::kBackground);
    // ClickSound fetches this component from the camera object, so it has to be in place before
    // the handler is made.
    object.AddComponent<AudioPlayer>();
    return object;
}

/// The face of a stage button tells its record: gold once cleared, cyan once played, grey before.
ButtonKind KindOf(const std::optional<stStageRecord>& record)
{
    if (!record)
        return ButtonKind::Secondary;
    return record->bCleared ? ButtonKind::Offer : ButtonKind::Primary;
}

/// How much taller than at the design size a design unit must be drawn on this screen for a stage button
/// to keep its look: the screen's pixels per unit across over those per unit down (in the safe area).
float AspectFix(pv::Engine& engine)
{
    const pv::Input& input = pv::InputSystem::Of(engine).GetInput();
    const pv::DesignCanvas canvas(input.ScreenWidth(), input.ScreenHeight());
    const pv::DesignRect safe = pv::UISafeAreaFit::SafeRect(input.ScreenWidth(), input.ScreenHeight());
    const float down = canvas.ScaleY() * safe.height / pv::DesignCanvas::kHeight;
    const float across = canvas.ScaleX() * safe.width / pv::DesignCanvas::kWidth;
    return std::clamp(across / down, kMinAspectFix, kMaxAspectFix);
}

void AddStageButton(pv::SceneObject& row, const stStage& stage, int column, float aspectFix,
                    const std::function<void()>& click)
{
    const std::optional<stStageRecord> record = StageRecords::Read(stage.iNumber);
    const ButtonKind kind = KindOf(record);
    const float x = (static_cast<float>(column) - (kColumns - 1) * 0.5f) * kColumnStep;
    pv::UIButton& button = ScreenKit::AddButton(row, "Stage " + std::to_string(stage.iNumber),
                                                {.caption = std::to_string(stage.iNumber),
                                                 .position = {x, 0.0f},
                                                 .size = {kStageButton.x, kStageButton.y * aspectFix},
                                                 .kind = kind,
                                                 .fontSize = kNumberFontSize});
    // The caption is the button's first child: the label StageBatch reads the stage number from.
    if (pv::UILabel* number = ScreenKit::CaptionOf(button))
    {
        number->GetObject().GetTransform().SetLocalPosition({kNumberAt.x, kNumberAt.y * aspectFix, 0.0f});
        number->SetSize(kNumberSize);
    }
    const pv::Color text = ScreenKit::CaptionColor(kind);
    pv::SceneObject& object = button.GetObject();
    if (record && record->bCleared)
    {
        ScreenKit::AddLabel(object, "Cleared",
                            {.text = "Cleared",
                             .textCode = TextCode::kStageCleared,
                             .position = {kMarkAt.x, kMarkAt.y * aspectFix},
                             .size = kSmallLine,
                             .fontSize = kSmallFontSize,
                             .color = text,
                             .wrap = false});
    }
    ScreenKit::AddLabel(object, "Best",
                        {.text = record ? std::to_string(record->iBestScore) : "",
                         .position = {kBestAt.x, kBestAt.y * aspectFix},
                         .size = kSmallLine,
                         .fontSize = kSmallFontSize,
                         .color = text.WithAlpha(0.8f),
                         .wrap = false});
    button.AddClickListener(click);
    object.AddComponent<StageBatch>();
}

void AddStageGrid(pv::SceneObject& canvas, const std::function<void()>& click)
{
    pv::UIScrollList& list =
        ScreenKit::AddNode(canvas, "StageList", kListAt).AddComponent<pv::UIScrollList>();
    list.SetSize(kListSize);
    list.SetPadding(kListPadding, kListPadding);
    pv::SceneObject& content = list.GetObject().CreateChild("Content");
    const std::vector<stStage>& stages = StageTable::Shipped().Stages();
    const float aspectFix = AspectFix(canvas.GetEngine());
    pv::SceneObject* row = nullptr;
    for (std::size_t i = 0; i < stages.size(); ++i)
    {
        const int column = static_cast<int>(i % kColumns);
        if (column == 0)
        {
            row = &content.CreateChild("Row " + std::to_string(i / kColumns + 1));
            // The row's first element gives its height; it shows nothing and takes no touches.
            pv::UIImage& spacer = row->AddComponent<pv::UIImage>();
            spacer.SetSize({kListSize.x, kRowHeight * aspectFix});
            spacer.SetColor(pv::Color::Clear());
            spacer.SetRaycastTarget(false);
        }
        AddStageButton(*row, stages[i], column, aspectFix, click);
    }
    if (stages.empty())
        pv::Log::Error("StageListScene: the stage table holds no stage");
}

/// Back to the lobby, with the click of every button.
std::function<void()> ToLobby(pv::SceneObject& canvas, const std::function<void()>& click)
{
    return [click, self = canvas.GetRef()]
    {
        click();
        if (pv::SceneObject* object = self.Get())
            object->GetEngine().LoadScene(StageListScene::kLobbyName);
    };
}

void AddBackButton(pv::SceneObject& canvas, const std::function<void()>& click)
{
    pv::UIButton& back = ScreenKit::AddButton(canvas, "Back",
                                              {.caption = "Back",
                                               .captionCode = TextCode::kBack,
                                               .position = kBackAt,
                                               .kind = ButtonKind::Secondary});
    back.AddClickListener(ToLobby(canvas, click));
    // The back key goes the same way as the button.
    canvas.AddComponent<BackKeyAction>().action = ToLobby(canvas, click);
}
} // namespace

void StageListScene::Build(pv::Scene& scene)
{
    pv::Engine& engine = scene.GetEngine();
    CSingleton<CLanguageControl>::Instance().LoadFromFile();
    pv::SceneObject& camera = AddCamera(scene);
    const std::function<void()> click = ClickSound(engine, camera);
    scene.CreateObject("StageManager").AddComponent<StageManager>();
    pv::SceneObject& canvas = ScreenKit::AddCanvas(scene);
    ScreenKit::AddImage(canvas, "Backdrop", {.sprite = "art/lobby_backdrop", .size = kBackdropSize});
    ScreenKit::AddLabel(canvas, "Title",
                        {.text = "Select Stage",
                         .textCode = TextCode::kStageListTitle,
                         .position = kTitleAt,
                         .size = kTitleSize,
                         .fontSize = ScreenStyle::kTitleSize,
                         .color = ScreenStyle::kAccent});
    AddStageGrid(canvas, click);
    AddBackButton(canvas, click);
}
