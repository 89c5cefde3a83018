#pragma once
// The interface pass. Each frame the system gathers the elements of every enabled canvas in hierarchy order
// (the draw order) with their design rectangles and clip rectangles, twice: at the input poll point, to
// route touches, and in the overlay pass after the world, to draw. Touch routing per finger:
//   began     the topmost element that takes touches under the finger (inside its clip) is hit; the
//             touch is claimed from the game; the nearest handler up the hierarchy that wants the press
//             gets OnPress, the nearest that wants a drag is remembered;
//   moved     past kDragThreshold design units from the press, the drag handler takes over (OnDragBegin,
//             then OnDrag) and the press is released without a click;
//   ended     the press handler gets OnRelease with click = the finger lifted over an element whose
//             handler chain holds it; a cancelled touch never clicks.
// After the touches, a game controller's d-pad and A move between and click the buttons (UINavigator), unless
// the game has taken the controller (SetNavigationEnabled).

#include "engine/core/EngineSystem.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"
#include "engine/render/OverlayDrawer.h"
#include "engine/ui/DesignCanvas.h"
#include "engine/ui/UINavigator.h"

#include <array>
#include <cstdint>
#include <vector>

namespace pv
{

class Component;
class Engine;
class SceneObject;
class UICanvas;
class UIElement;
class UIPointerHandler;
class UITextInput;

/// Routes touches to interface elements and draws them over the world.
class UISystem : public EngineSystem, public OverlayDrawer
{
public:
    /// Distance in design units a pointer must move from its press before it counts as a drag.
    static constexpr float kDragThreshold = 8.0f;

    /// The engine's interface system, added (with the input system) when there is none yet.
    static UISystem& Of(Engine& engine);

    /// The canvas geometry for the current screen size.
    DesignCanvas GetCanvas() const;
    /// The topmost element that takes touches at a design point (inside its clip), or null.
    UIElement* HitTest(const Vector2& design);
    /// True when a screen position (pixels, lower-left origin) lies on an element that takes touches.
    bool IsOverInterface(const Vector2& screen);

    /// The text input that receives typed text, or null.
    UITextInput* GetFocus() const { return m_focus.Get(); }
    /// Gives a text input the keyboard (null: nobody); the previous one ends its editing.
    void SetFocus(UITextInput* input);

    /// Elements drawn in the last overlay pass.
    int GetDrawnCount() const { return m_drawnCount; }

    /// The game controller's focus among the buttons.
    const UINavigator& GetNavigator() const { return m_navigator; }
    /// Whether the d-pad and A act on the buttons (default true). A game that steers with the controller
    /// turns it off while it does, and on again when it stops.
    void SetNavigationEnabled(bool enabled) { m_navigationEnabled = enabled; }
    bool IsNavigationEnabled() const { return m_navigationEnabled; }

    void Register(UICanvas& canvas);
    void Unregister(UICanvas& canvas);

    void OnAttach(Engine& engine) override;
    void OnFrameBegin() override;
    void DrawOverlay(RenderSystem& system) override;
    void OnShutdown() override;

private:
    struct Entry
    {
        UIElement* element = nullptr;
        DesignRect rect;
        DesignRect clip;
        bool clipped = false;
    };
    struct Pointer
    {
        bool used = false;
        std::int64_t fingerId = 0;
        Ref<Component> press;
        Ref<Component> drag;
        bool dragging = false;
        Vector2 pressPosition;
        Vector2 lastPosition;
    };
    struct Handlers
    {
        Component* press = nullptr;
        Component* drag = nullptr;
    };

    void Gather();
    UIElement* HitTestGathered(const Vector2& design) const;
    void Visit(SceneObject& object, const DesignRect& clip, bool clipped);
    void RouteTouches(Input& input);
    void Navigate(const Input& input);
    void GatherTargets();
    void DrawFocusRing(SDL_Renderer* renderer, const DesignCanvas& canvas) const;
    void RouteTouch(Input& input, int index, const DesignCanvas& canvas);
    Pointer* FindPointer(std::int64_t fingerId);
    static Handlers FindHandlers(const UIElement& element);
    static bool ChainHolds(const UIElement& element, const Component& handler);
    void AttachOverlay();

    Engine* m_engine = nullptr;
    Input* m_input = nullptr;
    RenderSystem* m_overlayOf = nullptr;
    std::vector<UICanvas*> m_canvases;
    std::vector<Entry> m_entries;
    std::array<Pointer, Input::kMaxTouches> m_pointers{};
    Ref<UITextInput> m_focus;
    int m_drawnCount = 0;
    UINavigator m_navigator;
    std::vector<UINavigator::Target> m_targets;
    bool m_navigationEnabled = true;
};

} // namespace pv
