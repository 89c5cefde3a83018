/*
 * Turns button presses, the back key, application pauses and video rewards into changes of three
 * screens, a few flags and the scale of the engine clock. A finished game leaves the continue
 * popup either through ShowResultPopup, which ends it, or through ContinueWithAdAndBomb, whose
 * reward arrives later in ResponseContinueWithAdAndBomb and ends in Resume. OnUpdate brings the
 * flags into line with what is on screen before it hands a back press to HandleBack. Leaving for
 * another scene sets the clock scale to 1 first.
 */
#include "client/screens/PauseController.h"

#include "client/core/CDefine.h"
#include "client/core/CSingletonScene.h"
#include "client/effects/AudioPlayer.h"
#include "client/game/GameManager.h"
#include "client/game/ScoreManager.h"
#include "client/game/StagePlayManager.h"
#include "client/game/SwipeBarController.h"
#include "client/online/CWebManager.h"
#include "client/platform/AdManager.h"
#include "client/platform/AdServices.h"
#include "client/platform/AnalyticsManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIButton.h"

namespace GameCore
{
namespace
{
constexpr const char* kBarTag = "Swipe Bar";
constexpr const char* kGameControllerTag = "GameController";
} // namespace

// ---- engine hooks -----------------------------------------------------------------------------------

void PauseController::OnCreate()
{
    pv::Engine& engine = GetEngine();
    // Both references are static and outlive a single controller, so a lookup runs only while one
    // is empty.
    if (!m_Audio)
        if (pv::Camera* camera = pv::Camera::Main(engine))
            m_Audio = camera->GetObject().GetComponent<AudioPlayer>();
    if (!GAME_MANAGER)
        if (pv::SceneObject* controller = engine.FindWithTag(kGameControllerTag))
            GAME_MANAGER = controller->GetComponent<GameManager>();
}

void PauseController::OnStart()
{
    SetShown(pauseMenu, false);
    isPaused = false;
    isResultPopedup = false;
    readyToLoby = false;
    SetShown(resultPopup, false);
    SetShown(tobeContinuePopup, false);
    LoadTotals();
    if (!swipeBar)
        if (pv::SceneObject* bar = GetEngine().FindWithTag(kBarTag))
            swipeBar = bar->GetComponent<SwipeBarController>();
    // The lobby makes the ad and analytics managers; a play scene opened on its own makes them here.
    CSingletonScene<AdManager>::newInstance();
    CSingletonScene<AnalyticsManager>::newInstance();
}

void PauseController::LoadTotals() const
{
    // The mode flags of GameManager must be set before OnStart. With neither flag set, the three
    // totals keep the values they had.
    if (GameManager::isChallengeMode)
    {
        CDefine::TOTALBOUNCE = CDefine::GetSettingInt(CDefine::KEY_TOTAL_BOUNCED);
        CDefine::TOTALKILL = CDefine::GetSettingInt(CDefine::KEY_TOTAL_KILLED);
        CDefine::TOTALBRICKS = CDefine::GetSettingInt(CDefine::KEY_TOTAL_BRICKS);
    }
    else if (GameManager::isTimeAttackMode)
    {
        CDefine::TOTALBOUNCE = CDefine::GetSettingInt(CDefine::KEY_TAM_TOTAL_BOUNCED);
        CDefine::TOTALKILL = CDefine::GetSettingInt(CDefine::KEY_TAM_TOTAL_KILLED);
        CDefine::TOTALBRICKS = CDefine::GetSettingInt(CDefine::KEY_TAM_TOTAL_BRICKS);
    }
}

void PauseController::OnUpdate()
{
    // Asked once per frame, so that the button and its picture cannot differ.
    const bool ready = IsVideoReady();
    if (ShowAdImage)
        ShowAdImage->SetInteractable(ready);
    if (ShowAdButton)
        ShowAdButton->SetInteractable(ready);
    // With the popup gone the offer is over, and the next one may count again. Three presses
    // during one offer raise isGameContinuedCount by 1; a press in a later offer raises it once
    // more.
    if (!IsShown(tobeContinuePopup))
        m_offerCounted = false;
    // The game-over line shows the result popup itself after a continue: it is up as much as after a decline.
    if (IsShown(resultPopup))
        isResultPopedup = true;
    const pv::InputSystem* input = GetEngine().GetSystem<pv::InputSystem>();
    if (input && input->GetInput().ScreenBackPressed() && !AdServices::IsCoveringScreen())
        HandleBack();
}

void PauseController::HandleBack()
{
    // A press at the continue popup runs on through this method: ShowResultPopup sets
    // isResultPopedup, so the pause toggle is skipped, and the last block finds the result popup
    // shown and only arms readyToLoby. The next press goes to the lobby. A result popup opened
    // without a decline also takes two presses, one to arm and one to leave.
    if (IsShown(tobeContinuePopup))
        ShowResultPopup();
    if (!isResultPopedup)
    {
        if (isPaused)
            Resume();
        else
            Pause();
        return;
    }
    if (IsShown(resultPopup))
    {
        if (readyToLoby)
            ToLoby();
        readyToLoby = true;
    }
}

void PauseController::OnApplicationPause(bool paused)
{
    // Coming back changes nothing: the pause menu stays until the player resumes.
    if (paused)
        Pause();
}

// ---- operations -------------------------------------------------------------------------------------

void PauseController::Pause()
{
    PlayClick();
    GetEngine().GetClock().SetTimeScale(0.0f);
    SetShown(pauseMenu, true);
    isPaused = true;
}

void PauseController::Resume()
{
    PlayClick();
    // The menu goes away in either case; only the clock depends on the popups.
    if (!HoldsTheClock())
        GetEngine().GetClock().SetTimeScale(1.0f);
    SetShown(pauseMenu, false);
    isPaused = false;
}

// Tells whether something other than the pause menu needs the clock to stand still. The saved
// final score covers an ended game whose popups are not up, and the scene is searched for a stage
// manager only when the cheaper tests have failed.
bool PauseController::HoldsTheClock() const
{
    if (IsShown(tobeContinuePopup) || IsShown(resultPopup) || ScoreManager::bFinalScoreSaved)
        return true;
    // A stage's own result panel stands in for the result popup.
    const StagePlayManager* stage = GetEngine().FindObjectOfType<StagePlayManager>();
    return stage != nullptr && stage->IsEnded();
}

void PauseController::Restart()
{
    PlayClick();
    // The scale belongs to the engine's clock and not to the scene, so the 0 set by Pause is taken
    // back before the load.
    GetEngine().GetClock().SetTimeScale(1.0f);
    GetEngine().LoadScene(GetObject().GetScene().GetName());
}

void PauseController::ToLoby()
{
    PlayClick();
    GetEngine().GetClock().SetTimeScale(1.0f);
    GetEngine().LoadScene(kLobbyScene);
}

void PauseController::ShowResultPopup()
{
    // Set before anything else, because HandleBack reads it again within the same key press.
    isResultPopedup = true;
    SetShown(tobeContinuePopup, false);
    // The game ends first, so the result popup shows the saved best from its first frame.
    GameManager::GameOvered();
    SetShown(resultPopup, true);
}

void PauseController::ShareResult()
{
    if (AnalyticsManager* analytics = CSingletonScene<AnalyticsManager>::newInstance())
        analytics->ShareEventLog("Result_Share", "Result Window");
    if (CWebManager* web = CSingletonScene<CWebManager>::newInstance())
        web->Screenshot(0.0f);
}

void PauseController::ContinueWithAdAndBomb()
{
    PlayClick();
    // The count goes up at the press and not at the reward, so a press that finds no video ready
    // counts as well.
    if (!m_offerCounted)
    {
        ++GameManager::isGameContinuedCount;
        m_offerCounted = true;
    }
    AdManager* ads = CSingletonScene<AdManager>::newInstance();
    if (ads && ads->IsReadyVideo())
    {
        // This service answers through the RewardedVideoReceiver overrides: the start of the video
        // calls Pause, the reward calls ResponseContinueWithAdAndBomb.
        ads->UserOptToWatchAd(*this);
        return;
    }
    IVideoAdService& second = AdServices::Video();
    if (!second.IsReady(AdServices::kRewardedVideoPlacement))
    {
        // Neither service has a video. The popup stays open, so the button can be pressed again
        // once one has loaded.
        if (ads)
            ads->RequestRewardBasedVideo();
        return;
    }
    second.Show(AdServices::kRewardedVideoPlacement,
                [self = pv::Ref<PauseController>(this)](VideoShowResult result)
                {
                    if (PauseController* controller = self.Get();
                        controller && result == VideoShowResult::Finished)
                        controller->ResponseContinueWithAdAndBomb();
                });
}

void PauseController::ResponseContinueWithAdAndBomb()
{
    if (!IsShown(tobeContinuePopup))
    {
        pv::Log::Info("PauseController: a continue reward without a continue offer is ignored");
        return;
    }
    if (AnalyticsManager* analytics = CSingletonScene<AnalyticsManager>::newInstance())
        analytics->Log("GetBomb_with_Video_Ad_ingame", "In Game", 1);
    // Hiding the popup also closes the check above: a second reward for the same offer finds it
    // hidden and is ignored.
    SetShown(tobeContinuePopup, false);
    ++m_videoContinues;
    GameManager::isGameOver = false;
    if (swipeBar)
        swipeBar->UseBombInGame();
    // The clock is started without asking HoldsTheClock. Resume then hides the pause menu that the
    // start of the main service's video opened, and clears isPaused.
    GetEngine().GetClock().SetTimeScale(1.0f);
    Resume();
}

bool PauseController::IsVideoReady()
{
    // Instance only looks the manager up, so this question, asked each frame, does not create one.
    // Without a manager the second service alone decides.
    const AdManager* ads = CSingletonScene<AdManager>::Instance();
    return (ads && ads->IsReadyVideo()) || AdServices::Video().IsReady(AdServices::kRewardedVideoPlacement);
}

// ---- helpers ----------------------------------------------------------------------------------------

void PauseController::PlayClick() const
{
    if (m_Audio)
        m_Audio->PlayInstance(clickSound);
}

bool PauseController::IsShown(const pv::Ref<pv::SceneObject>& screen)
{
    // A screen the scene has not set counts as hidden.
    return screen && screen->IsActiveSelf();
}

void PauseController::SetShown(const pv::Ref<pv::SceneObject>& screen, bool shown)
{
    if (screen)
        screen->SetActive(shown);
}
} // namespace GameCore
