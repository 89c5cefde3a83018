#pragma once
// The lobby's controller, one per "LobyScene". It brings the online and platform services up in a fixed
// order each time the lobby opens, shows the title, the menu and a weekly top-five panel per mode refreshed
// from the server, opens and closes the lobby's popups and answers the back key, and starts a game in the
// chosen mode (optionally after a video that gives one bomb for that game).
//
// Other screens reach it through CSingletonScene<GameCore::MenuController>::Instance(), which is none while
// no lobby is loaded. The scene builder sets every reference field below.

#include "client/online/stRankData.h"
#include "client/platform/AchievementsScreen.h"
#include "client/platform/RewardedVideoReceiver.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"
#include "engine/core/SequenceHandle.h"
#include "engine/core/Template.h"
#include "engine/input/LinkOpener.h"
#include "engine/render/FontFace.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AudioPlayer;
class CRankingReply;

namespace pv
{
class SceneObject;
class UIButton;
class UIImage;
class UILabel;
} // namespace pv

namespace GameCore
{

/// Which game-service screen was asked for last.
enum class e_GoogleMenu : std::int32_t
{
    achieve = 0,
    leaderboard = 1,
};

class MenuController : public pv::Component, public RewardedVideoReceiver, public AchievementsScreen
{
public:
    /// Seconds of game time between two weekly ranking requests of a mode that has not been answered.
    static constexpr float kRankingResendSeconds = 3.0f;
    /// Seconds the black cover of the first opening stays, then the seconds it fades.
    static constexpr float kCoverSeconds = 3.5f;
    static constexpr float kCoverFadeSeconds = 0.5f;
    /// Seconds before the stage list opens.
    static constexpr float kStageDelaySeconds = 0.5f;
    /// Medal colours for weekly ranks 1 to 3, and for no medal.
    static constexpr std::array<pv::Color, 4> kMedalColors = {
        pv::Color{1.0f, 0.8431373f, 0.0f, 1.0f}, pv::Color{0.7529412f, 0.7529412f, 0.7529412f, 1.0f},
        pv::Color{0.8039216f, 0.4980392f, 0.1960784f, 1.0f}, pv::Color{0.0f, 0.0f, 0.0f, 0.0f}};
    /// Store page the review popup and the update popup open.
    static constexpr const char* kStorePrefix = "market://details?id=";
    /// Package the review popup rates.
    static constexpr const char* kReviewPackage = "com.mallowcreek.prismvolley";

    // ---- scene objects, templates, sprites, fonts and the click sound (set by the scene) ------------
    pv::Ref<pv::SceneObject> TitleObj, MenuObj, TopRankingObj;
    pv::Ref<pv::SceneObject> SettingObj, CreditObj, GetABombObj, ExitObj, UpdateObj;
    pv::Ref<pv::SceneObject> ReviewPopupObj, ReviewPopupTitle, ReviewPopupYesIDidFun, ReviewPopupNoIdidntFun;
    pv::Template RankPopupObj; ///< ranking popup, created under "Canvas"
    pv::Template RankRowObj;   ///< one row of the ranking popup, handed to it
    pv::Template setNickObj;   ///< nickname popup, created under "Canvas"
    pv::Ref<pv::UILabel> GetABombGameModeText;
    pv::Ref<pv::UIImage> LoadingBlackImg;
    pv::Ref<pv::UILabel> LoadingText;
    pv::Ref<pv::UILabel> VibrationText;
    /// The vibration switch's icon and its two pictures (on, off); refreshed with the caption.
    pv::Ref<pv::UIImage> VibrationIcon;
    std::string VibrationOnSprite = "art/icon_vibration";
    std::string VibrationOffSprite = "art/icon_vibration_off";
    std::shared_ptr<const pv::AudioClip> clickSound;
    std::string myRankImage01 = "medal_1", myRankImage02 = "medal_2", myRankImage03 = "medal_3";
    pv::Ref<pv::UIButton> ShowAdButton, ShowAdImage;
    pv::Ref<pv::UILabel> yesText;
    pv::FontFace krFont = pv::FontFace::Korean, jpFont = pv::FontFace::Japanese;
    pv::FontFace zhFont = pv::FontFace::Chinese, thFont = pv::FontFace::Thai;

    // ---- state -------------------------------------------------------------------------------------
    bool isExit = false;                  ///< the exit popup is open
    std::string sKeyString = "review : "; ///< settings key: the player went to the store to rate
    std::int32_t reviewOpenNumber = 0;    ///< value stored under sKeyString
    bool bClicked = false;                ///< the review popup's first question was answered
    std::optional<std::string> gameMode;  ///< "Challenge" or "Time Attack", once chosen
    e_GoogleMenu m_eGoogleMenu = e_GoogleMenu::achieve;
    bool m_bReceiveRankingDataMode0 = false, m_bReceiveRankingDataMode1 = false;
    float m_fSendRankingDataMode0 = 0.0f, m_fSendRankingDataMode1 = 0.0f;

    /// The sound player of the main camera, for the click sound.
    static inline pv::Ref<AudioPlayer> m_Audio;

    // ---- buttons and callers -----------------------------------------------------------------------
    void SettingButton();
    void Pause();
    void Close();
    void CreditButton();
    void ConnectHyperLink();
    void StartChallengeMode(const std::string& modeName);
    void CloseGetABombPopup();
    void PlayChallengeMode();
    void ShowVideoAd();
    void PlayStageMode();
    void GoToLoby();
    /// Opens the ranking popup of a type ("Challenge Mode", "Time Attack Mode"; none after the nickname
    /// popup).
    void RankingButton(const std::optional<std::string>& rankingType);
    void SetNickButton();
    void ConnectGameAchieve() override;
    void VibrationOnOff();
    void PlayClickSound();
    void ShareButton();
    void FacebookButton();
    void MakeExitPopup();
    void CloseExitPopup();
    void ExitApplication();
    void MakeUpdatePopup();
    void GoUpdateStore();
    void DidYouHaveFun(bool iHadFun);
    void TurnOnOffMainScreenObj(bool value);
    /// The reward of a finished video: one bomb for the next game, which starts at once.
    void ResponseShowVideoAd();
    /// The main service's video this lobby asked for was watched to the end.
    void OnRewardedVideoRewarded() override { ResponseShowVideoAd(); }
    /// Reply handler of the weekly ranking request.
    void ResponseRankingData(const std::string& data);
    /// Sends the weekly ranking request of a mode (0 Challenge, 1 Time Attack) unless the top-five panel is
    /// hidden or that mode's request is still in flight.
    void GetMainRank(std::int32_t iModeType);

    /// The name shown for a player: the nickname, or "Player" and the user number when there is none.
    static std::string DisplayName(const std::string& nick, std::int64_t userSeq);
    /// The caption of the vibration switch for a stored value.
    static std::string VibrationCaption(std::int32_t stored);
    /// Links opened so far (store pages as the store's web page, the credit page), in order.
    const std::vector<std::string>& OpenedLinks() const;
    /// True while the main screen (title, menu, weekly panel) is shown.
    bool IsMainScreenShown() const;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    /// Where a link goes: web links as they are, store pages of the phone as the store's web page.
    bool OpenLink(const std::string& url);
    void SetShown(const pv::Ref<pv::SceneObject>& object, bool shown);
    /// Logs an analytics event with one integer parameter.
    static void LogEvent(const std::string& name, const std::string& parameter, std::int32_t value);
    /// True when a rewarded video of either advertising service is ready.
    static bool IsVideoReady();
    static bool IsShown(const pv::Ref<pv::SceneObject>& object);
    void RefreshVibrationCaption();
    void RefreshVibrationIcon();
    void RefreshMyName() const;
    void UpdateVideoButton();
    void UpdateRankingRefresh();
    /// A board whose exchange ended without a reply (it failed) says so until a reply is shown; a reply that
    /// came while the main screen was hidden is no failure.
    void UpdateBoardStatus(std::size_t slot, bool received);
    bool HandleBackKey();
    void ShowWeeklyBoard(const CRankingReply& reply, std::int32_t iModeType) const;
    pv::SceneObject* Canvas() const;
    pv::Sequence CoverFade();
    pv::Sequence LoadStageListLater();

    std::unique_ptr<pv::LinkOpener> m_links = std::make_unique<pv::LinkOpener>();
    std::array<pv::SequenceHandle, 2> m_rankingRequests; // the weekly request of each mode in flight
    std::array<bool, 2> m_bBoardOffline{};               // a board says that the server was not reached
    std::array<bool, 2> m_bRankingAnswered{true, true};  // the last weekly exchange of each board got a reply
    bool m_bStartingGame = false;                        // a game has been asked for: one load only
};

} // namespace GameCore
