#include "engine/physics/ShapeSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace pv
{
namespace
{

// True when any shape of the set holds the point (shapes sit in the body frame; identity transform).
bool Contains(const ShapeSet& set, b2Vec2 point)
{
    const b2Transform identity(b2Vec2_zero, b2Rot(0.0f));
    for (int i = 0; i < set.Count(); ++i)
    {
        if (set.Get(i).TestPoint(identity, point))
        {
            return true;
        }
    }
    return false;
}

struct PointCase
{
    b2Vec2 point;
    bool inside;
};

TEST(ShapeSetTest, HorizontalCapsuleHasRoundEndsAndScales)
{
    // 4 x 1 capsule under scale (2, 1): a 8 x 1 stadium, caps of radius 0.5 centred at x = +-3.5.
    const ShapeSet capsule =
        ShapeSet::Capsule({4.0f, 1.0f}, CapsuleDirection::Horizontal, {0.0f, 0.0f}, {2.0f, 1.0f});
    ASSERT_EQ(capsule.Count(), 3);
    const std::vector<PointCase> cases{
        {{0.0f, 0.45f}, true},    // top edge of the straight part
        {{3.9f, 0.0f}, true},     // tip of the right cap
        {{-3.9f, 0.0f}, true},    // tip of the left cap
        {{3.9f, 0.45f}, false},   // bounding-box corner cut off by the cap
        {{-3.9f, -0.45f}, false}, // the other corner
        {{4.1f, 0.0f}, false},    // beyond the tip
        {{0.0f, 0.6f}, false},    // above the body
    };
    for (const PointCase& c : cases)
    {
        EXPECT_EQ(Contains(capsule, c.point), c.inside) << c.point.x << ", " << c.point.y;
    }
}

TEST(ShapeSetTest, VerticalCapsuleWithOffsetAndShortCapsuleIsACircle)
{
    const ShapeSet vertical =
        ShapeSet::Capsule({1.0f, 3.0f}, CapsuleDirection::Vertical, {1.0f, 0.0f}, {1.0f, 1.0f});
    EXPECT_TRUE(Contains(vertical, {1.0f, 1.45f}));
    EXPECT_FALSE(Contains(vertical, {1.45f, 1.45f}));
    EXPECT_FALSE(Contains(vertical, {0.0f, 0.0f}));

    const ShapeSet round =
        ShapeSet::Capsule({2.0f, 2.0f}, CapsuleDirection::Horizontal, {0.0f, 0.0f}, {1.0f, 1.0f});
    ASSERT_EQ(round.Count(), 1);
    EXPECT_EQ(round.Get(0).GetType(), b2Shape::e_circle);
    EXPECT_FLOAT_EQ(round.Get(0).m_radius, 1.0f);
}

TEST(ShapeSetTest, CircleTakesTheLargerScaleAndBoxFollowsNegativeScale)
{
    const ShapeSet circle = ShapeSet::Circle(0.5f, {1.0f, 0.0f}, {-1.0f, 3.0f});
    ASSERT_EQ(circle.Count(), 1);
    EXPECT_FLOAT_EQ(circle.Get(0).m_radius, 1.5f);
    EXPECT_TRUE(Contains(circle, {-1.0f, 1.4f})); // the offset is mirrored by the negative x scale

    const ShapeSet box = ShapeSet::Box({2.0f, 1.0f}, {1.0f, 0.0f}, {-2.0f, 1.0f});
    EXPECT_TRUE(Contains(box, {-3.9f, 0.0f}));
    EXPECT_FALSE(Contains(box, {0.1f, 0.0f}));
}

TEST(ShapeSetTest, ZeroScaleStaysAValidTinyShape)
{
    // Box2D asserts on zero-area polygons; a bomb blast starts at scale 0 on one axis.
    const ShapeSet box = ShapeSet::Box({1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    ASSERT_EQ(box.Count(), 1);
    b2MassData mass;
    box.Get(0).ComputeMass(&mass, 1.0f);
    EXPECT_GT(mass.mass, 0.0f);
}

TEST(ShapeSetTest, PolygonUsesTheConvexHullAndRejectsDegenerateInput)
{
    // A square with a dent and a collinear point: the hull is the square.
    const std::vector<b2Vec2> dented{{0, 0}, {1, 0}, {2, 0}, {2, 2}, {1, 1.5f}, {0, 2}};
    const ShapeSet hull = ShapeSet::Polygon(dented, {-1.0f, -1.0f}, {1.0f, 1.0f});
    ASSERT_EQ(hull.Count(), 1);
    const auto& polygon = static_cast<const b2PolygonShape&>(hull.Get(0));
    EXPECT_EQ(polygon.m_count, 4);
    EXPECT_TRUE(Contains(hull, {0.0f, 0.9f})); // inside the dent, which the hull fills

    const std::vector<b2Vec2> line{{0, 0}, {1, 0}, {2, 0}};
    EXPECT_EQ(ShapeSet::Polygon(line, {0, 0}, {1, 1}).Count(), 0);
    const std::vector<b2Vec2> triangle{{0, 0}, {1, 0}, {0, 1}};
    EXPECT_EQ(ShapeSet::Polygon(triangle, {0, 0}, {1e-4f, 1e-4f}).Count(), 0);
    const std::vector<b2Vec2> nine(9, b2Vec2(0, 0));
    EXPECT_EQ(ShapeSet::Polygon(nine, {0, 0}, {1, 1}).Count(), 0);
}

} // namespace
} // namespace pv
