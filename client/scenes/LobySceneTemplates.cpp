// The lobby's templates: the ranking popup with its list row, the nickname popup, and the music manager.
#include "client/effects/MusicController.h"
#include "client/scenes/LobyScene.h"
#include "client/screens/RankingPopupUI.h"
#include "client/screens/RankingRow.h"
#include "client/screens/ScreenKit.h"
#include "client/screens/SetNickNameUI.h"
#include "client/tables/TextCodes.h"
#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundSynth.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIScrollList.h"
#include "engine/ui/UITextInput.h"

namespace
{
using namespace ScreenStyle;

// ---- ranking popup layout (design units, relative to the panel's centre) -----------------------------
constexpr pv::Vector2 kRankingPanel{420.0f, 690.0f};
// The panel is 690 high, so its edges are at 345 and -345; the heights below run from the game
// title near the top to the buttons near the bottom.
constexpr float kRankingGameTitleY = 318.0f;
constexpr float kRankingSubtitleY = 294.0f;
constexpr float kRankingTitleY = 258.0f;
constexpr float kRankingTabsY = 212.0f;
constexpr pv::Vector2 kRankingTab{126.0f, 42.0f};
// Six more than a tab's width of 126, which is the gap between tabs. Three of them span -195 to
// 195, inside the panel's half width of 210.
constexpr float kRankingTabSpacing = 132.0f;
constexpr float kRankingResetY = 176.0f;
constexpr pv::Vector2 kRankingList{396.0f, 330.0f};
// The list's well, 338 high, reaches from 161 to -177. The reset timer above ends at 163 and the
// player's line below begins at -183, so a taller list needs its neighbours moved.
constexpr float kRankingListY = -8.0f;
constexpr float kRankingMineY = -206.0f;
constexpr float kRankingNoteY = -240.0f;
constexpr float kRankingButtonsY = -292.0f;

// ---- a ranking row (also the player's own line) ---------------------------------------------------------
constexpr pv::Vector2 kRowSize{388.0f, 38.0f};
// The columns are measured from the row's centre and used both by the list's rows and by the
// player's own line. The name spans -116 to 56 and the score 73 to 183, within a row's half width
// of 194.
constexpr float kRowRankX = -166.0f;
constexpr float kRowFlagX = -130.0f;
constexpr float kRowNameX = -30.0f;
constexpr float kRowNameWidth = 172.0f;
constexpr float kRowScoreX = 128.0f;
constexpr float kRowScoreWidth = 110.0f;
constexpr pv::Vector2 kMedalSize{28.0f, 28.0f};
constexpr pv::Vector2 kFlagSize{24.0f, 16.5f};

// ---- nickname popup -----------------------------------------------------------------------------------
constexpr pv::Vector2 kNicknamePanel{390.0f, 390.0f};
constexpr float kNicknameRuleY = 105.0f;
constexpr float kNicknameFieldY = 56.0f;
constexpr pv::Vector2 kNicknameField{320.0f, 56.0f};
// Between the field, which ends at 56 - 28 = 28, and the Send button: the warning has a fixed
// place of its own, so nothing shifts when it comes or goes.
constexpr float kNicknameWarningY = 6.0f;
constexpr float kNicknameSendY = -62.0f;
constexpr float kNicknameOnceY = -112.0f;
constexpr float kNicknameCloseY = -156.0f;

/// The parts of a row that RankingRow fills.
struct RowParts
{
    // These point at components that belong to the scene; the struct owns none of them and only
    // carries them from AddRowParts to its caller.
    pv::UIImage* medal = nullptr;
    pv::UILabel* rank = nullptr;
    pv::UIImage* flag = nullptr;
    pv::UILabel* name = nullptr;
    pv::UILabel* score = nullptr;
};

// Builds the contents of one ranking line on a given object and returns pointers to them. The
// names are parameters because the two callers want different ones for the same layout: the list's
// rows and the player's own line.
RowParts AddRowParts(pv::SceneObject& row, const char* medalName, const char* rankName, const char* flagName,
                     const char* nameName, const char* scoreName)
{
    RowParts parts;
    parts.medal = &ScreenKit::AddImage(row, medalName,
                                       {.sprite = "", .position = {kRowRankX, 0.0f}, .size = kMedalSize});
    // The medal shares its position with the rank number, so it has to disappear when it has no
    // sprite.
    parts.medal->SetHideWithoutSprite(true);
    parts.rank = &ScreenKit::AddLabel(row, rankName,
                                      {.position = {kRowRankX, 0.0f},
                                       .size = {40.0f, 30.0f},
                                       .fontSize = 18.0f,
                                       .color = kTextDim,
                                       .wrap = false});
    parts.flag = &ScreenKit::AddFlag(row, flagName, {kRowFlagX, 0.0f}, kFlagSize);
    // Gets no colour here, so it keeps the label's default; the player's own line sets gold on it
    // afterwards.
    parts.name = &ScreenKit::AddLabel(row, nameName,
                                      {.position = {kRowNameX, 0.0f},
                                       .size = {kRowNameWidth, 30.0f},
                                       .fontSize = 18.0f,
                                       .align = pv::TextAlign::Left,
                                       .playerName = true});
    parts.score = &ScreenKit::AddLabel(row, scoreName,
                                       {.position = {kRowScoreX, 0.0f},
                                        .size = {kRowScoreWidth, 30.0f},
                                        .fontSize = 18.0f,
                                        .color = kAccent,
                                        .align = pv::TextAlign::Right,
                                        .wrap = false});
    return parts;
}

// Puts a tab together from a plain node, a picture and a button, and not through AddButton, since
// the tab's colour marks whether it is chosen. The button is returned for its listener, and the
// caption label comes back through `caption`, one of the popup's own fields.
pv::UIButton& AddTab(pv::SceneObject& panel, const char* name, std::int32_t code, const char* english,
                     float x, pv::Ref<pv::UILabel>& caption)
{
    pv::SceneObject& tab = ScreenKit::AddNode(panel, name, {x, kRankingTabsY});
    pv::UIImage& picture = tab.AddComponent<pv::UIImage>();
    picture.SetSprite("box");
    picture.SetSize(kRankingTab);
    // All three tabs begin in the colour of an unchosen one; the builder marks none as current.
    picture.SetColor(RankingPopupUI::kOtherTab);
    caption = &ScreenKit::AddLabel(tab, "Text",
                                   {.text = english,
                                    .textCode = code,
                                    .size = {kRankingTab.x - 8, kRankingTab.y - 4},
                                    .fontSize = 18.0f});
    pv::UIButton& button = tab.AddComponent<pv::UIButton>();
    // Ties the button to the tab's picture, which is a separate component on the same object.
    button.SetTargetElement(&picture);
    return button;
}

// Builds the whole popup under `root` and connects it in both directions: the parts that change
// are stored in RankingPopupUI, and the buttons call back into it. The Empty label and most of the
// player's line are not stored, so their names are the only way to reach them.
void BuildRankingPopup(pv::SceneObject& root)
{
    // No title is passed, because this popup makes its own with a shrinking font and two lines
    // above it.
    const PopupParts popup = ScreenKit::MakePopup(root, {.size = kRankingPanel});
    pv::SceneObject& panel = *popup.panel;
    // Added to the root and not the panel, and before the parts, so that each can be put into its
    // field as soon as it is made.
    RankingPopupUI& ui = root.AddComponent<RankingPopupUI>();

    ui.gameTitleText = &ScreenKit::AddLabel(panel, "GameTitle",
                                            {.text = "Prism Volley",
                                             .textCode = TextCode::kGameTitle,
                                             .position = {0, kRankingGameTitleY},
                                             .size = {380, 30},
                                             .fontSize = 22.0f,
                                             .color = kAccent});
    ui.gameSubTitleText = &ScreenKit::AddLabel(panel, "GameSubtitle",
                                               {.text = "Bounce the lasers, break the blocks!",
                                                .textCode = TextCode::kGameSubtitle,
                                                .position = {0, kRankingSubtitleY},
                                                .size = {380, 24},
                                                .fontSize = kCaptionSize,
                                                .color = kTextDim});
    // The text must stay on one line: a long title shrinks from 28 down to 16 and does not wrap
    // into the tabs below. It has no text code, as it changes with the mode.
    ui.titleText = &ScreenKit::AddLabel(panel, "Title",
                                        {.text = "Ranking",
                                         .position = {0, kRankingTitleY},
                                         .size = {390, 42},
                                         .fontSize = 28.0f,
                                         .color = kGold,
                                         .minFontSize = 16.0f, // the mode's title in the player's language
                                         .maxLines = 1});

    // The caption's field is passed by reference, so AddTab fills `ui.thisWeekText` itself; the
    // tabs stand at -132, 0 and 132.
    pv::UIButton& thisWeek = AddTab(panel, "This Week", TextCode::kRankingTabThisWeek, "This Week",
                                    -kRankingTabSpacing, ui.thisWeekText);
    pv::UIButton& lastWeek =
        AddTab(panel, "Last Week", TextCode::kRankingTabLastWeek, "Last Week", 0.0f, ui.lastWeekText);
    pv::UIButton& allTime = AddTab(panel, "AllTime", TextCode::kRankingTabAllTime, "All Time",
                                   kRankingTabSpacing, ui.allTimeText);
    // Shared by the three tabs and the Edit and Close buttons. Each listener holds a copy and
    // tests it, so a click that arrives after the popup is destroyed is dropped.
    const pv::Ref<RankingPopupUI> self(&ui);
    thisWeek.AddClickListener(
        [self]
        {
            if (self)
                self->ThisWeek();
        });
    lastWeek.AddClickListener(
        [self]
        {
            if (self)
                self->LastWeek();
        });
    allTime.AddClickListener(
        [self]
        {
            if (self)
                self->AllTime();
        });

    // The dots show until a remaining time is written here.
    ui.resetTimer = &ScreenKit::AddLabel(panel, "resetTimer",
                                         {.text = "...",
                                          .position = {0, kRankingResetY},
                                          .size = {380, 26},
                                          .fontSize = kCaptionSize,
                                          .color = kAccentWarm});

    // A backing 8 larger than the list each way, which leaves a border of 4 around it. It is a
    // sibling of the list and not its parent, so it does not scroll.
    ScreenKit::AddImage(panel, "ListWell",
                        {.sprite = "box",
                         .position = {0, kRankingListY},
                         .size = {kRankingList.x + 8, kRankingList.y + 8},
                         .color = kPanelInset});
    pv::SceneObject& listObject = ScreenKit::AddNode(panel, "List", {0, kRankingListY});
    pv::UIScrollList& list = listObject.AddComponent<pv::UIScrollList>();
    list.SetSize(kRankingList);
    list.SetSpacing(4.0f);
    list.SetPadding(4.0f, 4.0f);
    // The child is added without keeping a pointer to it, so its name is the only thing that
    // identifies it; keep "Content" as it is.
    ScreenKit::AddNode(listObject, "Content");
    // Placed at the list's centre and switched off at once, so that "No records yet" does not show
    // before it is known whether there are any.
    ScreenKit::AddLabel(panel, "Empty",
                        {.text = "No records yet",
                         .textCode = TextCode::kRankingEmpty,
                         .position = {0, kRankingListY},
                         .size = {360, 40},
                         .color = kTextDim})
        .GetObject()
        .SetActive(false);

    // The box is 396 x 46, 8 larger each way than a list row. Its contents still use the row's
    // columns, so they line up with the list above.
    pv::SceneObject& mine = ScreenKit::AddImage(panel, "MyLine",
                                                {.sprite = "box",
                                                 .position = {0, kRankingMineY},
                                                 .size = {kRowSize.x + 8, kRowSize.y + 8},
                                                 .color = kRowMine})
                                .GetObject();
    const RowParts line =
        AddRowParts(mine, "myRankObj", "myRankPopupNum", "myImagenation", "myPopupname", "myPopupscore");
    // Of the five parts only the medal goes into a field; the rank, flag, name and score can be
    // reached by the names given above.
    ui.myRankObj = line.medal;
    // Done after the build because AddRowParts knows no difference between the player's line and
    // the others.
    line.name->SetColor(kGold);
    ScreenKit::AddLabel(panel, "Note",
                        {.text = "Rankings reset every Monday.",
                         .textCode = TextCode::kRankingWeeklyNote,
                         .position = {0, kRankingNoteY},
                         .size = {390, 24},
                         .fontSize = 15.0f,
                         .color = kTextDim});

    pv::UIButton& edit = ScreenKit::AddButton(panel, "Edit Button",
                                              {.caption = "Set Name",
                                               .captionCode = TextCode::kRankingSetName,
                                               .position = {-100, kRankingButtonsY},
                                               .size = kSmallButton,
                                               .kind = ButtonKind::Offer});
    // Goes to RankingPopupUI like the tabs do; this popup's buttons never call the lobby's
    // controller directly.
    edit.AddClickListener(
        [self]
        {
            if (self)
                self->ChangeName();
        });
    pv::UIButton& close = ScreenKit::AddButton(panel, "Close Button",
                                               {.caption = "Close",
                                                .captionCode = TextCode::kClose,
                                                .position = {100, kRankingButtonsY},
                                                .size = kSmallButton,
                                                .kind = ButtonKind::Secondary});
    close.AddClickListener(
        [self]
        {
            if (self)
                self->close();
        });
    ui.closeText = ScreenKit::CaptionOf(close);
}

// Builds one line of the ranking list. Everything is attached to the root itself, with no panel in
// between, so the object made from the template is the row, in its full size.
void BuildRankRow(pv::SceneObject& root)
{
    pv::UIImage& back = root.AddComponent<pv::UIImage>();
    back.SetSprite("box");
    back.SetSize(kRowSize);
    back.SetColor(kRowEven);
    // The background covers the whole row, so it must not catch the pointer; otherwise a drag that
    // starts on a row would be taken by it and not reach the list.
    back.SetRaycastTarget(false);
    RankingRow& row = root.AddComponent<RankingRow>();
    const RowParts parts = AddRowParts(root, "Medal", "Rank", "Flag", "Name", "Score");
    // Hands over all five parts, so RankingRow can fill a row without searching for its children
    // by name.
    row.myRankObj = parts.medal;
    row.myRankNum = parts.rank;
    row.myNationImage = parts.flag;
    row.myName = parts.name;
    row.myScore = parts.score;
}

// Builds the nickname popup and connects it to SetNickNameUI: the input reports every change to
// it, and the Send and Close buttons call it. The heights place the rule, the field, the warning
// and the buttons in reading order from 105 down to -156.
void BuildNicknamePopup(pv::SceneObject& root)
{
    const PopupParts popup = ScreenKit::MakePopup(root, {.size = kNicknamePanel,
                                                         .title = "Set Nickname",
                                                         .titleCode = TextCode::kNicknameTitle,
                                                         .rim = kGold});
    pv::SceneObject& panel = *popup.panel;
    SetNickNameUI& ui = root.AddComponent<SetNickNameUI>();
    // Here the title made by MakePopup is used, so the component only needs a pointer to it.
    ui.titleText = popup.title;
    ScreenKit::AddLabel(panel, "Rule",
                        {.text = "2 to 16 characters",
                         .textCode = TextCode::kNicknameRule,
                         .position = {0, kNicknameRuleY},
                         .size = {340, 26},
                         .fontSize = kCaptionSize,
                         .color = kTextDim});
    pv::UITextInput& input =
        ScreenKit::AddTextInput(panel, "NameChanged", {0, kNicknameFieldY}, kNicknameField,
                                TextCode::kNicknamePlaceholder, "Enter a nickname");
    // Set before the change listener is added, so the component already knows its field when
    // checkInput first runs.
    ui.NameChanged = &input;
    const pv::Ref<SetNickNameUI> self(&ui);
    // The new text is ignored by the listener; it only signals that something changed. Each change
    // triggers a check, so the player gets an answer while typing and not only on Send.
    input.AddChangeListener(
        [self](const std::string&)
        {
            if (self)
                self->checkInput();
        });
    // The text is complete from the start, with its own code, so the component that holds the
    // label need not supply any wording for the standard warning.
    ui.alramText = &ScreenKit::AddLabel(panel, "alramText",
                                        {.text = "This nickname can't be used.",
                                         .textCode = TextCode::kNicknameInvalid,
                                         .position = {0, kNicknameWarningY},
                                         .size = {350, 30},
                                         .fontSize = 17.0f,
                                         .color = kWarning});
    // No size or kind is given, so this button takes the defaults, unlike the smaller secondary
    // Close button below it.
    pv::UIButton& send = ScreenKit::AddButton(
        panel, "Send Button",
        {.caption = "Send", .captionCode = TextCode::kNicknameSend, .position = {0, kNicknameSendY}});
    // Only starts the sending; what counts as a usable name is up to SetNickNameUI and is not
    // tested here.
    send.AddClickListener(
        [self]
        {
            if (self)
                self->Send();
        });
    ui.sendText = ScreenKit::CaptionOf(send);
    ScreenKit::AddLabel(panel, "Once",
                        {.text = "You can set your nickname only once.",
                         .textCode = TextCode::kNicknameOnce,
                         .position = {0, kNicknameOnceY},
                         .size = {350, 26},
                         .fontSize = 15.0f,
                         .color = kTextDim});
    pv::UIButton& close = ScreenKit::AddButton(panel, "Close Button",
                                               {.caption = "Close",
                                                .captionCode = TextCode::kClose,
                                                .position = {0, kNicknameCloseY},
                                                .size = kSmallButton,
                                                .kind = ButtonKind::Secondary});
    close.AddClickListener(
        [self]
        {
            if (self)
                self->Close();
        });
    // The captions of both buttons are kept as labels, separate from the buttons, so the component
    // can change their text.
    ui.closeText = ScreenKit::CaptionOf(close);
}
} // namespace

// Nothing is built here: the template carries the object's name and the function that fills it.
// This holds for the other templates as well, so each object made from one gets parts and
// listeners of its own.
pv::Template LobyScene::RankingPopupTemplate()
{
    return pv::Template("Ranking Popup", BuildRankingPopup);
}

pv::Template LobyScene::RankRowTemplate()
{
    return pv::Template("RankRow", BuildRankRow);
}

pv::Template LobyScene::NicknamePopupTemplate()
{
    return pv::Template("NameEditPopup", BuildNicknamePopup);
}

// Uses a lambda as its builder, as the object has no visible parts, only a sound source and its
// controller.
pv::Template LobyScene::MusicManagerTemplate()
{
    return pv::Template(
        "MusicManager",
        [](pv::SceneObject& root)
        {
            // The tag lets the object be found without a pointer to it, so it must match the text
            // that is searched for.
            root.SetTag("MusicManager");
            pv::AudioSource& source = root.AddComponent<pv::AudioSource>();
            // The clip is fetched when the object is built, from the audio system of the engine
            // that `root` belongs to; that system therefore has to exist by then, but not yet when
            // the template is made.
            source.SetClip(
                pv::AudioSystem::Of(root.GetEngine()).GetService().GetClip(pv::SoundSynth::kMusicName));
            source.SetLoop(true);
            source.SetVolume(0.6f);
            // Starts the music when the object is enabled, so no separate call to play is needed
            // here. The clip, loop and volume are set before it, so they are in place when
            // playback begins.
            source.SetPlayOnEnable(true);
            root.AddComponent<MusicController>();
        });
}
