#pragma once
// A white hint text shown for a few seconds after its scene starts, on the game clock: it fades in from
// 0.5 s to 1.5 s, stays, fades out from 3.5 s to 4.5 s, and its object is switched off. The fades stand
// still in frames whose time is 0, so a pause freezes the hint. A hint given another to yield to switches
// itself off for good as soon as that one shows, so two hints never stand on the screen at once.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"

namespace pv
{
class SceneObject;
}

class GuideTextController : public pv::Component
{
public:
    /// Seconds before the fade-in starts.
    static constexpr float kAppearDelay = 0.5f;
    /// Seconds from the fade-in's start to the fade-out's start.
    static constexpr float kShownSeconds = 3.0f;

    /// Time spent fading in; the text's alpha while fading in.
    float appearTimer = 0.0f;
    /// Time left fading out; the text's alpha while fading out.
    float disappearTimer = 1.0f;
    /// Fade-in running.
    bool timeToStartAppear = false;
    /// Fade-out running.
    bool timeToStartDisappear = false;
    /// Another hint that takes this one's place when it shows (none: this one runs its whole course).
    pv::Ref<pv::SceneObject> yieldTo;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnLateUpdate() override;

private:
    pv::Sequence Timeline();
    void SetAlpha(float alpha) const;
};
