#pragma once

#include "engine/core/Vector2.h"

#include <cmath>

namespace pv
{

/// A 3D vector of floats; the engine is 2D, z only orders depth and carries scale z.
struct Vector3
{
    float x = 0.0f; ///< Horizontal component.
    float y = 0.0f; ///< Vertical component, up is positive.
    float z = 0.0f; ///< Depth component.

    constexpr Vector3() = default;
    constexpr Vector3(float xValue, float yValue, float zValue = 0.0f) : x(xValue), y(yValue), z(zValue) {}
    /// Widens a 2D vector with z = 0.
    constexpr explicit Vector3(const Vector2& v) : x(v.x), y(v.y), z(0.0f) {}

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(const Vector3& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(const Vector3& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const Vector3& o) const = default;

    /// The x and y components.
    constexpr Vector2 XY() const { return {x, y}; }
    /// Euclidean length.
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    /// Component-wise product.
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b)
    {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    /// Linear blend: a at t = 0, b at t = 1 (t not clamped).
    static constexpr Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
    /// Distance between two points.
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).Length(); }
    /// (1, 1, 1).
    static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
};

constexpr Vector3 operator*(float s, const Vector3& v)
{
    return v * s;
}

} // namespace pv
