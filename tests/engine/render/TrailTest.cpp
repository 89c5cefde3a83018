/*
 * Drags a trail behind an object moving at constant speed and checks its stored points, its blend
 * by age and its drawn pixels. The mover shifts the object once per update and the harness steps
 * the frames, so expected positions follow from frame counts: 60 frames move it 3 units. Point
 * counts follow from the trail time in the same way, at 60 points per second plus one for age 0.
 */
#include "RenderFixture.h"

#include "engine/render/TrailRenderer.h"

namespace pv
{
namespace
{

/// Moves its object along +x by a fixed amount every frame.
class Mover : public Component
{
public:
    explicit Mover(float perFrame) : m_perFrame(perFrame) {}
    void OnUpdate() override { GetTransform().Translate({m_perFrame, 0.0f, 0.0f}); }

private:
    float m_perFrame;
};

class TrailTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        world.AddCamera(10.0f);
        SceneObject& o = world.Engine().CreateObject("laser");
        o.GetTransform().SetPosition({-2.5f, 0.0f, 0.0f});
        o.AddComponent<Mover>(0.05f); // 3 units per second at 60 frames per second
        trail = &o.AddComponent<TrailRenderer>();
        trail->SetTime(0.5f);
        // Below the 0.05 step, so every moving frame adds a point and point counts can be compared
        // with frame counts.
        trail->SetMinVertexDistance(0.01f);
        trail->SetWidth(0.5f, 0.5f);
        trail->SetColors({1, 0, 0, 1}, {0, 0, 1, 0});
        trail->SetBlendMode(BlendMode::Alpha);
        object = &o;
    }

    float HeadX() const { return object->GetTransform().GetPosition().x; }

    test::RenderWorld world;
    SceneObject* object = nullptr;
    TrailRenderer* trail = nullptr;
};

TEST_F(TrailTest, KeepsPointsForItsTimeAndShorteningTheTimeDropsOlderOnes)
{
    world.harness->StepFrames(60);
    // 0.5 s at 60 frames per second: the points of the last 31 frames (ages 0 .. 0.5 s).
    EXPECT_EQ(trail->GetPointCount(), 31);
    // Index 0 is the oldest point and the last index the newest. 31 points span 30 steps of 0.05,
    // or 1.5 units.
    EXPECT_NEAR(trail->GetPoint(0).x, HeadX() - 1.5f, 1e-3f);
    EXPECT_NEAR(trail->GetPoint(trail->GetPointCount() - 1).x, HeadX(), 1e-3f);

    trail->SetTime(0.25f);
    // Shortening takes effect inside SetTime, with no frame stepped: 0.25 s is 15 frames, plus the
    // point of age 0, and 15 steps span 0.75 units.
    EXPECT_EQ(trail->GetPointCount(), 16);
    EXPECT_NEAR(trail->GetPoint(0).x, HeadX() - 0.75f, 1e-3f);
    world.harness->StepFrames(10);
    EXPECT_EQ(trail->GetPointCount(), 16);

    trail->SetTime(1.0f); // longer: the trail grows again from now on
    world.harness->StepFrames(30);
    // Dropped points do not return: 16 + 30 new ones make 46, still below the 61 that a full
    // second would hold.
    EXPECT_EQ(trail->GetPointCount(), 46);
}

TEST_F(TrailTest, ColourAndWidthBlendFromStartToEndOverTheTime)
{
    trail->SetWidth(0.4f, 0.0f);
    struct Case
    {
        float age;
        Color color;
        float width;
    };
    // The trail time is 0.5 s, so age 0.125 is a quarter of the way: red 1 to 0.75, blue 0 to
    // 0.25, width 0.4 to 0.3. Age 2.0 lies past the end and keeps the end values.
    const Case cases[] = {{0.0f, {1, 0, 0, 1}, 0.4f},
                          {0.125f, {0.75f, 0, 0.25f, 0.75f}, 0.3f},
                          {0.5f, {0, 0, 1, 0}, 0.0f},
                          {2.0f, {0, 0, 1, 0}, 0.0f}};
    for (const Case& c : cases)
    {
        const Color got = trail->EvaluateColor(c.age);
        EXPECT_NEAR(got.r, c.color.r, 1e-5f) << c.age;
        EXPECT_NEAR(got.b, c.color.b, 1e-5f) << c.age;
        EXPECT_NEAR(got.a, c.color.a, 1e-5f) << c.age;
        EXPECT_NEAR(trail->EvaluateWidth(c.age), c.width, 1e-5f) << c.age;
    }
    trail->SetColors({1, 1, 0, 1}, {1, 1, 0, 0}); // a level-up recolours the whole trail
    EXPECT_NEAR(trail->EvaluateColor(0.25f).g, 1.0f, 1e-5f);
    EXPECT_NEAR(trail->EvaluateColor(0.25f).a, 0.5f, 1e-5f);
}

TEST_F(TrailTest, DrawnBandFadesFromStartColourAtTheObjectToEndColourBehindIt)
{
    trail->SetTime(1.0f);
    const SurfacePtr frame = world.FrameAfter(60); // head at x = 0.5, tail at x = -2.5 (pixels 265 .. 25)
    ASSERT_NE(frame, nullptr);
    const float headX = HeadX();
    // One world unit is 80 pixels; world x = 0 falls on column 225 and y = 0 on row 400.
    const auto pixelAt = [&](float worldX)
    { return test::RenderWorld::Pixel(*frame, static_cast<int>(225 + worldX * 80), 400); };
    const SDL_Color nearHead = pixelAt(headX - 0.1f);
    const SDL_Color nearTail = pixelAt(headX - 2.4f);
    EXPECT_GT(nearHead.r, 200);
    EXPECT_LT(nearHead.b, 30);
    EXPECT_GT(nearTail.b, nearTail.r);
    // 2.4 units behind is an age of 0.8 s out of 1 s: blue 0.8 times alpha 0.2 gives 0.16, about
    // 41 of 255, and red only about 10.
    EXPECT_LT(nearTail.b, 60); // mostly transparent by then
    // Half the band is 20 pixels, so 30 above its centre line is background.
    const SDL_Color above =
        test::RenderWorld::Pixel(*frame, static_cast<int>(225 + (headX - 0.5f) * 80), 400 - 30);
    EXPECT_EQ(above.r + above.g + above.b, 0) << "the band is 0.5 units (40 pixels) wide";

    // `headX` stays at the old head. The next frame moves the object only 0.05, so a restarted
    // trail cannot reach the sample one unit behind it.
    trail->Clear();
    EXPECT_EQ(trail->GetPointCount(), 0);
    const SurfacePtr cleared = world.FrameAfter(1);
    const SDL_Color after =
        test::RenderWorld::Pixel(*cleared, static_cast<int>(225 + (headX - 1.0f) * 80), 400);
    EXPECT_EQ(after.r + after.g + after.b, 0) << "a cleared trail starts again at the object";
}

TEST_F(TrailTest, FrozenGameClockKeepsTheTrail)
{
    world.harness->StepFrames(30);
    const int count = trail->GetPointCount();
    world.Engine().GetClock().SetTimeScale(0.0f);
    // The mover steps per update, not per unit of time, so a stopped clock would not by itself
    // hold it still; moving on could add points.
    object->GetComponent<Mover>()->SetEnabled(false);
    // 120 frames are two seconds at 60 per second, four times the trail time: points aged by
    // frames instead of the game clock would all be gone.
    world.harness->StepFrames(120);
    EXPECT_EQ(trail->GetPointCount(), count);
}

} // namespace
} // namespace pv
