/*
 * Simulates a lattice of points joined by springs and shows it with a limited ring of line
 * sprites. Building must go points, springs, sprites, because each spring keeps pointers into the
 * point arrays. Force calls only add to the accelerations and damping held in the points; the next
 * step lets the springs add their pull, moves the points, then turns the new positions into lines.
 * Drawing enumerates the lines twice, first to count them and then to place those that fit the
 * ring. Frames that are not drawn leave a flag behind, which the render system's preparation call
 * settles later.
 */
#include "client/effects/WarpingGrid.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

namespace WarpGrid
{

namespace
{
constexpr float kBuildShift = 10.0f;
constexpr float kRadToDeg = 57.29578f;

// Pull per unit of stretch: a point 0.5 away from its anchor is drawn back by 0.05 per frame on
// the border but only 0.001 inside, so the edge holds firm while the interior swings freely.
constexpr float kBorderStiffness = 0.1f;
constexpr float kBorderDamping = 0.1f;
constexpr float kInnerAnchorStiffness = 0.002f;
constexpr float kInnerAnchorDamping = 0.02f;
constexpr float kNeighbourStiffness = 0.28f;
constexpr float kNeighbourDamping = 0.06f;

constexpr float kDirectedStrength = 0.08f;
// Multiplies the point's damping for one step: 0.98 x 0.6 = 0.588 after one force, 0.98 x 0.6 x
// 0.6 = 0.353 when two reach the point in the same frame.
constexpr float kForceDamping = 0.6f;
constexpr float kCreationPulse = 0.2f;
constexpr float kCreationPulseRadius = 5.0f;

// Catmull-Rom parameters of the two main lines of a cell in SmoothDraw.
constexpr float kHorizontalT = 0.5f / 5.0f;
constexpr float kVerticalT = 0.5f / 0.5f;

// Keeps only the direction of a component; zero stays zero, so a force along one axis gives no
// push on the other.
float SignTimes(float value, float magnitude)
{
    return value > 0.0f ? magnitude : (value < 0.0f ? -magnitude : 0.0f);
}

pv::Vector2 Middle(const pv::Vector2& a, const pv::Vector2& b)
{
    return (a + b) * 0.5f;
}

/// Uniform Catmull-Rom spline (tension 0.5) between p1 (t = 0) and p2 (t = 1).
pv::Vector2 CatmullRom(const pv::Vector2& p0, const pv::Vector2& p1, const pv::Vector2& p2,
                       const pv::Vector2& p3, float t)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    // The four weights add up to 1 for any t, so moving all points moves the result equally. At t
    // = 0.1 they are -0.0405, 0.9765, 0.0685 and -0.0045, which keeps the result close to p1.
    return p0 * (t2 - 0.5f * t3 - 0.5f * t) + p1 * (1.5f * t3 - 2.5f * t2 + 1.0f) +
           p2 * (2.0f * t2 - 1.5f * t3 + 0.5f * t) + p3 * (0.5f * t3 - 0.5f * t2);
}

// Turns v by the angle, from the x axis towards the y axis when positive: (1, 0) by 90 degrees
// becomes (0, 1).
pv::Vector2 Rotated(const pv::Vector2& v, float degrees)
{
    if (degrees == 0.0f)
        return v;
    const float r = degrees / kRadToDeg;
    const float c = std::cos(r);
    const float s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
} // namespace

// ---- building ------------------------------------------------------------------------------------------

void WarpingGrid::CreateGrid()
{
    pv::Transform& transform = GetTransform();
    // The shift affects the sprites alone: point positions come from size and spacing and never
    // read the transform. The opposite move below must stay paired with it.
    transform.Translate({kBuildShift, 0.0f, 0.0f});
    BuildPoints();
    BuildSprings();
    BuildRing();
    transform.Translate({-kBuildShift, 0.0f, 0.0f});
    initialised = true;
    // Has to come after initialised is set, since forces are ignored while the grid is not live.
    // For the same reason a grid created during a pause or while frames are not drawn gets no
    // pulse.
    ApplyImplosiveForce(kCreationPulse, {0.0f, 0.0f}, kCreationPulseRadius);
}

// Springs from an earlier build point into the arrays refilled here, so BuildSprings has to follow
// before any spring is updated.
void WarpingGrid::BuildPoints()
{
    // One more point than whole gaps: width 10 at spacing 0.5 gives 21 columns. A partial gap is
    // cut off, so width 1.2 gives 3 columns that reach only 1.0. A spacing of zero or less gives a
    // single column instead of a division by zero.
    m_columns = spacing.x > 0.0f ? static_cast<int>(size.width / spacing.x) + 1 : 1;
    m_rows = spacing.y > 0.0f ? static_cast<int>(size.height / spacing.y) + 1 : 1;
    points.clear();
    m_anchors.clear();
    points.reserve(static_cast<std::size_t>(m_columns * m_rows));
    m_anchors.reserve(points.capacity());
    for (int c = 0; c < m_columns; ++c)
    {
        for (int r = 0; r < m_rows; ++r)
        {
            const pv::Vector2 at{size.x + static_cast<float>(c) * spacing.x,
                                 size.y + static_cast<float>(r) * spacing.y};
            // Point and anchor are added together, so the same index finds both. The anchor's
            // inverse mass of 0 makes every force on it vanish.
            points.emplace_back(at, 1.0f);
            m_anchors.emplace_back(at, 0.0f);
        }
    }
}

void WarpingGrid::BuildSprings()
{
    springs.clear();
    // Three per point is the upper bound: one to an anchor, one to the left and one to the point
    // below.
    springs.reserve(static_cast<std::size_t>(m_columns * m_rows * 3));
    for (int r = 0; r < m_rows; ++r)
    {
        for (int c = 0; c < m_columns; ++c)
        {
            PointMass& point = Point(c, r);
            PointMass& anchor = m_anchors[static_cast<std::size_t>(c * m_rows + r)];
            // Anchor and point start at the same place, so the target length is 0 and the spring
            // pulls at any displacement. Testing the border first keeps a border point whose row
            // and column divide by 3 from getting a second, weaker anchor spring.
            if (r == 0 || c == 0 || r == m_rows - 1 || c == m_columns - 1)
                springs.emplace_back(anchor, point, kBorderStiffness, kBorderDamping);
            else if (r % 3 == 0 && c % 3 == 0)
                springs.emplace_back(anchor, point, kInnerAnchorStiffness, kInnerAnchorDamping);
            // Linking only to the left and downwards makes one spring for each neighbouring pair.
            // Its target is 0.95 of the spacing, 0.475 for 0.5, so the lattice is slightly taut
            // from the start; on an interior point the opposite pulls cancel out.
            if (c > 0)
                springs.emplace_back(Point(c - 1, r), point, kNeighbourStiffness, kNeighbourDamping);
            if (r > 0)
                springs.emplace_back(Point(c, r - 1), point, kNeighbourStiffness, kNeighbourDamping);
        }
    }
}

void WarpingGrid::BuildRing()
{
    RemoveRing();
    pv::Engine& engine = GetEngine();
    // A negative line count would turn into a huge size in the cast, hence the lower limit of 0.
    m_Renderers.reserve(static_cast<std::size_t>(std::max(0, maxInstantiatedLines)));
    for (int i = 0; i < maxInstantiatedLines; ++i)
    {
        pv::SceneObject* line = engine.Clone(lineTemplate);
        // A failed clone ends the ring early. Drawing goes by the size of m_Renderers, not by
        // maxInstantiatedLines, so a short or empty ring still works.
        if (line == nullptr)
            break;
        line->SetParent(&GetObject(), true);
        m_Renderers.emplace_back(line->GetComponent<pv::SpriteRenderer>());
    }
    m_LineIndex = 0;
    m_linesBehind = false; // a new ring starts switched on
    // The new sprites have not been placed yet; without this, a grid at rest could match the
    // remembered draw and skip placing them.
    m_lastDraw.valid = false;
}

void WarpingGrid::RemoveRing()
{
    for (const pv::Ref<pv::SpriteRenderer>& renderer : m_Renderers)
    {
        if (pv::SpriteRenderer* sprite = renderer.Get())
            sprite->GetObject().Destroy();
    }
    m_Renderers.clear();
    m_LineIndex = 0;
}

void WarpingGrid::DisableGrid()
{
    if (initialised)
        RemoveRing();
    initialised = false;
}

// Only drops the references; unlike RemoveRing it asks for no object to be destroyed.
void WarpingGrid::OnDestroy()
{
    m_Renderers.clear();
}

// ---- forces --------------------------------------------------------------------------------------------

void WarpingGrid::ApplyDirectedForce(const pv::Vector2& force, const pv::Vector2& position, float radius)
{
    if (!IsLive())
        return;
    // Only the signs of the force count: (5, -0.2) becomes (0.08, -0.08), and a point 10 units
    // away receives half of that. Damping is left alone here.
    const pv::Vector2 clamped{SignTimes(force.x, kDirectedStrength), SignTimes(force.y, kDirectedStrength)};
    for (PointMass& point : points)
    {
        const float d = (point.Position - position).Length();
        if (d < radius)
            point.ApplyForce(clamped * (10.0f / (d + 10.0f)));
    }
}

void WarpingGrid::ApplyImplosiveForce(float force, const pv::Vector2& position, float radius)
{
    if (!IsLive())
        return;
    for (PointMass& point : points)
    {
        const float d = (point.Position - position).Length();
        if (d < radius)
        {
            // The offset is not normalised, so the pull is zero at the centre and grows outwards:
            // with force 0.2 a point 4 units away gets 4 x 2 / 104, about 0.077.
            point.ApplyForce((position - point.Position) * (10.0f * force / (d + 100.0f)));
            point.IncreaseDamping(kForceDamping);
        }
    }
}

void WarpingGrid::ApplyExplosiveForce(float force, const pv::Vector2& position, float radius)
{
    if (!IsLive())
        return;
    for (PointMass& point : points)
    {
        const float d = (point.Position - position).Length();
        if (d < radius)
        {
            // Within small radii the divisor is almost constant, so the push is close to force /
            // 100 per unit of distance: force 50 moves a point 2 units away by about 1.
            point.ApplyForce((point.Position - position) * (100.0f * force / (d + 10000.0f)));
            point.IncreaseDamping(kForceDamping);
        }
    }
}

// ---- step ----------------------------------------------------------------------------------------------

void WarpingGrid::OnUpdate()
{
    Step();
}

// Having no render system counts as drawn, so the grid still steps without one.
bool WarpingGrid::IsDrawn() const
{
    return m_render == nullptr || m_render->IsDrawEnabled();
}

void WarpingGrid::Step()
{
    if (!IsLive())
    {
        // Frames that are not drawn (fast simulations) have no use for the line sprites.
        if (!m_linesBehind && initialised && !IsDrawn())
        {
            // Runs once per undrawn stretch, thanks to the flag. A pause in drawn frames does not
            // get here, so the lines stay visible.
            SetLinesEnabled(false);
            m_linesBehind = true;
        }
        return;
    }
    Simulate();
    Draw();
}

void WarpingGrid::SetLinesEnabled(bool enabled)
{
    for (const pv::Ref<pv::SpriteRenderer>& line : m_Renderers)
    {
        if (pv::SpriteRenderer* sprite = line.Get())
            sprite->SetEnabled(enabled);
    }
}

void WarpingGrid::OnEnable()
{
    m_render = GetEngine().GetSystem<pv::RenderSystem>();
    if (m_render != nullptr)
        m_render->AddPreparer(*this);
}

void WarpingGrid::OnDisable()
{
    // Unregisters before the pointer is dropped; afterwards IsDrawn falls back to true.
    if (m_render != nullptr)
        m_render->RemovePreparer(*this);
    m_render = nullptr;
}

void WarpingGrid::PrepareFrame(pv::RenderSystem& system)
{
    (void)system;
    if (!m_linesBehind)
        return;
    m_linesBehind = false;
    SetLinesEnabled(true);
    // Forces Draw to place the lines anew instead of skipping them as unchanged. No simulation
    // happens here, so the points are shown where they stopped.
    m_lastDraw.valid = false;
    if (initialised)
        Draw();
}

void WarpingGrid::Simulate()
{
    if (!IsLive())
        return;
    // All springs read positions and velocities before any point moves, so their order does not
    // favour one side. A force on a resting area becomes velocity in the second loop, and the
    // springs there answer one step later. Anchors are not stepped at all.
    for (const Spring& spring : springs)
        spring.Update();
    for (PointMass& point : points)
        point.Update();
}

// ---- drawing -------------------------------------------------------------------------------------------

void WarpingGrid::Draw()
{
    const pv::Transform& transform = GetTransform();
    const pv::Vector3 origin = transform.GetPosition();
    const pv::Vector3 scale = transform.GetLossyScale();
    m_drawOrigin = {origin.x, origin.y};
    // Local depth that cancels the grid's own: with origin z 5 and scale z 2 it is -2.5, and 5 + 2
    // x -2.5 = 0.
    m_drawDepth = scale.z != 0.0f ? -origin.z / scale.z : 0.0f;
    m_drawRotation = transform.GetRotation();
    // DrawLine divides by these, so a zero scale is replaced by 1.
    m_drawScale = {scale.x != 0.0f ? scale.x : 1.0f, scale.y != 0.0f ? scale.y : 1.0f};

    int lines = 0;
    // The count is needed before anything is placed, and in Smooth mode it changes with the grid's
    // shape. Both passes must produce the same lines in the same order.
    ForEachLine([&lines](const pv::Vector2&, const pv::Vector2&, float) { ++lines; });
    m_linesDrawn = lines;
    if (m_Renderers.empty())
        return;
    const int ring = static_cast<int>(m_Renderers.size());
    // With fewer lines than sprites, some sprites still show lines of earlier frames, so placing
    // goes on and replaces them in turn.
    if (lines >= ring && ShowsTheLastDraw())
    {
        // A grid at rest whose frame fills the ring: every sprite shows a line of the last ring's worth
        // already, and placing them again would only deal the same lines out among the sprites anew (which
        // changes where crossing lines overlap, and so every frame of a still screen). The index moves on as
        // if they had been placed.
        m_LineIndex = (m_LineIndex + lines) % ring;
        return;
    }
    RememberTheDraw();
    // Lines before the last ring's worth are covered again in this frame: they only move the index on.
    const int hidden = std::max(0, lines - ring);
    // A Quick grid of 21 x 21 points has 1482 lines. With 300 sprites 1182 are hidden, which moves
    // the index from 0 to 282; the 300 placed lines bring it round to 282 again, the same as 1482
    // % 300 in the skipping branch above.
    m_LineIndex = (m_LineIndex + hidden) % ring;
    int index = 0;
    ForEachLine(
        [this, &index, hidden](const pv::Vector2& start, const pv::Vector2& end, float thickness)
        {
            if (index++ >= hidden)
                DrawLine(start, end, thickness);
        });
}

template <class Emit>
void WarpingGrid::ForEachLine(Emit&& emit) const
{
    if (drawMethod == DrawMethod::Smooth)
        SmoothDraw(emit);
    else
        QuickDraw(emit);
}

template <class Emit>
void WarpingGrid::QuickDraw(Emit&& emit) const
{
    for (int y = 1; y < m_rows; ++y)
    {
        for (int x = 1; x < m_columns; ++x)
        {
            // Row 0 and column 0 are never drawn: the conditions below start lines at index 1.
            // Rows and columns 1, 4, 7 and so on get the wide lines.
            const pv::Vector2& p = P(x, y);
            if (x > 1)
                emit(P(x - 1, y), p, y % 3 == 1 ? maxLineWidth : minLineWidth);
            if (y > 1)
            {
                emit(P(x, y - 1), p, x % 3 == 1 ? maxLineWidth : minLineWidth);
                if (x > 1)
                    CellCross(x, y, emit);
            }
        }
    }
}

template <class Emit>
void WarpingGrid::SmoothDraw(Emit&& emit) const
{
    for (int y = 1; y < m_rows; ++y)
    {
        for (int x = 1; x < m_columns; ++x)
        {
            const pv::Vector2& p = P(x, y);
            if (x > 1)
            {
                const float thickness = y % 3 == 1 ? maxLineWidth : minLineWidth;
                const pv::Vector2& left = P(x - 1, y);
                const pv::Vector2 m =
                    CatmullRom(P(x - 2, y), left, p, P(std::min(x + 1, m_columns - 1), y), kHorizontalT);
                // A squared distance, so the bend must lie over 1 unit from the middle. On a
                // straight row with spacing 0.5, m is 0.05 from the left end and 0.2 from the
                // middle; 0.04 is below 1 and one line is enough.
                if ((m - Middle(left, p)).LengthSquared() > 1.0f)
                {
                    emit(left, m, thickness);
                    emit(m, p, thickness);
                }
                else
                {
                    emit(left, p, thickness);
                }
            }
            if (y > 1)
            {
                const float thickness = x % 3 == 1 ? maxLineWidth : minLineWidth;
                const pv::Vector2& up = P(x, y - 1);
                const pv::Vector2 m =
                    CatmullRom(P(x, y - 2), up, p, P(x, std::min(y + 1, m_rows - 1)), kVerticalT);
                if ((m - Middle(up, p)).LengthSquared() > 1.0f)
                {
                    emit(up, m, thickness);
                    emit(m, p, thickness);
                }
                else
                {
                    emit(up, p, thickness);
                }
                if (x > 1)
                    CellCross(x, y, emit);
            }
        }
    }
}

// Joins the middles of opposite sides, which splits the cell into four and makes the lattice look
// twice as fine without more points.
template <class Emit>
void WarpingGrid::CellCross(int x, int y, Emit&& emit) const
{
    const pv::Vector2& lowLeft = P(x - 1, y - 1);
    const pv::Vector2& lowRight = P(x, y - 1);
    const pv::Vector2& highLeft = P(x - 1, y);
    const pv::Vector2& highRight = P(x, y);
    emit(Middle(lowLeft, lowRight), Middle(highLeft, highRight), minLineWidth);
    emit(Middle(lowLeft, highLeft), Middle(lowRight, highRight), minLineWidth);
}

// Exact comparison works because resting points have their velocity set to zero and keep identical
// positions. Any new value that affects how lines are placed must be added both here and in
// RememberTheDraw.
bool WarpingGrid::ShowsTheLastDraw() const
{
    const DrawnState& last = m_lastDraw;
    if (!last.valid || last.origin != m_drawOrigin || last.rotation != m_drawRotation ||
        last.scale != m_drawScale || last.depth != m_drawDepth || last.colour != gridColour ||
        last.minWidth != minLineWidth || last.maxWidth != maxLineWidth || last.method != drawMethod ||
        last.positions.size() != points.size())
        return false;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        if (last.positions[i] != points[i].Position)
            return false;
    }
    return true;
}

void WarpingGrid::RememberTheDraw()
{
    DrawnState& last = m_lastDraw;
    last.valid = true;
    last.origin = m_drawOrigin;
    last.rotation = m_drawRotation;
    last.scale = m_drawScale;
    last.depth = m_drawDepth;
    last.colour = gridColour;
    last.minWidth = minLineWidth;
    last.maxWidth = maxLineWidth;
    last.method = drawMethod;
    // Allocates only when the number of points outgrows the earlier storage, so repeated frames
    // reuse the memory.
    last.positions.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        last.positions[i] = points[i].Position;
}

void WarpingGrid::DrawLine(const pv::Vector2& start, const pv::Vector2& end, float thickness)
{
    pv::SpriteRenderer* sprite = m_Renderers[static_cast<std::size_t>(m_LineIndex)].Get();
    // Moves on even when the sprite is gone, to stay in step with the index arithmetic in Draw.
    // The ring must not be empty here, or the remainder would divide by zero; Draw returns before
    // that.
    m_LineIndex = (m_LineIndex + 1) % static_cast<int>(m_Renderers.size());
    if (sprite == nullptr)
        return;
    const pv::Vector2 d = end - start;
    const pv::Vector2 mid = Middle(start, end);
    // The sprite is a child of the grid object: its world placement (at depth 0) to local.
    const pv::Vector2 local = Rotated(mid - m_drawOrigin, -m_drawRotation);
    pv::Transform& transform = sprite->GetTransform();
    // Undoes the parent's placement: offset, rotation, then scale. The angle is relative to the
    // grid, so a vertical line in a grid turned by 30 degrees gets 90 - 30 = 60. The template
    // spans 2 units, hence half the length as x scale.
    transform.SetLocal({local.x / m_drawScale.x, local.y / m_drawScale.y, m_drawDepth},
                       std::atan2(d.y, d.x) * kRadToDeg - m_drawRotation,
                       {d.Length() * 0.5f, thickness, transform.GetLocalScale().z});
    sprite->SetColor(gridColour);
}

} // namespace WarpGrid
