/*
 * Turns the first touch into bar movement and switches the game between full speed and slow
 * motion. Each frame OnUpdate derives a status from the touch, lets FollowTouch start the tweens,
 * then has ApplyStatus write the clock and the guide. The status persists between frames, so a
 * frame that changes nothing applies the previous one again.
 */
#include "client/game/ControlStick.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"

void ControlStick::OnCreate()
{
    pv::InputSystem::Of(GetEngine()).GetInput().SetMultiTouchEnabled(false);
    // ApplyStatus ignores this status, so slow motion cannot begin before the first touch in the
    // lower half.
    currentStatus = TouchStatus::beforeStart;
    ShowGuide(false);
}

void ControlStick::OnStart()
{
    // The heights are taken once and reused as tween targets, so following a finger changes only
    // x.
    if (const pv::SceneObject* bar = swipeBar.Get())
        swipePosY = bar->GetTransform().GetPosition().y;
    stickPosY = GetTransform().GetPosition().y;
}

void ControlStick::OnUpdate()
{
    // ApplyStatus would otherwise overwrite the zero with 1 or 0.15 and end the freeze.
    if (GetEngine().GetClock().GetTimeScale() == 0.0f)
        return;
    const pv::Input& input = pv::InputSystem::Of(GetEngine()).GetInput();
    const pv::Camera* camera = pv::Camera::Main(GetEngine());
    if (camera == nullptr)
        return;
    const pv::Vector2 pointer = input.PointerPosition();
    const pv::Vector3 world = camera->ScreenToWorldPoint({pointer.x, pointer.y, 0.0f});
    const bool touching = input.TouchCount() > 0;
    if (!touching && currentStatus != TouchStatus::beforeStart)
        currentStatus = TouchStatus::touchOut;
    // World y 0 is the dividing line. A touch above it leaves the status alone: after a lift the
    // game stays slow, and a finger dragged up from below keeps full speed.
    if (touching && world.y <= 0.0f)
    {
        currentStatus = TouchStatus::touchIn;
        const pv::TouchPhase phase = input.GetTouch(0).phase;
        // Other phases start no tween, so a resting finger does not restart the movement every
        // frame.
        if (phase == pv::TouchPhase::Began || phase == pv::TouchPhase::Moved ||
            phase == pv::TouchPhase::Ended)
            FollowTouch(world.x);
    }
    ApplyStatus();
}

void ControlStick::FollowTouch(float targetX)
{
    pv::TweenManager& tweens = GetEngine().GetTweens();
    if (pv::SceneObject* bar = swipeBar.Get())
    {
        // The newest move wins; the one it replaces is ended rather than left to fight it.
        m_barTween.Kill();
        const float z = bar->GetTransform().GetPosition().z;
        m_barTween = tweens.MoveTo(*bar, {targetX, swipePosY, z}, kBarFollowSeconds);
    }
    m_stickTween.Kill();
    const float z = GetTransform().GetPosition().z;
    m_stickTween = tweens.MoveTo(GetObject(), {targetX, stickPosY, z}, kStickFollowSeconds);
}

void ControlStick::ApplyStatus()
{
    pv::Clock& clock = GetEngine().GetClock();
    if (currentStatus == TouchStatus::touchOut)
    {
        clock.SetTimeScale(kSlowMotionScale);
        ShowGuide(true);
    }
    else if (currentStatus == TouchStatus::touchIn)
    {
        ShowGuide(false);
        clock.SetTimeScale(1.0f);
    }
}

void ControlStick::ShowGuide(bool show)
{
    // ApplyStatus asks for this every frame, so the guide is switched only when its own flag
    // differs.
    if (pv::SceneObject* guide = slowmodeGuideObj.Get(); guide != nullptr && guide->IsActiveSelf() != show)
        guide->SetActive(show);
}
