/*
 * Paints shapes into a float colour buffer on the CPU and converts it to an 8-bit texture at the
 * end. Both Fill overloads and FillCoverage visit every pixel, sample at its centre and pass the
 * coverage to Blend, which composes over what is already there, so the order of painting matters.
 * ToTexture only reads the buffer, so painting can go on afterwards.
 */
#include "engine/render/PixelCanvas.h"

#include "engine/render/TexturePixels.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace pv
{

PixelCanvas::PixelCanvas(int width, int height)
    : m_width(std::max(1, width)), m_height(std::max(1, height)),
      m_pixels(static_cast<std::size_t>(m_width) * m_height, Color::Clear())
{
}

void PixelCanvas::Blend(int x, int y, const Color& color, float coverage)
{
    const float sa = std::clamp(color.a * coverage, 0.0f, 1.0f);
    if (sa <= 0.0f)
    {
        return;
    }
    Color& dst = m_pixels[static_cast<std::size_t>(y) * m_width + x];
    const float da = dst.a * (1.0f - sa);
    // The early return above keeps outA over zero for the divisions. Painting sa = 0.5 over a
    // pixel of alpha 0.5 gives da = 0.25 and outA = 0.75, so the new colour weighs two thirds.
    const float outA = sa + da;
    dst.r = (color.r * sa + dst.r * da) / outA;
    dst.g = (color.g * sa + dst.g * da) / outA;
    dst.b = (color.b * sa + dst.b * da) / outA;
    dst.a = outA;
}

void PixelCanvas::Fill(const DistanceFn& shape, const Color& color)
{
    FillCoverage([&shape](float x, float y) { return std::clamp(0.5f - shape(x, y), 0.0f, 1.0f); }, color);
}

void PixelCanvas::Fill(const DistanceFn& shape, const ColorFn& color)
{
    for (int y = 0; y < m_height; ++y)
    {
        for (int x = 0; x < m_width; ++x)
        {
            const float cx = static_cast<float>(x) + 0.5f;
            const float cy = static_cast<float>(y) + 0.5f;
            // An edge through the centre gives 0.5, and a centre half a pixel or more outside
            // gives 0, which also skips the colour function.
            const float coverage = std::clamp(0.5f - shape(cx, cy), 0.0f, 1.0f);
            if (coverage > 0.0f)
            {
                Blend(x, y, color(cx, cy), coverage);
            }
        }
    }
}

void PixelCanvas::FillCoverage(const std::function<float(float x, float y)>& coverage, const Color& color)
{
    for (int y = 0; y < m_height; ++y)
    {
        for (int x = 0; x < m_width; ++x)
        {
            const float c = coverage(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            if (c > 0.0f)
            {
                Blend(x, y, color, c);
            }
        }
    }
}

Color PixelCanvas::At(int x, int y) const
{
    // There is no range check: x and y must lie inside the canvas.
    return m_pixels[static_cast<std::size_t>(y) * m_width + x];
}

TexturePtr PixelCanvas::ToTexture(SDL_Renderer* renderer) const
{
    std::vector<Uint8> bytes(m_pixels.size() * 4);
    for (std::size_t i = 0; i < m_pixels.size(); ++i)
    {
        const Color& c = m_pixels[i];
        bytes[i * 4 + 0] = static_cast<Uint8>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255.0f));
        bytes[i * 4 + 1] = static_cast<Uint8>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255.0f));
        bytes[i * 4 + 2] = static_cast<Uint8>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255.0f));
        bytes[i * 4 + 3] = static_cast<Uint8>(std::lround(std::clamp(c.a, 0.0f, 1.0f) * 255.0f));
    }
    // The surface borrows the memory of bytes instead of copying it, so bytes is declared first
    // and outlives it. RGBA32 means the byte order r, g, b, a on any platform.
    SurfacePtr picture(SDL_CreateRGBSurfaceWithFormatFrom(bytes.data(), m_width, m_height, 32, m_width * 4,
                                                          SDL_PIXELFORMAT_RGBA32));
    TexturePtr texture = picture ? TexturePixels::Make(renderer, *picture) : nullptr;
    if (!texture)
    {
        Log::Error("sprite: cannot make a " + std::to_string(m_width) + "x" + std::to_string(m_height) +
                   " texture: " + SDL_GetError());
        return nullptr;
    }
    return texture;
}

} // namespace pv
