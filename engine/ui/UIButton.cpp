/*
 * Keeps a button's pressed and interactable state, shows it as a tint on the target element and
 * runs the click handlers. Each state change here ends in ApplyTint, and a release updates the
 * tint before the handlers run.
 */
#include "engine/ui/UIButton.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/UIElement.h"

namespace pv
{

void UIButton::SetInteractable(bool interactable)
{
    m_interactable = interactable;
    if (!interactable)
    {
        // Dropping the press here means enabling the button again does not show it as still held.
        m_pressed = false;
    }
    ApplyTint();
}

void UIButton::SetTargetElement(UIElement* element)
{
    m_target = Ref<UIElement>(element);
    m_targetSet = true;
    ApplyTint();
}

UIElement* UIButton::Target() const
{
    // After SetTargetElement the object's own element is no longer a fallback, even if the
    // reference gives null.
    return m_targetSet ? m_target.Get() : GetObject().GetComponent<UIElement>();
}

void UIButton::ApplyTint() const
{
    if (UIElement* target = Target())
    {
        target->SetTint(!m_interactable ? kDisabledTint : m_pressed ? kPressedTint : kNormalTint);
    }
}

void UIButton::Click()
{
    if (!m_interactable)
    {
        return;
    }
    // A handler may add or clear handlers: run the ones present when the click came.
    const std::size_t count = m_listeners.size();
    for (std::size_t i = 0; i < count && i < m_listeners.size(); ++i)
    {
        // The copy keeps the running handler alive if it clears the list; the size check above
        // then ends the loop.
        const std::function<void()> listener = m_listeners[i];
        listener();
    }
}

void UIButton::OnPress(const UIPointerEvent& event)
{
    (void)event;
    m_pressed = true;
    ApplyTint();
}

void UIButton::OnRelease(const UIPointerEvent& event, bool click)
{
    (void)event;
    m_pressed = false;
    ApplyTint();
    if (click)
    {
        Click();
    }
}

void UIButton::OnEnable()
{
    ApplyTint();
}

void UIButton::OnDisable()
{
    m_pressed = false;
    ApplyTint();
}

} // namespace pv
