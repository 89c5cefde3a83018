/*
 * Measures the screen once, at start, reports its ratio and scale, then shrinks one scene object
 * and places two. The order matters: the bottom object is a child of the flexible one, so scaling
 * or moving the parent after placing the child would carry the child away from its margin.
 */
#include "client/effects/CameraControl.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISafeAreaFit.h"

#include <algorithm>

float CameraControl::ScaleFor(int width, int height)
{
    // A width of 0 counts as 1, which keeps the division defined. A 1080 x 2400 screen gives 2.222
    // / 1.778 = 1.25; a screen wider than the design falls below 1 and is held at 1.
    const float ratio = static_cast<float>(height) / static_cast<float>(std::max(1, width));
    return std::max(1.0f, ratio / (v2Resolution.y / v2Resolution.x));
}

void CameraControl::OnStart()
{
    int width = 0;
    int height = 0;
    if (const pv::RenderSystem* render = GetEngine().GetSystem<pv::RenderSystem>())
    {
        width = render->GetScreenWidth();
        height = render->GetScreenHeight();
    }
    else
    {
        const pv::Input& input = pv::InputSystem::Of(GetEngine()).GetInput();
        width = input.ScreenWidth();
        height = input.ScreenHeight();
    }
    const float ratio = static_cast<float>(height) / static_cast<float>(std::max(1, width));
    const float screenScale = ScaleFor(width, height);
    if (screenMeasured)
        screenMeasured(ratio, screenScale);
    if (pv::SceneObject* flexible = flexibleObject.Get())
    {
        const pv::Vector3 scale = flexible->GetTransform().GetLocalScale();
        // Zero or negative, and added rather than multiplied: at screenScale 1.25 it is -0.25, so
        // a scale of 1 becomes 0.75 while 2 becomes 1.75.
        const float shrink = 1.0f - screenScale;
        flexible->GetTransform().SetLocalScale({scale.x + shrink, scale.y + shrink, scale.z});
    }
    FitToSafeArea(width, height);
}

void CameraControl::FitToSafeArea(int width, int height) const
{
    const pv::Camera* camera = GetObject().GetComponent<pv::Camera>();
    if (camera == nullptr || width <= 0 || height <= 0)
        return;
    // The camera looks at the world's origin: a design unit of the canvas is viewHeight / 800 world units.
    const pv::DesignRect safe = pv::UISafeAreaFit::SafeRect(width, height);
    const float unit = camera->GetViewHeight() / pv::DesignCanvas::kHeight;
    const float squeeze = safe.height / pv::DesignCanvas::kHeight;
    const float centre = GetTransform().GetPosition().y;
    if (pv::SceneObject* flexible = flexibleObject.Get(); flexible != nullptr && flexibleTopMargin >= 0.0f)
    {
        pv::Vector3 at = flexible->GetTransform().GetPosition();
        // The safe area's top edge, in design units from the centre, is safe.y + safe.height. With
        // view height 10, y -400 and height 760 that is 360 * 0.0125 = 4.5; a margin of 1,
        // squeezed to 0.95, leaves 3.55.
        at.y = centre + (safe.y + safe.height) * unit - flexibleTopMargin * squeeze;
        flexible->GetTransform().SetPosition(at);
    }
    if (pv::SceneObject* bottom = bottomObject.Get())
    {
        pv::Vector3 at = bottom->GetTransform().GetPosition();
        at.y = centre + safe.y * unit + bottomMargin;
        bottom->GetTransform().SetPosition(at);
    }
}
