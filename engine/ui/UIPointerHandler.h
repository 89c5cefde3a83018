#pragma once

#include "engine/core/Vector2.h"

#include <cstdint>

namespace pv
{

/// A pointer (finger or mouse) as the interface sees it, in design units.
struct UIPointerEvent
{
    std::int64_t fingerId = 0; ///< the touch's finger id
    Vector2 position;          ///< where the pointer is now
    Vector2 pressPosition;     ///< where it went down
    Vector2 delta;             ///< movement since the last event
    float realDeltaTime = 0;   ///< real seconds since the last event
};

/// Implemented by interface components that react to pointers (buttons, text inputs, scroll lists). The
/// interface finds them on the element a touch lands on or on its ancestors: the nearest one that wants
/// the press gets press and release, the nearest one that wants a drag gets the drag.
class UIPointerHandler
{
public:
    virtual ~UIPointerHandler() = default;

    /// True when it takes presses now (a button that is interactable).
    virtual bool WantsPress() const { return false; }
    /// A pointer went down on it.
    virtual void OnPress(const UIPointerEvent& event) { (void)event; }
    /// The pointer lifted or was cancelled. click: it lifted over this handler's elements and no drag took
    /// the pointer in between.
    virtual void OnRelease(const UIPointerEvent& event, bool click) { (void)event, (void)click; }

    /// True when it takes drags now (a scroll list).
    virtual bool WantsDrag() const { return false; }
    /// The pointer moved far enough from its press to count as a drag.
    virtual void OnDragBegin(const UIPointerEvent& event) { (void)event; }
    /// The dragging pointer moved.
    virtual void OnDrag(const UIPointerEvent& event) { (void)event; }
    /// The dragging pointer lifted or was cancelled.
    virtual void OnDragEnd(const UIPointerEvent& event) { (void)event; }
    /// The mouse wheel turned over it (notches, positive away from the user); sent to the drag handler.
    virtual void OnScroll(float notches) { (void)notches; }
};

} // namespace pv
