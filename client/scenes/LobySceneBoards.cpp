// The lobby's two weekly boards: the top five of each mode with the player's own line, on a slider between
// two arrows.
#include "client/scenes/LobySceneParts.h"

#include "client/screens/ClipView.h"
#include "client/screens/MainGridViewScroller.h"
#include "client/screens/ScreenKit.h"
#include "client/tables/TextCodes.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"

#include <string>

namespace
{
using GameCore::MenuController;
using LobySceneParts::OnLobby;
using namespace ScreenStyle;

// ---- layout (design units: the 450 x 800 canvas, origin at the centre, y up) ----------------------------
constexpr float kBoardY = 22.0f;
// The panel is 6 wider and 4 taller than the page view, so a thin rim stays visible round the
// clipped pages.
constexpr pv::Vector2 kBoardPanel{414.0f, 282.0f};
// Wider than the 408 of the page view, so the board not in use is off the view altogether: its own
// line is 376 wide and starts 412 - 188 = 224 from the centre, beyond the view's edge at 204.
constexpr float kPageWidth = 412.0f; // distance between the two boards on the slider
constexpr pv::Vector2 kPageView{408.0f, 278.0f};
constexpr float kBoardHeaderY = 123.0f;
constexpr float kBoardCaptionY = 102.0f;
// Rows go down from here in steps of 31: 73, 42, 11, -20 and -51. A row is 28 high, which leaves a
// gap of 3 between neighbours.
constexpr float kBoardFirstRowY = 73.0f;
constexpr float kBoardRowStep = 31.0f;
constexpr pv::Vector2 kBoardRow{372.0f, 28.0f};
// The last row ends at -51 - 14 = -65 and this line, 32 high, begins at -84 + 16 = -68, so the gap
// of 3 carries on. A change to the first row, the step or the row height has to be worked through
// to here.
constexpr float kBoardMineY = -84.0f;
// Measured from the page's centre: the 46 high box covers -11 to 35, so it lies across the middle
// rows of the board.
constexpr float kBoardStatusY = 12.0f;
// At 34 high the button reaches down to -138, just inside the page view's lower edge at -139;
// anything lower would be clipped.
constexpr float kBoardButtonY = -121.0f;
constexpr float kArrowX = 178.0f;
constexpr float kSlideSeconds = 0.3f;
// The column positions are relative to the row's centre and are shared by the top five and the
// player's own line, which keeps the two aligned. The name runs from -113 to 53 and the score from
// 69 to 179, within the row's half width of 186.
constexpr float kRankX = -162.0f;
constexpr float kFlagX = -130.0f;
constexpr float kNameColumnX = -30.0f;
constexpr float kNameColumnWidth = 166.0f;
constexpr float kScoreX = 124.0f;
constexpr float kScoreWidth = 110.0f;

/// A board's heading: the mode and "Weekly Top 5".
void AddBoardHeading(pv::SceneObject& page, const std::string& prefix, std::int32_t modeCode,
                     const char* modeName)
{
    // The prefix does two jobs: it starts the label's name and it picks the colour. Only the exact
    // text "Time_" gives the warm accent, so renaming that prefix would also change the heading's
    // colour.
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
}

/// Row `i` of a board's top five (medals on the first three).
void AddBoardRow(pv::SceneObject& page, const std::string& prefix, int i)
{
    // Just three entries, so the index must stay below 3; the check on `i` further down guards it.
    const char* medals[] = {"medal_1", "medal_2", "medal_3"};
    const std::string index = std::to_string(i);
    // Row 0 sits at 73 and row 4 at 73 - 4 * 31 = -51.
    const float y = kBoardFirstRowY - kBoardRowStep * static_cast<float>(i);
    // The row's box is the parent of its medal, number, flag and labels, so their positions are
    // relative to the row and none of them needs `y`.
    pv::SceneObject& row = ScreenKit::AddImage(page, prefix + "Row_" + index,
                                               {.sprite = "box",
                                                .position = {0, y},
                                                .size = kBoardRow,
                                                .color = i % 2 == 0 ? kRowEven : kRowOdd})
                               .GetObject();
    // The medal and the rank number share one position. That is why the number is dark on the
    // first three rows, where it stands on a medal, and dim on the others.
    if (i < 3)
        ScreenKit::AddImage(row, prefix + "Medal_" + index,
                            {.sprite = medals[i], .position = {kRankX, 0}, .size = {26, 26}});
    // Names count from 0 but the text counts from 1: "Rank Number_0" shows "1".
    ScreenKit::AddLabel(row, prefix + "Rank Number_" + index,
                        {.text = std::to_string(i + 1),
                         .position = {kRankX, 0},
                         .size = {36, 28},
                         .fontSize = 17.0f,
                         .color = i < 3 ? kTextDark : kTextDim,
                         .wrap = false});
    ScreenKit::AddFlag(row, prefix + "Image_" + index, {kFlagX, 0});
    // The dash stands in until a name is put here, while the score begins as an empty label. No
    // pointer to either is kept, so the name made from prefix and index is how the label can be
    // found again.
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

/// The player's own line under the top five.
void AddBoardMine(pv::SceneObject& page, const std::string& prefix)
{
    // Four units larger each way than a normal row, 376 x 32, but with the same column positions,
    // so its contents line up with the rows above.
    pv::SceneObject& mine = ScreenKit::AddImage(page, prefix + "MyLine",
                                                {.sprite = "box",
                                                 .position = {0, kBoardMineY},
                                                 .size = {kBoardRow.x + 4, kBoardRow.y + 4},
                                                 .color = kRowMine})
                                .GetObject();
    pv::UIImage& medal = ScreenKit::AddImage(
        mine, prefix + "MyRank_image",
        {.sprite = "", .position = {kRankX, 0}, .size = {26, 26}, .color = MenuController::kMedalColors[3]});
    // While no sprite is set the medal stays hidden, and the rank number at the same position
    // stands by itself.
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
}

/// Until the board's reply is shown: that it is coming, or that the server was not reached.
void AddBoardStatus(pv::SceneObject& page, const std::string& prefix)
{
    // The label is a child of the box, so the two move together and can be switched off as one.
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
}

/// The button that opens the mode's ranking popup.
void AddRankingButton(pv::SceneObject& page, const std::string& prefix, const char* rankingType,
                      const pv::Ref<MenuController>& lobby)
{
    // The button belongs to the page and not to the fixed panel, so it slides away with its board
    // and the visible one always opens its own mode.
    pv::UIButton& ranking = ScreenKit::AddButton(page, prefix + "Ranking Button",
                                                 {.caption = "Ranking",
                                                  .captionCode = TextCode::kLobbyRanking,
                                                  .position = {0, kBoardButtonY},
                                                  .size = {150, 34},
                                                  .kind = ButtonKind::Secondary,
                                                  .fontSize = 18.0f});
    // The listener outlives this call, so it keeps a string of its own instead of the caller's
    // pointer.
    const std::string type = rankingType;
    ranking.AddClickListener(OnLobby(lobby, [type](MenuController& m) { m.RankingButton(type); }));
}

/// One mode's weekly top five with the player's own line; its labels are named after the mode's prefix.
void AddBoard(pv::SceneObject& slider, const std::string& prefix, float x, std::int32_t modeCode,
              const char* modeName, const char* rankingType, const pv::Ref<MenuController>& lobby)
{
    // All of the board hangs under this node, which is the only one to use `x`; the helpers below
    // place their parts relative to the page's centre.
    pv::SceneObject& page = ScreenKit::AddNode(slider, prefix + "Board", {x, 0});
    AddBoardHeading(page, prefix, modeCode, modeName);
    // The layout has room for exactly five rows: a sixth would land at 73 - 155 = -82, on top of
    // the player's own line at -84.
    for (int i = 0; i < 5; ++i)
        AddBoardRow(page, prefix, i);
    AddBoardMine(page, prefix);
    // The status box overlaps the middle rows, so it is added after them.
    AddBoardStatus(page, prefix);
    AddRankingButton(page, prefix, rankingType, lobby);
}
} // namespace

// Builds from the outside in: a fixed panel, a clipping view on it, a slider inside the view, and
// both boards on the slider. Only the slider has to move to change boards. The arrows hang on the
// fixed node, which is also what the caller gets back.
pv::SceneObject& LobySceneParts::AddTopRanking(pv::SceneObject& canvas, const pv::Ref<MenuController>& lobby)
{
    pv::SceneObject& top = ScreenKit::AddNode(canvas, "TopRanking", {0, kBoardY});
    ScreenKit::AddPanel(top, "BoardPanel", {0, 0}, kBoardPanel, kPanelRim.WithAlpha(0.75f));
    pv::SceneObject& view = ScreenKit::AddNode(top, "Pages");
    // The clip sits on the slider's parent, so it stays put while the boards pass behind it.
    view.AddComponent<ClipView>().SetSize(kPageView);
    // The slider begins at +206 and the Challenge board at -206 on it, so that board starts at 0,
    // in the middle of the view, and Time Attack at 412, outside it. Moving the slider to -206
    // swaps them.
    pv::SceneObject& slider = ScreenKit::AddNode(view, "Slider", {kPageWidth / 2, 0});
    // The prefix names the board's objects, while the last string is what the Ranking button
    // passes to the controller. They are separate keys, so changing one does not change the other.
    AddBoard(slider, "Challenge_", -kPageWidth / 2, TextCode::kLobbyChallenge, "Challenge", "Challenge Mode",
             lobby);
    AddBoard(slider, "Time_", kPageWidth / 2, TextCode::kLobbyTimeAttack, "Time Attack", "Time Attack Mode",
             lobby);

    MainGridViewScroller& scroller = slider.AddComponent<MainGridViewScroller>();
    // Children of the fixed node, so the arrows neither slide nor get clipped. At 123 - 9 = 114
    // they stand between the heading and its caption.
    pv::UIButton& left =
        ScreenKit::AddIconButton(top, "Left Arrow", "art/icon_prev", {-kArrowX, kBoardHeaderY - 9}, {24, 36});
    pv::UIButton& right =
        ScreenKit::AddIconButton(top, "Right Arrow", "art/icon_next", {kArrowX, kBoardHeaderY - 9}, {24, 36});
    // The scroller is given both buttons as well as being called by them, so it can reach the
    // arrows it is driven from.
    scroller.leftArrowButton = &left;
    scroller.rightArrowButton = &right;
    // The click listeners live on after this function, so they hold a Ref that can be tested and
    // not the local reference; a click after the scroller is gone does nothing.
    const pv::Ref<MainGridViewScroller> slide(&scroller);
    // The arrows call the scroller directly and bypass the lobby's controller, since changing
    // boards concerns only the slider.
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
