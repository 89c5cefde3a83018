#pragma once
// Added copies of sparse pictures (star fields) on SDL's software renderer, drawn as filled rectangles.
//
// SDL's software renderer adds every pixel of a copy, transparent or not, and stretches a copy that reaches
// past the output's edge into a temporary surface of its whole size first (allocated and cleared each time).
// Added, a fully transparent texel leaves the output as it is. So for a texture that is transparent but for
// a few texels, the cache keeps those texels (read once) and draws a nearest-pixel copy by filling, for each
// of them, the output pixels SDL's stretch maps to it: the centred 16.16 fixed-point steps of SDL's nearest
// stretch and blit, (inc / 2 + k * inc) >> 16 with inc = (source length << 16) / output length, the same
// inside the output and past its edge. Each texel's colour is what SDL's blitter adds for it: its colour
// times the texture's colour modulation, its alpha times the alpha modulation, the colour times the alpha
// (all c * m / 255, truncated), added to the output and clamped at 255; an additive fill of that colour at
// full alpha adds exactly that. The output comes out pixel for pixel as SDL's copies drew it, and the texels
// of one colour go out together (SDL_RenderFillRects calls of up to 7 rectangles, which SDL copies on the
// stack).
//
// Only for additive, nearest-pixel copies of textures that stay unchanged while the cache lives (the sprite
// library's), with no clip rectangle, the whole output as the viewport and no render scale, and only for
// textures with at most kMaxInked inked texels, one in kMinShare of all or fewer. Other copies are left to
// SDL (Begin() says so). A steady frame allocates nothing here.

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace pv
{

/// Sparse additive copies for SDL's software renderer (see the file comment). Main thread only.
class SparseCopyCache
{
public:
    /// Inked texels a texture may hold at most to be drawn texel by texel.
    static constexpr int kMaxInked = 4096;
    /// A texture is sparse when at most one in kMinShare of its texels holds any ink.
    static constexpr int kMinShare = 16;

    /// Tells whether a texture stays unchanged for the cache's life.
    using Stable = std::function<bool(const SDL_Texture*)>;

    /// Draws only when `software` (SDL's software renderer draws for `renderer`), textures `stable` accepts.
    /// The renderer must outlive the cache.
    SparseCopyCache(SDL_Renderer* renderer, bool software, Stable stable);
    SparseCopyCache(const SparseCopyCache&) = delete;
    SparseCopyCache& operator=(const SparseCopyCache&) = delete;

    /// Starts a run of copies of `texture` with its colour and alpha modulation as they are now. False when
    /// the cache does not draw this texture or the renderer's state (see the file comment): then copy with
    /// SDL_RenderCopyF. The first call for a texture reads its texels.
    bool Begin(SDL_Texture* texture);
    /// Adds a copy of `src` stretched into `dst` (output pixels) to the run started by Begin().
    void Add(const SDL_Rect& src, const SDL_FRect& dst);
    /// Draws the run's copies: exactly what SDL_RenderCopyF of each would have drawn.
    void End();

    /// Textures read so far (sparse or not).
    std::size_t Count() const { return m_inks.size(); }
    /// SDL_RenderFillRects calls of the last run (a few rectangles each).
    int LastFills() const { return m_fills; }

private:
    struct Texel
    {
        int x;
        int y;
    };
    /// Texels of one colour (straight alpha).
    struct Colour
    {
        SDL_Color rgba;
        std::size_t first;
        std::size_t count;
    };
    struct Ink
    {
        int width = 0;
        int height = 0;
        bool sparse = false;
        std::vector<Texel> texels; // grouped by colour
        std::vector<Colour> colours;
    };
    /// One copy in whole output pixels, as SDL cuts it, with its 16.16 steps per output pixel.
    struct Part
    {
        SDL_Rect src;
        SDL_Rect cut;
        std::uint32_t stepX;
        std::uint32_t stepY;
    };

    const Ink& Find(SDL_Texture* texture);
    Ink Read(SDL_Texture* texture) const;
    /// The colour an additive copy adds for a texel of `rgba`, given the texture's modulation.
    SDL_Color Added(SDL_Color rgba) const;
    /// Fills m_rects with the draw colour.
    void Fill();
    /// Appends the output pixels that show texel (x, y) of each part to m_rects.
    void AddRects(const Texel& texel);

    SDL_Renderer* m_renderer;
    bool m_software;
    Stable m_stable;
    std::unordered_map<const SDL_Texture*, Ink> m_inks;
    const Ink* m_run = nullptr;
    SDL_Color m_mod{255, 255, 255, 255};
    int m_outputW = 0;
    int m_outputH = 0;
    std::vector<Part> m_parts;
    std::vector<SDL_FRect> m_rects;
    int m_fills = 0;
};

} // namespace pv
