#pragma once
// Scaled copies on SDL's software renderer without a temporary surface per copy.
//
// SDL's software renderer draws a tinted or blended copy of a smoothly scaled texture region by making a
// temporary surface, stretching the region into it and blending that in (a copy reaching past the output's
// edge takes one more); every such copy allocates and stretches again. The cache keeps, for each texture
// region and whole-pixel size drawn, the region stretched to that size: made once exactly as SDL stretches
// it (the region copied into a target texture of that size with no tint and no blending, which SDL stretches
// with the same function and rounding), so a later copy of that size is a plain blit with the tint and
// blending, pixel for pixel what the scaled copy drew.
//
// Only the software renderer needs it; elsewhere every copy goes to SDL_RenderCopyF. Only textures that stay
// unchanged while the cache lives may be kept (the sprite library's); others and copies cut by a clip
// rectangle (SDL stretches only the part that shows) go straight to SDL. So do copies of smooth textures at
// their own size, and nearest-pixel copies scaled inside the output with plain alpha blending (no tint, full
// alpha): SDL's blit stretches those itself, without a temporary surface, and rounds that blend by up to one
// level otherwise than a plain blit. Other copies of nearest-pixel textures, at their own size too, copy a
// kept copy of the region: SDL rebuilds a surface's blit, allocating, whenever it goes from stretched copies
// to plain ones or changes whether it is tinted, so a texture drawn several ways (the sliced interface
// boxes: corners at their own size, edges stretched, boxes of other tints) is drawn through kept copies that
// each see one way. Kept copies are told apart by that way too (tinted or not, faded or not, the blend), and
// a smooth texture drawn at its own size in a second way (two interface boxes of other tints) copies kept
// copies for the ways after its first. A region drawn at another size in each frame than in the frame before
// (a picture scaling in or out) goes straight to SDL until its size holds for two frames, so an animation
// does not fill the cache with sizes drawn once. Sizes not drawn for kKeepFrames frames are dropped at
// Trim(); past kBudgetPixels kept pixels, new sizes go straight to SDL too. A steady frame allocates nothing
// here.

#include "engine/render/SdlHandles.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>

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
        SDL_ScaleMode mode;
        Uint8 look; // LookOf the texture as it is drawn
        bool operator==(const Key& other) const;
    };
    struct KeyHash
    {
        std::size_t operator()(const Key& key) const;
    };
    struct Entry
    {
        TexturePtr texture;
        std::uint64_t lastFrame = 0;
    };
    /// The last size a region was asked for that had no kept copy, and in which frame.
    struct Asked
    {
        std::uint64_t frame = 0;
        int w = 0;
        int h = 0;
        bool seen = false;
    };

    /// True when a copy of `src` into `cut` (whole output pixels) goes through the cache.
    bool Caches(SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& cut, Uint8 look);
    /// How SDL blits the texture now: tinted (1), faded (2), and its blend mode above those bits. A surface
    /// whose look changes has its blit rebuilt (allocating) at the next copy.
    static Uint8 LookOf(SDL_Texture* texture);
    /// True when no clip rectangle cuts the whole-pixel box `cut`.
    bool InsideTheClip(const SDL_Rect& cut) const;
    /// True unless the texture was first copied at its own size in another look.
    bool IsFirstLook(const SDL_Texture* texture, Uint8 look);
    /// True when the texture is set to alpha blending without colour or alpha modulation.
    static bool PlainlyBlended(SDL_Texture* texture);
    /// True when the key's region was asked for at another size in the frame before (it is being resized);
    /// notes this ask.
    bool IsResizing(const Key& key);
    /// The kept entry for the key, made when missing, the budget allows and its region is not being
    /// resized; null otherwise.
    Entry* Find(SDL_Texture* texture, const SDL_Rect& src, int w, int h, Uint8 look);
    /// The region stretched into a new target texture of w x h.
    TexturePtr Stretch(SDL_Texture* texture, const SDL_Rect& src, int w, int h) const;

    SDL_Renderer* m_renderer;
    bool m_software;
    Stable m_stable;
    std::unordered_map<Key, Entry, KeyHash> m_entries;
    std::unordered_map<const SDL_Texture*, Uint8> m_firstLooks;
    std::unordered_map<Key, Asked, KeyHash> m_asked; // by region: the key with no size
    std::int64_t m_pixels = 0;
    std::uint64_t m_frame = 0;
};

} // namespace pv
