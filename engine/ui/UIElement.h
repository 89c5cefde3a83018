#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "engine/ui/DesignCanvas.h"

#include <SDL_rect.h>

struct SDL_Renderer;

namespace pv
{

class DesignCanvas;
class RenderSystem;

/// What an element draws with.
struct UIDrawContext
{
    RenderSystem& render;       ///< sprites, text cache, SDL renderer
    SDL_Renderer* sdl;          ///< the renderer to draw into
    const DesignCanvas& canvas; ///< design <-> pixels for this frame
    double realTime = 0.0;      ///< real seconds since start (caret blinking)
};

/// A rectangle of the interface on a scene object under a UICanvas: size in design units, pivot, whether
/// it takes touches. Its position is the object's world position in design units (the canvas sits at the
/// origin); its size is scaled by the object's world scale. Rotation is not applied to interface elements.
/// Elements are drawn in hierarchy order (parents before children, siblings in order, components in order),
/// so later ones cover earlier ones; touches go to the topmost element that takes touches.
class UIElement : public Component
{
public:
    /// Size in design units (default 100 x 100).
    void SetSize(const Vector2& size) { m_size = size; }
    const Vector2& GetSize() const { return m_size; }
    /// Point of the rectangle at the object's position: (0, 0) lower left, (0.5, 0.5) centre (default),
    /// (1, 1) upper right.
    void SetPivot(const Vector2& pivot) { m_pivot = pivot; }
    const Vector2& GetPivot() const { return m_pivot; }
    /// Whether the element takes touches (blocks them from what lies below and from the game).
    void SetRaycastTarget(bool takesTouches) { m_raycastTarget = takesTouches; }
    bool IsRaycastTarget() const { return m_raycastTarget; }
    /// Colour multiplier a button applies for its pressed or dimmed look (white by default).
    void SetTint(const Color& tint) { m_tint = tint; }
    const Color& GetTint() const { return m_tint; }

    /// The rectangle in design units, from the object's world position and scale.
    DesignRect GetDesignRect() const;

    /// Called each time the interface gathers elements, before this object's children are visited; a
    /// layout element places its children here.
    virtual void Layout() {}
    /// True when the children of this object are clipped to this element's rectangle (scroll lists).
    virtual bool ClipsChildren() const { return false; }
    /// Draws the element into its rectangle (output pixels, top-left origin). Called by the interface.
    virtual void DrawElement(const UIDrawContext& context, const SDL_FRect& rect)
    {
        (void)context, (void)rect;
    }

protected:
    /// An element that takes touches or not.
    explicit UIElement(bool raycastTarget = false) : m_raycastTarget(raycastTarget) {}

private:
    Vector2 m_size{100.0f, 100.0f};
    Vector2 m_pivot{0.5f, 0.5f};
    bool m_raycastTarget = false;
    Color m_tint = Color::White();
};

} // namespace pv
