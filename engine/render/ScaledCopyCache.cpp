/*
 * Stretches a scaled texture region once into a render-target texture and draws later copies of
 * that size from it. Copy() asks Caches() whether that route applies, while Stretched() makes its
 * own checks; both then go through Find(), which returns the kept entry or has Stretch() render
 * one. Find() stamps the entry with m_frame, which Trim() advances and compares to drop old
 * entries. m_pixels is the sum of w * h over m_entries, so adding and erasing must both update it.
 */
#include "engine/render/ScaledCopyCache.h"

#include <algorithm>
#include <utility>

namespace pv
{

namespace
{

/// A texture's colour and alpha modulation and blend mode, read now and put back at the end of the scope.
class TextureState
{
public:
    explicit TextureState(SDL_Texture* texture) : m_texture(texture)
    {
        SDL_GetTextureColorMod(texture, &m_r, &m_g, &m_b);
        SDL_GetTextureAlphaMod(texture, &m_a);
        SDL_GetTextureBlendMode(texture, &m_blend);
    }
    ~TextureState() { ApplyTo(m_texture); }
    TextureState(const TextureState&) = delete;
    TextureState& operator=(const TextureState&) = delete;

    // Also takes a texture other than the one read: Copy() passes the kept texture, which was
    // stretched plain and needs the source's current tint and blending.
    void ApplyTo(SDL_Texture* texture) const
    {
        SDL_SetTextureColorMod(texture, m_r, m_g, m_b);
        SDL_SetTextureAlphaMod(texture, m_a);
        SDL_SetTextureBlendMode(texture, m_blend);
    }

private:
    SDL_Texture* m_texture;
    Uint8 m_r = 255;
    Uint8 m_g = 255;
    Uint8 m_b = 255;
    Uint8 m_a = 255;
    SDL_BlendMode m_blend = SDL_BLENDMODE_NONE;
};

// The shifted seed makes the order of values count, so 16 x 32 and 32 x 16 normally hash apart.
void Mix(std::size_t& seed, std::size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

} // namespace

// Compares the texture by address, not by content. KeyHash must not mix in a field left out here,
// or equal keys could hash differently.
bool ScaledCopyCache::Key::operator==(const Key& other) const
{
    return texture == other.texture && src.x == other.src.x && src.y == other.src.y && src.w == other.src.w &&
           src.h == other.src.h && w == other.w && h == other.h;
}

std::size_t ScaledCopyCache::KeyHash::operator()(const Key& key) const
{
    std::size_t seed = std::hash<const void*>{}(key.texture);
    for (const int v : {key.src.x, key.src.y, key.src.w, key.src.h, key.w, key.h})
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

bool ScaledCopyCache::Caches(SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& cut) const
{
    // The sizes were cut to whole pixels, so a 32 x 32 region drawn at 32.7 x 32.7 counts as
    // unscaled, and a width of 0.8 as empty.
    if (!m_software || texture == nullptr || cut.w <= 0 || cut.h <= 0 || (cut.w == src.w && cut.h == src.h))
    {
        return false;
    }
    // Inside a clip rectangle SDL stretches only the part of the region that shows.
    if (SDL_RenderIsClipEnabled(m_renderer) == SDL_TRUE || !m_stable || !m_stable(texture))
    {
        // An empty m_stable is tested before the call, since calling an empty std::function
        // throws.
        return false;
    }
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(texture, &mode);
    if (mode != SDL_ScaleModeNearest)
    {
        return true;
    }
    // A nearest-pixel copy inside the output is stretched by the blit itself, which picks its source pixels
    // its own way; one reaching past the output's edge is stretched first, exactly as the cache stretches.
    int outputW = 0;
    int outputH = 0;
    SDL_GetRendererOutputSize(m_renderer, &outputW, &outputH);
    // With an output 800 wide, a cut 40 wide is cached at x = 780 (820 > 800) but not at x = 760,
    // where it just fits.
    return cut.x < 0 || cut.y < 0 || cut.x + cut.w > outputW || cut.y + cut.h > outputH;
}

void ScaledCopyCache::Copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst)
{
    // SDL's software renderer cuts the destination to whole pixels the same way.
    const SDL_Rect cut{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                       static_cast<int>(dst.h)};
    Entry* entry = Caches(texture, src, cut) ? Find(texture, src, cut.w, cut.h, false) : nullptr;
    if (entry == nullptr)
    {
        SDL_RenderCopyF(m_renderer, texture, &src, &dst);
        return;
    }
    const TextureState state(texture);
    state.ApplyTo(entry->texture.get());
    // Keeps the fractional position but takes the whole-pixel size of the entry, so nothing is
    // stretched twice: a width of 50.9 is drawn as 50.
    const SDL_FRect exact{dst.x, dst.y, static_cast<float>(cut.w), static_cast<float>(cut.h)};
    SDL_RenderCopyF(m_renderer, entry->texture.get(), nullptr, &exact);
}

const ScaledCopyCache::Tile* ScaledCopyCache::Stretched(const Sprite& sprite, int w, int h)
{
    // Unlike Caches(), this does not look at the clip rectangle or the region's own size. The
    // returned pointer leads into m_entries and holds until Trim() erases that entry.
    if (!m_software || sprite.texture == nullptr || w <= 0 || h <= 0 || !m_stable ||
        !m_stable(sprite.texture))
    {
        return nullptr;
    }
    Entry* entry = Find(sprite.texture, sprite.region, w, h, true);
    return entry != nullptr ? &entry->tile : nullptr;
}

ScaledCopyCache::Entry* ScaledCopyCache::Find(SDL_Texture* texture, const SDL_Rect& src, int w, int h,
                                              bool findInk)
{
    const Key key{texture, src, w, h};
    auto it = m_entries.find(key);
    if (it == m_entries.end())
    {
        const std::int64_t pixels = static_cast<std::int64_t>(w) * h;
        // A full budget refuses the new size rather than evicting another: with 4,000,000 pixels
        // kept, 512 x 512 (262,144) passes the limit of 4,194,304. Only Trim() frees room.
        if (m_pixels + pixels > kBudgetPixels)
        {
            return nullptr;
        }
        Entry entry;
        TexturePtr stretched = Stretch(texture, src, w, h, findInk ? &entry.tile.inked : nullptr);
        if (!stretched)
        {
            return nullptr;
        }
        // Taken before the move below empties the handle; entry.texture is the owner, the sprite
        // only points at it.
        entry.tile.sprite.texture = stretched.get();
        entry.tile.sprite.region = {0, 0, w, h};
        entry.texture = std::move(stretched);
        it = m_entries.emplace(key, std::move(entry)).first;
        m_pixels += pixels;
    }
    it->second.lastFrame = m_frame;
    return &it->second;
}

TexturePtr ScaledCopyCache::Stretch(SDL_Texture* texture, const SDL_Rect& src, int w, int h,
                                    std::vector<SDL_Rect>* inked) const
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
    // May be null, which stands for the default target; setting it again at the end restores that
    // as well.
    SDL_Texture* const previous = SDL_GetRenderTarget(m_renderer);
    if (SDL_SetRenderTarget(m_renderer, stretched.get()) != 0)
    {
        return nullptr;
    }
    {
        // The plain region: no tint, no blending, every target pixel written.
        const TextureState state(texture);
        // A tint left on here would be baked in and then applied again by Copy(): a red of 128
        // would come out as 64.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        const SDL_Rect whole{0, 0, w, h};
        SDL_RenderCopy(m_renderer, texture, &src, &whole);
    }
    // Must run before the previous target is set again, because FindInk() reads the current render
    // target.
    if (inked != nullptr)
    {
        *inked = FindInk(w, h);
    }
    SDL_SetRenderTarget(m_renderer, previous);
    return stretched;
}

std::vector<SDL_Rect> ScaledCopyCache::FindInk(int w, int h) const
{
    std::vector<Uint32> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    std::vector<SDL_Rect> inked;
    if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0)
    {
        // Unread, every part counts as inked.
        for (int y = 0; y < h; y += kInkBlock)
        {
            for (int x = 0; x < w; x += kInkBlock)
            {
                inked.push_back({x, y, std::min(kInkBlock, w - x), std::min(kInkBlock, h - y)});
            }
        }
        return inked;
    }
    for (int y = 0; y < h; y += kInkBlock)
    {
        for (int x = 0; x < w; x += kInkBlock)
        {
            // Parts at the right and bottom are cut short: a 40 x 20 tile has columns 16, 16 and 8
            // wide and rows 16 and 4 high.
            const SDL_Rect part{x, y, std::min(kInkBlock, w - x), std::min(kInkBlock, h - y)};
            bool ink = false;
            for (int py = part.y; py < part.y + part.h && !ink; ++py)
            {
                const Uint32* row =
                    pixels.data() + static_cast<std::size_t>(py) * static_cast<std::size_t>(w);
                for (int px = part.x; px < part.x + part.w && !ink; ++px)
                {
                    // The pixels were read as ARGB8888, so alpha is the top byte whatever the
                    // target's own format.
                    ink = (row[px] >> 24) != 0;
                }
            }
            if (ink)
            {
                inked.push_back(part);
            }
        }
    }
    return inked;
}

void ScaledCopyCache::Trim()
{
    ++m_frame;
    // Without this the unsigned subtraction below would wrap in the first frames and every entry
    // would look too old.
    if (m_frame < kKeepFrames)
    {
        return;
    }
    const std::uint64_t oldest = m_frame - kKeepFrames;
    for (auto it = m_entries.begin(); it != m_entries.end();)
    {
        // An entry last used at frame 10 survives when m_frame is 130 (oldest is 10) and goes at
        // 131.
        if (it->second.lastFrame < oldest)
        {
            // The size is read from the key, so this has to come before the erase.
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
