/*
 * Maps names to sprites that come from three sources: shapes painted in the constructor, SVG art
 * that LoadArtFolder only registers, and flag pictures read when asked for. Each source ends in
 * Add, which takes over the texture and stores the sprite. Lookups try the stored sprites first
 * and load art on demand, and a name that fails is noted in m_missing so that it is neither tried
 * nor logged each frame. Art folders, the art cache and the flag folder should therefore be set
 * before the first lookups that depend on them.
 */
#include "engine/render/SpriteLibrary.h"

#include "engine/core/Log.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/TexturePixels.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <system_error>

namespace pv
{

namespace
{
constexpr std::string_view kFlagPrefix = "nation/flag_";
/// An art file larger than this is not read (the game's are a few kilobytes).
constexpr std::uintmax_t kMaxSvgBytes = 4u << 20;

/// An SVG text rasterised at its own size (0 x 0) or at the given one; null when it cannot be read.
SurfacePtr LoadSvgSurface(std::string_view svg, int width, int height)
{
    // SDL reads straight from the caller's text without copying it, so the stream is closed before
    // this function returns. An empty text gives a null stream. The cast to int holds because
    // ReadSvg caps the size.
    SDL_RWops* source = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    if (source == nullptr)
    {
        return nullptr;
    }
    // Neither loader closes the stream, so that is done here whether or not the picture could be
    // read.
    SurfacePtr surface(width > 0 ? IMG_LoadSizedSVG_RW(source, width, height) : IMG_LoadSVG_RW(source));
    SDL_RWclose(source);
    return surface;
}

/// The text of an art file; false (with `why`) when it is not a regular file of a sensible size.
bool ReadSvg(const std::filesystem::path& file, std::string& text, std::string& why)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
    {
        why = "not a file";
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // Checked before the resize below, so an oversized file never costs its memory.
    if (ec || size > kMaxSvgBytes)
    {
        why = ec ? ec.message() : "larger than " + std::to_string(kMaxSvgBytes) + " bytes";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    text.resize(static_cast<std::size_t>(size));
    // A read that comes up short, as when the file shrank after its size was taken, sets the
    // stream's fail state and counts as unreadable.
    if (!in.read(text.data(), static_cast<std::streamsize>(size)))
    {
        why = "cannot be read";
        return false;
    }
    return true;
}
} // namespace

SpriteLibrary::SpriteLibrary(SDL_Renderer* renderer, const SpriteFactory& factory) : m_renderer(renderer)
{
    AddBuiltIns(factory);
}

void SpriteLibrary::AddBuiltIns(const SpriteFactory& factory)
{
    const float d = factory.Density();
    // Borders are stored in texture pixels, so 16 design pixels at density 1.5 become 24.
    const auto border = [d](int px)
    {
        const int b = static_cast<int>(std::lround(px * d));
        return SpriteBorder{b, b, b, b};
    };
    Add("white", factory.Solid(8), {}, d);
    // The border of 16 is wider than the corner radius of 14, so the rounded corners lie wholly in
    // the corner slices and are not stretched along one side. The button keeps the same margin, 20
    // over 18.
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
    // The raw pointer is recorded before the move below. Textures are never taken out again, so a
    // replaced sprite's old texture stays alive for anyone still using it.
    m_owned.insert(texture.get());
    m_textures.push_back(std::move(texture));
    // Lets a name that failed earlier be found again; it has to run before the name is moved into
    // the map.
    m_missing.erase(name);
    // Adding a name again overwrites the same entry, so pointers handed out earlier show the new
    // sprite. Growth of an unordered_map does not move its elements, which keeps those pointers
    // valid.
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
        // The cast matters: isalpha is undefined for negative values, which a plain char can hold
        // for bytes above 127.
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
    // This comes before the pending art, so a name that has already failed here stays null even if
    // a folder registers it later.
    if (m_missing.contains(name))
    {
        return nullptr;
    }
    if (const auto pending = m_pendingArt.find(name); pending != m_pendingArt.end())
    {
        // LoadPending notes a failure in m_missing itself, so its result can be returned as it is.
        return LoadPending(name);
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
    // Reached by unknown names and by flags that failed to load; each has logged its own line by
    // now.
    m_missing.emplace(name);
    return nullptr;
}

const Sprite* SpriteLibrary::Get(std::string_view name, std::string_view fallback)
{
    if (const auto it = m_sprites.find(name); it != m_sprites.end())
    {
        return &it->second;
    }
    if (m_pendingArt.contains(name))
    {
        if (const Sprite* art = LoadPending(name))
        {
            return art;
        }
    }
    // Art that has just failed to load is already in m_missing and has logged its reason, so no
    // second line appears.
    if (!m_missing.contains(name))
    {
        Log::Warning("sprite: no sprite \"" + std::string(name) + "\", drawing \"" + std::string(fallback) +
                     "\" instead");
        m_missing.emplace(name);
    }
    // The fallback goes through the ordinary lookup, so it may be loaded now, and an empty or
    // unknown one gives null.
    return Get(fallback);
}

int SpriteLibrary::LoadArtFolder(const std::filesystem::path& folder, float scale)
{
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    {
        // The extension test is case-sensitive: "ship.svg" is taken and "ship.SVG" is not.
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
    std::sort(files.begin(), files.end());
    for (const auto& file : files)
    {
        // Only the path and scale are kept; no file is opened yet. A second folder with the same
        // stem replaces a pending entry, but a sprite already made keeps its picture, since
        // lookups find it first.
        m_pendingArt[std::string(kArtPrefix) + file.stem().string()] = PendingArt{file, scale};
    }
    return static_cast<int>(files.size());
}

const Sprite* SpriteLibrary::LoadPending(std::string_view name)
{
    const auto it = m_pendingArt.find(name);
    if (it == m_pendingArt.end())
    {
        return nullptr;
    }
    // Copied because the erase destroys the entry. Erasing before loading means a bad file is
    // tried once, not at each request.
    const PendingArt art = it->second;
    m_pendingArt.erase(it);
    const Sprite* sprite = LoadSvg(std::string(name), art.file, art.scale);
    if (sprite == nullptr)
    {
        m_missing.emplace(name);
    }
    return sprite;
}

SurfacePtr SpriteLibrary::Rasterise(std::string_view svg, float scale, float& density)
{
    // The natural size comes from a first rasterisation at 1:1; small files make that cheap.
    SurfacePtr natural = LoadSvgSurface(svg, 0, 0);
    if (!natural || natural->w <= 0 || natural->h <= 0)
    {
        return nullptr;
    }
    // Never larger than kMaxArtSide on a side, however tall the output.
    const float fit = static_cast<float>(kMaxArtSide) / static_cast<float>(std::max(natural->w, natural->h));
    // A 3000 x 1000 picture at scale 2 would be 6000 wide; fit is 4096 / 3000 = 1.365, so it
    // becomes 4096 x 1365 and density reports 1.365 instead of 2.
    const float used = std::min(scale, fit);
    density = used;
    // A very thin picture at a small scale could round to 0 pixels, and LoadSvgSurface reads a
    // width of 0 as the natural size.
    const int width = std::max(1, static_cast<int>(std::lround(natural->w * used)));
    const int height = std::max(1, static_cast<int>(std::lround(natural->h * used)));
    if (width == natural->w && height == natural->h)
    {
        return natural;
    }
    SurfacePtr sized = LoadSvgSurface(svg, width, height);
    return sized ? std::move(sized) : std::move(natural);
}

const Sprite* SpriteLibrary::LoadSvg(std::string name, const std::filesystem::path& file, float scale)
{
    std::string svg;
    std::string why;
    if (!ReadSvg(file, svg, why))
    {
        Log::Warning("sprite: cannot read art " + file.string() + ": " + why);
        return nullptr;
    }
    float density = scale;
    // The cache is keyed by the file's text, so an edited file misses and is rasterised afresh. On
    // a hit or a miss, density is passed by reference to receive the scale the picture was really
    // made at.
    SurfacePtr surface = m_artCache.Read(svg, scale, density);
    if (!surface)
    {
        surface = Rasterise(svg, scale, density);
        if (!surface)
        {
            Log::Warning("sprite: cannot read art " + file.string() + ": " + IMG_GetError());
            return nullptr;
        }
        // Written before the texture is made, so the rasterising work is kept even if the upload
        // fails.
        m_artCache.Write(svg, scale, density, *surface);
    }
    TexturePtr texture = TexturePixels::Make(m_renderer, *surface);
    if (!texture)
    {
        Log::Warning("sprite: cannot make a texture of " + file.string() + ": " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    return Add(std::move(name), std::move(texture), {}, density);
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
        // Lower-cased for the file name only: codes "DE" and "de" read the same picture but are
        // stored as separate sprites under the names asked for.
        file += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    file += ".png";
    SurfacePtr picture(IMG_Load(file.c_str()));
    TexturePtr texture = picture ? TexturePixels::Make(m_renderer, *picture) : nullptr;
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
