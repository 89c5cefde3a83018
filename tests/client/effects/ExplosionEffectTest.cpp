#include "EffectsFixture.h"
#include "client/effects/ExplosionEffect.h"
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace effects_test
{
namespace
{

class ExplosionEffectTest : public EffectsTest
{
protected:
    ExplosionEffect& effect = Engine().CreateObject("Brick").AddComponent<ExplosionEffect>();
};

bool SameColour(const pv::Color& a, const pv::Color& b)
{
    return std::abs(a.r - b.r) < 1e-5f && std::abs(a.g - b.g) < 1e-5f && std::abs(a.b - b.b) < 1e-5f &&
           std::abs(a.a - b.a) < 1e-5f;
}

TEST_F(ExplosionEffectTest, RandomHueBurstBlendsOnePastelHueWithTheSameOrNextOne)
{
    // Over many bursts: each spark lies between two pastel hues h and h or h + 1; within a burst all sparks
    // share the pair, so at most one channel varies and the others sit at 1 and 0.5.
    for (int burst = 0; burst < 40; ++burst)
    {
        pv::ParticleSystem* particles = ExplosionEffect::Particles();
        ASSERT_NE(particles, nullptr);
        particles->Clear();
        effect.SpawnExplosion({1.0f, 2.0f}, ExplosionEffect::kRandomHue);
        ASSERT_EQ(particles->GetCount(), 200);
        const pv::Color first = particles->GetTint(0);
        bool channelVaries[3] = {false, false, false};
        for (int i = 0; i < particles->GetCount(); ++i)
        {
            const pv::Color t = particles->GetTint(i);
            EXPECT_FLOAT_EQ(std::max({t.r, t.g, t.b}), 1.0f);
            EXPECT_FLOAT_EQ(std::min({t.r, t.g, t.b}), 0.5f);
            EXPECT_EQ(t.a, 1.0f);
            channelVaries[0] = channelVaries[0] || t.r != first.r;
            channelVaries[1] = channelVaries[1] || t.g != first.g;
            channelVaries[2] = channelVaries[2] || t.b != first.b;
            EXPECT_EQ(particles->GetPosition(i), (pv::Vector2{1.0f, 2.0f}));
        }
        EXPECT_LE(channelVaries[0] + channelVaries[1] + channelVaries[2], 1);
    }
}

TEST_F(ExplosionEffectTest, GivenColourIsUsedForEverySparkClampedToOne)
{
    struct Case
    {
        pv::Color given, expected;
    };
    const Case cases[] = {
        {{0.75f, 0.59f, 1.0f, 1.0f}, {0.75f, 0.59f, 1.0f, 1.0f}}, // a level-5 laser
        {{0.0f, 255.0f, 255.0f, 1.0f}, {0.0f, 1.0f, 1.0f, 1.0f}}, // a module shot
        {{0.0f, 0.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 0.0f, 0.5f}},     // black but not opaque: not the random hue
    };
    for (const Case& c : cases)
    {
        pv::ParticleSystem* particles = ExplosionEffect::Particles();
        particles->Clear();
        effect.SpawnExplosion({0.0f, 0.0f}, c.given);
        ASSERT_EQ(particles->GetCount(), 200);
        for (int i = 0; i < particles->GetCount(); ++i)
            ASSERT_TRUE(SameColour(particles->GetTint(i), c.expected)) << i;
    }
}

TEST_F(ExplosionEffectTest, SparksFlyOutWithMostNearTheTopSpeedAndShareTheSceneParticleSystem)
{
    effect.SpawnExplosion({0.0f, 0.0f}, ExplosionEffect::kRandomHue);
    auto& other = Engine().CreateObject("Enemy").AddComponent<ExplosionEffect>();
    other.numToSpawn = 10;
    other.SpawnExplosion({0.0f, 0.0f}, ExplosionEffect::kRandomHue);
    std::vector<pv::ParticleSystem*> systems;
    Engine().FindObjectsOfType(systems);
    ASSERT_EQ(systems.size(), 1u);
    pv::ParticleSystem& particles = *systems[0];
    ASSERT_EQ(particles.GetCount(), 210);

    // One tick moves a spark by its velocity: at most 0.01 x 18 x 0.9; a spark is faster than
    // 0.01 x 18 x 0.8 when it drew r > 5, which 5 in 9 do.
    particles.Advance(1.0f);
    const float top = 0.01f * 18.0f * 0.9f;
    int fast = 0;
    float sumX = 0.0f, sumY = 0.0f;
    for (int i = 0; i < particles.GetCount(); ++i)
    {
        const pv::Vector2 p = particles.GetPosition(i);
        EXPECT_LE(p.Length(), top + 1e-5f);
        fast += p.Length() > 0.01f * 18.0f * 0.8f ? 1 : 0;
        sumX += p.x;
        sumY += p.y;
    }
    EXPECT_GT(fast, 84);
    EXPECT_LT(std::abs(sumX / 210.0f), 0.03f); // directions spread all around
    EXPECT_LT(std::abs(sumY / 210.0f), 0.03f);
}

TEST_F(ExplosionEffectTest, PastelHuesFollowTheColourWheelInSixths)
{
    const pv::Color expected[6] = {{1, 0.5f, 0.5f}, {1, 1, 0.5f},    {0.5f, 1, 0.5f},
                                   {0.5f, 1, 1},    {0.5f, 0.5f, 1}, {1, 0.5f, 1}};
    for (int hue = 0; hue < 6; ++hue)
        EXPECT_EQ(ExplosionEffect::PastelHue(hue), expected[hue]) << hue;
}

TEST_F(ExplosionEffectTest, SparksWithoutASceneSystemShowOverTheFieldAndUnderTheBar)
{
    // No scene made a particle system here, so the effect makes its own: its sparks must not hide under the
    // blocks (orders 10-13), lasers (30-31) or beams (40), nor cover the bar (50).
    ASSERT_EQ(Engine().FindObjectOfType<pv::ParticleSystem>(), nullptr);
    const pv::ParticleSystem* particles = ExplosionEffect::Particles();
    ASSERT_NE(particles, nullptr);
    EXPECT_GT(particles->GetSortingOrder(), 40);
    EXPECT_LT(particles->GetSortingOrder(), 50);
}

} // namespace
} // namespace effects_test
