#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentSlot.h"
#include "engine/core/Vector2.h"
#include "engine/render/BlendMode.h"
#include "engine/render/CameraView.h"
#include "engine/render/WorldRect.h"

#include <cstdint>

namespace pv
{

class RenderSystem;

/// Base of everything drawn in the world pass. Renderers are drawn by (sorting layer, order in layer), then
/// by depth (larger z first, further away), then by when they were enabled. After each draw a renderer counts
/// as visible while its object is active, it is enabled and its bounds overlap the main camera's view; each
/// change sends OnBecameVisible / OnBecameInvisible to the components of its object.
class Renderer : public Component
{
public:
    /// Sorting layer: lower layers are drawn first (0 by default).
    int GetSortingLayer() const { return m_sortingLayer; }
    void SetSortingLayer(int layer) { m_sortingLayer = layer; }
    /// Order inside the sorting layer: lower first (0 by default).
    int GetSortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }

    /// True when the last visibility evaluation found it on screen (false until the first after enabling).
    bool IsVisible() const { return m_visible; }

    /// World rectangle the renderer covers now (empty when it covers nothing).
    virtual WorldRect GetBounds() const = 0;

    /// Called once per frame before any renderer draws (trails record positions here).
    virtual void PrepareDraw(RenderSystem& system) { (void)system; }
    /// Draws with the given view. Called only for active, enabled renderers.
    virtual void Draw(RenderSystem& system, const CameraView& view) = 0;
    /// True when nothing the renderer would draw can reach the view rectangle, so the draw is skipped.
    virtual bool IsOutside(const WorldRect& view) const { return !GetBounds().Overlaps(view); }
    /// True for renderers that draw only through the render system's GeometryBatch; any other renderer
    /// gets the batch flushed before it draws, so the order of the sorted renderers holds.
    virtual bool DrawsIntoBatch() const { return false; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    Renderer() = default;

    /// World position and rotation (degrees) the object is drawn at this frame (interpolated when a pose
    /// source knows it).
    void GetDrawPose(Vector2& position, float& rotationDegrees) const;
    /// The object's world scale in x and y.
    Vector2 GetWorldScale2D() const;
    /// GetDrawPose and GetWorldScale2D at once.
    void GetDrawPlacement(Vector2& position, float& rotationDegrees, Vector2& scale) const;

private:
    friend class RenderSystem;

    /// Sets the visible flag and tells the object's components when it changes.
    void SetVisible(bool visible);

    int m_sortingLayer = 0;
    int m_sortingOrder = 0;
    bool m_visible = false;
    bool m_registered = false;
    std::uint64_t m_serial = 0; // registration order, the last tie-breaker of sorting
    std::size_t m_slot = 0;     // index in the system's list
    float m_depth = 0.0f;       // world z at this frame's draw
    RenderSystem* m_system = nullptr;
    mutable ComponentSlot m_poseSlot; // what the pose source found on the object (its body)
};

} // namespace pv
