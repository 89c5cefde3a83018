/*
 * Runs the lobby: it opens the services in OnCreate, resets the screen and asks for both weekly
 * boards in OnStart, then polls rankings, the video button and the back key each frame. Popups are
 * scene objects switched on and off, or copies cloned under the canvas, and opening one hides the
 * main screen. The active state of TopRankingObj doubles as the main-screen flag, so ranking
 * requests go out and replies are shown just while it is on. A reply travels from GetMainRank
 * through HandleRankingReply and ResponseRankingData to ShowWeeklyBoard, which finds its labels by
 * name.
 */
#include "client/screens/MenuController.h"

#include "client/core/CDefine.h"
#include "client/core/CScene.h"
#include "client/core/CSingleton.h"
#include "client/core/CSingletonScene.h"
#include "client/effects/AudioPlayer.h"
#include "client/game/AutoPlayer.h"
#include "client/online/CRankingCommand.h"
#include "client/online/CRankingReply.h"
#include "client/online/CRankingWeek.h"
#include "client/online/CWebManager.h"
#include "client/platform/AdManager.h"
#include "client/platform/AdServices.h"
#include "client/platform/AnalyticsManager.h"
#include "client/platform/AndroidManager.h"
#include "client/platform/LoginManager.h"
#include "client/screens/RankingPopupUI.h"
#include "client/screens/ScreenKit.h"
#include "client/screens/ScreenText.h"
#include "client/screens/SetNickNameUI.h"
#include "client/tables/CAchieveControl.h"
#include "client/tables/CLanguageControl.h"
#include "client/tables/TextCodes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"

#include <exception>
#include <string_view>

namespace GameCore
{
namespace
{
constexpr std::string_view kMarketPrefix = "market://details?id=";
constexpr std::string_view kStoreWebPage = "https://play.google.com/store/apps/details?id=";
constexpr pv::Color kVideoReady{1.0f, 1.0f, 1.0f, 1.0f};
constexpr pv::Color kVideoNotReady{0.5f, 0.5f, 0.5f, 1.0f};
constexpr pv::Color kTransparent{0.0f, 0.0f, 0.0f, 0.0f};

pv::UILabel* FindLabel(const pv::Engine& engine, const std::string& name)
{
    pv::SceneObject* object = engine.Find(name);
    return object != nullptr ? object->GetComponent<pv::UILabel>() : nullptr;
}

pv::UIImage* FindImage(const pv::Engine& engine, const std::string& name)
{
    pv::SceneObject* object = engine.Find(name);
    return object != nullptr ? object->GetComponent<pv::UIImage>() : nullptr;
}

// A name that is not in the scene, or whose object has no label, is passed over silently, so a
// renamed label simply stops being updated.
void SetLabel(const pv::Engine& engine, const std::string& name, std::string_view text)
{
    if (pv::UILabel* label = FindLabel(engine, name))
        label->SetText(text);
}

/// Applies the ranking reply to a lobby, or only the week rule once the lobby is gone.
void HandleRankingReply(const pv::Ref<MenuController>& lobby, const std::string& data)
{
    if (MenuController* menu = lobby.Get())
    {
        menu->ResponseRankingData(data);
        return;
    }
    const CRankingReply reply = CRankingReply::Parse(data);
    if (reply.user)
        CRankingWeek::Apply(reply.user->strWeekly);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------------------------------------

void MenuController::OnCreate()
{
    pv::RenderSystem* render = GetEngine().GetSystem<pv::RenderSystem>();
    // Links are launched just when there is a render system with a real device; a headless run
    // gets an opener with launching off.
    const bool window = render != nullptr && !render->GetDevice().IsHeadless();
    m_links = std::make_unique<pv::LinkOpener>(pv::LinkOpenerSettings{.launch = window});

    // The device check comes before the login check: the login request carries what it stores.
    if (CWebManager* web = CSingletonScene<CWebManager>::newInstance())
    {
        // The handler is set before CheckDevice so that its answer finds it. It looks the lobby up
        // when called instead of capturing this one, since the answer may come after a change of
        // scene.
        web->m_onNewerVersion = []
        {
            if (MenuController* lobby = CSingletonScene<MenuController>::Instance())
                lobby->MakeUpdatePopup();
        };
        web->CheckDevice();
        CAchieveControl& achievements = CSingleton<CAchieveControl>::Instance();
        achievements.Init();
        achievements.LoadFromFile();
        web->CheckLogin();
        web->ResetServerTime();
    }
    if (AdManager* ads = CSingletonScene<AdManager>::newInstance())
        ads->Init();
    CSingletonScene<AnalyticsManager>::newInstance();
    CDefine::TOTALBOUNCE = CDefine::GetSettingInt(CDefine::KEY_TOTAL_BOUNCED);
    CDefine::TOTALKILL = CDefine::GetSettingInt(CDefine::KEY_TOTAL_KILLED);
    CDefine::TOTALBRICKS = CDefine::GetSettingInt(CDefine::KEY_TOTAL_BRICKS);
    // A player already set is kept; otherwise the one on the main camera is used.
    if (!m_Audio)
    {
        if (pv::Camera* camera = pv::Camera::Main(GetEngine()))
            m_Audio = camera->GetObject().GetComponent<AudioPlayer>();
    }
    bClicked = false;
    // The cover starts opaque but lets touches through; OnStart then decides whether it blocks
    // them or disappears at once.
    if (pv::UIImage* cover = LoadingBlackImg.Get())
    {
        cover->SetColor(cover->GetColor().WithAlpha(1.0f));
        cover->SetRaycastTarget(false);
    }
    if (pv::UILabel* text = LoadingText.Get())
    {
        text->SetColor(text->GetColor().WithAlpha(0.8f));
        text->SetRaycastTarget(false);
    }
    reviewOpenNumber = CDefine::GetSettingInt(CDefine::KEY_REVIEW);
    isExit = false;
    AdServices::Video().Initialize(CDefine::Config().Get("ad_second_game_id"), false);
}

void MenuController::OnStart()
{
    pv::Engine& engine = GetEngine();
    if (pv::RenderSystem* render = engine.GetSystem<pv::RenderSystem>())
        render->SetNeverSleep(true);
    engine.GetClock().SetTargetFrameRate(60);
    engine.GetClock().SetTimeScale(1.0f);

    isExit = false;
    for (const pv::Ref<pv::SceneObject>* popup : {&SettingObj, &CreditObj, &GetABombObj, &ExitObj})
        SetShown(*popup, false);
    // Puts the review popup back to its first question: the title visible and both follow-up
    // panels hidden, as DidYouHaveFun expects.
    SetShown(ReviewPopupYesIDidFun, false);
    SetShown(ReviewPopupNoIdidntFun, false);
    SetShown(ReviewPopupTitle, true);

    if (CDefine::GetSettingInt(CDefine::KEY_VIBRATION) != 0)
        AndroidManager::Instance().requestVibrate(0);
    RefreshVibrationIcon();

    const auto now = static_cast<float>(engine.GetClock().GetTime());
    // The requests go out before the review popup can hide the main screen, because GetMainRank
    // sends nothing while TopRankingObj is hidden. The send time is noted even if no request left,
    // so the next try waits the full kRankingResendSeconds.
    GetMainRank(0);
    m_fSendRankingDataMode0 = now;
    GetMainRank(1);
    m_fSendRankingDataMode1 = now;

    // A count of 0 marks the first opening: the cover stays, takes the touches and fades in
    // CoverFade. At later openings it turns transparent right away.
    if (CDefine::iEnterMainMenuCount != 0)
    {
        if (pv::UIImage* cover = LoadingBlackImg.Get())
            cover->SetColor(kTransparent);
        if (pv::UILabel* text = LoadingText.Get())
            text->SetColor(kTransparent);
    }
    else
    {
        if (pv::UIImage* cover = LoadingBlackImg.Get())
            cover->SetRaycastTarget(true);
        if (pv::UILabel* text = LoadingText.Get())
            text->SetRaycastTarget(true);
        StartSequence(CoverFade());
    }

    // The lobby a demo game hands back to is the same opening going on: no interstitial, no review, and the
    // count of openings stays.
    const bool demoReturn = AutoPlayer::TakeDemoReturn();
    // The count is read before it is raised, so it tells how many openings came before this one.
    // Interstitials fall on 2, 4, 6 and so on, the review on 1 and 5, which means the two never
    // meet in one opening.
    const std::int32_t opening = CDefine::iEnterMainMenuCount;
    if (!demoReturn && opening != 0 && opening % 2 == 0)
        if (AdManager* ads = CSingletonScene<AdManager>::newInstance())
            ads->ShowInterstitial();
    if (!demoReturn && reviewOpenNumber == 0 && (opening == 1 || opening == 5) &&
        AndroidManager::Instance().requestDirectCheckNetworkState())
    {
        SetShown(ReviewPopupObj, true);
        TurnOnOffMainScreenObj(false);
    }
    else
    {
        // The name is refreshed here because the other branch already does it through
        // TurnOnOffMainScreenObj.
        SetShown(ReviewPopupObj, false);
        RefreshMyName();
    }
    if (!demoReturn)
        ++CDefine::iEnterMainMenuCount;
    if (LoginManager* login = CSingletonScene<LoginManager>::newInstance())
        login->EH_btn_Login_GooglePlay(e_GoogleLogin::patch);
}

// The references are resolved after the wait, as the images may have gone meanwhile. Touches are
// let through when the fade begins, not when it ends, so the buttons answer while the cover is
// still fading.
pv::Sequence MenuController::CoverFade()
{
    co_await pv::WaitSeconds(kCoverSeconds);
    pv::TweenManager& tweens = GetEngine().GetTweens();
    if (pv::UIImage* cover = LoadingBlackImg.Get())
    {
        tweens.ColorTo(*cover, kTransparent, kCoverFadeSeconds);
        cover->SetRaycastTarget(false);
    }
    if (pv::UILabel* text = LoadingText.Get())
    {
        tweens.ColorTo(*text, kTransparent, kCoverFadeSeconds);
        text->SetRaycastTarget(false);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Every frame
// ---------------------------------------------------------------------------------------------------------

void MenuController::OnUpdate()
{
    UpdateRankingRefresh();
    UpdateVideoButton();
    // While a full-screen ad covers the lobby the back key belongs to the ad.
    const pv::InputSystem* input = GetEngine().GetSystem<pv::InputSystem>();
    if (input != nullptr && input->GetInput().ScreenBackPressed() && !AdServices::IsCoveringScreen())
        HandleBackKey();
}

// Asks again for each board until a reply for it has been accepted; nothing here clears the
// received flags, so an accepted board is not requested again by this lobby. The times are game
// time, so the wait stands still with the clock.
void MenuController::UpdateRankingRefresh()
{
    const auto now = static_cast<float>(GetEngine().GetClock().GetTime());
    if (!m_bReceiveRankingDataMode0 && now - m_fSendRankingDataMode0 > kRankingResendSeconds)
    {
        GetMainRank(0);
        m_fSendRankingDataMode0 = now;
    }
    if (!m_bReceiveRankingDataMode1 && now - m_fSendRankingDataMode1 > kRankingResendSeconds)
    {
        GetMainRank(1);
        m_fSendRankingDataMode1 = now;
    }
    UpdateBoardStatus(0, m_bReceiveRankingDataMode0);
    UpdateBoardStatus(1, m_bReceiveRankingDataMode1);
}

// Shows the network message when a request has ended without its callback having run. An answer
// that was refused still counts as answered and does not bring the message up. m_bBoardOffline
// makes the label be written once per slot, while the resends go on; an accepted reply hides the
// status box later.
void MenuController::UpdateBoardStatus(std::size_t slot, bool received)
{
    if (received || m_bBoardOffline[slot] || m_bRankingAnswered[slot] ||
        m_rankingRequests[slot].IsRunning() || !IsShown(TopRankingObj))
        return;
    m_bBoardOffline[slot] = true;
    SetLabel(GetEngine(), slot == 0 ? "Challenge_Status" : "Time_Status",
             ScreenText::GetOr(TextCode::kServiceNoNetwork, "No network connection"));
}

// One ready source is enough, and ShowVideoAd asks the two in the same order.
bool MenuController::IsVideoReady()
{
    const AdManager* ads = CSingletonScene<AdManager>::Instance();
    return (ads != nullptr && ads->IsReadyVideo()) ||
           AdServices::Video().IsReady(AdServices::kRewardedVideoPlacement);
}

void MenuController::LogEvent(const std::string& name, const std::string& parameter, std::int32_t value)
{
    if (AnalyticsManager* analytics = CSingletonScene<AnalyticsManager>::newInstance())
        analytics->Log(name, parameter, value);
}

void MenuController::UpdateVideoButton()
{
    const bool ready = IsVideoReady();
    if (pv::UIButton* image = ShowAdImage.Get())
        image->SetInteractable(ready);
    if (pv::UIButton* button = ShowAdButton.Get())
        button->SetInteractable(ready);
    if (pv::UILabel* caption = yesText.Get())
        caption->SetColor(ready ? kVideoReady : kVideoNotReady);
}

// The first open popup in this order takes the key, and one press closes one popup. With nothing
// open the exit popup appears, and a second press closes it again through isExit rather than
// quitting.
bool MenuController::HandleBackKey()
{
    pv::Engine& engine = GetEngine();
    if (isExit)
    {
        CloseExitPopup();
        return true;
    }
    // The ranking and nickname popups are clones with no stored reference, so they are looked up
    // by object name; these strings must follow the names of the source objects.
    if (pv::SceneObject* ranking = engine.Find("Ranking Popup(Clone)"))
    {
        if (RankingPopupUI* popup = ranking->GetComponent<RankingPopupUI>())
            popup->close();
        TurnOnOffMainScreenObj(true);
        return true;
    }
    if (pv::SceneObject* nickname = engine.Find("NameEditPopup(Clone)"))
    {
        // Leaving the nickname popup leads back to a new ranking popup, not to the main screen, so
        // the main screen is not shown here.
        nickname->Destroy();
        RankingButton(std::nullopt);
        return true;
    }
    for (const pv::Ref<pv::SceneObject>* popup : {&GetABombObj, &SettingObj, &CreditObj, &ExitObj})
    {
        if (IsShown(*popup))
        {
            SetShown(*popup, false);
            TurnOnOffMainScreenObj(true);
            return true;
        }
    }
    // The review and update popups have no close button of their own kind: the back key sets them aside
    // (the review comes back at a later opening, the update at the next start).
    for (const pv::Ref<pv::SceneObject>* popup : {&ReviewPopupObj, &UpdateObj})
    {
        if (IsShown(*popup))
        {
            PlayClickSound();
            SetShown(*popup, false);
            TurnOnOffMainScreenObj(true);
            return true;
        }
    }
    MakeExitPopup();
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Main screen and the weekly panels
// ---------------------------------------------------------------------------------------------------------

void MenuController::SetShown(const pv::Ref<pv::SceneObject>& object, bool shown)
{
    if (pv::SceneObject* o = object.Get())
        o->SetActive(shown);
}

// An empty or dead reference counts as hidden. The object's own flag is tested, so a hidden parent
// makes no difference.
bool MenuController::IsShown(const pv::Ref<pv::SceneObject>& object)
{
    const pv::SceneObject* o = object.Get();
    return o != nullptr && o->IsActiveSelf();
}

bool MenuController::IsMainScreenShown() const
{
    return IsShown(TopRankingObj);
}

// Hiding TopRankingObj also pauses the rankings: GetMainRank sends nothing and ResponseRankingData
// drops what arrives. A dropped reply leaves its received flag false, so the board is requested
// again after the main screen returns.
void MenuController::TurnOnOffMainScreenObj(bool value)
{
    SetShown(TitleObj, value);
    SetShown(MenuObj, value);
    SetShown(TopRankingObj, value);
    RefreshMyName();
}

void MenuController::RefreshMyName() const
{
    const std::string name = DisplayName(CDefine::strName, CDefine::lUserSeq);
    SetLabel(GetEngine(), "Myname", name);
    // The player's own line of a board already shown follows a nickname chosen since.
    if (m_bReceiveRankingDataMode0)
        SetLabel(GetEngine(), "Challenge_Myname", name);
    if (m_bReceiveRankingDataMode1)
        SetLabel(GetEngine(), "Time_Myname", name);
}

// A player without a nickname is shown by number: an empty nick with userSeq 1234 gives
// "Player1234" when the English prefix applies.
std::string MenuController::DisplayName(const std::string& nick, std::int64_t userSeq)
{
    if (!nick.empty())
        return nick;
    return ScreenText::GetOr(TextCode::kPlayerPrefix, "Player") + std::to_string(userSeq);
}

// Sends at most one request per board at a time; mode 0 uses slot 0 and any other value slot 1.
// The call does nothing while the main screen is hidden or the web manager is missing.
void MenuController::GetMainRank(std::int32_t iModeType)
{
    const std::size_t slot = iModeType == 0 ? 0 : 1;
    CWebManager* web = CSingletonScene<CWebManager>::newInstance();
    if (!IsShown(TopRankingObj) || web == nullptr || m_rankingRequests[slot].IsRunning())
        return;
    // Cleared before Send, so that an answer delivered during the call is not wiped out
    // afterwards.
    m_bRankingAnswered[slot] = false;
    // The callback holds a Ref, not a bare pointer, because the scene can change while the request
    // runs. It marks the slot as answered before the data is examined, so even an unusable reply
    // keeps the network message away.
    m_rankingRequests[slot] =
        CRankingCommand::Send(*web, static_cast<std::int32_t>(slot),
                              [lobby = pv::Ref<MenuController>(this), slot](const std::string& data)
                              {
                                  if (MenuController* menu = lobby.Get())
                                      menu->m_bRankingAnswered[slot] = true;
                                  HandleRankingReply(lobby, data);
                              });
}

// Accepts a reply in steps: main screen shown, reply complete, mode 0 or 1, week not stale. Each
// early return leaves the received flag false, so UpdateRankingRefresh requests the board again.
void MenuController::ResponseRankingData(const std::string& data)
{
    if (!IsShown(TopRankingObj))
        return;
    const CRankingReply reply = CRankingReply::Parse(data);
    if (!reply.bComplete)
    {
        pv::Log::Warning("weekly ranking reply not shown: " + reply.strError);
        return;
    }
    if (!reply.iModeType || (*reply.iModeType != 0 && *reply.iModeType != 1))
    {
        pv::Log::Warning("weekly ranking reply names no mode (0 or 1); not shown");
        return;
    }
    // The week rule is applied before anything is drawn, so a stale reply never reaches the
    // labels. A reply without a user part skips this test and can still fill the list.
    if (reply.user && CRankingWeek::Apply(reply.user->strWeekly) == CRankingWeek::EWeekCheck::Stale)
        return;
    (*reply.iModeType == 1 ? m_bReceiveRankingDataMode1 : m_bReceiveRankingDataMode0) = true;
    if (pv::SceneObject* status =
            GetEngine().Find(*reply.iModeType == 1 ? "Time_StatusBox" : "Challenge_StatusBox"))
        status->SetActive(false);
    ShowWeeklyBoard(reply, *reply.iModeType);
    RefreshMyName();
}

// Builds the object names from the mode and the row: mode 1 and row 0 give "Time_name_0" and
// "Time_score_0". Changing a name in the scene means changing it here as well.
void MenuController::ShowWeeklyBoard(const CRankingReply& reply, std::int32_t iModeType) const
{
    const pv::Engine& engine = GetEngine();
    const std::string prefix = iModeType == 1 ? "Time_" : "Challenge_";
    if (reply.user)
    {
        const std::int32_t points = reply.user->ThisWeekPoint;
        const std::int32_t rank = reply.user->ThisWeekRank;
        SetLabel(engine, prefix + "Myscore", std::to_string(points));
        // Zero points mean no rank at all, even if the reply gives one. With points, rank 2 shows
        // the second medal and no number, and rank 7 shows "7" and no medal.
        const bool medal = points != 0 && rank >= 1 && rank <= 3;
        SetLabel(engine, prefix + "MyRank", points != 0 && !medal ? std::to_string(rank) : std::string());
        if (pv::UIImage* badge = FindImage(engine, prefix + "MyRank_image"))
        {
            const std::string* sprites[] = {&myRankImage01, &myRankImage02, &myRankImage03};
            badge->SetSprite(medal ? *sprites[rank - 1] : std::string());
            // Entry 3 of kMedalColors is the colour for no medal. The medal test has already
            // limited rank to 1 to 3, which keeps both lookups within their arrays.
            badge->SetColor(kMedalColors[medal ? rank - 1 : 3]);
        }
        if (pv::UIImage* flag = FindImage(engine, prefix + "MyImage"))
            ScreenKit::SetFlag(*flag, CDefine::m_strCountry);
        SetLabel(engine, prefix + "Myname", DisplayName(CDefine::strName, CDefine::lUserSeq));
    }
    const std::vector<stRankData>& rows = reply.thisWeekRankList;
    for (std::size_t i = 0; i < 5; ++i)
    {
        const std::string index = std::to_string(i);
        const std::string number = std::to_string(i + 1);
        // Places beyond the reply get just their number; their name, score and flag stay as they
        // were. With two rows, the places at index 2, 3 and 4 read "3", "4" and "5".
        if (i >= rows.size())
        {
            SetLabel(engine, prefix + "Rank Number_" + index, number);
            continue;
        }
        // Filled rows 0 to 2 carry no number text; row 3 reads "4" and row 4 reads "5".
        SetLabel(engine, prefix + "Rank Number_" + index, i < 3 ? std::string() : number);
        if (pv::UIImage* flag = FindImage(engine, prefix + "Image_" + index))
            ScreenKit::SetFlag(*flag, rows[i].sCountry);
        SetLabel(engine, prefix + "name_" + index, DisplayName(rows[i].sNick, rows[i].lUserSeq));
        SetLabel(engine, prefix + "score_" + index, std::to_string(rows[i].iScore));
    }
}

// ---------------------------------------------------------------------------------------------------------
// Popups
// ---------------------------------------------------------------------------------------------------------

void MenuController::SettingButton()
{
    PlayClickSound();
    TurnOnOffMainScreenObj(false);
    SetShown(SettingObj, true);
    RefreshVibrationCaption();
}

void MenuController::Pause()
{
    PlayClickSound();
    TurnOnOffMainScreenObj(false);
    SetShown(SettingObj, true);
}

// Serves the settings and the credits alike, hiding whichever is open.
void MenuController::Close()
{
    PlayClickSound();
    TurnOnOffMainScreenObj(true);
    if (IsShown(SettingObj))
        SetShown(SettingObj, false);
    if (IsShown(CreditObj))
        SetShown(CreditObj, false);
}

void MenuController::CreditButton()
{
    PlayClickSound();
    TurnOnOffMainScreenObj(false);
    SetShown(CreditObj, true);
}

void MenuController::ConnectHyperLink()
{
    PlayClickSound();
    OpenLink(CDefine::MUSIC_CREDIT_URL);
}

// Opens the popup in front of a game and starts nothing yet; the choice waits in gameMode for
// PlayChallengeMode. The name must be exactly "Challenge" or "Time Attack", since it is compared
// as text both here and there.
void MenuController::StartChallengeMode(const std::string& modeName)
{
    PlayClickSound();
    gameMode = modeName;
    LogEvent("modeNameString", "Loby", 1);
    if (pv::UILabel* title = GetABombGameModeText.Get())
    {
        const std::int32_t code =
            modeName == "Challenge" ? TextCode::kModeTitleChallenge : TextCode::kModeTitleTimeAttack;
        title->SetText(ScreenText::GetOr(code, modeName + " Mode"));
        // The face is chosen together with the text, so that the title's characters and its font
        // belong to the same language. Languages without a case of their own use the Latin face.
        switch (CSingleton<CLanguageControl>::Instance().GetDefaultLang())
        {
        case LANG_KOR:
            title->SetFont(krFont);
            break;
        case LANG_JAP:
            title->SetFont(jpFont);
            break;
        case LANG_CHI:
        case LANG_TAI:
            title->SetFont(zhFont);
            break;
        case LANG_THA:
            title->SetFont(thFont);
            break;
        default:
            title->SetFont(pv::FontFace::Latin);
            break;
        }
    }
    TurnOnOffMainScreenObj(false);
    SetShown(GetABombObj, true);
}

void MenuController::CloseGetABombPopup()
{
    LogEvent("Close Mode Select Popup", "Loby", 1);
    PlayClickSound();
    TurnOnOffMainScreenObj(true);
    SetShown(GetABombObj, false);
}

void MenuController::PlayChallengeMode()
{
    PlayClickSound();
    // The latch lets one start through, so a second tap, or a video reward arriving after a tap,
    // does not load a scene twice. It is not cleared here, as the lobby is on its way out.
    if (m_bStartingGame)
        return;
    m_bStartingGame = true;
    if (gameMode == "Time Attack")
        CScene::Load("TimeAttackMode", "mode", "Time Attack");
    else
        CScene::Load("ChallengeMode", "mode", "Challenge");
}

// Tries AdManager first and the second service after it. With neither ready, nothing is shown and
// AdManager is asked to fetch a video for a later tap.
void MenuController::ShowVideoAd()
{
    PlayClickSound();
    AdManager* ads = CSingletonScene<AdManager>::newInstance();
    if (ads != nullptr && ads->IsReadyVideo())
    {
        ads->UserOptToWatchAd(*this);
        return;
    }
    IVideoAdService& second = AdServices::Video();
    if (!second.IsReady(AdServices::kRewardedVideoPlacement))
    {
        if (ads != nullptr)
            ads->RequestRewardBasedVideo();
        return;
    }
    second.Show(AdServices::kRewardedVideoPlacement,
                [lobby = pv::Ref<MenuController>(this)](VideoShowResult result)
                {
                    // The reward depends on the Finished result; any other result leaves the popup
                    // as it is. The lobby is checked again because the ad may outlast it.
                    if (result == VideoShowResult::Finished)
                        if (MenuController* menu = lobby.Get())
                            menu->ResponseShowVideoAd();
                });
}

// Gives the bomb and goes straight into the mode held in gameMode. The setting is stored before
// the scene load is requested, so the game can read it from the start.
void MenuController::ResponseShowVideoAd()
{
    // The bomb key is written here directly, so the reward needs no bomb controller in the lobby.
    CDefine::SetSettingInt(CDefine::KEY_BOMB, 1);
    LogEvent("GetBomb_with_Video_Ad_at_Loby", "Loby", 1);
    PlayChallengeMode();
}

void MenuController::PlayStageMode()
{
    PlayClickSound();
    StartSequence(LoadStageListLater());
}

pv::Sequence MenuController::LoadStageListLater()
{
    co_await pv::WaitSeconds(kStageDelaySeconds);
    GetEngine().LoadScene("StageListScene");
}

void MenuController::GoToLoby()
{
    PlayClickSound();
    GetEngine().GetClock().SetTimeScale(1.0f);
    GetEngine().LoadScene("LobyScene");
}

pv::SceneObject* MenuController::Canvas() const
{
    return GetEngine().Find("Canvas");
}

// An empty rankingType is passed on to the popup unchanged, as happens when HandleBackKey returns
// here from the nickname popup.
void MenuController::RankingButton(const std::optional<std::string>& rankingType)
{
    TurnOnOffMainScreenObj(false);
    PlayClickSound();
    pv::SceneObject* popup = GetEngine().Clone(RankPopupObj, Canvas());
    if (popup == nullptr)
        return;
    if (RankingPopupUI* ui = popup->GetComponent<RankingPopupUI>())
        ui->init(*this, rankingType);
}

void MenuController::SetNickButton()
{
    TurnOnOffMainScreenObj(false);
    PlayClickSound();
    pv::SceneObject* popup = GetEngine().Clone(setNickObj, Canvas());
    if (popup == nullptr)
        return;
    if (SetNickNameUI* ui = popup->GetComponent<SetNickNameUI>())
        ui->Init(*this);
}

void MenuController::ConnectGameAchieve()
{
    // Without network or while the sign-in runs, nothing more: the login manager calls again on success.
    LoginManager* login = CSingletonScene<LoginManager>::newInstance();
    if (login == nullptr || !login->EH_btn_Login_GooglePlay(e_GoogleLogin::showAchievement))
        return;
    // Reached when the login call returns true. The authentication state is still tested on its
    // own before the achievements are requested.
    m_eGoogleMenu = e_GoogleMenu::achieve;
    if (!CSingleton<CAchieveControl>::Instance().IsSociallocalUserauthenticated())
        return;
    // A failure in the platform call ends as a warning in the log, so the lobby keeps running.
    try
    {
        AndroidManager::Instance().SetGoogleApiClientShowAchievements();
    }
    catch (const std::exception& error)
    {
        pv::Log::Warning(std::string("Exception ShowAchievementsUI : ") + error.what());
    }
}

// The event names the state being switched to: a stored 1 logs "Off" and becomes 0. Any value but
// 0 counts as on, and the caption is refreshed after storing because it reads the setting back.
void MenuController::VibrationOnOff()
{
    const std::int32_t stored = CDefine::GetSettingInt(CDefine::KEY_VIBRATION);
    LogEvent("Vibration", stored != 0 ? "Off" : "On", 1);
    CDefine::SetSettingInt(CDefine::KEY_VIBRATION, stored != 0 ? 0 : 1);
    RefreshVibrationCaption();
}

std::string MenuController::VibrationCaption(std::int32_t stored)
{
    return stored != 0 ? ScreenText::GetOr(TextCode::kVibrationOn, "Vibration On")
                       : ScreenText::GetOr(TextCode::kVibrationOff, "Vibration Off");
}

void MenuController::RefreshVibrationCaption()
{
    if (pv::UILabel* caption = VibrationText.Get())
        caption->SetText(VibrationCaption(CDefine::GetSettingInt(CDefine::KEY_VIBRATION)));
    RefreshVibrationIcon();
}

void MenuController::RefreshVibrationIcon()
{
    if (pv::UIImage* icon = VibrationIcon.Get())
        icon->SetSprite(CDefine::GetSettingInt(CDefine::KEY_VIBRATION) != 0 ? VibrationOnSprite
                                                                            : VibrationOffSprite);
}

void MenuController::PlayClickSound()
{
    // The lookup is repeated here, so a player that was not there in OnCreate can still be picked
    // up for later clicks.
    if (!m_Audio)
    {
        if (pv::Camera* camera = pv::Camera::Main(GetEngine()))
            m_Audio = camera->GetObject().GetComponent<AudioPlayer>();
        return;
    }
    m_Audio->PlayInstance(clickSound);
}

void MenuController::ShareButton()
{
    PlayClickSound();
}

void MenuController::FacebookButton()
{
    PlayClickSound();
}

void MenuController::MakeExitPopup()
{
    PlayClickSound();
    TurnOnOffMainScreenObj(false);
    SetShown(ExitObj, true);
    // isExit has to change together with ExitObj, because HandleBackKey tests the flag before it
    // looks at any popup.
    isExit = true;
}

void MenuController::CloseExitPopup()
{
    PlayClickSound();
    TurnOnOffMainScreenObj(true);
    SetShown(ExitObj, false);
    isExit = false;
}

void MenuController::ExitApplication()
{
    PlayClickSound();
    GetEngine().RequestQuit();
}

void MenuController::MakeUpdatePopup()
{
    PlayClickSound();
    TurnOnOffMainScreenObj(false);
    SetShown(UpdateObj, true);
}

void MenuController::GoUpdateStore()
{
    PlayClickSound();
    OpenLink(std::string(kStorePrefix) + CDefine::APP_PACKAGE_NAME);
    GetEngine().RequestQuit();
}

// Answers the review popup in two steps that share bClicked. The first call swaps the title for
// the panel that fits the answer. The second closes the popup, and for a yes it also opens the
// store and sets KEY_REVIEW to 1, which keeps OnStart from asking again. A no stores nothing, so
// the popup declined at count 1 can return at count 5.
void MenuController::DidYouHaveFun(bool iHadFun)
{
    if (!bClicked)
    {
        SetShown(ReviewPopupTitle, false);
        SetShown(iHadFun ? ReviewPopupYesIDidFun : ReviewPopupNoIdidntFun, true);
        bClicked = true;
        return;
    }
    if (iHadFun)
    {
        OpenLink(std::string(kStorePrefix) + kReviewPackage);
        CDefine::SetSettingInt(CDefine::KEY_REVIEW, 1);
    }
    SetShown(ReviewPopupObj, false);
    TurnOnOffMainScreenObj(true);
}

// Turns a market link into the store's web page with the same id: whatever follows the prefix,
// such as "a.b", is carried over. Other links pass unchanged. OnCreate must have run, since it
// makes m_links.
bool MenuController::OpenLink(const std::string& url)
{
    std::string web = url;
    if (web.starts_with(kMarketPrefix))
        web = std::string(kStoreWebPage) + web.substr(kMarketPrefix.size());
    if (!m_links->Open(web))
    {
        pv::Log::Warning("link not opened: " + web);
        return false;
    }
    return true;
}

const std::vector<std::string>& MenuController::OpenedLinks() const
{
    return m_links->Opened();
}

} // namespace GameCore
