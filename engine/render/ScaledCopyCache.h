#pragma once
// Scaled copies on SDL's software renderer without a temporary surface per copy.
//
// SDL's software renderer draws a tinted or blended copy of a smoothly scaled texture region by making a
// temporary surface, stretching the region into it and blending that in (a copy reaching past the output's
// edge takes one more); every such copy allocates and stretches again. The cache keeps, for each texture
// region and whole-pixel size drawn, the region stretched to that size: made once exactly as SDL stretches
// it (the region copied into a target texture of that size with no tint and no blending, which SDL stretches
// with the same function and rounding), so a later copy of that size is a plain blit with the tint and
// blending, pixel for pixel what the scaled copy drew. A picture repeated across a sprite (Tiled) keeps one
// stretched tile the same way, with the square parts of it that hold any ink: added or alpha-blended, a fully
// transparent pixel leaves the output as it is, so a sparse picture (a star field) need only copy those.
//
// Only the software renderer needs it; elsewhere every copy goes to SDL_RenderCopyF. Only textures that stay
// unchanged while the cache lives may be kept (the sprite library's); others, copies at their own size,
// copies inside a clip rectangle (SDL stretches only the part that shows) and nearest-pixel copies inside the
// output (SDL's blit picks their source pixels its own way, without a temporary surface) go straight to SDL.
// Sizes not drawn for kKeepFrames frames are dropped at Trim(); past kBudgetPixels kept pixels, new sizes go
// straight to SDL too. A steady frame allocates nothing here.

#include "engine/render/SdlHandles.h"
#include "engine/render/Sprite.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace pv
{

/// Scaled texture regions kept for SDL's software renderer (see the file comment). Main thread only.
class ScaledCopyCache
{
public:
    /// Frames a size stays kept after it was last drawn.
    static constexpr std::uint64_t kKeepFrames = 120;
    /// Kept pixels at most (16 MB of 32-bit pixels).
    static constexpr std::int64_t kBudgetPixels = 4 * 1024 * 1024;

    /// Side of the square parts of a stretched tile that are told apart as inked or empty, pixels.
    static constexpr int kInkBlock = 16;

    /// A picture stretched to one repeat's size on screen.
    struct Tile
    {
        Sprite sprite; ///< the stretched picture
        std::vector<SDL_Rect>
            inked; ///< its kInkBlock-square parts (cut at its edges) with a pixel of alpha > 0
    };

    /// Tells whether a texture stays unchanged for the cache's life.
    using Stable = std::function<bool(const SDL_Texture*)>;

    /// Caches only when `software` (SDL's software renderer draws for `renderer`), for textures `stable`
    /// accepts. The renderer must outlive the cache.
    ScaledCopyCache(SDL_Renderer* renderer, bool software, Stable stable);
    ~ScaledCopyCache();
    ScaledCopyCache(const ScaledCopyCache&) = delete;
    ScaledCopyCache& operator=(const ScaledCopyCache&) = delete;

    /// The renderer copies go to.
    SDL_Renderer* Renderer() const { return m_renderer; }

    /// Draws `src` of `texture` stretched into `dst` (output pixels) with the texture's colour and alpha
    /// modulation and blend mode, exactly as SDL_RenderCopyF does.
    void Copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst);
    /// The sprite's region stretched to w x h pixels as a tile of its own (with the sprite's scale mode), or
    /// null when the cache does not keep it (then draw the sprite itself).
    const Tile* Stretched(const Sprite& sprite, int w, int h);

    /// Ends a frame: drops the sizes not drawn for kKeepFrames frames.
    void Trim();

    /// Sizes kept.
    std::size_t Count() const { return m_entries.size(); }
    /// Pixels kept.
    std::int64_t Pixels() const { return m_pixels; }

private:
    struct Key
    {
        const SDL_Texture* texture;
        SDL_Rect src;
        int w;
        int h;
        bool operator==(const Key& other) const;
    };
    struct KeyHash
    {
        std::size_t operator()(const Key& key) const;
    };
    struct Entry
    {
        TexturePtr texture;
        Tile tile;
        std::uint64_t lastFrame = 0;
    };

    /// True when a copy of `src` into `cut` (whole output pixels) goes through the cache.
    bool Caches(SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& cut) const;
    /// The kept entry for the key, made when missing and the budget allows; null otherwise.
    Entry* Find(SDL_Texture* texture, const SDL_Rect& src, int w, int h, bool findInk);
    /// The region stretched into a new target texture of w x h; its inked parts go to `inked` when given.
    TexturePtr Stretch(SDL_Texture* texture, const SDL_Rect& src, int w, int h,
                       std::vector<SDL_Rect>* inked) const;
    /// The kInkBlock-square parts of the w x h render target that hold a pixel of alpha > 0.
    std::vector<SDL_Rect> FindInk(int w, int h) const;

    SDL_Renderer* m_renderer;
    bool m_software;
    Stable m_stable;
    std::unordered_map<Key, Entry, KeyHash> m_entries;
    std::int64_t m_pixels = 0;
    std::uint64_t m_frame = 0;
};

} // namespace pv
