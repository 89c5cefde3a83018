/*
 * Resolves sprite names to stored Sprite records and owns the textures they point at. Built-in
 * shapes, SVG art and flags take different routes to a texture, but they meet in Add(), which
 * files the texture and its record. Get() looks in the stored sprites first, then in the names
 * known to be missing, and only then tries to load a flag. A name that fails goes into the missing
 * set, so a caller asking every frame costs neither a disk read nor a log line each time.
 */
#include "engine/render/SpriteLibrary.h"

#include "engine/core/Log.h"
#include "engine/render/SpriteFactory.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <system_error>

namespace pv
{

namespace
{
constexpr std::string_view kFlagPrefix = "nation/flag_";

/// An SVG file rasterised at its own size (0 x 0) or at the given one; null when it cannot be read.
SDL_Surface* LoadSvgSurface(const std::filesystem::path& file, int width, int height)
{
    // Neither SDL_image call closes the stream, so it is closed here on success and failure alike.
    // The caller owns the returned surface.
    SDL_RWops* source = SDL_RWFromFile(file.string().c_str(), "rb");
    if (source == nullptr)
    {
        return nullptr;
    }
    // Only `width` picks the sized loader; `height` is passed along with it.
    SDL_Surface* surface = width > 0 ? IMG_LoadSizedSVG_RW(source, width, height) : IMG_LoadSVG_RW(source);
    SDL_RWclose(source);
    return surface;
}
} // namespace

SpriteLibrary::SpriteLibrary(SDL_Renderer* renderer, const SpriteFactory& factory) : m_renderer(renderer)
{
    AddBuiltIns(factory);
}

void SpriteLibrary::AddBuiltIns(const SpriteFactory& factory)
{
    // The factory paints at this density, so each built-in is stored with the same value.
    const float d = factory.Density();
    const auto border = [d](int px)
    {
        // Borders are given in design pixels but stored in texture pixels: 16 at density 1.5
        // becomes 24. They exceed the corner radius (16 against 14 for "box", 20 against 18 for
        // "button"), which keeps the whole curve inside the corner slice that is not stretched.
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

// Failure changes nothing: a sprite already stored under the name stays. On success the raw
// pointer is recorded before the texture is moved into m_textures, since moving empties the
// handle. A replaced sprite's old texture stays in m_textures, so records copied earlier still
// point at a live one.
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
    m_owned.insert(texture.get());
    m_textures.push_back(std::move(texture));
    // Must come before the name is moved from in the next step. It keeps a name from being both
    // stored and marked missing.
    m_missing.erase(name);
    // References into an unordered_map survive rehashing, and a replacement overwrites the record
    // in place. A pointer handed out earlier therefore stays valid and shows the new sprite.
    Sprite& slot = m_sprites[std::move(name)];
    slot = sprite;
    return &slot;
}

// The length is tested first, then each character, so "gb" passes while "g", "g1" and "../gb"
// fail.
bool SpriteLibrary::IsFlagCode(std::string_view code)
{
    if (code.size() < 2 || code.size() > 16)
    {
        return false;
    }
    for (const char c : code)
    {
        // The cast matters: isalpha is undefined for a negative char, which a byte above 127 can
        // be.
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
    // "nation/flag_SE" passes "SE" on as the code. LoadFlag() logs its own failures, so the
    // general warning is kept for other names.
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

// Looks only at sprites already stored, so a flag name is not loaded from disk here. When the
// fallback is unknown too, the one-name Get() logs that and the result is null.
const Sprite* SpriteLibrary::Get(std::string_view name, std::string_view fallback)
{
    if (const auto it = m_sprites.find(name); it != m_sprites.end())
    {
        return &it->second;
    }
    if (!m_missing.contains(name))
    {
        Log::Warning("sprite: no sprite \"" + std::string(name) + "\", drawing \"" + std::string(fallback) +
                     "\" instead");
        m_missing.emplace(name);
    }
    return Get(fallback);
}

int SpriteLibrary::LoadArtFolder(const std::filesystem::path& folder, float scale)
{
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    {
        if (entry.is_regular_file(ec) && entry.path().extension() == ".svg")
        {
            files.push_back(entry.path());
        }
    }
    if (ec)
    {
        Log::Warning("sprite: no art folder " + folder.string() + ": " + ec.message());
        return 0;
    }
    // Directory order is unspecified; sorting makes the load order, and so the log, the same on
    // each run.
    std::sort(files.begin(), files.end());
    int loaded = 0;
    for (const auto& file : files)
    {
        if (LoadSvg(std::string(kArtPrefix) + file.stem().string(), file, scale) != nullptr)
        {
            ++loaded;
        }
    }
    return loaded;
}

// Two passes: the first finds the natural size, the second rasterises at the wanted one. A 100 x
// 50 file at scale 1.5 becomes 150 x 75. The maximum with 1 keeps a tiny drawing from rounding to
// zero pixels. If the second pass fails, the 1:1 picture is used.
const Sprite* SpriteLibrary::LoadSvg(std::string name, const std::filesystem::path& file, float scale)
{
    // The natural size comes from a first rasterisation at 1:1; small files make that cheap.
    SurfacePtr natural(LoadSvgSurface(file, 0, 0));
    if (!natural || natural->w <= 0 || natural->h <= 0)
    {
        Log::Warning("sprite: cannot read art " + file.string() + ": " + IMG_GetError());
        return nullptr;
    }
    SurfacePtr surface = std::move(natural);
    const int width = std::max(1, static_cast<int>(std::lround(surface->w * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(surface->h * scale)));
    if (width != surface->w || height != surface->h)
    {
        SurfacePtr sized(LoadSvgSurface(file, width, height));
        if (sized)
        {
            surface = std::move(sized);
        }
    }
    TexturePtr texture(SDL_CreateTextureFromSurface(m_renderer, surface.get()));
    if (!texture)
    {
        Log::Warning("sprite: cannot make a texture of " + file.string() + ": " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    return Add(std::move(name), std::move(texture), {}, scale);
}

// The code is checked before it becomes part of a path. The file name is lowercased but the sprite
// keeps the caller's spelling, so "SE" and "se" read the same se.png and are stored as two
// sprites.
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
