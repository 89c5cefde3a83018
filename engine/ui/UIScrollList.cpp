/*
 * Stacks the rows of a "Content" child from top to bottom and scrolls them by moving that child.
 * Drags, the wheel and the glide after a drag only change the offset; Layout applies it to the
 * transform and clamps it to the current content height. A drag also builds up a velocity, which
 * OnUpdate uses up once the finger has lifted.
 */
#include "engine/ui/UIScrollList.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace pv
{

void UIScrollList::SetPadding(float top, float bottom)
{
    m_padTop = top;
    m_padBottom = bottom;
}

SceneObject* UIScrollList::GetContent() const
{
    SceneObject* content = m_content.Get();
    // The cached child is used only while it still exists and is parented to this list; otherwise
    // it is searched for by name again.
    if (content == nullptr || content->GetParent() != &GetObject())
    {
        content = GetObject().FindChild("Content");
        m_content = content != nullptr ? content->GetRef() : Ref<SceneObject>();
    }
    return content;
}

float UIScrollList::GetMaxScrollOffset() const
{
    // Content shorter than the list gives 0, so it cannot scroll.
    return std::max(0.0f, m_contentHeight - GetDesignRect().height);
}

float UIScrollList::ClampOffset(float offset) const
{
    return std::clamp(offset, 0.0f, GetMaxScrollOffset());
}

void UIScrollList::SetScrollOffset(float offset)
{
    // Stops a running glide, which would otherwise carry the list away from the requested offset.
    m_velocity = 0.0f;
    m_offset = ClampOffset(offset);
}

void UIScrollList::Layout()
{
    SceneObject* content = GetContent();
    if (content == nullptr)
    {
        m_contentHeight = 0.0f;
        return;
    }
    // Rows are placed in the content's local space, whose origin the list keeps at its own top edge.
    const Vector3 scale = GetTransform().GetLossyScale();
    // A zero scale is replaced by 1 because the positions below are divided by it.
    const float sy = std::abs(scale.y) > 0.0f ? std::abs(scale.y) : 1.0f;
    // y is the top of the next row and runs downwards. With top padding 10, spacing 5 and two
    // centred rows of 50, the rows sit at -35 and -90 and y ends at -115; bottom padding 10 makes
    // the height 125.
    float y = -m_padTop;
    int rows = 0;
    content->ForEachChild(
        [&](SceneObject& row)
        {
            if (!row.IsActiveSelf() || row.IsDestroying())
            {
                return;
            }
            const UIElement* element = row.GetComponent<UIElement>();
            const float h = element != nullptr
                                ? element->GetSize().y * std::abs(row.GetTransform().GetLocalScale().y)
                                : kDefaultRowHeight;
            if (rows > 0)
            {
                y -= m_spacing;
            }
            const Vector2 pivot = element != nullptr ? element->GetPivot() : Vector2{0.5f, 0.5f};
            const Vector3 local = row.GetTransform().GetLocalPosition();
            // The pivot sets how far below its top edge a row's position lies: 0.5 puts it half a
            // height down, 1 right at the top.
            const Vector3 placed{local.x, y - (1.0f - pivot.y) * h, local.z};
            if (!(placed == local))
            {
                row.GetTransform().SetLocalPosition(placed);
            }
            y -= h;
            ++rows;
        });
    m_contentHeight = -y + m_padBottom;
    // Rows may have gone since the offset was set, so it is clamped again before use.
    m_offset = ClampOffset(m_offset);
    // The list's top edge in its own local space, then down by nothing and up by the scroll offset.
    const DesignRect rect = GetDesignRect();
    const Vector3 position = GetTransform().GetPosition();
    const float topLocal = (rect.y + rect.height - position.y) / sy;
    const Vector3 contentLocal = content->GetTransform().GetLocalPosition();
    const Vector3 wanted{0.0f, topLocal + m_offset / sy, contentLocal.z};
    if (!(wanted == contentLocal))
    {
        content->GetTransform().SetLocalPosition(wanted);
    }
}

void UIScrollList::OnDragBegin(const UIPointerEvent& event)
{
    (void)event;
    m_dragging = true;
    m_velocity = 0.0f;
}

void UIScrollList::OnDrag(const UIPointerEvent& event)
{
    // Dragging up (positive y) pulls the content up, showing later rows.
    m_offset = ClampOffset(m_offset + event.delta.y);
    // Tells OnUpdate that the finger moved in this frame.
    m_lastDragFrame = GetEngine().GetClock().GetFrameCount();
    if (event.realDeltaTime > 0.0f)
    {
        const float speed = event.delta.y / event.realDeltaTime;
        // Averages with the earlier speed to smooth out jumps: from rest, two moves at 1000 give
        // 500, then 750.
        m_velocity = m_velocity * 0.5f + speed * 0.5f;
    }
}

void UIScrollList::OnDragEnd(const UIPointerEvent& event)
{
    (void)event;
    // The velocity is kept on purpose; it starts the glide in OnUpdate.
    m_dragging = false;
}

void UIScrollList::OnScroll(float notches)
{
    SetScrollOffset(m_offset - notches * kWheelStep);
}

void UIScrollList::OnUpdate()
{
    if (m_dragging)
    {
        if (m_lastDragFrame != GetEngine().GetClock().GetFrameCount())
        {
            m_velocity *= 0.5f; // a finger held still slows the glide it will start
        }
        return;
    }
    if (m_velocity == 0.0f)
    {
        return;
    }
    const float dt = GetEngine().GetClock().GetRealDeltaTime();
    m_offset += m_velocity * dt;
    const float clamped = ClampOffset(m_offset);
    // Raising the rate to the elapsed time makes the slowdown independent of the frame rate: two
    // short frames slow it as much as one twice as long.
    m_velocity *= std::pow(kDecelerationRate, dt);
    // The glide ends on reaching either end of the list or below one unit per second.
    if (clamped != m_offset || std::abs(m_velocity) < 1.0f)
    {
        m_velocity = 0.0f;
    }
    m_offset = clamped;
}

} // namespace pv
