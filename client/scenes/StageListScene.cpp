/*
 * Builds the stage selection screen: a camera with the click sound's player, a StageManager, a
 * title, a scrolling grid of stage buttons and a back button. Build makes the camera first because
 * the click handler shared by all the buttons takes its AudioPlayer from it. The grid walks the
 * shipped stage table in order, and each button reads its stage's stored record once, while it is
 * built, to choose its face and texts. What a press on a stage does is left to the StageBatch on
 * the button, while the back button loads the lobby itself.
 */
#include "client/scenes/StageListScene.h"

#include "client/core/CSingleton.h"
#include "client/effects/AudioPlayer.h"
#include "client/game/StageBatch.h"
#include "client/game/StageManager.h"
#include "client/game/StageRecords.h"
#include "client/game/StageTable.h"
#include "client/scenes/PlaySounds.h"
#include "client/screens/ScreenKit.h"
#include "client/screens/ScreenStyle.h"
#include "client/tables/CLanguageControl.h"
#include "client/tables/TextCodes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIScrollList.h"

#include <string>

namespace
{
// ---- layout (design units) -------------------------------------------------------------------------------

constexpr pv::Vector2 kTitleAt{0.0f, 346.0f};
constexpr pv::Vector2 kTitleSize{400.0f, 50.0f};
/// The grid of stage buttons scrolls inside this viewport, five to a row.
constexpr pv::Vector2 kListAt{0.0f, -12.0f};
constexpr pv::Vector2 kListSize{430.0f, 612.0f};
constexpr int kColumns = 5;
// Leaves 8 units between buttons 76 wide. Five of them span 4 * 84 + 76 = 412, which fits the
// list's width of 430, so a change to the columns, the step or the button's width needs this sum
// checked again.
constexpr float kColumnStep = 84.0f;
// The button's height of 88 plus a gap of 12 between rows.
constexpr float kRowHeight = 100.0f;
constexpr float kListPadding = 8.0f;
constexpr pv::Vector2 kStageButton{76.0f, 88.0f};
/// Inside a stage button: the number high, then the cleared mark and the best score.
constexpr pv::Vector2 kNumberAt{0.0f, 14.0f};
constexpr pv::Vector2 kNumberSize{70.0f, 40.0f};
constexpr float kNumberFontSize = 30.0f;
constexpr pv::Vector2 kMarkAt{0.0f, -14.0f};
// One small line's height, 18, below the mark, so the two texts don't run into each other.
constexpr pv::Vector2 kBestAt{0.0f, -32.0f};
constexpr pv::Vector2 kSmallLine{72.0f, 18.0f};
constexpr float kSmallFontSize = 15.0f;
constexpr pv::Vector2 kBackAt{0.0f, -356.0f};
constexpr float kCameraHeight = 10.0f;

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

void AddStageButton(pv::SceneObject& row, const stStage& stage, int column,
                    const std::function<void()>& click)
{
    const std::optional<stStageRecord> record = StageRecords::Read(stage.iNumber);
    const ButtonKind kind = KindOf(record);
    // Centres the row on x = 0: with five columns the middle one, 2, sits at 0, column 0 at (0 -
    // 2) * 84 = -168 and column 4 at 168.
    const float x = (static_cast<float>(column) - (kColumns - 1) * 0.5f) * kColumnStep;
    pv::UIButton& button = ScreenKit::AddButton(row, "Stage " + std::to_string(stage.iNumber),
                                                {.caption = std::to_string(stage.iNumber),
                                                 .position = {x, 0.0f},
                                                 .size = kStageButton,
                                                 .kind = kind,
                                                 .fontSize = kNumberFontSize});
    // The caption is the button's first child: the label StageBatch reads the stage number from.
    if (pv::UILabel* number = ScreenKit::CaptionOf(button))
    {
        // Lifts the number from its usual caption place to make room for the mark and the best
        // score beneath it.
        number->GetObject().GetTransform().SetLocalPosition({kNumberAt.x, kNumberAt.y, 0.0f});
        number->SetSize(kNumberSize);
    }
    const pv::Color text = ScreenKit::CaptionColor(kind);
    pv::SceneObject& object = button.GetObject();
    // An uncleared stage gets no mark, and its best score keeps the same place, so the rows of the
    // grid look even.
    if (record && record->bCleared)
    {
        ScreenKit::AddLabel(object, "Cleared",
                            {.text = "Cleared",
                             .textCode = TextCode::kStageCleared,
                             .position = kMarkAt,
                             .size = kSmallLine,
                             .fontSize = kSmallFontSize,
                             .color = text,
                             .wrap = false});
    }
    // The label is made even without a record, with empty text, so a stage not yet played shows no
    // score instead of a 0.
    ScreenKit::AddLabel(object, "Best",
                        {.text = record ? std::to_string(record->iBestScore) : "",
                         .position = kBestAt,
                         .size = kSmallLine,
                         .fontSize = kSmallFontSize,
                         .color = text.WithAlpha(0.8f),
                         .wrap = false});
    button.AddClickListener(click);
    // Added last, when the caption that StageBatch reads its number from already exists.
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
    pv::SceneObject* row = nullptr;
    for (std::size_t i = 0; i < stages.size(); ++i)
    {
        // Index 7, the eighth stage, gives column 7 % 5 = 2 in "Row 2" (7 / 5 + 1). Index 0 gives
        // column 0, so a row is always created before the first button needs one.
        const int column = static_cast<int>(i % kColumns);
        if (column == 0)
        {
            row = &content.CreateChild("Row " + std::to_string(i / kColumns + 1));
            // The row's first element gives its height; it shows nothing and takes no touches.
            pv::UIImage& spacer = row->AddComponent<pv::UIImage>();
            // As wide as the list and 12 units taller than a button. It has to be added before the
            // buttons, or one of them would be the row's first element.
            spacer.SetSize({kListSize.x, kRowHeight});
            spacer.SetColor(pv::Color::Clear());
            spacer.SetRaycastTarget(false);
        }
        AddStageButton(*row, stages[i], column, click);
    }
    // The scene still opens with an empty list, and the back button remains as the way out.
    if (stages.empty())
        pv::Log::Error("StageListScene: the stage table holds no stage");
}

void AddBackButton(pv::SceneObject& canvas, const std::function<void()>& click)
{
    pv::UIButton& back = ScreenKit::AddButton(canvas, "Back",
                                              {.caption = "Back",
                                               .captionCode = TextCode::kBack,
                                               .position = kBackAt,
                                               .kind = ButtonKind::Secondary});
    back.AddClickListener(click);
    // A second listener, added after the click sound. It keeps a reference to the button's object
    // and reaches the engine through it at the time of the press.
    back.AddClickListener(
        [self = back.GetObject().GetRef()]
        {
            if (pv::SceneObject* object = self.Get())
                object->GetEngine().LoadScene(StageListScene::kLobbyName);
        });
}
} // namespace

void StageListScene::Build(pv::Scene& scene)
{
    pv::Engine& engine = scene.GetEngine();
    // The language table is loaded before any label or button with a text code is built.
    CSingleton<CLanguageControl>::Instance().LoadFromFile();
    pv::SceneObject& camera = AddCamera(scene);
    const std::function<void()> click = ClickSound(engine, camera);
    // The manager is in the scene before the stage buttons that work with it are created.
    scene.CreateObject("StageManager").AddComponent<StageManager>();
    pv::SceneObject& canvas = ScreenKit::AddCanvas(scene);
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
