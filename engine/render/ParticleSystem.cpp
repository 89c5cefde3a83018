/*
 * Simulates sparks in a ring and turns the visible ones into quads in the shared batch. The live
 * particles are the m_count slots from m_start on, wrapping at the end, oldest first. Emit appends
 * behind them, and OnUpdate turns game time into ticks for Advance, which moves, fades and removes
 * particles and works out their bounds in a single pass. Draw relies on the alpha that Emit or
 * Advance stored last. Changes outside Advance mark the bounds unknown, and GetBounds then
 * rebuilds them on demand.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"

#include <algorithm>
#include <cmath>

namespace pv
{

namespace
{
constexpr float kTicksPerSecond = 60.0f;
}

ParticleSystem::ParticleSystem()
{
    SetCapacity(2048);
}

void ParticleSystem::SetCapacity(int particles)
{
    // At least one slot is kept, because the ring positions are remainders of a division by the
    // capacity.
    const int capacity = std::max(1, particles);
    m_particles.assign(static_cast<std::size_t>(capacity), Particle{});
    m_start = 0;
    m_count = 0;
    m_boundsKnown = false;
}

void ParticleSystem::OnCreate()
{
    RenderSystem* system = GetEngine().GetSystem<RenderSystem>();
    m_render = system;
    // A sprite set before creation is kept; "spark" only fills the gap.
    if (m_sprite == nullptr && system != nullptr)
    {
        m_sprite = system->GetSprites().Get("spark");
    }
}

bool ParticleSystem::IsIdle() const
{
    return m_looksOnly && m_render != nullptr && !m_render->IsDrawEnabled();
}

void ParticleSystem::Emit(const ParticleDef& def)
{
    if (IsIdle())
    {
        return;
    }
    const int capacity = GetCapacity();
    if (m_count == capacity)
    {
        // With capacity 4 and m_start = 3, a full ring moves m_start to 0 and m_count to 3, so the
        // new particle lands in slot (0 + 3) % 4 = 3, the one just given up.
        m_start = (m_start + 1) % capacity; // the oldest gives way
        --m_count;
    }
    Particle& p = m_particles[(m_start + m_count) % capacity];
    p.position = def.position;
    p.velocity = def.velocity;
    p.tint = def.tint;
    p.scale = def.scale;
    // AlphaOf divides by the duration, so it must stay above zero.
    p.duration = std::max(def.duration, 1e-3f);
    p.age = 0.0f;
    p.lengthMultiplier = def.lengthMultiplier;
    p.damping = def.damping;
    p.alphaThreshold = def.alphaThreshold;
    p.removeAtThreshold = def.removeAtThreshold;
    // Worked out last because it reads the tint, velocity, age and duration set above; the
    // particle can then be drawn before its first advance.
    p.alpha = AlphaOf(p);
    ++m_count;
    m_boundsKnown = false;
}

Vector2 ParticleSystem::GetPosition(int index) const
{
    return At(index).position;
}

float ParticleSystem::GetAlpha(int index) const
{
    return At(index).alpha;
}

float ParticleSystem::AlphaOf(const Particle& p, float speed) const
{
    const float life = std::max(0.0f, 1.0f - p.age / p.duration);
    // A fade speed of 0 or less turns fading by speed off and avoids the division.
    const float fade = m_fadeSpeed > 0.0f ? std::min(1.0f, speed / m_fadeSpeed) : 1.0f;
    // The smallest factor wins rather than the product. At age 45 of 60, life is 0.25 and a is
    // 0.5, so a fast particle with tint alpha 1 gets an opacity of 0.25.
    const float a = std::min({1.0f, 2.0f * life, fade});
    return std::clamp(p.tint.a, 0.0f, 1.0f) * a * a;
}

void ParticleSystem::Advance(float ticks)
{
    if (ticks <= 0.0f || m_count == 0)
    {
        return;
    }
    // Sparks of one burst share their damping: its power for this step is worked out once.
    float lastDamping = 0.0f;
    float lastFactor = 1.0f;
    // Needed so that a first particle with damping 0 is not taken for a match with the initial
    // lastDamping, which would leave its factor at 1.
    bool haveFactor = false;
    WorldRect positions;
    float reach = 0.0f;
    const std::size_t capacity = m_particles.size();
    std::size_t read = static_cast<std::size_t>(m_start);
    std::size_t write = read;
    int kept = 0;
    for (int i = 0; i < m_count; ++i)
    {
        Particle p = m_particles[read];
        read = read + 1 == capacity ? 0 : read + 1;
        // The whole step uses the velocity from before damping, so one step of 2 ticks moves a
        // damped particle a little further than two steps of 1.
        p.position += p.velocity * ticks;
        if (!haveFactor || p.damping != lastDamping)
        {
            lastDamping = p.damping;
            // The power scales damping to the step length: 0.98 over 2 ticks gives 0.9604.
            lastFactor = std::pow(p.damping, ticks);
            haveFactor = true;
        }
        p.velocity *= lastFactor;
        p.age += ticks;
        const float speed = p.velocity.Length();
        p.alpha = AlphaOf(p, speed);
        const bool over = p.age >= p.duration || (p.removeAtThreshold && p.alpha <= p.alphaThreshold);
        if (!over)
        {
            // Compacts in ring order: the write position never passes the read one.
            m_particles[write] = p;
            write = write + 1 == capacity ? 0 : write + 1;
            ++kept;
            positions.Include(p.position);
            reach = std::max(reach, Reach(p, speed));
        }
    }
    // m_start stays as it is, because the survivors were packed from that slot onwards in their
    // old order.
    m_count = kept;
    m_bounds = BoundsOf(positions, reach);
    m_boundsKnown = true;
}

void ParticleSystem::OnUpdate()
{
    // A frame of 1/30 s advances the particles by 2 ticks.
    Advance(GetEngine().GetClock().GetDeltaTime() * kTicksPerSecond);
}

float ParticleSystem::HalfLength(const Particle& p, float speed) const
{
    return 0.5f * m_size.x * p.scale.x * (1.0f + p.lengthMultiplier * speed);
}

float ParticleSystem::Reach(const Particle& p, float speed) const
{
    // Absolute values keep the reach positive when a scale or the stretch factor is negative.
    return std::max(std::abs(HalfLength(p, speed)), std::abs(0.5f * m_size.y * p.scale.y));
}

WorldRect ParticleSystem::BoundsOf(const WorldRect& positions, float reach) const
{
    // Each spark reaches half its stretched length (or half its width) from its position.
    return positions.Expanded(std::max(reach, std::max(m_size.x, m_size.y)));
}

WorldRect ParticleSystem::GetBounds() const
{
    if (!m_boundsKnown)
    {
        WorldRect positions;
        float reach = 0.0f;
        for (int i = 0; i < m_count; ++i)
        {
            const Particle& p = At(i);
            positions.Include(p.position);
            reach = std::max(reach, Reach(p, p.velocity.Length()));
        }
        m_bounds = BoundsOf(positions, reach);
        m_boundsKnown = true;
    }
    return m_bounds;
}

int ParticleSystem::ShownCount() const
{
    int shown = 0;
    for (int i = 0; i < m_count; ++i)
    {
        shown += At(i).alpha > 0.0f ? 1 : 0;
    }
    return shown;
}

void ParticleSystem::Draw(RenderSystem& system, const CameraView& view)
{
    // The number of quads must be known before reserving, and ShownCount has to use the same alpha
    // test as the loop below, or reserved vertices would be left unfilled or overrun.
    const int shown = m_sprite != nullptr ? ShownCount() : 0;
    if (shown == 0)
    {
        return;
    }
    int w = 0;
    int h = 0;
    SDL_QueryTexture(m_sprite->texture, nullptr, nullptr, &w, &h);
    const SDL_Rect& r = m_sprite->region;
    const float u0 = static_cast<float>(r.x) / w;
    const float v0 = static_cast<float>(r.y) / h;
    const float u1 = static_cast<float>(r.x + r.w) / w;
    const float v1 = static_cast<float>(r.y + r.h) / h;
    SDL_Vertex* v = system.GetBatch().ReserveQuads(m_sprite->texture, m_blend, shown);
    for (int i = 0; i < m_count; ++i)
    {
        const Particle& p = At(i);
        if (p.alpha <= 0.0f)
        {
            continue;
        }
        const float speed = p.velocity.Length();
        // A particle at rest has no direction, so it lies along the x axis and the division by
        // zero is avoided.
        const Vector2 along = speed > 0.0f ? p.velocity / speed : Vector2{1.0f, 0.0f};
        const Vector2 across{-along.y, along.x};
        const Vector2 a = along * HalfLength(p);
        const Vector2 b = across * (0.5f * m_size.y * p.scale.y);
        SDL_Color c = ToSdlColor(p.tint);
        // Replaces the tint's own alpha, which p.alpha already contains.
        c.a = static_cast<Uint8>(std::lround(std::clamp(p.alpha, 0.0f, 1.0f) * 255.0f));
        // The corners run round the quad, as the triangles 0-1-2 and 2-3-0 from ReserveQuads
        // require.
        v[0] = {view.WorldToPixel(p.position - a + b), c, {u0, v0}};
        v[1] = {view.WorldToPixel(p.position + a + b), c, {u1, v0}};
        v[2] = {view.WorldToPixel(p.position + a - b), c, {u1, v1}};
        v[3] = {view.WorldToPixel(p.position - a - b), c, {u0, v1}};
        v += 4;
    }
}

} // namespace pv
