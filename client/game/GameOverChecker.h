#pragma once
// The game-over line. It sits on a trigger area across the lower field: the first brick or enemy that enters
// it ends the game. In Time Attack it also runs the three-minute countdown, shows it as "m:ss" and flashes
// the last five seconds in large digits; when the time runs out the game ends the same way.
//
// The first end of a game opens the continue popup 0.3 s later and freezes the clock; the continue screen
// then either continues the game once (with a bomb) or ends it. An end after a continue is final: 1 s later
// the game-over step saves the score and the game-over screen shows. Every way into an end passes one latch
// (bGoGameOver), so however many blocks cross in a step, or the countdown runs out at the same moment, a
// game ends once; and the final sequence starts at most once per game.

#include "client/game/EEndReason.h"
#include "client/game/RoundState.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"
#include "engine/render/FontFace.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class AudioPlayer;

namespace pv
{
class SceneObject;
class TextLabel;
class UILabel;
} // namespace pv

class GameOverChecker : public pv::Component
{
public:
    /// What brought the current game to its (latest) end.
    using EEndReason = ::EEndReason;

    /// Seconds of a Time Attack game (the countdown starts here and ends one second after "0:00").
    static constexpr std::int32_t kGameSeconds = 180;
    /// Delay from the first end of a game to the continue popup, and from a later end to the result.
    static constexpr float kFirstEndDelay = 0.3f;
    static constexpr float kFinalEndDelay = 1.0f;

    // ---- scene fields -------------------------------------------------------------------------------
    /// Time Attack seconds left; -1 once the time has run out.
    std::int32_t gameTimerValue = kGameSeconds;
    /// Shown when the game is finally over.
    pv::Ref<pv::SceneObject> gameOverMenu;
    /// The continue popup.
    pv::Ref<pv::SceneObject> ToBeContinueMenu;
    /// The Time Attack countdown, "m:ss".
    pv::Ref<pv::UILabel> GameTimer;
    /// Plays the end sound: the one on the main camera.
    static inline pv::Ref<AudioPlayer> m_Audio;
    /// Played at every end of a game.
    std::shared_ptr<const pv::AudioClip> gameOverResult;
    /// Delay from an end to its sequence: 0.3 s, then 1 s once the continue popup has been reached.
    float timer = kFirstEndDelay;
    /// A block has entered the line (or the time ran out) and the end is under way.
    bool bGoGameOver = false;
    /// Headline and offer of the continue popup.
    pv::Ref<pv::UILabel> gameOverText;
    pv::Ref<pv::UILabel> oneMoreBombText;
    /// Faces of the popup texts for Korean, Japanese, Chinese and Thai; unset means missing.
    std::optional<pv::FontFace> krFont;
    std::optional<pv::FontFace> jpFont;
    std::optional<pv::FontFace> zhFont;
    std::optional<pv::FontFace> thFont;
    /// The large countdown of the last five seconds (an object with a world text), hidden at creation.
    pv::Ref<pv::SceneObject> LastFiveSceond;
    pv::Ref<pv::TextLabel> LastFiveSecondText;
    pv::Color LastFiveSceondColor = pv::Color::White();

    // ---- class-wide ---------------------------------------------------------------------------------
    /// How the current game's latest end came about; None at the creation of each checker (a field of
    /// RoundState::current.end).
    static inline EEndReason& eEndReason = RoundState::current.end.eEndReason;

    /// "m:ss": 180 gives "3:00", 65 "1:05", 9 "0:09".
    static std::string FormatTimer(std::int32_t seconds);

    /// Ends the game: the continue sequence at the first end, the final sequence after a continue.
    void WhenGameOvered();
    /// True while the continue popup is shown.
    bool IsContinueOffered() const;
    /// True once the final sequence of this game has started.
    bool IsFinalStarted() const { return m_bFinalStarted; }

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnTriggerEnter(const pv::TriggerContact& contact) override;

private:
    /// Passes the end-pending latch: ends the game unless an end is already under way.
    void EndOnce(EEndReason reason);
    /// Starts the final sequence unless it already started in this game.
    void StartFinal(float wait);
    pv::Sequence Countdown();
    pv::Sequence ContinueSequence(float wait);
    pv::Sequence FinalSequence(float wait);
    pv::Sequence HideLastFive();
    void ShowLastFive(std::int32_t value);
    void SetLastFiveVisible(bool visible);
    void ChoosePopupFont();
    void SetPopupTexts();

    bool m_bFinalStarted = false;
};
