/*
 * Decides when a game ends and what follows. A block touching the trigger and the countdown
 * running out both go through EndOnce, which hands over to WhenGameOvered; that starts
 * ContinueSequence while isGameContinuedCount is 0 and the final sequence otherwise.
 * ContinueSequence reopens the latch before it freezes the clock, so that a continued game can end
 * again. OnUpdate covers a continued Time Attack game whose time is at zero or below and goes to
 * StartFinal directly.
 */
#include "client/game/GameOverChecker.h"

#include "client/core/CSingleton.h"
#include "client/effects/AudioPlayer.h"
#include "client/effects/MusicController.h"
#include "client/game/GameManager.h"
#include "client/game/SceneLookups.h"
#include "client/tables/CLanguageControl.h"
#include "client/tables/TextCodes.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TriggerContact.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/UILabel.h"

namespace
{
constexpr int kLastFiveFrom = 5;
// Must stay under the one second between two countdown steps, or the hide of one digit would blank
// the next.
constexpr float kLastFiveShownSeconds = 0.65f;
constexpr float kPunchSeconds = 0.1f;
const pv::Vector3 kPunch{0.7f, 0.7f, 0.0f};
constexpr int kPunchVibrato = 1;
constexpr float kPunchElasticity = 0.3f;

bool IsBlock(const pv::SceneObject& object)
{
    return object.CompareTag("Enemy") || object.CompareTag("Brick");
}
} // namespace

// Needs a value of zero or more. 125 splits into 2 and 5, and the 5 gets a padding zero: "2:05";
// 130 gives "2:10".
std::string GameOverChecker::FormatTimer(std::int32_t seconds)
{
    const std::int32_t rest = seconds % 60;
    return std::to_string(seconds / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

// ---- life ------------------------------------------------------------------------------------------------

void GameOverChecker::OnCreate()
{
    SceneLookups::HoldFromMainCamera(m_Audio, GetEngine());
    if (pv::SceneObject* lastFive = LastFiveSceond.Get())
    {
        lastFive->SetActive(false);
        LastFiveSecondText = lastFive->GetComponent<pv::TextLabel>();
        // Kept because HideLastFive overwrites the colour with a transparent white; ShowLastFive
        // puts this one back.
        if (const pv::TextLabel* text = LastFiveSecondText.Get())
            LastFiveSceondColor = text->GetColor();
    }
    gameTimerValue = kGameSeconds;
    // Static, so without this the reason of the previous game would still stand.
    eEndReason = EEndReason::None;
}

void GameOverChecker::OnStart()
{
    timer = kFirstEndDelay;
    if (pv::SceneObject* menu = gameOverMenu.Get())
        menu->SetActive(GameManager::isGameOver);
    if (!GameManager::isTimeAttackMode)
        return;
    if (pv::UILabel* label = GameTimer.Get())
        label->SetText(FormatTimer(gameTimerValue));
    StartSequence(Countdown());
    ChoosePopupFont();
}

void GameOverChecker::ChoosePopupFont()
{
    std::optional<pv::FontFace> chosen;
    switch (CSingleton<CLanguageControl>::Instance().GetDefaultLang())
    {
    case LANG_KOR:
        chosen = krFont;
        break;
    case LANG_JAP:
        chosen = jpFont;
        break;
    case LANG_CHI:
    case LANG_TAI:
        chosen = zhFont;
        break;
    case LANG_THA:
        chosen = thFont;
        break;
    default:
        return; // other languages keep the scene's font
    }
    pv::UILabel* headline = gameOverText.Get();
    // With no face set for the language, both labels take the headline's present face; without a
    // headline there is none to copy.
    if (!chosen && headline == nullptr)
        return;
    const pv::FontFace face = chosen ? *chosen : headline->GetFont();
    for (pv::UILabel* label : {headline, oneMoreBombText.Get()})
    {
        if (label != nullptr)
            label->SetFont(face);
    }
}

void GameOverChecker::OnUpdate()
{
    // After a continue the countdown ends the game: 1 s after "0:00", or 1 s after the continue when the
    // time had already run out.
    if (GameManager::isTimeAttackMode && !GameManager::isChallengeMode &&
        GameManager::isGameContinuedCount != 0 && gameTimerValue <= 0 && !m_bFinalStarted)
    {
        // Taking the latch here makes EndOnce turn away a block that crosses later, and also
        // Countdown when it reaches -1 a second after "0:00". WhenGameOvered is not called, so
        // this path plays no end sound.
        bGoGameOver = true;
        eEndReason = EEndReason::Time;
        StartFinal(timer);
    }
}

bool GameOverChecker::IsContinueOffered() const
{
    const pv::SceneObject* popup = ToBeContinueMenu.Get();
    return popup != nullptr && popup->IsActiveSelf();
}

// ---- the line --------------------------------------------------------------------------------------------

void GameOverChecker::OnTriggerEnter(const pv::TriggerContact& contact)
{
    const pv::SceneObject* other = contact.other.Get();
    if (other != nullptr && IsBlock(*other))
        EndOnce(EEndReason::Line);
}

void GameOverChecker::EndOnce(EEndReason reason)
{
    if (bGoGameOver)
        return;
    bGoGameOver = true;
    eEndReason = reason;
    WhenGameOvered();
}

// Does not test the latch itself, so a direct call while a first end is pending would start
// another ContinueSequence; EndOnce is the guarded way in.
void GameOverChecker::WhenGameOvered()
{
    GameManager::isGameOver = true;
    if (AudioPlayer* audio = m_Audio.Get())
        audio->PlayInstance(gameOverResult);
    if (GameManager::isGameContinuedCount != 0)
        StartFinal(timer);
    else
        StartSequence(ContinueSequence(timer));
}

void GameOverChecker::StartFinal(float wait)
{
    if (m_bFinalStarted)
        return;
    m_bFinalStarted = true;
    StartSequence(FinalSequence(wait));
}

// wait is a copy of the old timer, so the running delay stays 0.3 s while timer already holds the
// 1 s for the next end. Clearing bGoGameOver after the wait lets the next block or the countdown
// pass the latch again.
pv::Sequence GameOverChecker::ContinueSequence(float wait)
{
    timer = kFinalEndDelay;
    co_await pv::WaitSeconds(wait);
    GameManager::isGameOver = false;
    bGoGameOver = false;
    if (GameManager::isTimeAttackMode)
        SetPopupTexts();
    if (pv::SceneObject* popup = ToBeContinueMenu.Get())
        popup->SetActive(true);
    GetEngine().GetClock().SetTimeScale(0.0f);
}

void GameOverChecker::SetPopupTexts()
{
    const CLanguageControl& texts = CSingleton<CLanguageControl>::Instance();
    // Countdown leaves -1 behind when time is up; any other value selects the texts for a block.
    const bool timeUp = gameTimerValue == -1;
    if (pv::UILabel* headline = gameOverText.Get())
        headline->SetText(texts.GetReadingText(timeUp ? TextCode::kContinueHeadlineTimeUp
                                                      : TextCode::kContinueHeadlineBlock));
    if (pv::UILabel* offer = oneMoreBombText.Get())
        offer->SetText(
            texts.GetReadingText(timeUp ? TextCode::kContinueOfferTimeUp : TextCode::kContinueOfferBlock));
}

// Freezes the clock in both modes, then lets GameOvered save the score before the menu appears.
pv::Sequence GameOverChecker::FinalSequence(float wait)
{
    co_await pv::WaitSeconds(wait);
    GetEngine().GetClock().SetTimeScale(0.0f);
    GameManager::GameOvered();
    MusicController::BGMvolumeDown();
    if (pv::SceneObject* menu = gameOverMenu.Get())
        menu->SetActive(true);
}

// ---- the countdown ---------------------------------------------------------------------------------------

pv::Sequence GameOverChecker::Countdown()
{
    while (true)
    {
        co_await pv::WaitSeconds(1.0f);
        --gameTimerValue;
        // The test is below zero, so "0:00" stays up for a full second: the first step shows
        // "2:59", the 180th "0:00", and the 181st ends the game.
        if (gameTimerValue < 0)
        {
            SetLastFiveVisible(false);
            EndOnce(EEndReason::Time);
            co_return;
        }
        if (pv::UILabel* label = GameTimer.Get())
            label->SetText(FormatTimer(gameTimerValue));
        ShowLastFive(gameTimerValue);
    }
}

void GameOverChecker::SetLastFiveVisible(bool visible)
{
    if (pv::SceneObject* lastFive = LastFiveSceond.Get();
        lastFive != nullptr && lastFive->IsActiveSelf() != visible)
        lastFive->SetActive(visible);
}

// Shows 5 down to 0, since only values above 5 are turned away.
void GameOverChecker::ShowLastFive(std::int32_t value)
{
    pv::SceneObject* lastFive = LastFiveSceond.Get();
    if (value > kLastFiveFrom || lastFive == nullptr)
        return;
    SetLastFiveVisible(true);
    pv::TextLabel* text = LastFiveSecondText.Get();
    if (text != nullptr)
        text->SetColor(LastFiveSceondColor);
    GetEngine().GetTweens().PunchScale(*lastFive, kPunch, kPunchSeconds, kPunchVibrato, kPunchElasticity);
    if (text != nullptr)
        text->SetText(std::to_string(value));
    StartSequence(HideLastFive());
}

// Hides by alpha and leaves the object active; Countdown switches the object off when time runs
// out.
pv::Sequence GameOverChecker::HideLastFive()
{
    co_await pv::WaitSeconds(kLastFiveShownSeconds);
    if (pv::TextLabel* text = LastFiveSecondText.Get())
        text->SetColor({1.0f, 1.0f, 1.0f, 0.0f});
}
