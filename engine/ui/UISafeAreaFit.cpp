/*
 * Fits an object's transform to the part of the screen left free by the safe area insets. It
 * applies the fit at creation and then compares the insets and screen size with the stored ones
 * each update, touching the transform only on a difference.
 */
#include "engine/ui/UISafeAreaFit.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"

namespace pv
{

DesignRect UISafeAreaFit::SafeRect(int screenWidth, int screenHeight)
{
    const DesignCanvas canvas(screenWidth, screenHeight);
    const SafeInsets insets = SafeArea::ClampedTo(canvas.ScreenWidth(), canvas.ScreenHeight());
    const float left = static_cast<float>(insets.left) / canvas.ScaleX();
    const float right = static_cast<float>(insets.right) / canvas.ScaleX();
    const float top = static_cast<float>(insets.top) / canvas.ScaleY();
    const float bottom = static_cast<float>(insets.bottom) / canvas.ScaleY();
    const DesignRect full = DesignCanvas::Full();
    // Insets are pixels, so each is divided by its axis scale. The rectangle starts at its lower
    // edge because y points up, so the bottom inset raises y while the top one only takes height.
    return {full.x + left, full.y + bottom, full.width - left - right, full.height - top - bottom};
}

void UISafeAreaFit::OnCreate()
{
    Apply();
}

void UISafeAreaFit::OnUpdate()
{
    const Input& input = InputSystem::Of(GetEngine()).GetInput();
    if (SafeArea::Insets() != m_insets || input.ScreenWidth() != m_width || input.ScreenHeight() != m_height)
    {
        Apply();
    }
}

void UISafeAreaFit::Apply()
{
    const Input& input = InputSystem::Of(GetEngine()).GetInput();
    // The insets are stored as reported, not clamped, because OnUpdate compares them with the raw
    // report.
    m_insets = SafeArea::Insets();
    m_width = input.ScreenWidth();
    m_height = input.ScreenHeight();
    const DesignRect safe = SafeRect(m_width, m_height);
    const DesignRect full = DesignCanvas::Full();
    Transform& transform = GetTransform();
    const float z = transform.GetLocalPosition().z;
    // With a top inset of 50 units on the 800 high design, the y scale is 750 / 800 = 0.9375. The
    // depth is kept from the current transform.
    transform.SetLocalScale({safe.width / full.width, safe.height / full.height, 1.0f});
    transform.SetLocalPosition({safe.Center().x, safe.Center().y, z});
}

} // namespace pv
