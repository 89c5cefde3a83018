#include "engine/render/TextCache.h"
#include "engine/render/DrawCalls.h"
#include "engine/render/TexturePixels.h"

#include "engine/core/Log.h"
#include "engine/render/TextScript.h"

#include <functional>

namespace pv
{

std::size_t TextCache::KeyHash::operator()(const KeyView& k) const
{
    std::size_t h = std::hash<std::string_view>{}(k.text);
    const std::size_t style =
        static_cast<std::size_t>(k.style.face) | static_cast<std::size_t>(k.style.align) << 4 |
        static_cast<std::size_t>(k.style.sizePx) << 8 | static_cast<std::size_t>(k.style.wrapWidthPx) << 24;
    return h ^ (style + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

bool TextCache::KeyEqual::Same(const KeyView& a, const KeyView& b)
{
    return a.text == b.text && a.style.face == b.style.face && a.style.sizePx == b.style.sizePx &&
           a.style.wrapWidthPx == b.style.wrapWidthPx && a.style.align == b.style.align;
}

TextCache::TextCache(SDL_Renderer* renderer, FontLibrary& fonts) : m_renderer(renderer), m_fonts(fonts) {}

TTF_Font* TextCache::Prepare(std::string_view text, const TextStyle& style)
{
    TTF_Font* font = m_fonts.Get(style.face, style.sizePx);
    if (font == nullptr)
    {
        return nullptr;
    }
    const TextScript script = DetectScript(text);
    TTF_SetFontScriptName(font, ScriptTag(script));
    TTF_SetFontDirection(font, IsRightToLeft(script) ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontWrappedAlign(font, style.align == TextAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                  : style.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                    : TTF_WRAPPED_ALIGN_LEFT);
    m_scratch.assign(text);
    return font;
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
    TTF_Font* font = Prepare(text, style);
    if (font == nullptr)
    {
        return nullptr;
    }
    const SDL_Color white{255, 255, 255, 255};
    // The wrapped renderer also breaks at '\n', so it serves every text; width 0 means "only at newlines".
    SurfacePtr surface(TTF_RenderUTF8_Blended_Wrapped(font, m_scratch.c_str(), white,
                                                      static_cast<Uint32>(std::max(0, style.wrapWidthPx))));
    if (!surface)
    {
        Log::Warning("text: cannot render \"" + m_scratch + "\": " + TTF_GetError());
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
    entry.view = TextTexture{texture.get(), surface->w, surface->h};
    entry.owner = std::move(texture);
    entry.lastUse = m_frame;
    const auto inserted = m_entries.emplace(Key{std::string(text), style}, std::move(entry));
    return &inserted.first->second.view;
}

SDL_Point TextCache::Measure(std::string_view text, const TextStyle& style)
{
    const TextTexture* texture = Get(text, style);
    return texture != nullptr ? SDL_Point{texture->width, texture->height} : SDL_Point{0, 0};
}

void TextCache::Draw(SDL_Renderer* renderer, const TextTexture& text, const SDL_FRect& dst, SDL_Color color)
{
    SDL_SetTextureColorMod(text.texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(text.texture, color.a);
    DrawCalls::Copy(renderer, text.texture, nullptr, &dst);
}

void TextCache::Trim(int idleFrames)
{
    ++m_frame;
    if (m_frame < static_cast<std::uint64_t>(idleFrames))
    {
        return;
    }
    const std::uint64_t oldest = m_frame - static_cast<std::uint64_t>(idleFrames);
    std::erase_if(m_entries, [oldest](const auto& kv) { return kv.second.lastUse < oldest; });
}

} // namespace pv
