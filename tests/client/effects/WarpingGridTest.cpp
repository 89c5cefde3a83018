#include "EffectsFixture.h"
#include "client/effects/Demo_Grid.h"
#include "client/effects/WarpingGrid.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/InputInjector.h"

#include <cmath>

namespace effects_test
{
namespace
{

using WarpGrid::DrawMethod;
using WarpGrid::WarpingGrid;

/// A line as the scene gives it: a sprite 2 units long at scale 1, placed at (0, -3).
pv::Template LineRecipe()
{
    return pv::Template("Line",
                        [](pv::SceneObject& root)
                        {
                            root.GetTransform().SetLocalPosition({0.0f, -3.0f, 0.0f});
                            root.AddComponent<pv::SpriteRenderer>().SetSize({2.0f, 1.0f});
                        });
}

class WarpingGridTest : public EffectsTest
{
protected:
    /// A grid of columns x rows points, spacing apart, lower-left corner at origin.
    WarpingGrid& MakeGrid(pv::Vector2 origin, int columns, int rows, float spacing = 1.0f, int ring = 300)
    {
        WarpingGrid& grid = Engine().CreateObject("Grid").AddComponent<WarpingGrid>();
        grid.size = {origin.x, origin.y, spacing * static_cast<float>(columns - 1),
                     spacing * static_cast<float>(rows - 1)};
        grid.spacing = {spacing, spacing};
        grid.minLineWidth = 0.01f;
        grid.maxLineWidth = 0.03f;
        grid.maxInstantiatedLines = ring;
        grid.lineTemplate = LineRecipe();
        return grid;
    }
    static std::vector<pv::Vector2> Positions(const WarpingGrid& grid)
    {
        std::vector<pv::Vector2> out;
        for (const WarpGrid::PointMass& p : grid.points)
            out.push_back(p.Position);
        return out;
    }
    static pv::Vector2 StartOf(const WarpingGrid& grid, int c, int r)
    {
        return {grid.size.x + static_cast<float>(c) * grid.spacing.x,
                grid.size.y + static_cast<float>(r) * grid.spacing.y};
    }
    static int Moved(const WarpingGrid& grid)
    {
        int moved = 0;
        for (int c = 0; c < grid.Columns(); ++c)
            for (int r = 0; r < grid.Rows(); ++r)
                moved += grid.Point(c, r).Position == StartOf(grid, c, r) ? 0 : 1;
        return moved;
    }
    int LineObjects()
    {
        int count = 0;
        Engine().ForEachObject([&count](pv::SceneObject& o)
                               { count += o.GetName() == "Line(Clone)" ? 1 : 0; });
        return count;
    }
};

TEST_F(WarpingGridTest, BuildsTheLatticeWithAnchorsOnTheBorderAndEveryThirdInteriorPoint)
{
    WarpingGrid& grid = MakeGrid({20.0f, 20.0f}, 8, 7);
    grid.size.width += 0.5f; // the whole part counts: still 8 columns
    grid.CreateGrid();
    ASSERT_EQ(grid.Columns(), 8);
    ASSERT_EQ(grid.Rows(), 7);
    int border = 0, inner = 0, neighbour = 0;
    for (const WarpGrid::Spring& s : grid.springs)
    {
        if (s.End1->InverseMass == 0.0f)
        {
            EXPECT_EQ(s.TargetLength, 0.0f);
            if (s.Stiffness == 0.1f && s.Damping == 0.1f)
                ++border;
            else if (s.Stiffness == 0.002f && s.Damping == 0.02f)
                ++inner;
        }
        else if (s.Stiffness == 0.28f && s.Damping == 0.06f)
        {
            EXPECT_FLOAT_EQ(s.TargetLength, 0.95f);
            ++neighbour;
        }
    }
    EXPECT_EQ(border, 2 * 8 + 2 * 7 - 4);
    EXPECT_EQ(inner, 2 * 1); // interior points with c and r multiples of 3: (3, 3), (6, 3)
    EXPECT_EQ(neighbour, 7 * 7 + 8 * 6);
    EXPECT_EQ(grid.springs.size(), static_cast<std::size_t>(border + inner + neighbour));
}

TEST_F(WarpingGridTest, GridAwayFromTheCreationPulseStaysExactlyAtRest)
{
    WarpingGrid& grid = MakeGrid({10.0f, 10.0f}, 12, 12);
    grid.CreateGrid();
    const std::vector<pv::Vector2> start = Positions(grid);
    Engine().GetClock().SetTimeScale(0.15f);
    harness->StepFrames(120);
    EXPECT_EQ(Positions(grid), start);
    for (const WarpGrid::PointMass& p : grid.points)
        EXPECT_EQ(p.Velocity, (pv::Vector2{}));
}

TEST_F(WarpingGridTest, CreationPulseMovesOnlyPointsWithinFiveUnitsUntilSpringsCarryIt)
{
    WarpingGrid& grid = MakeGrid({-8.0f, -8.0f}, 17, 17);
    grid.CreateGrid();
    harness->StepFrames(1);
    for (int c = 0; c < grid.Columns(); ++c)
    {
        for (int r = 0; r < grid.Rows(); ++r)
        {
            const pv::Vector2 start = StartOf(grid, c, r);
            const bool inside = start.Length() < 5.0f;
            EXPECT_EQ(grid.Point(c, r).Position != start, inside && start != pv::Vector2{}) << c << ", " << r;
        }
    }
    // The centre point feels no pull (it sits at the force's position); its neighbours carry the wave out.
    const int movedFirst = Moved(grid);
    harness->StepFrames(10);
    EXPECT_GT(Moved(grid), movedFirst);
    EXPECT_NE(grid.Point(14, 8).Position, StartOf(grid, 14, 8)); // 6 units out
}

TEST_F(WarpingGridTest, RipplesOfAPushDieDown)
{
    WarpingGrid& grid = MakeGrid({10.0f, 10.0f}, 10, 10, 0.5f);
    grid.CreateGrid();
    const std::vector<pv::Vector2> start = Positions(grid);
    grid.ApplyExplosiveForce(40.0f, {12.2f, 12.2f}, 3.0f);
    auto fastest = [&grid]
    {
        float top = 0.0f;
        for (const WarpGrid::PointMass& p : grid.points)
            top = std::max(top, p.Velocity.Length());
        return top;
    };
    harness->StepFrames(1);
    const float peak = fastest();
    EXPECT_GT(peak, 0.2f);
    harness->StepFrames(600);
    // Springs at rest on one end still pull the other, so a faint shimmer stays; the push itself is gone.
    EXPECT_LT(fastest(), 0.05f * peak);
    for (std::size_t i = 0; i < start.size(); ++i)
        EXPECT_LT((grid.points[i].Position - start[i]).Length(), 0.1f) << i;
}

TEST_F(WarpingGridTest, DirectedForceKeepsOnlyTheSignOfEachComponent)
{
    struct Case
    {
        pv::Vector2 force;
        pv::Vector2 expectedPush; // on the point at the force's position after one step, before damping
    };
    const Case cases[] = {
        {{0.0f, 10.0f}, {0.0f, 0.08f}},
        {{0.0f, 0.001f}, {0.0f, 0.08f}},
        {{0.0f, 0.0f}, {0.0f, 0.0f}},
        {{-3.0f, 7.0f}, {-0.08f, 0.08f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.force.x << ", " << c.force.y);
        WarpingGrid& grid = MakeGrid({10.0f, 10.0f}, 7, 7);
        grid.CreateGrid();
        const pv::Vector2 at = StartOf(grid, 3, 3);
        grid.ApplyDirectedForce(c.force, at, 1.5f);
        harness->StepFrames(1);
        const pv::Vector2 moved = grid.Point(3, 3).Position - at;
        EXPECT_NEAR(moved.x, c.expectedPush.x, 1e-6f);
        EXPECT_NEAR(moved.y, c.expectedPush.y, 1e-6f);
        // A neighbour 1 unit away gets 10 / 11 of it.
        const pv::Vector2 side = grid.Point(4, 3).Position - StartOf(grid, 4, 3);
        EXPECT_NEAR(side.y, c.expectedPush.y * 10.0f / 11.0f, 1e-6f);
        grid.GetObject().Destroy();
        harness->StepFrames(1);
    }
}

TEST_F(WarpingGridTest, PointExactlyAtTheRadiusIsUntouched)
{
    WarpingGrid& grid = MakeGrid({10.0f, 10.0f}, 7, 7);
    grid.CreateGrid();
    const pv::Vector2 at = StartOf(grid, 3, 3);
    grid.ApplyExplosiveForce(50.0f, at + pv::Vector2{0.5f, 0.0f}, 0.5f); // (3, 3) and (4, 3) exactly at 0.5
    grid.ApplyImplosiveForce(50.0f, StartOf(grid, 3, 4), 1.0f);          // its four neighbours exactly at 1
    grid.ApplyDirectedForce({1.0f, 1.0f}, StartOf(grid, 2, 3), 1.0f);    // likewise
    for (int c = 0; c < grid.Columns(); ++c)
    {
        for (int r = 0; r < grid.Rows(); ++r)
        {
            const WarpGrid::PointMass& p = grid.Point(c, r);
            // Only the points at the centres are inside: the directed push's centre gets pushed, the
            // implosion's centre (d = 0, no pull) only gets damped.
            EXPECT_EQ(p.acceleration != pv::Vector2{}, c == 2 && r == 3) << c << ", " << r;
            EXPECT_EQ(p.damping != 0.98f, c == 3 && r == 4) << c << ", " << r;
        }
    }
}

TEST_F(WarpingGridTest, NothingMovesBeforeCreateAfterDisableOrWhilePaused)
{
    WarpingGrid& grid = MakeGrid({10.0f, 10.0f}, 7, 7);
    const pv::Vector2 centre{13.0f, 13.0f};
    grid.ApplyExplosiveForce(50.0f, centre, 3.0f);
    harness->StepFrames(2);
    EXPECT_TRUE(grid.points.empty());

    grid.CreateGrid();
    bool paused = true;
    WarpingGrid::PAUSE_STATUS = [&paused] { return paused; };
    grid.ApplyExplosiveForce(50.0f, centre, 3.0f);
    grid.ApplyImplosiveForce(50.0f, centre, 3.0f);
    grid.ApplyDirectedForce({0.0f, 1.0f}, centre, 3.0f);
    for (const WarpGrid::PointMass& p : grid.points)
        EXPECT_EQ(p.acceleration, (pv::Vector2{}));

    // Paused mid-ripple: frozen, velocities kept, then it goes on.
    paused = false;
    grid.ApplyExplosiveForce(50.0f, centre, 3.0f);
    harness->StepFrames(2);
    paused = true;
    const std::vector<pv::Vector2> frozen = Positions(grid);
    harness->StepFrames(30);
    EXPECT_EQ(Positions(grid), frozen);
    paused = false;
    harness->StepFrames(1);
    EXPECT_NE(Positions(grid), frozen);

    grid.DisableGrid();
    const std::vector<pv::Vector2> disabled = Positions(grid);
    grid.ApplyExplosiveForce(50.0f, centre, 3.0f);
    harness->StepFrames(30);
    EXPECT_EQ(Positions(grid), disabled);
    WarpingGrid::PAUSE_STATUS = {};
}

TEST_F(WarpingGridTest, RebuildsReplaceTheRingAndDisableThenCreateRemovesNoSpriteTwice)
{
    WarpingGrid& grid = MakeGrid({10.0f, 10.0f}, 5, 5, 1.0f, 50);
    grid.CreateGrid();
    harness->StepFrames(1);
    EXPECT_EQ(LineObjects(), 50);
    grid.CreateGrid(); // a rebuild
    harness->StepFrames(1);
    EXPECT_EQ(LineObjects(), 50);
    grid.DisableGrid();
    grid.CreateGrid(); // same frame: the disabled ring is gone from the list already
    harness->StepFrames(1);
    EXPECT_EQ(LineObjects(), 50);
    for (const auto& renderer : grid.m_Renderers)
        EXPECT_TRUE(renderer.IsValid());
    grid.DisableGrid();
    grid.DisableGrid();
    harness->StepFrames(1);
    EXPECT_EQ(LineObjects(), 0);
}

TEST_F(WarpingGridTest, QuickDrawPlacesTheRingRoundAndRoundAndLeavesUnusedSpritesShifted)
{
    // 5 x 4 points: 3 x 3 rows and columns drawn, (rows-1)(cols-2) + (rows-2)(cols-1) + 2(rows-2)(cols-2)
    // = 9 + 8 + 12 = 29 lines a frame.
    WarpingGrid& grid = MakeGrid({10.0f, 10.0f}, 5, 4, 1.0f, 40);
    grid.CreateGrid();
    const pv::SpriteRenderer* unused = grid.m_Renderers[39].Get();
    EXPECT_EQ(unused->GetTransform().GetPosition(), (pv::Vector3{-10.0f, -3.0f, 0.0f}));
    harness->StepFrames(1);
    EXPECT_EQ(grid.GetLinesDrawn(), 29);
    EXPECT_EQ(grid.m_LineIndex, 29);
    EXPECT_EQ(unused->GetTransform().GetPosition(), (pv::Vector3{-10.0f, -3.0f, 0.0f}));
    // The first line: row 1 from column 1 to 2, every third line (y mod 3 = 1) thick.
    const pv::Transform& first = grid.m_Renderers[0]->GetTransform();
    EXPECT_EQ(first.GetPosition(), (pv::Vector3{11.5f, 11.0f, 0.0f}));
    EXPECT_EQ(first.GetRotation(), 0.0f);
    EXPECT_EQ(first.GetLocalScale(), (pv::Vector3{0.5f, 0.03f, 1.0f}));
    // Row 1 ends after three lines; then column 1 from row 1 up to row 2, thick (x mod 3 = 1), turned a
    // quarter; then row 2's first line and column 2's vertical, both thin, and the cell's cross.
    const pv::Transform& column1 = grid.m_Renderers[3]->GetTransform();
    EXPECT_EQ(column1.GetPosition(), (pv::Vector3{11.0f, 11.5f, 0.0f}));
    EXPECT_NEAR(column1.GetRotation(), 90.0f, 1e-4f);
    EXPECT_EQ(column1.GetLocalScale(), (pv::Vector3{0.5f, 0.03f, 1.0f}));
    EXPECT_EQ(grid.m_Renderers[4]->GetTransform().GetLocalScale().y, 0.01f);
    const pv::Transform& column2 = grid.m_Renderers[5]->GetTransform();
    EXPECT_EQ(column2.GetPosition(), (pv::Vector3{12.0f, 11.5f, 0.0f}));
    EXPECT_EQ(column2.GetLocalScale().y, 0.01f);
    const pv::Transform& crossUp = grid.m_Renderers[6]->GetTransform();
    EXPECT_EQ(crossUp.GetPosition(), (pv::Vector3{11.5f, 11.5f, 0.0f}));
    EXPECT_NEAR(crossUp.GetRotation(), 90.0f, 1e-4f);
    const pv::Transform& crossAcross = grid.m_Renderers[7]->GetTransform();
    EXPECT_EQ(crossAcross.GetPosition(), (pv::Vector3{11.5f, 11.5f, 0.0f}));
    EXPECT_EQ(crossAcross.GetRotation(), 0.0f);
    EXPECT_EQ(grid.m_Renderers[2]->GetColor(), grid.gridColour);
    // The index runs on: the next frame starts at 29 and wraps past 40.
    harness->StepFrames(1);
    EXPECT_EQ(grid.m_LineIndex, 58 % 40);
}

TEST_F(WarpingGridTest, RingSmallerThanTheFrameShowsTheLastLinesAsIfEveryLineWasPlaced)
{
    // Two grids on the same lattice and pushes: one ring holds a whole frame's lines, the other 10, so each
    // of its sprites must end the frame showing the last line that came round to it.
    for (const DrawMethod method : {DrawMethod::Quick, DrawMethod::Smooth})
    {
        WarpingGrid& big = MakeGrid({10.0f, 10.0f}, 5, 4, 3.0f, 100);
        WarpingGrid& small = MakeGrid({10.0f, 10.0f}, 5, 4, 3.0f, 10);
        for (WarpingGrid* grid : {&big, &small})
        {
            grid->drawMethod = method;
            grid->CreateGrid();
            grid->ApplyExplosiveForce(400.0f, {16.0f, 14.0f}, 8.0f);
        }
        harness->StepFrames(2);
        const int bigStart = big.m_LineIndex;
        const int smallStart = small.m_LineIndex;
        harness->StepFrames(1);
        const int lines = big.GetLinesDrawn();
        ASSERT_EQ(small.GetLinesDrawn(), lines);
        ASSERT_GT(lines, 20);
        ASSERT_LE(lines, 100);
        EXPECT_EQ(small.m_LineIndex, (smallStart + lines) % 10);
        for (int k = 0; k < 10; ++k)
        {
            int last = lines - 1;
            while ((smallStart + last) % 10 != k)
                --last;
            const pv::Transform& shown = small.m_Renderers[static_cast<std::size_t>(k)]->GetTransform();
            const pv::Transform& expected =
                big.m_Renderers[static_cast<std::size_t>((bigStart + last) % 100)]->GetTransform();
            EXPECT_EQ(shown.GetPosition(), expected.GetPosition()) << k;
            EXPECT_EQ(shown.GetRotation(), expected.GetRotation()) << k;
            EXPECT_EQ(shown.GetLocalScale(), expected.GetLocalScale()) << k;
        }
        big.GetObject().Destroy();
        small.GetObject().Destroy();
        harness->StepFrames(1);
    }
}

TEST_F(WarpingGridTest, SmoothDrawSplitsLongVerticalsIntoALineAndAnEmptyOneAndBendsOnlyFarSplinePoints)
{
    struct Case
    {
        float spacing;
        int expectedLines;
    };
    // 5 x 4 points. Verticals (8) are longer than 2 units at spacing 3 and become two lines each; the
    // horizontals' spline point lies 0.4 x spacing from the middle, beyond 1 unit only at spacing 3.
    const Case cases[] = {{1.0f, 29}, {2.0f, 29}, {3.0f, 29 + 8 + 9}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.spacing);
        WarpingGrid& grid = MakeGrid({10.0f, 10.0f}, 5, 4, c.spacing, 100);
        grid.drawMethod = DrawMethod::Smooth;
        grid.CreateGrid();
        harness->StepFrames(1);
        EXPECT_EQ(grid.GetLinesDrawn(), c.expectedLines);
        if (c.spacing == 3.0f)
        {
            // Row 1, columns 1 to 2: bent at the spline point at t = 0.1 of a straight row, 0.3 units along.
            EXPECT_NEAR(grid.m_Renderers[0]->GetTransform().GetLocalScale().x, 0.15f, 1e-5f);
            EXPECT_NEAR(grid.m_Renderers[1]->GetTransform().GetLocalScale().x, 1.35f, 1e-5f);
            // Column 1, rows 1 to 2 (after row 1's six lines): the whole segment, then an empty line.
            const pv::Transform& whole = grid.m_Renderers[6]->GetTransform();
            EXPECT_NEAR(whole.GetLocalScale().x, 1.5f, 1e-5f);
            EXPECT_EQ(whole.GetPosition(), (pv::Vector3{13.0f, 14.5f, 0.0f}));
            const pv::Transform& empty = grid.m_Renderers[7]->GetTransform();
            EXPECT_EQ(empty.GetLocalScale().x, 0.0f);
            EXPECT_EQ(empty.GetPosition(), (pv::Vector3{13.0f, 16.0f, 0.0f}));
        }
        grid.GetObject().Destroy();
        harness->StepFrames(1);
    }
}

TEST_F(WarpingGridTest, ReleaseOfThePointerPushesTheGridAlsoInAFrameWithoutPhysicsStep)
{
    pv::SceneObject& cameraObject = Engine().CreateObject("Main Camera");
    cameraObject.AddComponent<pv::Camera>();
    WarpingGrid& grid = MakeGrid({-1.0f, -1.0f}, 3, 3);
    grid.CreateGrid();
    harness->StepFrames(400); // the creation pulse dies away
    for (const WarpGrid::PointMass& p : grid.points)
        ASSERT_EQ(p.Velocity, (pv::Vector2{}));
    auto& demo = Engine().CreateObject("Demo").AddComponent<WarpGrid::Demo_Grid>();
    demo.grid = &grid;

    // Slow motion: 0.15 x 1/60 s a frame, a physics step only every eighth frame or so.
    Engine().GetClock().SetTimeScale(0.15f);
    harness->StepUntil([this] { return Engine().GetClock().GetPhysicsAlpha() < 0.3f; });
    const pv::Vector2 centre = grid.Point(1, 1).Position;
    pv::InputInjector input(*harness);
    input.TouchDown({225.0f, 400.0f}); // the screen centre: world (0, 0)
    harness->StepFrames(1);
    input.TouchUp({225.0f, 400.0f});
    const std::int64_t steps = Engine().GetClock().GetPhysicsStepCount();
    harness->StepFrames(1);
    ASSERT_EQ(Engine().GetClock().GetPhysicsStepCount(), steps); // that frame ran no physics step
    harness->StepFrames(1);
    EXPECT_GT(grid.Point(1, 1).Position.y, centre.y);
    EXPECT_EQ(grid.Point(1, 1).Position.x, centre.x);
}

} // namespace
} // namespace effects_test
