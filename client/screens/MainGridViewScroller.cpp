/*
 * Slides one object between two mirrored x positions and stores which end it is at. The left end
 * is read from the scene when the component is created, and the saved end is restored at start
 * without a tween. OnUpdate then derives the arrows and the stored value from where the slider
 * really is.
 */
#include "client/screens/MainGridViewScroller.h"

#include "client/core/CDefine.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIButton.h"

pv::SceneObject& MainGridViewScroller::Slider() const
{
    pv::SceneObject* slider = myRectTransform.Get();
    return slider != nullptr ? *slider : GetObject();
}

void MainGridViewScroller::OnCreate()
{
    myPositionLeftX = Slider().GetTransform().GetLocalPosition().x;
    // The right end mirrors the left about x = 0, so a slider built at 360 travels to -360.
    myPositionRightX = -myPositionLeftX;
    scrollViewValue = CDefine::GetSettingInt(CDefine::KEY_SCROLLVIEW);
}

void MainGridViewScroller::OnStart()
{
    MoveTo(scrollViewValue != 0 ? myPositionRightX : myPositionLeftX, 0.0f);
}

void MainGridViewScroller::MoveToLeft(float movingTimer)
{
    MoveTo(myPositionLeftX, movingTimer);
    Remember(0);
}

void MainGridViewScroller::MoveToRight(float movingTimer)
{
    MoveTo(myPositionRightX, movingTimer);
    Remember(1);
}

void MainGridViewScroller::MoveTo(float x, float movingTimer)
{
    pv::SceneObject& slider = Slider();
    pv::Vector3 target = slider.GetTransform().GetLocalPosition();
    // An earlier slide must stop first, or it would go on writing the position against the new
    // one.
    GetEngine().GetTweens().KillTransformTweensOf(slider);
    if (movingTimer == 0.0f)
    {
        target.x = x;
        slider.GetTransform().SetLocalPosition(target);
        return;
    }
    // The slide swings a little past its end and settles there, so the board it brings stands centred.
    target.x = x;
    GetEngine().GetTweens().MoveLocalTo(slider, target, movingTimer).SetEase(pv::Ease::OutBack).SetRealTime();
}

void MainGridViewScroller::Remember(std::int32_t value)
{
    scrollViewValue = value;
    if (CDefine::GetSettingInt(CDefine::KEY_SCROLLVIEW) != value)
        CDefine::SetSettingInt(CDefine::KEY_SCROLLVIEW, value);
}

void MainGridViewScroller::OnUpdate()
{
    // With ends at 360 and -360, x = 360 shows the right arrow, x = -360 the left one, and x = 0
    // neither. Inequalities let an end still count while the slide overshoots it.
    const float x = Slider().GetTransform().GetLocalPosition().x;
    // The two ends can only both hold while the slider has no travel: then nothing is remembered.
    const bool atLeft = x >= myPositionLeftX;
    const bool atRight = x <= myPositionRightX;
    if (pv::UIButton* right = rightArrowButton.Get())
        right->GetObject().SetActive(atLeft);
    if (pv::UIButton* left = leftArrowButton.Get())
        left->GetObject().SetActive(atRight);
    if (atLeft == atRight)
        return;
    if (atLeft && scrollViewValue != 0)
        Remember(0);
    if (atRight && scrollViewValue != 1)
        Remember(1);
}
