/*
 * Paints simple shapes pixel by pixel and returns each as a texture. A method sizes a PixelCanvas
 * with Px(), fills it from functions of the pixel position and ends with ToTexture(). Outlined
 * shapes pass a shape function to Fill(), while Solid() and Glow() give the coverage themselves
 * through FillCoverage(). Sizes arrive in design pixels and are scaled by the density once, so the
 * geometry after that is in canvas pixels. Medal() and Button() paint several layers, and there
 * the order of the fills matters.
 */
#include "engine/render/SpriteFactory.h"

#include "engine/render/PixelCanvas.h"
#include "engine/render/ShapeDistance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace pv
{

namespace
{

using shape::Point;

Color MedalColor(MedalKind kind)
{
    switch (kind)
    {
    case MedalKind::Silver:
        return {0.78f, 0.80f, 0.84f, 1.0f};
    case MedalKind::Bronze:
        return {0.80f, 0.50f, 0.25f, 1.0f};
    case MedalKind::Gold:
        // Leaves the switch for the gold colour below, which also serves a value outside the
        // enumeration.
        break;
    }
    return {1.0f, 0.80f, 0.20f, 1.0f};
}

Color Scaled(const Color& c, float f)
{
    // Channels are capped at 1 and alpha is kept: gold times 1.6 becomes 1, 1, 0.32.
    return {std::min(1.0f, c.r * f), std::min(1.0f, c.g * f), std::min(1.0f, c.b * f), c.a};
}

} // namespace

SpriteFactory::SpriteFactory(SDL_Renderer* renderer, float density)
    : m_renderer(renderer), m_density(std::max(0.25f, density))
{
}

int SpriteFactory::Px(float designPixels) const
{
    // Rounds halves away from zero, so 10 at density 1.25 gives 13. The minimum of 1 keeps a
    // canvas from having no pixels.
    return std::max(1, static_cast<int>(std::lround(designPixels * m_density)));
}

TexturePtr SpriteFactory::Solid(int size) const
{
    PixelCanvas canvas(Px(static_cast<float>(size)), Px(static_cast<float>(size)));
    canvas.FillCoverage([](float, float) { return 1.0f; }, Color::White());
    return canvas.ToTexture(m_renderer);
}

TexturePtr SpriteFactory::RoundedBox(int width, int height, float radius) const
{
    PixelCanvas canvas(Px(static_cast<float>(width)), Px(static_cast<float>(height)));
    const float hx = canvas.Width() * 0.5f;
    const float hy = canvas.Height() * 0.5f;
    // A radius above half the shorter side would make the corner arcs run into each other, so it
    // stops there.
    const float r = std::min({radius * m_density, hx, hy});
    canvas.Fill(
        [=](float x, float y) {
            return shape::RoundedBox({x, y}, {hx, hy}, hx, hy, r);
        },
        Color::White());
    return canvas.ToTexture(m_renderer);
}

TexturePtr SpriteFactory::Circle(int diameter) const
{
    PixelCanvas canvas(Px(static_cast<float>(diameter)), Px(static_cast<float>(diameter)));
    const float r = canvas.Width() * 0.5f;
    // The half pixel taken off keeps the circle's edge just inside the canvas.
    canvas.Fill([=](float x, float y) { return shape::Circle({x, y}, {r, r}, r - 0.5f); }, Color::White());
    return canvas.ToTexture(m_renderer);
}

TexturePtr SpriteFactory::Ring(int diameter, float thickness) const
{
    PixelCanvas canvas(Px(static_cast<float>(diameter)), Px(static_cast<float>(diameter)));
    const float r = canvas.Width() * 0.5f;
    // At least one canvas pixel, so a thin ring does not vanish at low density: 2 at density 0.25
    // would be 0.5.
    const float t = std::max(1.0f, thickness * m_density);
    canvas.Fill([=](float x, float y) { return shape::Ring({x, y}, {r, r}, r - 0.5f, t); }, Color::White());
    return canvas.ToTexture(m_renderer);
}

TexturePtr SpriteFactory::Glow(int width, int height) const
{
    PixelCanvas canvas(Px(static_cast<float>(width)), Px(static_cast<float>(height)));
    const float hx = canvas.Width() * 0.5f;
    const float hy = canvas.Height() * 0.5f;
    canvas.FillCoverage(
        [=](float x, float y)
        {
            // Dividing by the half sizes makes the glow an ellipse that reaches zero at the middle
            // of each side. Halfway out falloff is 0.5 and the coverage 0.5; in the corners the
            // distance passes 1 and max() holds the coverage at zero.
            const float dx = (x - hx) / hx;
            const float dy = (y - hy) / hy;
            const float falloff = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            return falloff * falloff * (3.0f - 2.0f * falloff); // smoothstep: soft centre, no hard rim
        },
        Color::White());
    return canvas.ToTexture(m_renderer);
}

TexturePtr SpriteFactory::Arrow(int size) const
{
    PixelCanvas canvas(Px(static_cast<float>(size)), Px(static_cast<float>(size)));
    const float s = static_cast<float>(canvas.Width());
    // Corners as fractions of the side, going round from the tip. y grows downwards, so the tip at
    // 0.06 points up, and the shaft runs from 0.34 to 0.66 across.
    const std::array<Point, 7> outline{{{0.50f * s, 0.06f * s},
                                        {0.94f * s, 0.52f * s},
                                        {0.66f * s, 0.52f * s},
                                        {0.66f * s, 0.94f * s},
                                        {0.34f * s, 0.94f * s},
                                        {0.34f * s, 0.52f * s},
                                        {0.06f * s, 0.52f * s}}};
    canvas.Fill([&](float x, float y) { return shape::Polygon({x, y}, outline); }, Color::White());
    return canvas.ToTexture(m_renderer);
}

TexturePtr SpriteFactory::Capsule(int width, int height) const
{
    PixelCanvas canvas(Px(static_cast<float>(width)), Px(static_cast<float>(height)));
    const float r = std::min(canvas.Width(), canvas.Height()) * 0.5f;
    const float hx = canvas.Width() * 0.5f;
    const float hy = canvas.Height() * 0.5f;
    // The segment's ends lie one radius in from the canvas ends: 40 x 10 gives r = 5 and a segment
    // from (5, 5) to (35, 5). On a square canvas both ends coincide and the shape is a circle.
    const Point a = canvas.Width() >= canvas.Height() ? Point{r, hy} : Point{hx, r};
    const Point b =
        canvas.Width() >= canvas.Height() ? Point{canvas.Width() - r, hy} : Point{hx, canvas.Height() - r};
    canvas.Fill([=](float x, float y) { return shape::Capsule({x, y}, a, b, r - 0.5f); }, Color::White());
    return canvas.ToTexture(m_renderer);
}

TexturePtr SpriteFactory::Medal(int diameter, MedalKind kind) const
{
    PixelCanvas canvas(Px(static_cast<float>(diameter)), Px(static_cast<float>(diameter)));
    const float r = canvas.Width() * 0.5f;
    const Color base = MedalColor(kind);
    const Point c{r, r};
    canvas.Fill([=](float x, float y) { return shape::Circle({x, y}, c, r - 0.5f); }, Scaled(base, 0.7f));
    // The face covers the darker disc out to 0.82 of the radius and leaves the rest as a rim. Its
    // brightness falls from 1.15 at the top of the canvas through 1 at the centre to 0.85 at the
    // bottom.
    canvas.Fill(
        [=](float x, float y) {
            return shape::Circle({x, y}, c, r * 0.82f);
        },
        [=](float, float y) { return Scaled(base, 1.15f - 0.3f * (y / (2.0f * r))); });
    std::array<Point, 10> star{};
    for (int i = 0; i < 10; ++i)
    {
        // Starts at -90 degrees, which is straight up with y downwards, and turns 36 degrees per
        // corner. Even corners are the five points, odd ones the notches between them.
        const float angle =
            -std::numbers::pi_v<float> / 2.0f + static_cast<float>(i) * std::numbers::pi_v<float> / 5.0f;
        const float radius = (i % 2 == 0) ? r * 0.55f : r * 0.23f;
        star[i] = {c.x + radius * std::cos(angle), c.y + radius * std::sin(angle)};
    }
    canvas.Fill([&](float x, float y) { return shape::Polygon({x, y}, star); }, Scaled(base, 1.6f));
    return canvas.ToTexture(m_renderer);
}

TexturePtr SpriteFactory::Button(int width, int height, float radius) const
{
    PixelCanvas canvas(Px(static_cast<float>(width)), Px(static_cast<float>(height)));
    const float hx = canvas.Width() * 0.5f;
    const float hy = canvas.Height() * 0.5f;
    const float r = std::min({radius * m_density, hx, hy});
    const float rim = std::max(1.0f, 2.0f * m_density);
    const float h = static_cast<float>(canvas.Height());
    // Painted first over the whole box; what the inset face below leaves uncovered becomes the
    // grey rim.
    canvas.Fill(
        [=](float x, float y) {
            return shape::RoundedBox({x, y}, {hx, hy}, hx, hy, r);
        },
        Color{0.70f, 0.70f, 0.70f, 1.0f});
    // The corner radius shrinks by the rim as well, which keeps the rim equally wide round the
    // corners: radius 8 with rim 2 gives 6 inside. It stops at zero when the rim is wider than the
    // radius.
    canvas.Fill(
        [=](float x, float y) {
            return shape::RoundedBox({x, y}, {hx, hy}, hx - rim, hy - rim, std::max(0.0f, r - rim));
        },
        [=](float, float y)
        {
            // Fades from 1 at the top to 0.85 at the bottom.
            const float shade = 1.0f - 0.15f * (y / h);
            return Color{shade, shade, shade, 1.0f};
        });
    return canvas.ToTexture(m_renderer);
}

} // namespace pv
