/*
 * Follows sparks through their life: emission into a ring of fixed size, damped movement, fading
 * and removal, and drawing as stretched streaks. Most tests call Advance with a number of ticks
 * and need no frames. The last one steps the engine, to show that the game clock drives the same
 * movement at one tick per frame.
 */
#include "RenderFixture.h"

#include "engine/render/ParticleSystem.h"

namespace pv
{
namespace
{

class ParticleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        world.AddCamera(10.0f);
        particles = &world.Engine().CreateObject("sparks").AddComponent<ParticleSystem>();
    }

    test::RenderWorld world;
    // Points to a component held by an object in the world; set anew for each test.
    ParticleSystem* particles = nullptr;
};

TEST_F(ParticleTest, FullRingReplacesTheOldestParticle)
{
    particles->SetCapacity(3);
    for (int i = 0; i < 5; ++i)
    {
        // The long duration means that only the ring's capacity can remove a particle.
        particles->Emit({.position = {static_cast<float>(i), 0.0f}, .duration = 600.0f});
    }
    ASSERT_EQ(particles->GetCount(), 3);
    // Index 0 is the oldest one left: of x = 0 to 4, the first two were replaced.
    EXPECT_FLOAT_EQ(particles->GetPosition(0).x, 2.0f);
    EXPECT_FLOAT_EQ(particles->GetPosition(2).x, 4.0f);
}

TEST_F(ParticleTest, MovesWithDampedVelocityAndIsRemovedAtItsAlphaThreshold)
{
    particles->SetFadeSpeed(0.002f);
    particles->Emit({.position = {0, 0}, .velocity = {0.1f, 0.0f}, .duration = 320.0f, .damping = 0.94f});
    particles->Advance(1.0f);
    EXPECT_NEAR(particles->GetPosition(0).x, 0.1f, 1e-6f);
    particles->Advance(1.0f);
    // Damping acts after the move, so the first tick covers the full 0.1 and the second 0.1 x 0.94
    // = 0.094.
    EXPECT_NEAR(particles->GetPosition(0).x, 0.1f + 0.094f, 1e-6f);

    // Speed 0.1 x 0.94^n falls below the fade speed after ~63 ticks; the particle then fades out and goes
    // well before its 320-tick life ends.
    float previous = particles->GetAlpha(0);
    // Two ticks have already been run above.
    int ticks = 2;
    while (particles->GetCount() > 0 && ticks < 320)
    {
        particles->Advance(1.0f);
        ++ticks;
        // The last Advance may have removed the particle, and then there is no index 0 to read.
        if (particles->GetCount() > 0)
        {
            EXPECT_LE(particles->GetAlpha(0), previous + 1e-6f);
            previous = particles->GetAlpha(0);
        }
    }
    EXPECT_GT(ticks, 63);
    EXPECT_LT(ticks, 200);
}

TEST_F(ParticleTest, WithoutThresholdRemovalItLastsItsDuration)
{
    particles->Emit({.velocity = {0.0f, 0.0f}, .duration = 10.0f, .removeAtThreshold = false});
    particles->Advance(9.5f);
    EXPECT_EQ(particles->GetCount(), 1);
    // 9.5 + 0.5 reaches the duration of 10 exactly, and reaching it is enough for removal.
    particles->Advance(0.5f);
    EXPECT_EQ(particles->GetCount(), 0);
}

TEST_F(ParticleTest, FollowsTheGameClockAndDrawsStretchedSparks)
{
    particles->Emit({.position = {0, 0},
                     .velocity = {0.02f, 0.0f},
                     .tint = {1, 0, 0, 1},
                     .duration = 600.0f,
                     .lengthMultiplier = 40.0f,
                     .damping = 1.0f});
    const SurfacePtr frame = world.FrameAfter(1); // one tick: at x = 0.02
    EXPECT_NEAR(particles->GetPosition(0).x, 0.02f, 1e-5f);
    // length = 0.03 x (1 + 40 x 0.02) = 0.054 units (4.3 pixels) along x, width 0.05 units (4 pixels).
    int red = 0;
    int other = 0;
    for (int y = 395; y <= 405; ++y)
    {
        for (int x = 220; x <= 232; ++x)
        {
            const SDL_Color c = test::RenderWorld::Pixel(*frame, x, y);
            // Sums brightness instead of counting pixels, so partly covered edges count too. About
            // 4.3 x 4 pixels at full red would give some 4400, which leaves 600 a wide margin.
            red += c.r;
            other += c.g + c.b;
        }
    }
    EXPECT_GT(red, 600) << "a red spark around (0.02, 0)";
    EXPECT_EQ(other, 0);
    EXPECT_EQ(test::RenderWorld::Pixel(*frame, 225 + 12, 400).r, 0) << "nothing 12 pixels ahead";

    // With game time stopped, frames still run but the particle must neither move nor vanish.
    world.Engine().GetClock().SetTimeScale(0.0f);
    world.harness->StepFrames(10);
    EXPECT_NEAR(particles->GetPosition(0).x, 0.02f, 1e-5f);
    EXPECT_TRUE(particles->IsVisible());
}

} // namespace
} // namespace pv
