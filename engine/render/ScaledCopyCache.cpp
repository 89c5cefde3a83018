/*
 * Draws scaled texture regions from ready-stretched textures where that is allowed and hands the
 * other copies to SDL as they are. Copy cuts the destination to whole pixels and asks Caches
 * whether the region may be kept, then Find looks it up or has Stretch make it; a refusal or
 * failure at any of these steps ends in a direct draw. The frame counter advances only in Trim,
 * and both the dropping of old sizes and the detection of resizing count in it, so Trim has to run
 * once per frame.
 */
#include "engine/render/ScaledCopyCache.h"
#include "engine/render/DrawCalls.h"

#include "engine/render/TexturePixels.h"
#include "engine/render/TextureState.h"

#include <algorithm>
#include <utility>

namespace pv
{

namespace
{

void Mix(std::size_t& seed, std::size_t value)
{
    // Shifting the running seed makes the order of the values matter, so equal numbers in
    // different fields tend to give different hashes.
    seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

} // namespace

bool ScaledCopyCache::Key::operator==(const Key& other) const
{
    // Compares the same fields that KeyHash mixes; a field added to one belongs in the other, or
    // entries could be shared or missed wrongly.
    return texture == other.texture && src.x == other.src.x && src.y == other.src.y && src.w == other.src.w &&
           src.h == other.src.h && w == other.w && h == other.h && mode == other.mode && look == other.look;
}

std::size_t ScaledCopyCache::KeyHash::operator()(const Key& key) const
{
    std::size_t seed = std::hash<const void*>{}(key.texture);
    for (const int v : {key.src.x, key.src.y, key.src.w, key.src.h, key.w, key.h, static_cast<int>(key.mode),
                        static_cast<int>(key.look)})
    {
        Mix(seed, std::hash<int>{}(v));
    }
    return seed;
}

ScaledCopyCache::ScaledCopyCache(SDL_Renderer* renderer, bool software, Stable stable)
    : m_renderer(renderer), m_software(software), m_stable(std::move(stable))
{
    m_entries.reserve(256);
}

ScaledCopyCache::~ScaledCopyCache() = default;

Uint8 ScaledCopyCache::LookOf(SDL_Texture* texture)
{
    Uint8 r = 255;
    Uint8 g = 255;
    Uint8 b = 255;
    Uint8 a = 255;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_GetTextureColorMod(texture, &r, &g, &b);
    SDL_GetTextureAlphaMod(texture, &a);
    SDL_GetTextureBlendMode(texture, &blend);
    // The AND of the channels is 255 only when all three are 255, so one lowered channel is enough
    // to count as tinted.
    const bool tinted = (r & g & b) != 255;
    const bool faded = a != 255;
    // A tinted, opaque texture with SDL_BLENDMODE_BLEND (1) gives 1 | 0 | 4 = 5. The tint's colour
    // is not part of the look, so red and blue tints share a kept copy.
    return static_cast<Uint8>((tinted ? 1 : 0) | (faded ? 2 : 0) | (static_cast<unsigned>(blend) << 2));
}

bool ScaledCopyCache::InsideTheClip(const SDL_Rect& cut) const
{
    if (SDL_RenderIsClipEnabled(m_renderer) != SDL_TRUE)
    {
        return true;
    }
    SDL_Rect clip{};
    SDL_RenderGetClipRect(m_renderer, &clip);
    return cut.x >= clip.x && cut.y >= clip.y && cut.x + cut.w <= clip.x + clip.w &&
           cut.y + cut.h <= clip.y + clip.h;
}

bool ScaledCopyCache::IsFirstLook(const SDL_Texture* texture, Uint8 look)
{
    // try_emplace inserts only when the texture is unknown, so the first call records its look and
    // returns true; later calls compare with that record.
    return m_firstLooks.try_emplace(texture, look).first->second == look;
}

bool ScaledCopyCache::Caches(SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& cut, Uint8 look)
{
    // A destination less than one pixel wide or high is cut to 0 here, and no texture of that size
    // could be made.
    if (!m_software || texture == nullptr || cut.w <= 0 || cut.h <= 0)
    {
        return false;
    }
    // Cut by a clip rectangle, SDL stretches only the part of the region that shows; wholly inside one, the
    // copy is the same as without it.
    if (!m_stable || !m_stable(texture) || !InsideTheClip(cut))
    {
        return false;
    }
    const bool scaled = cut.w != src.w || cut.h != src.h;
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(texture, &mode);
    if (mode != SDL_ScaleModeNearest)
    {
        // A scaled copy short-circuits, so only copies at the region's own size record a first
        // look.
        return scaled || !IsFirstLook(texture, look);
    }
    // A nearest-pixel copy inside the output is stretched by SDL's blit itself. Plainly alpha-blended (no
    // tint, full alpha) that blit rounds the blend by up to one level otherwise than a plain blit of the
    // stretched region, so such copies stay SDL's own; any other is drawn exactly alike either way.
    if (scaled && PlainlyBlended(texture))
    {
        int outputW = 0;
        int outputH = 0;
        SDL_GetRendererOutputSize(m_renderer, &outputW, &outputH);
        // Touching the edge still counts as inside: with an output 800 wide, a cut at x 700 is
        // left to SDL at width 100 and cached at width 101.
        return cut.x < 0 || cut.y < 0 || cut.x + cut.w > outputW || cut.y + cut.h > outputH;
    }
    return true;
}

bool ScaledCopyCache::PlainlyBlended(SDL_Texture* texture)
{
    Uint8 r = 255;
    Uint8 g = 255;
    Uint8 b = 255;
    Uint8 a = 255;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_GetTextureColorMod(texture, &r, &g, &b);
    SDL_GetTextureAlphaMod(texture, &a);
    SDL_GetTextureBlendMode(texture, &blend);
    return blend == SDL_BLENDMODE_BLEND && r == 255 && g == 255 && b == 255 && a == 255;
}

void ScaledCopyCache::Copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst)
{
    // SDL's software renderer cuts the destination to whole pixels the same way.
    const SDL_Rect cut{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                       static_cast<int>(dst.h)};
    const Uint8 look = LookOf(texture);
    // Find runs only for accepted copies, so refused ones leave no trace in the resize tracking.
    Entry* entry = Caches(texture, src, cut, look) ? Find(texture, src, cut.w, cut.h, look) : nullptr;
    if (entry == nullptr)
    {
        DrawCalls::Copy(m_renderer, texture, &src, &dst);
        return;
    }
    // The kept texture was stretched without tint or blending, so the source's current state is
    // put on it before every draw.
    const TextureState state(texture);
    state.ApplyTo(entry->texture.get());
    // The position keeps its fraction but the size is the cut one, equal to the kept texture's, so
    // nothing is scaled again.
    const SDL_FRect exact{dst.x, dst.y, static_cast<float>(cut.w), static_cast<float>(cut.h)};
    DrawCalls::Copy(m_renderer, entry->texture.get(), nullptr, &exact);
}

bool ScaledCopyCache::IsResizing(const Key& key)
{
    // With the size zeroed, all sizes of a region share one record; scale mode and look still keep
    // records apart.
    Key region = key;
    region.w = 0;
    region.h = 0;
    Asked& asked = m_asked[region];
    // Asked for at 40x40 in frame 7 and 42x42 in frame 8, the region is resizing; 42x42 again in
    // frame 9 is not. Without seen, a new record's frame 0 would pass for a real ask in frame 1.
    const bool resizing = asked.seen && asked.frame + 1 == m_frame && (asked.w != key.w || asked.h != key.h);
    asked = {m_frame, key.w, key.h, true};
    return resizing;
}

ScaledCopyCache::Entry* ScaledCopyCache::Find(SDL_Texture* texture, const SDL_Rect& src, int w, int h,
                                              Uint8 look)
{
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(texture, &mode);
    const Key key{texture, src, w, h, mode, look};
    auto it = m_entries.find(key);
    if (it == m_entries.end())
    {
        // Widened before multiplying, so large sizes cannot overflow int.
        const std::int64_t pixels = static_cast<std::int64_t>(w) * h;
        // IsResizing stands first because it also notes the ask, which must happen even when the
        // budget is used up.
        if (IsResizing(key) || m_pixels + pixels > kBudgetPixels)
        {
            return nullptr;
        }
        Entry entry;
        TexturePtr stretched = Stretch(texture, src, w, h);
        if (!stretched)
        {
            // Nothing is stored on failure, so the next ask tries again.
            return nullptr;
        }
        entry.texture = std::move(stretched);
        it = m_entries.emplace(key, std::move(entry)).first;
        m_pixels += pixels;
    }
    // Hits and new entries are both stamped, which keeps them from Trim. The returned pointer
    // holds until the entry is erased, as a rehash does not move map elements.
    it->second.lastFrame = m_frame;
    return &it->second;
}

TexturePtr ScaledCopyCache::Stretch(SDL_Texture* texture, const SDL_Rect& src, int w, int h) const
{
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr);
    TexturePtr stretched(SDL_CreateTexture(m_renderer, format, SDL_TEXTUREACCESS_TARGET, w, h));
    if (!stretched)
    {
        return stretched;
    }
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(texture, &mode);
    SDL_SetTextureScaleMode(stretched.get(), mode);
    // Stretching can happen in the middle of a frame, so the current target is remembered and set
    // again below.
    SDL_Texture* const previous = SDL_GetRenderTarget(m_renderer);
    if (SDL_SetRenderTarget(m_renderer, stretched.get()) != 0)
    {
        return nullptr;
    }
    {
        // The plain region: no tint, no blending, every target pixel written.
        const TextureState state(texture);
        TextureState::SetPlain(texture);
        const SDL_Rect whole{0, 0, w, h};
        SDL_RenderCopy(m_renderer, texture, &src, &whole);
    }
    // Read back into a texture whose pixels are known, so the copies of it can be blitted directly.
    SurfacePtr pixels;
    if (m_software)
    {
        pixels.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
        // Reads from the current render target, so this has to come before the previous target is
        // restored.
        if (pixels && SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->pixels,
                                           pixels->pitch) != 0)
        {
            pixels.reset();
        }
    }
    SDL_SetRenderTarget(m_renderer, previous);
    // If reading back or Make fails, the target texture itself is kept instead.
    if (TexturePtr known = pixels ? TexturePixels::Make(m_renderer, *pixels) : nullptr)
    {
        SDL_SetTextureScaleMode(known.get(), mode);
        stretched = std::move(known);
    }
    return stretched;
}

void ScaledCopyCache::Trim()
{
    ++m_frame;
    // Without this return the unsigned subtraction below would wrap in the first frames and every
    // entry would look too old.
    if (m_frame < kKeepFrames)
    {
        return;
    }
    const std::uint64_t oldest = m_frame - kKeepFrames;
    for (auto it = m_entries.begin(); it != m_entries.end();)
    {
        // In frame 200 the limit is 80: an entry last drawn in frame 80 stays, one from 79 goes.
        if (it->second.lastFrame < oldest)
        {
            // Takes off what Find added for this size, while the iterator is still valid.
            m_pixels -= static_cast<std::int64_t>(it->first.w) * it->first.h;
            it = m_entries.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

} // namespace pv
