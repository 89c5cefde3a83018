/*
 * Turns one call into an optional push on the warping grid and a ring of sparks flying out in
 * random directions. SpawnExplosion fetches the shared particle system through Particles, picks
 * the colours once per burst, then emits each spark with its own speed and angle. The random
 * numbers come from the engine's shared generator, so adding or removing a draw shifts what its
 * later users get.
 */
#include "client/effects/ExplosionEffect.h"

#include "client/core/CSingletonScene.h"
#include "client/effects/WarpingGrid.h"
#include "engine/core/Engine.h"
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

pv::ParticleSystem* ExplosionEffect::Particles()
{
    if (pv::ParticleSystem* particles = CSingletonScene<pv::ParticleSystem>::Instance())
        return particles;
    // Made here, the sparks still show over the blocks (orders 10-13), lasers (30-31) and beams (40) and
    // under the bar (50).
    pv::ParticleSystem* made = CSingletonScene<pv::ParticleSystem>::newInstance();
    if (made != nullptr)
    {
        made->SetSortingOrder(45);
        made->SetLooksOnly(true);
    }
    return made;
}

pv::Color ExplosionEffect::PastelHue(int hue)
{
    // HSV with s = 0.5, v = 1 at a whole sixth: one channel full, one at 0.5, the third blended.
    constexpr float kLow = 0.5f;
    // The double remainder brings negative hues into 0..5 as well: -1 gives -1 + 6 = 5, magenta.
    switch (((hue % 6) + 6) % 6)
    {
    case 0:
        return {1.0f, kLow, kLow};
    case 1:
        return {1.0f, 1.0f, kLow};
    case 2:
        return {kLow, 1.0f, kLow};
    case 3:
        return {kLow, 1.0f, 1.0f};
    case 4:
        return {kLow, kLow, 1.0f};
    default:
        return {1.0f, kLow, 1.0f};
    }
}

pv::Color ExplosionEffect::Clamped(const pv::Color& colour)
{
    return {std::clamp(colour.r, 0.0f, 1.0f), std::clamp(colour.g, 0.0f, 1.0f),
            std::clamp(colour.b, 0.0f, 1.0f), std::clamp(colour.a, 0.0f, 1.0f)};
}

void ExplosionEffect::SpawnExplosion(const pv::Vector2& position, const pv::Color& colour) const
{
    // Done before the particle system is looked up, so the grid is pushed even when no sparks can
    // be made.
    if (gridForce > 0.0f)
    {
        if (WarpGrid::WarpingGrid* grid = CSingletonScene<WarpGrid::WarpingGrid>::Instance())
            grid->ApplyExplosiveForce(gridForce, position, gridRadius);
    }
    pv::ParticleSystem* particles = Particles();
    if (particles == nullptr)
        return;
    pv::Random& random = GetEngine().GetRandom();
    const int hue1 = random.Range(0, 6);
    // Adds 0 or 1 and wraps, so hue 5 pairs with itself or with 0.
    const int hue2 = (hue1 + random.Range(0, 2)) % 6;
    const pv::Color colour1 = PastelHue(hue1);
    const pv::Color colour2 = PastelHue(hue2);
    // Compared before clamping: a colour that merely clamps to opaque black is still drawn as
    // black, while exact opaque black cannot be asked for.
    const bool randomHue = colour == kRandomHue;
    const pv::Color fixed = Clamped(colour);
    for (int i = 0; i < numToSpawn; ++i)
    {
        const float r = random.Range(1.0f, 10.0f);
        // Crowds the sparks toward the top speed. With speedOffset 0.01, r = 1 gives 0, r = 2
        // gives 0.09 and r = 10 gives 0.162, so few are slow and the burst looks like a shell with
        // a thin centre.
        const float speed = speedOffset * 18.0f * (1.0f - 1.0f / r);
        const float angle = random.Range(0.0f, 2.0f * std::numbers::pi_v<float>);
        const pv::Vector2 velocity{std::cos(angle) * speed, std::sin(angle) * speed};
        const pv::Color tint = randomHue ? pv::Color::Lerp(colour1, colour2, random.Value()) : fixed;
        particles->Emit({.position = position,
                         .velocity = velocity,
                         .tint = tint,
                         .duration = kSparkDuration,
                         .scale = {2.0f, 1.0f},
                         .lengthMultiplier = lengthMultiplier,
                         .damping = kSparkDamping,
                         .removeAtThreshold = true});
    }
}
