#pragma once
// Bursts of sparks, on the objects that explode (bricks, enemies, the bar, module shots). Every burst goes
// through the scene's one particle system, found or created, whose fixed ring recycles the oldest sparks,
// so a burst allocates nothing. A burst can also push the warping grid outward at its place (scene data:
// bricks and enemies do, the frequent small bursts of lasers and module shots do not).

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Vector2.h"

namespace pv
{
class ParticleSystem;
}

class ExplosionEffect : public pv::Component
{
public:
    /// The colour that asks for a random pastel hue pair.
    static constexpr pv::Color kRandomHue{0.0f, 0.0f, 0.0f, 1.0f};

    /// Scale of the sparks' speeds.
    float speedOffset = 0.01f;
    /// Stretch of a spark along its velocity.
    float lengthMultiplier = 40.0f;
    /// Sparks per burst.
    int numToSpawn = 200;
    /// Outward push on the warping grid at each burst (0: none).
    float gridForce = 0.0f;
    /// Radius of that push, world units.
    float gridRadius = 0.0f;

    /// One burst at the position. (0, 0, 0, 1) gives every spark its own blend of one pastel hue and the
    /// same or the next hue; any other colour (channels clamped to 0..1) is used for every spark. Pushes the
    /// warping grid when gridForce is set.
    void SpawnExplosion(const pv::Vector2& position, const pv::Color& colour) const;

    /// The scene's particle system: the first one found, else a new object "ParticleSystem" with one.
    static pv::ParticleSystem* Particles();
    /// The colour of a hue in sixths of the wheel (0 red .. 5 magenta) at saturation 0.5 and value 1.
    static pv::Color PastelHue(int hue);
    /// The colour with every channel clamped to 0..1.
    static pv::Color Clamped(const pv::Color& colour);

    /// Spark life, ticks of 1/60 s.
    static constexpr float kSparkDuration = 320.0f;
    /// Velocity factor per tick.
    static constexpr float kSparkDamping = 0.94f;
};
