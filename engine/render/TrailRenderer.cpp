/*
 * Records where an object has been and builds a band of triangles from it. Each frame PrepareDraw
 * must run before Draw: it drops expired points, stores the current position as the head and
 * records it when it is far enough along. Draw then joins the ring's points and the head into one
 * strip, with width and colour taken from each point's age. OnEnable and Clear empty the trail and
 * unset the head, so nothing is drawn until the next PrepareDraw.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderSystem.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace pv
{

TrailRenderer::TrailRenderer()
{
    SetCapacity(256);
}

void TrailRenderer::SetCapacity(int points)
{
    // A band needs two points, and the ring arithmetic takes remainders by the size, which must
    // not be zero.
    const int capacity = std::max(2, points);
    m_points.assign(static_cast<std::size_t>(capacity), Point{});
    m_start = 0;
    m_count = 0;
}

void TrailRenderer::SetTime(float seconds)
{
    m_time = std::max(0.0f, seconds);
    if (m_count > 0)
    {
        DropOlderThan(Now() - m_time);
    }
}

void TrailRenderer::SetWidth(float startWidth, float endWidth)
{
    m_startWidth = startWidth;
    m_endWidth = endWidth;
}

void TrailRenderer::SetColors(const Color& start, const Color& end)
{
    m_startColor = start;
    m_endColor = end;
}

void TrailRenderer::Clear()
{
    m_start = 0;
    m_count = 0;
    m_hasHead = false;
}

Vector2 TrailRenderer::GetPoint(int index) const
{
    return At(index).position;
}

Color TrailRenderer::EvaluateColor(float ageSeconds) const
{
    // A trail time of zero would divide by zero, so any age then counts as fully old. With 0.5
    // seconds, an age of 0.25 gives t = 0.5.
    const float t = m_time > 0.0f ? std::clamp(ageSeconds / m_time, 0.0f, 1.0f) : 1.0f;
    return Color::Lerp(m_startColor, m_endColor, t);
}

float TrailRenderer::EvaluateWidth(float ageSeconds) const
{
    const float t = m_time > 0.0f ? std::clamp(ageSeconds / m_time, 0.0f, 1.0f) : 1.0f;
    return m_startWidth + (m_endWidth - m_startWidth) * t;
}

double TrailRenderer::Now() const
{
    return GetEngine().GetClock().GetFrameTime();
}

void TrailRenderer::OnEnable()
{
    Renderer::OnEnable();
    Clear(); // a reactivated object starts a fresh trail
}

void TrailRenderer::Push(Vector2 position, double time)
{
    const int capacity = static_cast<int>(m_points.size());
    if (m_count == capacity)
    {
        m_start = (m_start + 1) % capacity; // full: the oldest point gives way
        --m_count;
    }
    // With 4 slots and m_start 1, a full ring moves to start 2 and count 3, so this writes slot (2
    // + 3) % 4 = 1, the one just freed.
    m_points[(m_start + m_count) % capacity] = {position, time};
    ++m_count;
}

void TrailRenderer::DropOlderThan(double time)
{
    const int capacity = static_cast<int>(m_points.size());
    // A point exactly `time` old stays (the margin absorbs the rounding of summed frame times).
    while (m_count > 0 && m_points[m_start].time < time - 1e-6)
    {
        m_start = (m_start + 1) % capacity;
        --m_count;
    }
}

void TrailRenderer::PrepareDraw(RenderSystem& system)
{
    (void)system;
    const double now = Now();
    // Expiry comes before the emitting test so that a trail that has stopped recording still fades
    // away.
    DropOlderThan(now - m_time);
    float rotation = 0.0f;
    GetDrawPose(m_head, rotation);
    m_hasHead = true;
    if (!m_emitting || m_time <= 0.0f)
    {
        return;
    }
    // Distance is measured from the newest recorded point, not the last frame, so slow movement
    // adds up: at 0.02 units a frame in a line and a minimum of 0.05, the third frame records.
    if (m_count == 0 || (m_head - At(m_count - 1).position).Length() >= m_minDistance)
    {
        Push(m_head, now);
    }
}

WorldRect TrailRenderer::GetBounds() const
{
    WorldRect bounds;
    for (int i = 0; i < m_count; ++i)
    {
        bounds.Include(At(i).position);
    }
    if (m_hasHead && m_count > 0)
    {
        bounds.Include(m_head);
    }
    return bounds.Expanded(std::max(m_startWidth, m_endWidth) * 0.5f);
}

void TrailRenderer::Draw(RenderSystem& system, const CameraView& view)
{
    if (m_count == 0 || !m_hasHead)
    {
        return;
    }
    const float ppu = view.PixelsPerUnit();
    // Oldest point first, then the live head at the object (when it has moved off the newest point).
    const bool headApart = (m_head - At(m_count - 1).position).Length() * ppu > 0.5f;
    const int total = m_count + (headApart ? 1 : 0);
    if (total < 2)
    {
        return;
    }
    const double now = Now();
    const auto pointAt = [&](int i) { return i < m_count ? At(i).position : m_head; };
    const auto ageAt = [&](int i) { return i < m_count ? static_cast<float>(now - At(i).time) : 0.0f; };
    GeometryBatch& batch = system.GetBatch();
    const GeometryBatch::Span span = batch.Reserve(nullptr, m_blend, total * 2, (total - 1) * 6);
    const SDL_FPoint uv = batch.SolidUv();
    for (int i = 0; i < total; ++i)
    {
        // Inner points take their direction from both neighbours, which smooths bends; the clamped
        // index leaves the two ends with their single segment.
        const Vector2 prev = pointAt(std::max(0, i - 1));
        const Vector2 next = pointAt(std::min(total - 1, i + 1));
        Vector2 dir = (next - prev).Normalized();
        if (dir.LengthSquared() == 0.0f)
        {
            dir = {1.0f, 0.0f};
        }
        const Vector2 normal{-dir.y, dir.x};
        const Vector2 p = pointAt(i);
        const float half = EvaluateWidth(ageAt(i)) * 0.5f;
        const SDL_Color c = ToSdlColor(EvaluateColor(ageAt(i)));
        span.vertices[i * 2] = {view.WorldToPixel(p + normal * half), c, uv};
        span.vertices[i * 2 + 1] = {view.WorldToPixel(p - normal * half), c, uv};
    }
    for (int s = 0; s + 1 < total; ++s)
    {
        // Indices count from the start of the shared batch: with firstIndex 100, segment 1 has a =
        // 102 and makes triangles 102, 103, 104 and 104, 103, 105.
        const int a = span.firstIndex + s * 2;
        int* idx = span.indices + s * 6;
        idx[0] = a;
        idx[1] = a + 1;
        idx[2] = a + 2;
        idx[3] = a + 2;
        idx[4] = a + 1;
        idx[5] = a + 3;
    }
}

} // namespace pv
