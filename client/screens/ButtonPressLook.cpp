/*
 * Eases a button between its resting and pressed size by multiplying the scale found at start by a
 * moving factor.
 */
#include "client/screens/ButtonPressLook.h"

#include "client/screens/ScreenStyle.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIButton.h"

#include <cmath>

void ButtonPressLook::OnStart()
{
    m_restScale = GetTransform().GetLocalScale().x;
    m_scale = 1.0f;
}

void ButtonPressLook::OnUpdate()
{
    const pv::UIButton* button = GetObject().GetComponent<pv::UIButton>();
    const float target = button != nullptr && button->IsPressed() ? ScreenStyle::kPressedScale : 1.0f;
    if (m_scale == target)
        return;
    const float dt = GetEngine().GetClock().GetRealDeltaTime();
    // Raising to the power dt makes the easing independent of frame rate: two half-length frames
    // shrink the gap as much as one full frame.
    const float keep = std::pow(1.0f - kResponse, dt);
    m_scale = target + (m_scale - target) * keep;
    // Snapping ends the approach, so the equality test above can skip later frames.
    if (std::abs(m_scale - target) < 0.002f)
        m_scale = target;
    const float s = m_restScale * m_scale;
    GetTransform().SetLocalScale({s, s, 1.0f});
}
