/*
 * Carries one scene change in a single coroutine. Each frame, Load adds game time to the timer,
 * passes the load's progress to Advance and checks a deadline on the real clock. Advance both
 * moves the bar and releases the held activation, which lets the loop see the load finish.
 */
#include "client/screens/LoadingController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/UIImage.h"

#include <algorithm>
#include <string>

void LoadingController::OnStart()
{
    pv::Clock& clock = GetEngine().GetClock();
    if (clock.GetTimeScale() <= 0.0f)
    {
        pv::Log::Warning("loading: entered with the game clock stopped; running it again");
        clock.SetTimeScale(1.0f);
    }
    if (progressBar)
        m_fill = progressBar->GetFillAmount();
    StartSequence(Load());
}

pv::Sequence LoadingController::Load()
{
    co_await pv::NextFrame();
    pv::Engine& engine = GetEngine();
    m_operation = engine.LoadSceneAsync(kPlayScene);
    if (!m_operation.IsValid())
    {
        GiveUp("the play scene is not registered");
        co_return;
    }
    m_operation.SetAllowActivation(false);
    timer = 0.0f;
    const double startedAt = engine.GetClock().GetRealTime();
    while (!m_operation.IsDone())
    {
        co_await pv::NextFrame();
        if (m_operation.IsDone())
            break;
        timer += engine.GetClock().GetDeltaTime();
        const float progress = m_operation.GetProgress();
        Advance(progress);
        // The deadline counts just below 0.9: from there on the load waits for the bar, not the
        // bar for the load.
        if (progress < kHeldProgress && engine.GetClock().GetRealTime() - startedAt > kGiveUpSeconds)
        {
            GiveUp("the play scene did not load in time");
            co_return;
        }
    }
}

void LoadingController::Advance(float progress)
{
    if (progress < kHeldProgress)
    {
        if (m_fill >= progress)
            timer = 0.0f;
        return;
    }
    const float step = std::min(timer, 1.0f);
    // The step closes a share of the gap still left: from 0.2 with the timer at 0.5 the fill
    // becomes 0.6. A full step assigns 1.0 outright, because the test below compares for equality
    // and rounding could miss it.
    SetFill(step >= 1.0f ? 1.0f : m_fill + (1.0f - m_fill) * step);
    if (m_fill == 1.0f)
        m_operation.SetAllowActivation(true);
}

void LoadingController::SetFill(float fill)
{
    m_fill = fill;
    if (progressBar)
        progressBar->SetFillAmount(fill);
}

void LoadingController::GiveUp(const char* why)
{
    pv::Log::Error(std::string("loading: ") + why + "; back to the lobby");
    GetEngine().LoadScene(kLobbyScene);
}
