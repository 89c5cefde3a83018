#pragma once

namespace pv
{

/// A colour with straight (not premultiplied) alpha; each channel 0..1.
struct Color
{
    float r = 1.0f; ///< Red.
    float g = 1.0f; ///< Green.
    float b = 1.0f; ///< Blue.
    float a = 1.0f; ///< Alpha, 0 transparent, 1 opaque.

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f)
        : r(red), g(green), b(blue), a(alpha)
    {
    }
    constexpr bool operator==(const Color& o) const = default;

    /// Channel-wise blend: a at t = 0, b at t = 1 (t not clamped).
    static constexpr Color Lerp(const Color& a, const Color& b, float t)
    {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    /// The same colour with another alpha.
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

} // namespace pv
