#pragma once
// The screens over the play field: the pause menu, the continue popup that the game-over line opens after the
// first end of a game (a rewarded video continues the same game with a bomb at the bar, once), and the way to
// the result popup. The back key pauses and resumes during play; at the continue popup it gives up the
// continue, and a second one goes to the lobby. An application pause (the window or phone leaves the screen)
// opens the pause menu.
//
// Resume runs the game clock again only while no continue or result popup is up, so that a pause over a
// finished game does not restart it. The continue is counted once per offer however often its button is
// pressed, and a continue reward acts only while the continue popup is shown.

#include "client/platform/RewardedVideoReceiver.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>

class AudioPlayer;
class GameManager;
class SwipeBarController;

namespace pv
{
class SceneObject;
class UIButton;
} // namespace pv

namespace GameCore
{
class PauseController : public pv::Component, public RewardedVideoReceiver
{
public:
    /// The scene the pause menu and the result popup lead back to.
    static constexpr const char* kLobbyScene = "LobyScene";

    // ---- scene fields -------------------------------------------------------------------------------
    pv::Ref<pv::SceneObject> pauseMenu;
    /// The result popup, holding the ResultController.
    pv::Ref<pv::SceneObject> resultPopup;
    /// The continue popup; the game-over line shows it.
    pv::Ref<pv::SceneObject> tobeContinuePopup;
    /// The player's bar (found by its tag "Swipe Bar" when not set).
    pv::Ref<SwipeBarController> swipeBar;
    std::shared_ptr<const pv::AudioClip> clickSound;
    /// The continue popup's video button and its picture, a button too.
    pv::Ref<pv::UIButton> ShowAdButton;
    pv::Ref<pv::UIButton> ShowAdImage;

    // ---- state --------------------------------------------------------------------------------------
    bool isPaused = false;
    bool isResultPopedup = false;
    bool readyToLoby = false;
    /// The main camera's sound player and the scene's round controller, looked up when not set.
    static inline pv::Ref<AudioPlayer> m_Audio;
    static inline pv::Ref<GameManager> GAME_MANAGER;

    // ---- operations (buttons, unless said otherwise) -------------------------------------------------
    /// Stops the game clock and shows the pause menu. Also when the main service's video starts and when
    /// the application is paused.
    void Pause();
    /// Hides the pause menu; runs the game clock again unless a continue or result popup is up.
    void Resume();
    /// Runs the clock again and loads the current scene anew (a new game in the same mode).
    void Restart();
    /// Runs the clock again and loads the lobby.
    void ToLoby();
    /// Gives up the continue: the result popup replaces the continue popup and the game ends (its score is
    /// saved and submitted).
    void ShowResultPopup();
    /// Logs the share event, then captures the screen and opens the share sheet.
    void ShareResult();
    /// The continue popup's video button: uses up the continue, then shows the main service's video, or
    /// the second service's, or asks the main service for a new one.
    void ContinueWithAdAndBomb();
    /// The reward of a finished video: the continue popup goes, the bomb goes off at the bar and play
    /// resumes. Nothing while no continue popup is shown.
    void ResponseContinueWithAdAndBomb();

    /// True when a rewarded video of either service can be shown now.
    static bool IsVideoReady();
    /// Continues of this game that a video paid for.
    int VideoContinues() const { return m_videoContinues; }

    // ---- rewarded video of the main service ----------------------------------------------------------
    void OnRewardedVideoShown() override { Pause(); }
    void OnRewardedVideoRewarded() override { ResponseContinueWithAdAndBomb(); }

    // ---- engine hooks --------------------------------------------------------------------------------
    /// Looks up the sound player and the round controller.
    void OnCreate() override;
    /// Hides the three screens, clears the flags, loads the mode's all-game totals, makes sure the ad and
    /// analytics managers exist.
    void OnStart() override;
    /// The video button follows the services; the back key (also while the clock stands still).
    void OnUpdate() override;
    void OnApplicationPause(bool paused) override;

private:
    void PlayClick() const;
    void HandleBack();
    void LoadTotals() const;
    bool HoldsTheClock() const;
    static bool IsShown(const pv::Ref<pv::SceneObject>& screen);
    static void SetShown(const pv::Ref<pv::SceneObject>& screen, bool shown);

    bool m_offerCounted = false; // the shown continue offer has counted its continue
    int m_videoContinues = 0;
};
} // namespace GameCore
