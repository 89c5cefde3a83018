#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UIPointerHandler.h"

#include <functional>
#include <vector>

namespace pv
{

class UIElement;

/// A button on an object with an interface element (usually a UIImage) that takes touches. It clicks when a
/// press that began on it lifts over it (not after a drag took the pointer, not when cancelled). While not
/// interactable it ignores presses and its target element is dimmed; while pressed it is darkened.
class UIButton : public Component, public UIPointerHandler
{
public:
    /// Tint of the target while idle.
    static constexpr Color kNormalTint{1.0f, 1.0f, 1.0f, 1.0f};
    /// Tint of the target while pressed.
    static constexpr Color kPressedTint{0.78f, 0.78f, 0.78f, 1.0f};
    /// Tint of the target while not interactable.
    static constexpr Color kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};

    /// Whether the button takes presses (default true).
    void SetInteractable(bool interactable);
    bool IsInteractable() const { return m_interactable; }
    /// The element whose tint shows the state (default: the first interface element on this object).
    void SetTargetElement(UIElement* element);

    /// Adds a handler run on every click, in the order added.
    void AddClickListener(std::function<void()> listener) { m_listeners.push_back(std::move(listener)); }
    /// Removes every click handler.
    void ClearClickListeners() { m_listeners.clear(); }
    /// Runs the click handlers as a click would (when interactable).
    void Click();
    /// True while a pointer holds the button down.
    bool IsPressed() const { return m_pressed; }

    bool WantsPress() const override { return m_interactable && IsActiveAndEnabled(); }
    void OnPress(const UIPointerEvent& event) override;
    void OnRelease(const UIPointerEvent& event, bool click) override;

    void OnEnable() override;
    void OnDisable() override;

private:
    UIElement* Target() const;
    void ApplyTint() const;

    bool m_interactable = true;
    bool m_pressed = false;
    Ref<UIElement> m_target;
    bool m_targetSet = false;
    std::vector<std::function<void()>> m_listeners;
};

} // namespace pv
