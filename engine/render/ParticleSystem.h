#pragma once
// Sparks in a fixed-capacity ring. Emit() places one particle; when the ring is full the oldest particle
// gives way. Time is counted in ticks of 1/60 s of game time, so a duration of 60 lasts one second and a
// velocity is world units per tick; at time scale 0 particles stand still.
//
// Each tick a particle moves by its velocity, its velocity is multiplied by its damping and its age grows.
// Its opacity is tint alpha x min(1, 2 x remaining life) x min(1, speed / fadeSpeed), squared so it fades
// softly. A particle is removed when its life is over, or (with removeAtThreshold) once its opacity falls to
// its alpha threshold. It is drawn as a quad turned along its velocity: length = size.x x scale.x x
// (1 + lengthMultiplier x speed), width = size.y x scale.y. Every live particle goes into the render system's
// GeometryBatch, so the whole ring is one SDL_RenderGeometry call; no step allocates.
//
// Sparks that are only looks (SetLooksOnly) are neither made nor moved while the render system does not
// draw (a fast simulation without drawing has no use for them); the system then stays empty.

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/render/Renderer.h"

#include <SDL2/SDL.h>

#include <string_view>
#include <vector>

namespace pv
{

struct Sprite;

/// One particle to emit.
struct ParticleDef
{
    Vector2 position{};            ///< world units
    Vector2 velocity{};            ///< world units per tick
    Color tint = Color::White();   ///< colour and starting opacity
    float duration = 60.0f;        ///< life in ticks (1/60 s of game time)
    Vector2 scale{1.0f, 1.0f};     ///< multiplies the system's particle size
    float lengthMultiplier = 0.0f; ///< stretch along the velocity per unit of speed
    float damping = 0.98f;         ///< velocity factor per tick
    float alphaThreshold = 0.01f;  ///< opacity at or below which the particle is removed
    bool removeAtThreshold = true; ///< remove once the opacity reaches the threshold
};

/// A ring of particles drawn in the world (see the file comment).
class ParticleSystem : public Renderer
{
public:
    ParticleSystem();

    /// Ring size (2048 by default). Changing it drops every particle (and allocates once).
    void SetCapacity(int particles);
    int GetCapacity() const { return static_cast<int>(m_particles.size()); }
    /// Size of a particle at scale (1, 1) before stretching, world units ((0.03, 0.05) by default).
    void SetParticleSize(Vector2 size)
    {
        m_size = size;
        m_boundsKnown = false;
    }
    /// Speed (world units per tick) below which particles start to fade (0.002 by default).
    void SetFadeSpeed(float speed) { m_fadeSpeed = speed; }
    /// Sprite each particle is drawn with ("spark" by default).
    void SetSprite(const Sprite* sprite) { m_sprite = sprite; }
    /// Blending (additive by default).
    void SetBlendMode(BlendMode mode) { m_blend = mode; }
    /// True: the sparks are only looks, left out while frames are not drawn (false by default).
    void SetLooksOnly(bool looksOnly) { m_looksOnly = looksOnly; }

    /// Adds one particle.
    void Emit(const ParticleDef& def);
    /// Removes every particle.
    void Clear()
    {
        m_count = 0;
        m_boundsKnown = false;
    }
    /// Live particles.
    int GetCount() const { return m_count; }
    /// Position of live particle i (0 = oldest).
    Vector2 GetPosition(int index) const;
    /// Current opacity of live particle i.
    float GetAlpha(int index) const;
    /// Tint live particle i was emitted with.
    Color GetTint(int index) const { return At(index).tint; }

    /// Advances every particle by `ticks` (fractions allowed) and removes the finished ones.
    void Advance(float ticks);

    void OnCreate() override;
    void OnUpdate() override;
    WorldRect GetBounds() const override;
    void Draw(RenderSystem& system, const CameraView& view) override;
    bool DrawsIntoBatch() const override { return true; }

private:
    struct Particle
    {
        Vector2 position;
        Vector2 velocity;
        Color tint;
        Vector2 scale;
        float duration = 1.0f;
        float age = 0.0f;
        float lengthMultiplier = 0.0f;
        float damping = 1.0f;
        float alphaThreshold = 0.0f;
        bool removeAtThreshold = true;
        float alpha = 1.0f; // opacity as of the last advance
    };

    Particle& At(int index) { return m_particles[(m_start + index) % m_particles.size()]; }
    const Particle& At(int index) const { return m_particles[(m_start + index) % m_particles.size()]; }
    /// True while the sparks are left out (looks only, frames not drawn).
    bool IsIdle() const;
    float AlphaOf(const Particle& p) const { return AlphaOf(p, p.velocity.Length()); }
    /// The same for a particle moving at `speed` (its velocity's length).
    float AlphaOf(const Particle& p, float speed) const;
    /// Half the stretched length of a particle, world units.
    float HalfLength(const Particle& p) const { return HalfLength(p, p.velocity.Length()); }
    float HalfLength(const Particle& p, float speed) const;
    /// How far from its position a particle reaches (half its stretched length, or half its width).
    float Reach(const Particle& p, float speed) const;
    /// Bounds of the particles' positions and their largest reach (the empty rectangle for none).
    WorldRect BoundsOf(const WorldRect& positions, float reach) const;
    /// Live particles with an opacity above 0.
    int ShownCount() const;

    std::vector<Particle> m_particles; // ring
    int m_start = 0;
    int m_count = 0;
    Vector2 m_size{0.03f, 0.05f};
    float m_fadeSpeed = 0.002f;
    const Sprite* m_sprite = nullptr;
    BlendMode m_blend = BlendMode::Additive;
    bool m_looksOnly = false;
    const RenderSystem* m_render = nullptr; // from creation; systems outlive components
    // GetBounds as of the last change of the particles (an advance works it out on the way).
    mutable WorldRect m_bounds;
    mutable bool m_boundsKnown = false;
};

} // namespace pv
