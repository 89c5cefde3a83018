#pragma once
// Touch control of the bar. A touch in the lower half of the screen moves the bar (and the stick marker under
// it) horizontally towards the finger and keeps the game at full speed; lifting the finger slows the game to
// 0.15 of its speed and shows a guide until the lower half is touched again. Nothing happens while the time
// scale is 0 (pause, continue and game-over screens).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TweenHandle.h"

namespace pv
{
class SceneObject;
}

class ControlStick : public pv::Component
{
public:
    enum class TouchStatus
    {
        beforeStart = 0,
        touchIn = 1,
        touchOut = 2
    };

    /// Time scale while the finger is lifted.
    static constexpr float kSlowMotionScale = 0.15f;
    /// Seconds the bar and the stick take to reach the finger.
    static constexpr float kBarFollowSeconds = 0.1f;
    static constexpr float kStickFollowSeconds = 0.05f;

    /// The bar to move.
    pv::Ref<pv::SceneObject> swipeBar;
    /// The bar's height and the stick's own height, recorded at start.
    float swipePosY = 0.0f;
    float stickPosY = 0.0f;
    TouchStatus currentStatus = TouchStatus::beforeStart;
    /// Shown during slow motion.
    pv::Ref<pv::SceneObject> slowmodeGuideObj;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    void FollowTouch(float targetX);
    void ApplyStatus();
    void ShowGuide(bool show);

    pv::TweenHandle m_barTween;
    pv::TweenHandle m_stickTween;
};
