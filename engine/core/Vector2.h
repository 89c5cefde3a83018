#pragma once

#include <cmath>

namespace pv
{

/// A 2D vector of floats (world units unless a caller says otherwise).
struct Vector2
{
    float x = 0.0f; ///< Horizontal component.
    float y = 0.0f; ///< Vertical component, up is positive.

    constexpr Vector2() = default;
    constexpr Vector2(float xValue, float yValue) : x(xValue), y(yValue) {}

    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(const Vector2& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(const Vector2& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr bool operator==(const Vector2& o) const = default;

    /// Euclidean length.
    float Length() const { return std::sqrt(x * x + y * y); }
    /// Squared length (no square root).
    constexpr float LengthSquared() const { return x * x + y * y; }
    /// Unit vector in the same direction; (0, 0) stays (0, 0).
    Vector2 Normalized() const
    {
        const float len = Length();
        return len > 0.0f ? Vector2{x / len, y / len} : Vector2{};
    }
    /// Dot product.
    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    /// Linear blend: a at t = 0, b at t = 1 (t not clamped).
    static constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * t; }
};

constexpr Vector2 operator*(float s, const Vector2& v)
{
    return v * s;
}

} // namespace pv
