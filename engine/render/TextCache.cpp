/*
 * Turns a text and a style into an SDL texture or a size, and keeps both kinds of result in maps
 * keyed by content. Get and Measure look in their map first; on a miss both go through Layout,
 * which refills the one shared m_layout, and Get then renders that to a surface and uploads it.
 * Each hit stamps its entry with m_frame, the counter Trim advances and compares against to drop
 * idle entries.
 */
#include "engine/render/TextCache.h"
#include "engine/render/DrawCalls.h"
#include "engine/render/TexturePixels.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <functional>
#include <string>

namespace pv
{

std::size_t TextCache::KeyHash::operator()(const KeyView& k) const
{
    std::size_t h = std::hash<std::string_view>{}(k.text);
    // Packs the style into one number: face from bit 0, alignment from bit 4, size from bit 8,
    // wrap width from bit 24. Fields that overlap only cost collisions, since Same compares each
    // one.
    const std::size_t style =
        static_cast<std::size_t>(k.style.face) | static_cast<std::size_t>(k.style.align) << 4 |
        static_cast<std::size_t>(k.style.sizePx) << 8 | static_cast<std::size_t>(k.style.wrapWidthPx) << 24;
    return h ^ (style + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

// Must cover every style field that changes the picture, or two styles would share one texture.
bool TextCache::KeyEqual::Same(const KeyView& a, const KeyView& b)
{
    return a.text == b.text && a.style.face == b.style.face && a.style.sizePx == b.style.sizePx &&
           a.style.wrapWidthPx == b.style.wrapWidthPx && a.style.align == b.style.align;
}

TextCache::TextCache(SDL_Renderer* renderer, FontLibrary& fonts) : m_renderer(renderer), m_fonts(fonts) {}

TextLimits TextCache::Limits() const
{
    int w = 0;
    int h = 0;
    if (m_renderer == nullptr || SDL_GetRendererOutputSize(m_renderer, &w, &h) != 0)
    {
        w = 0;
        h = 0;
    }
    // A failed query counts as 0 x 0 and gives 256 x 256; an output of 2560 x 100 gives 4096 x
    // 256.
    return {.maxWidthPx = std::clamp(2 * w, 256, 4096), .maxHeightPx = std::clamp(2 * h, 256, 4096)};
}

const TextLayout& TextCache::Layout(std::string_view text, const TextStyle& style)
{
    m_layout.Build(m_fonts, text, style, Limits());
    if (m_layout.IsClipped())
    {
        NoteClipped(text);
    }
    return m_layout;
}

void TextCache::NoteClipped(std::string_view text)
{
    if (m_clipNoted)
    {
        return;
    }
    m_clipNoted = true;
    Log::Warning("text: a text of " + std::to_string(text.size()) +
                 " bytes is larger than any picture may be; only what fits is drawn (said once)");
}

const TextTexture* TextCache::Get(std::string_view text, const TextStyle& style)
{
    if (text.empty())
    {
        return nullptr;
    }
    const auto it = m_entries.find(KeyView{text, style});
    if (it != m_entries.end())
    {
        it->second.lastUse = m_frame;
        return &it->second.view;
    }
    const TextLayout& layout = Layout(text, style);
    const SurfacePtr surface = layout.Render(m_fonts);
    // Failures are not stored, so the next request for the same text tries again.
    if (!surface)
    {
        return nullptr;
    }
    TexturePtr texture = TexturePixels::Make(m_renderer, *surface);
    if (!texture)
    {
        Log::Warning(std::string("text: cannot make texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    ++m_rasterCount;
    Entry entry;
    // Takes the raw pointer before the move below empties `texture`.
    entry.view = TextTexture{texture.get(), surface->w, surface->h};
    entry.owner = std::move(texture);
    entry.lastUse = m_frame;
    // The map's nodes stay put when it rehashes, so the returned pointer survives later
    // insertions.
    const auto inserted = m_entries.emplace(Key{std::string(text), style}, std::move(entry));
    return &inserted.first->second.view;
}

TextExtent TextCache::Measure(std::string_view text, const TextStyle& style)
{
    if (text.empty())
    {
        return {};
    }
    const auto it = m_measured.find(KeyView{text, style});
    if (it != m_measured.end())
    {
        it->second.lastUse = m_frame;
        return it->second.extent;
    }
    const TextLayout& layout = Layout(text, style);
    const TextExtent extent{.width = layout.Width(),
                            .height = layout.Height(),
                            .lines = static_cast<int>(layout.Lines().size()),
                            .brokeWord = layout.BrokeWord(),
                            .clipped = layout.IsClipped()};
    m_measured.emplace(Key{std::string(text), style}, Measured{extent, m_frame});
    return extent;
}

void TextCache::Draw(SDL_Renderer* renderer, const TextTexture& text, const SDL_FRect& dst, SDL_Color color)
{
    // Modulation is state of the texture, which equal texts share, so it is set before every copy.
    SDL_SetTextureColorMod(text.texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(text.texture, color.a);
    DrawCalls::Copy(renderer, text.texture, nullptr, &dst);
}

void TextCache::Trim(int idleFrames)
{
    ++m_frame;
    // Without this the unsigned subtraction below would wrap and drop every entry.
    if (m_frame < static_cast<std::uint64_t>(idleFrames))
    {
        return;
    }
    // With idleFrames 300 at frame 1000, an entry last used at 699 goes and one used at 700 stays.
    const std::uint64_t oldest = m_frame - static_cast<std::uint64_t>(idleFrames);
    std::erase_if(m_entries, [oldest](const auto& kv) { return kv.second.lastUse < oldest; });
    std::erase_if(m_measured, [oldest](const auto& kv) { return kv.second.lastUse < oldest; });
}

} // namespace pv
