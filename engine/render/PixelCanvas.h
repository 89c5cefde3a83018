#pragma once
// A CPU pixel buffer that shapes are painted into with anti-aliasing before it becomes a texture. Shapes are
// given as signed distance functions (negative inside, in pixels); a pixel's coverage is the part of it the
// shape covers, approximated by clamp(0.5 - distance, 0, 1).

#include "engine/core/Color.h"
#include "engine/render/SdlHandles.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace pv
{

/// RGBA pixels with straight alpha, painted back to front.
class PixelCanvas
{
public:
    /// Signed distance in pixels from a pixel centre (x, y) to a shape's edge; negative inside.
    using DistanceFn = std::function<float(float x, float y)>;
    /// Colour of a pixel centre (x, y) (for gradients).
    using ColorFn = std::function<Color(float x, float y)>;

    /// A transparent canvas of width x height pixels (each at least 1).
    PixelCanvas(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    /// Paints a shape in one colour over what is there.
    void Fill(const DistanceFn& shape, const Color& color);
    /// Paints a shape with a colour per pixel over what is there.
    void Fill(const DistanceFn& shape, const ColorFn& color);
    /// Paints with a coverage given directly per pixel (0..1), e.g. a soft glow.
    void FillCoverage(const std::function<float(float x, float y)>& coverage, const Color& color);

    /// Pixel at (x, y) as a colour.
    Color At(int x, int y) const;

    /// Uploads the pixels into a new static texture with alpha blending; null (logged) on failure.
    TexturePtr ToTexture(SDL_Renderer* renderer) const;

private:
    void Blend(int x, int y, const Color& color, float coverage);

    int m_width;
    int m_height;
    std::vector<Color> m_pixels;
};

} // namespace pv
