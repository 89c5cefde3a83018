/*
 * Fades a hint in and out by splitting the work: Timeline only raises the two flags at their
 * times, and OnUpdate advances the timer of each raised flag and writes the alpha. Each fade takes
 * one second, so the timers serve directly as alpha values. The fade-in must end before
 * kShownSeconds is over, or both fades would write the alpha in the same frame.
 */
#include "client/effects/GuideTextController.h"

#include "engine/core/ColorTarget.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

#include <algorithm>

void GuideTextController::OnCreate()
{
    disappearTimer = 1.0f;
    appearTimer = 0.0f;
}

void GuideTextController::OnStart()
{
    StartSequence(Timeline());
}

pv::Sequence GuideTextController::Timeline()
{
    co_await pv::WaitSeconds(kAppearDelay);
    timeToStartAppear = true;
    co_await pv::WaitSeconds(kShownSeconds);
    timeToStartDisappear = true;
}

void GuideTextController::OnLateUpdate()
{
    // Late in the frame, so the hint goes in the very frame the other one shows.
    if (const pv::SceneObject* other = yieldTo.Get(); other != nullptr && other->IsActiveInHierarchy())
    {
        timeToStartAppear = false;
        timeToStartDisappear = false;
        // Without this the waiting Timeline could raise a flag again after both were cleared.
        StopAllSequences();
        GetObject().SetActive(false);
    }
}

void GuideTextController::OnUpdate()
{
    const float frameTime = GetEngine().GetClock().GetDeltaTime();
    if (frameTime == 0.0f)
        return;
    if (timeToStartAppear)
    {
        appearTimer += frameTime;
        SetAlpha(std::min(appearTimer, 1.0f));
        if (appearTimer >= 1.0f)
            timeToStartAppear = false;
    }
    if (timeToStartDisappear)
    {
        disappearTimer -= frameTime;
        SetAlpha(disappearTimer);
        if (disappearTimer <= 0.0f)
        {
            timeToStartDisappear = false;
            GetObject().SetActive(false);
        }
    }
}

void GuideTextController::SetAlpha(float alpha) const
{
    // Overwrites the whole colour with white, and lifts the below-zero value that the last
    // fade-out step can leave.
    if (pv::ColorTarget* text = GetObject().GetComponent<pv::ColorTarget>())
        text->SetColor(pv::Color::White().WithAlpha(std::max(alpha, 0.0f)));
}
