#include "engine/render/SpriteLibrary.h"

#include "engine/core/Log.h"
#include "engine/render/SpriteFactory.h"

#include <SDL2/SDL_image.h>

#include <cctype>
#include <cmath>

namespace pv
{

namespace
{
constexpr std::string_view kFlagPrefix = "nation/flag_";
}

SpriteLibrary::SpriteLibrary(SDL_Renderer* renderer, const SpriteFactory& factory) : m_renderer(renderer)
{
    AddBuiltIns(factory);
}

void SpriteLibrary::AddBuiltIns(const SpriteFactory& factory)
{
    const float d = factory.Density();
    const auto border = [d](int px)
    {
        const int b = static_cast<int>(std::lround(px * d));
        return SpriteBorder{b, b, b, b};
    };
    Add("white", factory.Solid(8), {}, d);
    Add("box", factory.RoundedBox(64, 64, 14.0f), border(16), d);
    Add("button", factory.Button(96, 64, 18.0f), border(20), d);
    Add("circle", factory.Circle(128), {}, d);
    Add("ring", factory.Ring(256, 12.0f), {}, d);
    Add("glow", factory.Glow(128, 128), {}, d);
    Add("spark", factory.Glow(32, 16), {}, d);
    Add("arrow", factory.Arrow(64), {}, d);
    Add("capsule", factory.Capsule(160, 32), {}, d);
    Add("medal_1", factory.Medal(64, MedalKind::Gold), {}, d);
    Add("medal_2", factory.Medal(64, MedalKind::Silver), {}, d);
    Add("medal_3", factory.Medal(64, MedalKind::Bronze), {}, d);
}

const Sprite* SpriteLibrary::Add(std::string name, TexturePtr texture, SpriteBorder border, float density)
{
    if (!texture)
    {
        Log::Error("sprite: \"" + name + "\" has no texture");
        return nullptr;
    }
    Sprite sprite;
    sprite.texture = texture.get();
    SDL_QueryTexture(texture.get(), nullptr, nullptr, &sprite.region.w, &sprite.region.h);
    sprite.border = border;
    sprite.density = density;
    m_textures.push_back(std::move(texture));
    m_missing.erase(name);
    Sprite& slot = m_sprites[std::move(name)];
    slot = sprite;
    return &slot;
}

bool SpriteLibrary::IsFlagCode(std::string_view code)
{
    if (code.size() < 2 || code.size() > 16)
    {
        return false;
    }
    for (const char c : code)
    {
        if (!std::isalpha(static_cast<unsigned char>(c)))
        {
            return false;
        }
    }
    return true;
}

const Sprite* SpriteLibrary::Get(std::string_view name)
{
    if (name.empty())
    {
        return nullptr; // "no sprite", asked for on purpose
    }
    if (const auto it = m_sprites.find(name); it != m_sprites.end())
    {
        return &it->second;
    }
    if (m_missing.contains(name))
    {
        return nullptr;
    }
    if (name.starts_with(kFlagPrefix))
    {
        if (const Sprite* flag = LoadFlag(name, name.substr(kFlagPrefix.size())))
        {
            return flag;
        }
    }
    else
    {
        Log::Warning("sprite: no sprite \"" + std::string(name) + "\"");
    }
    m_missing.emplace(name);
    return nullptr;
}

const Sprite* SpriteLibrary::LoadFlag(std::string_view name, std::string_view code)
{
    if (!IsFlagCode(code))
    {
        Log::Warning("sprite: \"" + std::string(code) + "\" is not a country code");
        return nullptr;
    }
    std::string file = m_flagFolder + "/";
    for (const char c : code)
    {
        file += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    file += ".png";
    TexturePtr texture(IMG_LoadTexture(m_renderer, file.c_str()));
    if (!texture)
    {
        Log::Warning("sprite: no flag " + file + ": " + IMG_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    return Add(std::string(name), std::move(texture));
}

} // namespace pv
