/*
 * Turns the enabled canvases into one flat list of elements in drawing order, and uses that list
 * for drawing, hit tests and controller navigation. Gather rebuilds it at each input poll, before
 * each public hit test and before drawing. Drawing walks it forwards and hit tests walk it
 * backwards, so what is drawn last is hit first. A touch is tied to its press and drag handlers
 * when it begins, and its later phases go to those handlers wherever the pointer moves.
 */
#include "engine/ui/UISystem.h"
#include "engine/render/DrawCalls.h"

#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UIPointerHandler.h"
#include "engine/ui/UITextInput.h"

#include <SDL_render.h>

#include <algorithm>
#include <cmath>

namespace pv
{

// Returns the engine's interface system and adds one on first use, so callers need no set order of
// creation.
UISystem& UISystem::Of(Engine& engine)
{
    if (UISystem* existing = engine.GetSystem<UISystem>())
    {
        return *existing;
    }
    return engine.AddSystem<UISystem>();
}

void UISystem::OnAttach(Engine& engine)
{
    m_engine = &engine;
    m_entries.reserve(256);
    m_targets.reserve(64);
    m_input = &InputSystem::Of(engine).GetInput();
    // Touches are routed from inside the input poll through this listener, which uses the this
    // pointer.
    m_input->AddPollListener([this](Input& input) { RouteTouches(input); });
    AttachOverlay();
}

void UISystem::AttachOverlay()
{
    // Called on attach and again each frame; m_overlayOf makes sure the overlay is added only
    // once.
    if (m_overlayOf != nullptr)
    {
        return;
    }
    if (RenderSystem* render = m_engine->GetSystem<RenderSystem>())
    {
        render->AddOverlay(*this);
        m_overlayOf = render;
    }
}

void UISystem::OnFrameBegin()
{
    AttachOverlay(); // the render system may come after the interface
    if (m_overlayOf != nullptr)
    {
        const RenderDevice& device = m_overlayOf->GetDevice();
        // Input gets the device's current size each frame, since GetCanvas and with it the mapping
        // of touches to design units are built from that size.
        m_input->SetScreenSize(device.Width(), device.Height());
    }
}

void UISystem::OnShutdown()
{
    if (m_overlayOf != nullptr)
    {
        m_overlayOf->RemoveOverlay(*this);
        m_overlayOf = nullptr;
    }
}

DesignCanvas UISystem::GetCanvas() const
{
    return {m_input->ScreenWidth(), m_input->ScreenHeight()};
}

// ---- canvases -----------------------------------------------------------------------------------------

void UISystem::Register(UICanvas& canvas)
{
    // A canvas registered twice would be visited and drawn twice, so the second call does nothing.
    if (std::find(m_canvases.begin(), m_canvases.end(), &canvas) != m_canvases.end())
    {
        return;
    }
    // upper_bound finds the place after canvases of equal order, so among equals the one
    // registered later is drawn on top.
    const auto at = std::upper_bound(m_canvases.begin(), m_canvases.end(), canvas.GetSortOrder(),
                                     [](int order, const UICanvas* c) { return order < c->GetSortOrder(); });
    m_canvases.insert(at, &canvas);
}

void UISystem::Unregister(UICanvas& canvas)
{
    std::erase(m_canvases, &canvas);
    // The entries hold plain element pointers, so the list is emptied at once instead of waiting
    // for the next Gather.
    m_entries.clear(); // may hold its elements
}

// ---- gathering ----------------------------------------------------------------------------------------

void UISystem::Gather()
{
    m_entries.clear();
    // Sort orders may change at any time; an insertion sort keeps equal orders in enabling order and, on
    // the nearly sorted list, costs one pass without allocating.
    for (std::size_t i = 1; i < m_canvases.size(); ++i)
    {
        UICanvas* canvas = m_canvases[i];
        std::size_t j = i;
        // The strict comparison stops at equal orders, which keeps the sort stable. Orders 0, 2, 1
        // become 0, 1, 2 by moving the 2 one place up.
        while (j > 0 && m_canvases[j - 1]->GetSortOrder() > canvas->GetSortOrder())
        {
            m_canvases[j] = m_canvases[j - 1];
            --j;
        }
        m_canvases[j] = canvas;
    }
    for (UICanvas* canvas : m_canvases)
    {
        if (canvas->IsActiveAndEnabled())
        {
            Visit(canvas->GetObject(), DesignCanvas::Full(), false);
        }
    }
}

// Adds the object's elements and then its children, depth first, so a child comes later in the
// list and is drawn over its parent. An inactive object ends the walk for everything below it.
void UISystem::Visit(SceneObject& object, const DesignRect& clip, bool clipped)
{
    if (!object.IsActiveInHierarchy() || object.IsDestroying())
    {
        return;
    }
    DesignRect childClip = clip;
    bool childClipped = clipped;
    for (std::size_t i = 0; i < object.GetComponentCount(); ++i)
    {
        auto* element = dynamic_cast<UIElement*>(&object.GetComponentAt(i));
        if (element == nullptr || !element->IsEnabled() || element->IsDestroying())
        {
            continue;
        }
        // Layout has to come before the rectangle is read and before the children are visited,
        // since it may place them, as a scroll list does with its rows.
        element->Layout();
        const DesignRect rect = element->GetDesignRect();
        // The element gets the clip handed down from its ancestors, not its own; its own rectangle
        // limits only what lies below it.
        m_entries.push_back({element, rect, clip, clipped});
        if (element->ClipsChildren())
        {
            // Nested clips shrink to their common part, so a list inside another list shows only
            // where both viewports overlap.
            childClip = childClipped ? DesignRect::Intersect(childClip, rect) : rect;
            childClipped = true;
        }
    }
    object.ForEachChild([&](SceneObject& child) { Visit(child, childClip, childClipped); });
}

UIElement* UISystem::HitTest(const Vector2& design)
{
    Gather(); // the elements as they are now (objects may have moved or gone since the last pass)
    return HitTestGathered(design);
}

// Tests against the list as last gathered. Within one input poll all touches, the wheel and the
// navigation share that one list.
UIElement* UISystem::HitTestGathered(const Vector2& design) const
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
    {
        if (!it->element->IsRaycastTarget() || !it->rect.Contains(design))
        {
            continue;
        }
        // A row scrolled out of its viewport still has a rectangle, but a point outside the clip
        // must not hit it.
        if (it->clipped && !it->clip.Contains(design))
        {
            continue;
        }
        return it->element;
    }
    return nullptr;
}

bool UISystem::IsOverInterface(const Vector2& screen)
{
    return HitTest(GetCanvas().ScreenToDesign(screen)) != nullptr;
}

// ---- touches ------------------------------------------------------------------------------------------

UISystem::Handlers UISystem::FindHandlers(const UIElement& element)
{
    Handlers found;
    // Press and drag are looked up separately, each going to the nearest taker. For a button
    // inside a scroll list, the button gets the press and the list the drag.
    for (SceneObject* object = &element.GetObject(); object != nullptr; object = object->GetParent())
    {
        for (std::size_t i = 0; i < object->GetComponentCount(); ++i)
        {
            Component& component = object->GetComponentAt(i);
            auto* handler = dynamic_cast<UIPointerHandler*>(&component);
            if (handler == nullptr || !component.IsEnabled() || component.IsDestroying())
            {
                continue;
            }
            if (found.press == nullptr && handler->WantsPress())
            {
                found.press = &component;
            }
            if (found.drag == nullptr && handler->WantsDrag())
            {
                found.drag = &component;
            }
        }
        // The test comes after the loop over the components, so handlers on the canvas object
        // itself are still found.
        if (object->GetComponent<UICanvas>() != nullptr)
        {
            break; // handlers stop at the canvas
        }
    }
    return found;
}

// True when the handler sits on the element's object or on one of its ancestors. Lifting over a
// button's child label therefore still counts as being over the button.
bool UISystem::ChainHolds(const UIElement& element, const Component& handler)
{
    for (const SceneObject* object = &element.GetObject(); object != nullptr; object = object->GetParent())
    {
        if (&handler.GetObject() == object)
        {
            return true;
        }
    }
    return false;
}

// Returns null for a finger whose touch began off the interface or found no free slot, and
// RouteTouch then ignores the rest of that touch.
UISystem::Pointer* UISystem::FindPointer(std::int64_t fingerId)
{
    for (Pointer& pointer : m_pointers)
    {
        if (pointer.used && pointer.fingerId == fingerId)
        {
            return &pointer;
        }
    }
    return nullptr;
}

void UISystem::RouteTouches(Input& input)
{
    Gather();
    const DesignCanvas canvas = GetCanvas();
    for (int i = 0; i < input.RawTouchCount(); ++i)
    {
        if (input.GetRawTouch(i).phase == TouchPhase::Began)
        {
            m_navigator.Hide(); // a touch or the mouse takes over from the controller
        }
        RouteTouch(input, i, canvas);
    }
    if (input.WheelThisFrame() != 0.0f)
    {
        if (const UIElement* hit = HitTestGathered(canvas.ScreenToDesign(input.PointerPosition())))
        {
            if (Component* drag = FindHandlers(*hit).drag)
            {
                // Handlers are carried as Component pointers, which Ref can hold. The cast across
                // to the handler interface succeeds because FindHandlers picked the component by
                // the same cast.
                dynamic_cast<UIPointerHandler*>(drag)->OnScroll(input.WheelThisFrame());
            }
        }
    }
    // Runs after the touches, so a touch that began in this poll has already hidden the ring, and
    // a d-pad press in the same poll only brings it back.
    Navigate(input);
}

// ---- game controller ----------------------------------------------------------------------------------

void UISystem::Navigate(const Input& input)
{
    const Gamepads& pads = input.GetGamepads();
    // The search for targets costs a hit test per button, so it is skipped while no controller is
    // connected and no ring is shown. The empty list also makes the navigator forget a focus that
    // was only hidden.
    if (!m_navigationEnabled || (pads.Count() == 0 && !m_navigator.IsShown()))
    {
        m_navigator.Update({}, pads, m_navigationEnabled); // nothing to steer or nothing shown: no search
        return;
    }
    GatherTargets();
    m_navigator.Update(m_targets, pads, m_navigationEnabled);
}

void UISystem::GatherTargets()
{
    m_targets.clear();
    const SceneObject* previous = nullptr;
    for (const Entry& entry : m_entries)
    {
        // A button's place is its object's first element (the one it tints).
        const SceneObject& object = entry.element->GetObject();
        // Visit adds all elements of one object in a row, so comparing with the previous object is
        // enough to keep just the first.
        if (&object == previous)
        {
            continue;
        }
        previous = &object;
        UIButton* button = object.GetComponent<UIButton>();
        const Vector2 centre = entry.rect.Center();
        if (button == nullptr || !button->WantsPress() || !DesignCanvas::Full().Contains(centre))
        {
            continue;
        }
        const UIElement* hit = HitTestGathered(centre);
        // The topmost element at the centre has to lead back to this same button. A button under a
        // popup, or one whose centre is clipped away, is left out, while one covered only by its
        // own label stays in.
        if (hit != nullptr && FindHandlers(*hit).press == button)
        {
            m_targets.push_back({button, entry.rect});
        }
    }
}

void UISystem::DrawFocusRing(SDL_Renderer* renderer, const DesignCanvas& canvas) const
{
    const UIButton* focused = m_navigator.IsShown() ? m_navigator.GetFocused() : nullptr;
    if (focused == nullptr)
    {
        return;
    }
    // The first entry of the button's object is the same one GatherTargets used for its rectangle.
    // If the object was not gathered for this frame, no ring is drawn.
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [focused](const Entry& entry)
                                 { return &entry.element->GetObject() == &focused->GetObject(); });
    if (it != m_entries.end())
    {
        UINavigator::DrawRing(renderer, canvas, it->rect);
    }
}

void UISystem::RouteTouch(Input& input, int index, const DesignCanvas& canvas)
{
    const Touch& touch = input.GetRawTouch(index);
    const Vector2 position = canvas.ScreenToDesign(touch.position);
    const float realDelta = m_engine->GetClock().GetRealDeltaTime();

    if (touch.phase == TouchPhase::Began)
    {
        UIElement* hit = HitTestGathered(position);
        const Handlers handlers = hit != nullptr ? FindHandlers(*hit) : Handlers{};
        UITextInput* focus = m_focus.Get();
        // This comes before the test for a missed hit, so a touch on empty screen ends the editing
        // too. A touch on the focused input itself keeps it.
        if (focus != nullptr && handlers.press != focus)
        {
            SetFocus(nullptr); // a touch anywhere else ends the editing
        }
        if (hit == nullptr)
        {
            return;
        }
        // The touch is claimed on any hit, even when no handler was found, which is how an element
        // that merely takes touches blocks what lies behind it.
        input.ClaimRawTouch(index);
        const auto freeSlot =
            std::find_if(m_pointers.begin(), m_pointers.end(), [](const Pointer& p) { return !p.used; });
        // With all slots taken the touch stays claimed, but no handler hears of it.
        if (freeSlot == m_pointers.end())
        {
            return;
        }
        *freeSlot = Pointer{
            true,     touch.fingerId, Ref<Component>(handlers.press), Ref<Component>(handlers.drag), false,
            position, position};
        if (handlers.press != nullptr)
        {
            dynamic_cast<UIPointerHandler*>(handlers.press)
                ->OnPress({touch.fingerId, position, position, {}, realDelta});
        }
        return;
    }

    Pointer* pointer = FindPointer(touch.fingerId);
    if (pointer == nullptr)
    {
        return;
    }
    // The event is built before lastPosition is updated, as its delta is the step from the
    // previous position. A pointer last at x 100 and now at 108 gives a delta of 8.
    const UIPointerEvent event{touch.fingerId, position, pointer->pressPosition,
                               position - pointer->lastPosition, realDelta};
    pointer->lastPosition = position;
    // The handlers are held through Ref and looked up again at each phase, then tested for null
    // before use, because they can go away while the finger is down.
    Component* press = pointer->press.Get();
    Component* drag = pointer->drag.Get();

    if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled)
    {
        // The drag ends before the press is released.
        if (pointer->dragging && drag != nullptr)
        {
            dynamic_cast<UIPointerHandler*>(drag)->OnDragEnd(event);
        }
        if (press != nullptr)
        {
            // A cancelled touch is never a click, so it needs no hit test.
            const UIElement* over = touch.phase == TouchPhase::Ended ? HitTestGathered(position) : nullptr;
            const bool click = over != nullptr && ChainHolds(*over, *press);
            dynamic_cast<UIPointerHandler*>(press)->OnRelease(event, click);
        }
        *pointer = Pointer{};
        return;
    }

    // The distance is measured from where the finger went down, not from the last event, so slow
    // movement adds up to a drag as well. Comparing squares avoids a square root.
    if (!pointer->dragging && drag != nullptr &&
        (position - pointer->pressPosition).LengthSquared() > kDragThreshold * kDragThreshold)
    {
        pointer->dragging = true;
        // Once a drag starts, another component holding the press is released without a click. Its
        // reference is cleared so that it gets no second release when the finger lifts.
        if (press != nullptr && press != drag)
        {
            dynamic_cast<UIPointerHandler*>(press)->OnRelease(event, false);
            pointer->press = Ref<Component>();
        }
        dynamic_cast<UIPointerHandler*>(drag)->OnDragBegin(event);
        // The event that starts the drag also carries movement, so it is passed on as the first
        // drag step and not lost.
        dynamic_cast<UIPointerHandler*>(drag)->OnDrag(event);
    }
    else if (pointer->dragging && drag != nullptr && touch.phase == TouchPhase::Moved)
    {
        dynamic_cast<UIPointerHandler*>(drag)->OnDrag(event);
    }
}

void UISystem::SetFocus(UITextInput* input)
{
    UITextInput* previous = m_focus.Get();
    if (previous == input)
    {
        return;
    }
    // The new focus is stored before either input is told, so the system already names the new one
    // when OnFocusChanged runs.
    m_focus = Ref<UITextInput>(input);
    if (previous != nullptr)
    {
        previous->OnFocusChanged(false);
    }
    if (input != nullptr)
    {
        // Moving from one input straight to another starts text input again without stopping it in
        // between; it is stopped only when the focus goes to nothing.
        m_input->StartTextInput();
        input->OnFocusChanged(true);
    }
    else
    {
        m_input->StopTextInput();
    }
}

// ---- drawing ------------------------------------------------------------------------------------------

void UISystem::DrawOverlay(RenderSystem& system)
{
    // Gathered again because objects may have moved or gone since the input poll.
    Gather();
    SDL_Renderer* sdl = system.GetSdlRenderer();
    const DesignCanvas canvas(system.GetScreenWidth(), system.GetScreenHeight());
    const UIDrawContext context{system, sdl, canvas, m_engine->GetClock().GetRealTime()};
    bool clipOn = false;
    m_drawnCount = 0;
    for (const Entry& entry : m_entries)
    {
        if (entry.clipped)
        {
            const SDL_FRect c = canvas.ToSdlRect(entry.clip);
            // The clip is widened to whole pixels so that no partly covered edge is lost. A left
            // edge of 10.4 and a width of 20.3 end at 30.7, giving pixels 10 to 31, a width of 21.
            const SDL_Rect clip{static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y)),
                                static_cast<int>(std::ceil(c.x + c.w) - std::floor(c.x)),
                                static_cast<int>(std::ceil(c.y + c.h) - std::floor(c.y))};
            DrawCalls::SetClipRect(sdl, &clip);
            clipOn = true;
        }
        else if (clipOn)
        {
            DrawCalls::SetClipRect(sdl, nullptr);
            clipOn = false;
        }
        entry.element->DrawElement(context, canvas.ToSdlRect(entry.rect));
        ++m_drawnCount;
    }
    if (clipOn)
    {
        // The clip stays set on the renderer until it is removed, and would otherwise cut the
        // focus ring and whatever is drawn next.
        DrawCalls::SetClipRect(sdl, nullptr);
    }
    // Drawn last and unclipped, so the ring lies over all elements and may reach past the edge of
    // a list.
    DrawFocusRing(sdl, canvas);
}

} // namespace pv
