// The lobby's popups: settings, credits, the mode selection with its bomb offer, exit, update and review.
#include "client/scenes/LobySceneParts.h"

#include "client/effects/ToggleMusicImage.h"
#include "client/effects/ToggleSoundImage.h"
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

// Gives back the button so that the caller can chain its click listener onto the call. The text
// code and the English caption go in together, and a caller that names no size gets the small
// button.
pv::UIButton& AddPopupButton(pv::SceneObject& panel, const char* name, std::int32_t code, const char* english,
                             pv::Vector2 at, ButtonKind kind, pv::Vector2 size = kSmallButton)
{
    return ScreenKit::AddButton(
        panel, name, {.caption = english, .captionCode = code, .position = at, .size = size, .kind = kind});
}

// Adds the caption half of a switch row and returns the row, on which the caller puts the toggle.
// The caption's box runs from -140 to 60, which leaves the right side free for a 50 wide icon at
// 120, from 95 to 145.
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

// Besides building the popup it fills the controller's VibrationIcon and VibrationText, which is
// why it needs the controller itself as well as the Ref used by the listeners. It returns the
// root, the object that AddPopups stores and hides.
pv::SceneObject& AddSettingPopup(pv::SceneObject& canvas, MenuController& controller,
                                 const pv::Ref<MenuController>& lobby)
{
    const PopupParts popup =
        ScreenKit::AddPopup(canvas, "Setting Popup",
                            {.size = {370, 420}, .title = "Settings", .titleCode = TextCode::kSettingsTitle});
    pv::SceneObject& panel = *popup.panel;

    pv::SceneObject& music = AddSwitchRow(panel, "Music", TextCode::kSettingsMusic, "Music", 110);
    // The button is built with the "on" picture, while the component added next holds the sprites
    // for both states.
    pv::UIButton& musicButton =
        ScreenKit::AddIconButton(music, "Music Toggle", "art/icon_music_on", {120, 0}, {50, 50});
    // The switch sits on the button's own object, next to the image whose sprite it has to change.
    ToggleMusicImage& musicSwitch = musicButton.GetObject().AddComponent<ToggleMusicImage>();
    musicSwitch.OnSprite = "art/icon_music_on";
    musicSwitch.OffSprite = "art/icon_music_off";
    // Captured by value in the listener, which runs long after this function's local reference has
    // ended.
    const pv::Ref<ToggleMusicImage> musicRef(&musicSwitch);
    // The click goes through two checks: OnLobby drops it when the controller is gone, and the
    // inner test skips the switch when the toggle is gone. The click sound comes first here
    // because the music setting is a separate switch.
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
    // The setting is flipped before the click is played, the reverse of the music button, so the
    // click is asked for under the new sound setting and not the old one. Swapping the two calls
    // would change what the player hears at the moment of switching.
    soundButton.AddClickListener(OnLobby(lobby,
                                         [soundRef](MenuController& m)
                                         {
                                             if (soundRef)
                                                 soundRef->SetSoundOnOff();
                                             m.PlayClickSound();
                                         }));

    // Unlike the other buttons of this popup it has no text code, because its wording depends on a
    // state; the caption label is handed to the controller below.
    pv::UIButton& vibration = ScreenKit::AddButton(
        panel, "Vibration Button",
        {.caption = "Vibration On", .position = {0, -14}, .size = {300, 52}, .kind = ButtonKind::Secondary});
    // The icon is a child of the button, near its left end: it spans -140 to -104 in a button that
    // starts at -150. The controller keeps it so that the picture can follow the vibration state.
    controller.VibrationIcon =
        &ScreenKit::AddImage(vibration.GetObject(), "Icon",
                             {.sprite = "art/icon_vibration", .position = {-122, 0}, .size = {36, 36}});
    // One button serves both directions; the listener passes no value, so the current state is the
    // controller's to know.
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
    // The credits popup's Close button calls this same method, so the call does not say which of
    // the two popups it came from. The mode and exit popups have closing methods of their own.
    AddPopupButton(panel, "Close Button", TextCode::kClose, "Close", {0, -160}, ButtonKind::Primary)
        .AddClickListener(OnLobby(lobby, [](MenuController& m) { m.Close(); }));
    return *popup.root;
}

// Needs only the Ref, as no part of this popup is kept in a field of the controller; just the
// returned root is stored, by AddPopups.
pv::SceneObject& AddCreditPopup(pv::SceneObject& canvas, const pv::Ref<MenuController>& lobby)
{
    const PopupParts popup =
        ScreenKit::AddPopup(canvas, "Credit Popup",
                            {.size = {370, 420}, .title = "Credits", .titleCode = TextCode::kCreditTitle});
    pv::SceneObject& panel = *popup.panel;
    // One entry for each credit: the text code and English caption of the role, the name shown
    // under it, and the height they are both placed around. A further credit needs only another
    // entry, as long as its height is free.
    const struct
    {
        std::int32_t code;
        const char* caption;
        const char* name;
        float y;
    } lines[] = {{TextCode::kCreditDevelopedBy, "Developed by", "Mallow Creek", 110},
                 {TextCode::kCreditMusicBy, "Music by", "Prism Volley Sound Lab", 30}};
    // Each entry gives a pair of labels, the caption 18 above `y` and the name 10 below it: an
    // entry at 110 has them at 128 and 100, one at 30 at 48 and 20.
    for (const auto& line : lines)
    {
        ScreenKit::AddLabel(panel, line.caption,
                            {.text = line.caption,
                             .textCode = line.code,
                             .position = {0, line.y + 18},
                             .size = {330, 28},
                             .fontSize = kCaptionSize,
                             .color = kTextDim});
        // The English caption also serves as the object's name, so the suffix keeps this label
        // apart from the caption label beside it. The name itself has no text code and reads the
        // same in every language.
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

// Fills four fields of the controller on the way: the title label, the offer button, its caption
// and its video icon. With these the controller can change the offer after the popup is built,
// without looking its parts up by name.
pv::SceneObject& AddModePopup(pv::SceneObject& canvas, MenuController& controller,
                              const pv::Ref<MenuController>& lobby)
{
    // The title is given without a text code, since its label goes to the controller as
    // GetABombGameModeText and can be set from there.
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

    // The caption and the icon of this button are arranged by hand below, because both have to fit
    // in its width of 300.
    pv::UIButton& watch = ScreenKit::AddButton(panel, "ShowAdButton",
                                               {.caption = "Get a Bomb",
                                                .captionCode = TextCode::kBombOfferWatch,
                                                .position = {0, -68},
                                                .size = {300, 56},
                                                .kind = ButtonKind::Offer});
    watch.AddClickListener(OnLobby(lobby, [](MenuController& m) { m.ShowVideoAd(); }));
    controller.ShowAdButton = &watch;
    controller.yesText = ScreenKit::CaptionOf(watch);
    // The caption moves 18 to the right and gets a box 230 wide, from -97 to 133, so the left end
    // of the button is left to the video icon at -112. The test covers a button that has no
    // caption label.
    if (pv::UILabel* caption = controller.yesText.Get())
    {
        caption->GetTransform().SetLocalPosition({18, 0, 0});
        caption->SetSize({230, 50});
    }
    // The icon is a button of its own inside the offer button, so it needs its own listener. Both
    // call ShowVideoAd, and a change to one has to be made to the other, or the click would depend
    // on where it lands.
    pv::UIButton& icon =
        ScreenKit::AddIconButton(watch.GetObject(), "ShowAdImage", "art/icon_video", {-112, 0}, {40, 40});
    icon.AddClickListener(OnLobby(lobby, [](MenuController& m) { m.ShowVideoAd(); }));
    controller.ShowAdImage = &icon;

    // The way into the game without the video, so it does not depend on whether the offer can be
    // taken.
    AddPopupButton(panel, "Play Button", TextCode::kBombOfferPlay, "Play", {0, -136}, ButtonKind::Primary,
                   {300, 56})
        .AddClickListener(OnLobby(lobby, [](MenuController& m) { m.PlayChallengeMode(); }));
    // Uses the popup's own closing method and not Close(), which the settings and credits popups
    // share.
    AddPopupButton(panel, "Close Button", TextCode::kClose, "Close", {0, -196}, ButtonKind::Secondary,
                   {140, 40})
        .AddClickListener(OnLobby(lobby, [](MenuController& m) { m.CloseGetABombPopup(); }));
    return *popup.root;
}

// Has no title, only an icon and the question, and keeps nothing in the controller beyond the root
// that AddPopups stores. The two answers sit at equal distances from the middle, at -78 and 78.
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
    // Cancelling calls CloseExitPopup, so only this popup is named and not whatever else may be
    // open.
    AddPopupButton(*popup.panel, "No Button", TextCode::kExitNo, "Cancel", {78, -74}, ButtonKind::Secondary)
        .AddClickListener(OnLobby(lobby, [](MenuController& m) { m.CloseExitPopup(); }));
    return *popup.root;
}

// Adds a single button, the one that leads to the store, and no cancel or close button beside it.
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

// Three pages share one panel: the question, the page after a yes and the page after a no. They
// lie on top of each other, so only one is meant to be seen at a time; the controller receives a
// Ref to each to switch between them.
pv::SceneObject& AddReviewPopup(pv::SceneObject& canvas, MenuController& controller,
                                const pv::Ref<MenuController>& lobby)
{
    const PopupParts popup = ScreenKit::AddPopup(canvas, "Review Popup", {.size = {370, 300}, .rim = kGold});
    pv::SceneObject& panel = *popup.panel;
    // Makes a listener that reports one fixed answer. `lobby` may be captured by reference because
    // `answer` is used only within this function; the listener it returns holds its own copy of
    // the Ref, made by OnLobby, and its own copy of the flag.
    const auto answer = [&lobby](bool hadFun)
    { return OnLobby(lobby, [hadFun](MenuController& m) { m.DidYouHaveFun(hadFun); }); };
    // Adds a page as a bare node in the middle of the panel with its text at 50, leaving the space
    // below for the buttons, which the callers place at -80. It returns a pointer so that the
    // caller can hang the buttons on the page, and they come and go with it.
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
    // These buttons send the same true and false as those of the first page. The flag alone does
    // not tell the pages apart, so its meaning depends on which page the controller is showing.
    AddPopupButton(*yes, "Rate Button", TextCode::kReviewRateNow, "Rate Now", {-80, -80}, ButtonKind::Offer)
        .AddClickListener(answer(true));
    AddPopupButton(*yes, "Later Button", TextCode::kReviewNotNow, "Not Now", {80, -80}, ButtonKind::Secondary)
        .AddClickListener(answer(false));
    pv::SceneObject* no =
        page("Review No", TextCode::kReviewSorryText, "Sorry to hear that. We'll keep making it better!");
    // The last page has one button, and it sends false like "Not really" and "Not Now" do.
    AddPopupButton(*no, "OK Button", TextCode::kOk, "OK", {0, -80}, ButtonKind::Primary)
        .AddClickListener(answer(false));
    // Taken from the page nodes and not from their labels, so switching a page off takes its text
    // and buttons along.
    controller.ReviewPopupTitle = question->GetRef();
    controller.ReviewPopupYesIDidFun = yes->GetRef();
    controller.ReviewPopupNoIdidntFun = no->GetRef();
    return *popup.root;
}
} // namespace

// Builds all six popups first and hides them in one pass at the end. The controller's fields are
// filled while building, so they are ready before any button can be pressed.
void LobySceneParts::AddPopups(pv::SceneObject& canvas, MenuController& controller)
{
    // One Ref is made from the controller and handed to all the builders; each listener stores a
    // copy, so a popup that outlives the controller has buttons that do nothing.
    const pv::Ref<MenuController> lobby(&controller);
    controller.SettingObj = AddSettingPopup(canvas, controller, lobby).GetRef();
    controller.CreditObj = AddCreditPopup(canvas, lobby).GetRef();
    controller.GetABombObj = AddModePopup(canvas, controller, lobby).GetRef();
    controller.ExitObj = AddExitPopup(canvas, lobby).GetRef();
    controller.UpdateObj = AddUpdatePopup(canvas, lobby).GetRef();
    controller.ReviewPopupObj = AddReviewPopup(canvas, controller, lobby).GetRef();
    // Walks over the addresses of the fields just filled, so no Ref is copied. A new popup has to
    // be added to this list too, or it would be open when the lobby appears.
    for (const pv::Ref<pv::SceneObject>* popup :
         {&controller.SettingObj, &controller.CreditObj, &controller.GetABombObj, &controller.ExitObj,
          &controller.UpdateObj, &controller.ReviewPopupObj})
        (*popup)->SetActive(false);
}
