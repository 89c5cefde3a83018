#pragma once
// The backdrop grid that behaves like a sheet of springs. Points sit on a lattice, tied to their row and
// column neighbours by springs; the border points and every third interior point are also tied to fixed
// anchors at their starting places. Forces gather into accelerations; the step runs once per displayed
// frame with no time step (every constant is per frame), then the lines between the points are shown with a
// fixed ring of line sprites made in CreateGrid, so a frame allocates nothing.
//
// A grid at rest costs little more than its loops: small velocities snap to zero, and a spring whose ends
// are both at rest returns before any square root. The ring is used round and round without being reset:
// a frame that draws fewer lines than the ring holds leaves the other sprites where they were, a frame that
// draws more reuses sprites of the same frame. Fresh sprites rest 10 units left of where their template
// puts them until first used (CreateGrid moves the grid object while it builds them).
//
// Nothing moves, no force is taken and nothing is drawn before CreateGrid, after DisableGrid, or while the
// pause screen reports a pause. The grid is only looks: while the render system does not draw (a fast
// simulation), it takes no force and does not step either, and its line sprites are switched off (the
// render system need not look at them); a frame drawn later switches them on and shows the grid from where
// it was.
//
// Only the last ring's worth of a frame's lines can be seen, so when a frame has more lines than the ring,
// the earlier ones only move the ring index on: the sprites end the frame exactly as if every line had been
// placed.

#include "client/core/Singleton.h"
#include "client/effects/PointMass.h"
#include "client/effects/Spring.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/core/Vector2.h"
#include "engine/render/DrawPreparer.h"

#include <functional>
#include <vector>

namespace pv
{
class SpriteRenderer;
}

namespace WarpGrid
{

/// How the grid's lines are drawn.
enum class DrawMethod
{
    Quick = 0,  ///< straight lines between neighbours
    Smooth = 1, ///< horizontal lines bent through a Catmull-Rom point where the grid curves
};

/// Scene value carried by the grid and read by no operation.
enum class GridStatusValue
{
    off = 0,
    on = 1,
};

/// An area in world units: lower-left corner and size.
struct GridRect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

class WarpingGrid : public GameCore::Singleton<WarpingGrid>, public pv::DrawPreparer
{
public:
    /// Tells whether the pause screen reports a pause; unset means never paused. The pause screen's scene
    /// binds it until the grid can look the pause controller up itself.
    static inline std::function<bool()> PAUSE_STATUS;

    /// Area covered by the grid.
    GridRect size;
    /// Distance between neighbouring points in x and y.
    pv::Vector2 spacing{0.5f, 0.5f};
    /// Thickness of ordinary lines, world units.
    float minLineWidth = 0.01f;
    /// Thickness of every third line, world units.
    float maxLineWidth = 0.01f;
    /// Line sprites in the ring.
    int maxInstantiatedLines = 300;
    /// One line: an object with a sprite renderer spanning 2 units along x at scale 1.
    pv::Template lineTemplate;
    /// Colour of every line.
    pv::Color gridColour{0.3f, 0.4f, 1.0f, 0.3f};
    /// Drawing method.
    DrawMethod drawMethod = DrawMethod::Quick;
    /// Scene value, read by nothing.
    GridStatusValue gridValue = GridStatusValue::on;

    /// All springs, in build order.
    std::vector<Spring> springs;
    /// The moving points, column-major: point (c, r) at c x rows + r.
    std::vector<PointMass> points;
    /// The ring of line sprites.
    std::vector<pv::Ref<pv::SpriteRenderer>> m_Renderers;
    /// Next sprite of the ring to use.
    int m_LineIndex = 0;
    /// Set by CreateGrid, cleared by DisableGrid.
    bool initialised = false;

    /// Builds the points, springs and line sprites, marks the grid initialised and gives it a first pulse
    /// (an implosive force of 0.2 at the origin, radius 5). Can be called again to rebuild.
    void CreateGrid();
    /// Removes the line sprites and marks the grid not initialised (points and springs stay in memory).
    void DisableGrid();

    /// Pushes points within radius along the force's direction: each component becomes its sign x 0.08,
    /// weighted 10 / (distance + 10).
    void ApplyDirectedForce(const pv::Vector2& force, const pv::Vector2& position, float radius);
    /// Pulls points within radius towards the position and damps them for the next step.
    void ApplyImplosiveForce(float force, const pv::Vector2& position, float radius);
    /// Pushes points within radius away from the position and damps them for the next step.
    void ApplyExplosiveForce(float force, const pv::Vector2& position, float radius);

    /// Lattice size.
    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    /// Point (c, r): column c from the left, row r from the lowest y.
    PointMass& Point(int c, int r) { return points[static_cast<std::size_t>(c * m_rows + r)]; }
    const PointMass& Point(int c, int r) const { return points[static_cast<std::size_t>(c * m_rows + r)]; }
    /// Lines drawn by the last frame's draw.
    int GetLinesDrawn() const { return m_linesDrawn; }
    /// True while the grid takes forces and steps: initialised, not paused, and frames are drawn.
    bool IsLive() const { return initialised && !IsPaused() && IsDrawn(); }
    /// True unless the render system leaves frames undrawn.
    bool IsDrawn() const;
    /// True while the pause screen reports a pause.
    static bool IsPaused() { return PAUSE_STATUS && PAUSE_STATUS(); }

    /// The per-frame step: Simulate, then Draw (left for the next drawn frame while frames are not drawn);
    /// skipped while not live.
    void Step();
    /// The springs, then the points (no drawing); skipped while not live.
    void Simulate();
    /// Draws the lines with the draw method.
    void Draw();

    void OnUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    /// Places the lines a step left unplaced while frames were not drawn.
    void PrepareFrame(pv::RenderSystem& system) override;

private:
    void BuildPoints();
    void BuildSprings();
    void BuildRing();
    void RemoveRing();
    // The lines of a frame in drawing order, each handed to emit(start, end, thickness).
    template <class Emit>
    void QuickDraw(Emit&& emit) const;
    template <class Emit>
    void SmoothDraw(Emit&& emit) const;
    template <class Emit>
    void CellCross(int x, int y, Emit&& emit) const;
    template <class Emit>
    void ForEachLine(Emit&& emit) const;
    void DrawLine(const pv::Vector2& start, const pv::Vector2& end, float thickness);
    /// True when a draw now would place exactly what the last draw placed (nothing moved or changed).
    bool ShowsTheLastDraw() const;
    void RememberTheDraw();
    const pv::Vector2& P(int c, int r) const { return Point(c, r).Position; }

    std::vector<PointMass> m_anchors;
    int m_columns = 0;
    int m_rows = 0;
    int m_linesDrawn = 0;
    pv::RenderSystem* m_render = nullptr; // while enabled
    /// What the last draw placed the lines from.
    struct DrawnState
    {
        bool valid = false;
        pv::Vector2 origin{};
        float rotation = 0.0f;
        pv::Vector2 scale{};
        float depth = 0.0f;
        pv::Color colour{};
        float minWidth = 0.0f;
        float maxWidth = 0.0f;
        DrawMethod method = DrawMethod::Quick;
        std::vector<pv::Vector2> positions;
    };
    DrawnState m_lastDraw;
    bool m_linesBehind = false; // frames went undrawn: the line sprites are switched off
    void SetLinesEnabled(bool enabled);
    // The grid object's placement as of this frame's draw (line sprites are its children).
    pv::Vector2 m_drawOrigin{};
    float m_drawRotation = 0.0f;
    pv::Vector2 m_drawScale{1.0f, 1.0f};
    float m_drawDepth = 0.0f;
};

} // namespace WarpGrid
