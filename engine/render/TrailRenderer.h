#pragma once
// A strip behind a moving object: positions are recorded (on the game clock) whenever the object has moved
// at least the minimum vertex distance, kept for `time` seconds and drawn as a band from the object back to
// the oldest point. Colour and width blend from their start values at the object to their end values at a
// point `time` seconds old. Points live in a fixed ring; recording never allocates. The band goes into the
// render system's GeometryBatch, so neighbouring trails are drawn in one call.

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/render/Renderer.h"

#include <vector>

namespace pv
{

/// Trail of past positions (see the file comment).
class TrailRenderer : public Renderer
{
public:
    TrailRenderer();

    /// Seconds a point is kept (game clock; 0.5 by default). Shortening it drops older points at once.
    float GetTime() const { return m_time; }
    void SetTime(float seconds);
    /// Width at the object and at the oldest end, world units (0.1 and 0 by default).
    float GetStartWidth() const { return m_startWidth; }
    float GetEndWidth() const { return m_endWidth; }
    void SetWidth(float startWidth, float endWidth);
    /// Colours at the object and at the oldest end (white opaque to white transparent by default).
    const Color& GetStartColor() const { return m_startColor; }
    const Color& GetEndColor() const { return m_endColor; }
    void SetColors(const Color& start, const Color& end);
    /// Distance the object must move before a new point is recorded (0.05 world units by default).
    void SetMinVertexDistance(float worldUnits) { m_minDistance = worldUnits; }
    /// Whether new points are recorded (true by default).
    void SetEmitting(bool emitting) { m_emitting = emitting; }
    bool IsEmitting() const { return m_emitting; }
    /// Blending (additive by default).
    void SetBlendMode(BlendMode mode) { m_blend = mode; }
    /// Most points kept at once (256 by default); set before the trail records, it reallocates.
    void SetCapacity(int points);

    /// Forgets every recorded point (a pooled object that jumps clears its trail).
    void Clear();
    /// Points recorded and still younger than the trail time.
    int GetPointCount() const { return m_count; }
    /// Position of recorded point i (0 = oldest).
    Vector2 GetPoint(int index) const;
    /// Colour of the trail at an age (seconds): start colour at 0, end colour at the trail time.
    Color EvaluateColor(float ageSeconds) const;
    /// Width of the trail at an age (seconds).
    float EvaluateWidth(float ageSeconds) const;

    void OnEnable() override;
    WorldRect GetBounds() const override;
    void PrepareDraw(RenderSystem& system) override;
    void Draw(RenderSystem& system, const CameraView& view) override;
    bool DrawsIntoBatch() const override { return true; }

private:
    struct Point
    {
        Vector2 position;
        double time = 0.0;
    };

    const Point& At(int index) const { return m_points[(m_start + index) % m_points.size()]; }
    void Push(Vector2 position, double time);
    void DropOlderThan(double time);
    double Now() const;

    std::vector<Point> m_points; // ring
    int m_start = 0;
    int m_count = 0;
    Vector2 m_head; // object position at this frame's draw
    bool m_hasHead = false;
    float m_time = 0.5f;
    float m_startWidth = 0.1f;
    float m_endWidth = 0.0f;
    Color m_startColor = Color::White();
    Color m_endColor = Color::White().WithAlpha(0.0f);
    float m_minDistance = 0.05f;
    bool m_emitting = true;
    BlendMode m_blend = BlendMode::Additive;
};

} // namespace pv
