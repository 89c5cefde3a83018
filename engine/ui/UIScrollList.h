#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UIPointerHandler.h"

#include <cstdint>

namespace pv
{

class SceneObject;

/// A vertical scrolling list. Its rectangle is the viewport: the rows are the active children of its child
/// object named "Content", stacked from the top in order (each row as tall as its first interface element,
/// or kDefaultRowHeight), and everything under the list is clipped to the viewport. Dragging scrolls (rows
/// that are buttons stop clicking once a drag begins); a released drag glides on and slows down; the
/// offset always stays between the top (0) and the bottom (content height - viewport height, or 0).
class UIScrollList : public UIElement, public UIPointerHandler
{
public:
    /// Height of a row without an interface element, design units.
    static constexpr float kDefaultRowHeight = 60.0f;
    /// Fraction of the glide speed left after one second.
    static constexpr float kDecelerationRate = 0.135f;
    /// Design units one wheel notch scrolls.
    static constexpr float kWheelStep = 40.0f;

    UIScrollList() : UIElement(true) {}

    /// Space between rows, design units (default 0).
    void SetSpacing(float spacing) { m_spacing = spacing; }
    /// Space above the first and below the last row, design units (default 0).
    void SetPadding(float top, float bottom);

    /// How far the content is scrolled down, design units: 0 shows the first rows.
    float GetScrollOffset() const { return m_offset; }
    /// Scrolls to an offset (clamped); stops any glide.
    void SetScrollOffset(float offset);
    /// Largest offset: content height - viewport height, or 0.
    float GetMaxScrollOffset() const;
    /// Height of the rows with spacing and padding, as of the last layout.
    float GetContentHeight() const { return m_contentHeight; }
    /// The "Content" object, or null.
    SceneObject* GetContent() const;

    bool WantsDrag() const override { return IsActiveAndEnabled(); }
    void OnDragBegin(const UIPointerEvent& event) override;
    void OnDrag(const UIPointerEvent& event) override;
    void OnDragEnd(const UIPointerEvent& event) override;
    /// A wheel notch scrolls by kWheelStep (up shows earlier rows).
    void OnScroll(float notches) override;

    bool ClipsChildren() const override { return true; }
    void Layout() override;
    void OnUpdate() override;

private:
    float ClampOffset(float offset) const;

    float m_spacing = 0.0f;
    float m_padTop = 0.0f;
    float m_padBottom = 0.0f;
    float m_offset = 0.0f;
    float m_velocity = 0.0f; // design units per real second
    bool m_dragging = false;
    std::int64_t m_lastDragFrame = -1;
    float m_contentHeight = 0.0f;
    mutable Ref<SceneObject> m_content;
};

} // namespace pv
