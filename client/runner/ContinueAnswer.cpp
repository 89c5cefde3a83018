/*
 * Moves one continue offer through its stages, one call per frame: noticed, button pressed, then
 * given up if no reward comes. The flags describe the current offer and are cleared when it goes
 * away.
 */
#include "client/runner/ContinueAnswer.h"

#include "client/core/CSingletonScene.h"
#include "client/game/GameOverChecker.h"
#include "client/platform/AdServices.h"
#include "client/screens/PauseController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

void ContinueAnswer::AfterFrame(pv::Engine& engine, const GameOverChecker* checker)
{
    GameCore::PauseController* screens = CSingletonScene<GameCore::PauseController>::Instance();
    if (m_answer.empty() || checker == nullptr || !checker->IsContinueOffered() || screens == nullptr)
    {
        // Clearing here gives the next offer its own full wait and its own button press.
        m_offered = m_pressed = m_gaveUp = false;
        m_closedFrames = 0;
        return;
    }
    const double now = engine.GetClock().GetRealTime();
    if (!m_offered)
    {
        m_offered = true;
        m_offeredAt = now;
    }
    if (m_gaveUp)
        return;
    if (m_answer == "decline")
    {
        screens->ShowResultPopup();
        return;
    }
    if (!m_pressed && GameCore::PauseController::IsVideoReady())
    {
        screens->ContinueWithAdAndBomb();
        m_pressed = true;
        return;
    }
    // The offer still stands: a video that closed without its reward, or none that came in time.
    if (m_pressed && !AdServices::IsCoveringScreen())
        ++m_closedFrames;
    // Counting starts the frame after the press. With kRewardFrames at 10, the offer is given up
    // on the 11th frame without a covering ad.
    const bool videoEnded = m_closedFrames > kRewardFrames;
    // The time limit applies before the press only, so a long video is not cut off.
    if (videoEnded || (!m_pressed && now - m_offeredAt > kWaitSeconds))
    {
        pv::Log::Info(videoEnded ? "runner: the continue video gave no reward; the offer stays unanswered"
                                 : "runner: no continue video came; the offer stays unanswered");
        m_gaveUp = true;
    }
}
