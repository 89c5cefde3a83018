#pragma once
// Named sprites. The built-in shapes are painted by SpriteFactory when the library is made; country flags
// ("nation/flag_" + country code) are read on first use from the flag pictures Debian's famfamfam-flag-png
// installs, and drawn with nearest-pixel scaling so they stay sharp when enlarged.
//
// Built-in names: "white" (solid square), "box" (rounded box, sliced), "button" (button face, sliced),
// "circle", "ring", "glow", "spark" (stretched glow for particles), "arrow", "capsule", "medal_1", "medal_2",
// "medal_3".
//
// Art: LoadArtFolder() finds every SVG file of a folder, as "art/<file name without .svg>"; each is made a
// texture when it is first asked for, from the art cache (ArtCache: the picture rasterised before, by the
// file's text and the scale) or else rasterised through SDL_image's SVG loader (and kept in the cache). A
// file's width and height are design pixels; it is rasterised at that size times the art scale, so it stays
// sharp at the output's resolution, and never larger than kMaxArtSide on a side. A file that cannot be read
// logs a line when it is first asked for and is left out; Get(name, fallback) then hands out the fallback
// shape.

#include "engine/render/ArtCache.h"
#include "engine/render/SdlHandles.h"
#include "engine/render/Sprite.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pv
{

class SpriteFactory;

/// Sprites by name for one renderer. Pointers it hands out stay valid for its life. Main thread only.
class SpriteLibrary
{
public:
    /// Where famfamfam-flag-png puts its 16 x 11 pictures.
#ifdef __EMSCRIPTEN__
    static constexpr const char* kDefaultFlagFolder = "/flags"; // bundled with the web page
#else
    static constexpr const char* kDefaultFlagFolder = "/usr/share/flags/countries/16x11";
#endif

    /// Paints the built-in shapes with `factory` (whose renderer must outlive the library).
    SpriteLibrary(SDL_Renderer* renderer, const SpriteFactory& factory);

    /// The sprite called `name`; null for an empty name, and null (logged once per name) when there is none.
    const Sprite* Get(std::string_view name);
    /// The sprite called `name` when the library holds it already (art not yet asked for is not), else null
    /// (nothing loaded or logged).
    const Sprite* Find(std::string_view name) const
    {
        const auto it = m_sprites.find(name);
        return it != m_sprites.end() ? &it->second : nullptr;
    }
    /// The sprite called `name`, else (logged once per name) the sprite called `fallback`.
    const Sprite* Get(std::string_view name, std::string_view fallback);

    /// Prefix of the names of art loaded by LoadArtFolder().
    static constexpr std::string_view kArtPrefix = "art/";
    /// Texture pixels an art picture has at most on either side.
    static constexpr int kMaxArtSide = 4096;
    /// Makes every "*.svg" file of `folder` (not its sub-folders) known as "art/<stem>", to be made at
    /// `scale` texture pixels per design pixel when first asked for. Returns the number found; a missing
    /// folder is logged once.
    int LoadArtFolder(const std::filesystem::path& folder, float scale);
    /// Makes one SVG file the sprite `name` now (from the art cache or rasterised); null (logged) when it
    /// cannot be read.
    const Sprite* LoadSvg(std::string name, const std::filesystem::path& file, float scale);
    /// Where rasterised art is kept between runs (none by default).
    void SetArtCache(ArtCache cache)
    {
        m_artCache = std::move(cache);
    }

    /// Adds (or replaces) a sprite covering the whole texture; the library takes the texture.
    const Sprite* Add(std::string name, TexturePtr texture, SpriteBorder border = {}, float density = 1.0f);

    /// True for a texture the library holds (it stays unchanged for the library's life).
    bool Owns(const SDL_Texture* texture) const
    {
        return m_owned.contains(texture);
    }

    /// Changes the folder flag pictures are read from (for tests and other installs).
    void SetFlagFolder(std::string folder)
    {
        m_flagFolder = std::move(folder);
    }

    /// True for a valid flag code: 2 to 16 ASCII letters, so a code from outside can never leave the folder.
    static bool IsFlagCode(std::string_view code);

private:
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Names = std::unordered_map<std::string, Sprite, Hash, std::equal_to<>>;

    void AddBuiltIns(const SpriteFactory& factory);
    const Sprite* LoadFlag(std::string_view name, std::string_view code);
    /// Art found by LoadArtFolder and not yet asked for.
    struct PendingArt
    {
        std::filesystem::path file;
        float scale = 1.0f;
    };
    /// Makes pending art `name` now; null when there is none or it cannot be read.
    const Sprite* LoadPending(std::string_view name);
    /// The picture of an SVG text at `scale` (at most kMaxArtSide on a side: `density` says the scale it
    /// was made at), rasterised; null when it cannot be.
    static SurfacePtr Rasterise(std::string_view svg, float scale, float& density);

    SDL_Renderer* m_renderer;
    std::string m_flagFolder = kDefaultFlagFolder;
    std::vector<TexturePtr> m_textures;
    std::unordered_set<const SDL_Texture*> m_owned; // the textures of m_textures
    Names m_sprites;
    std::unordered_map<std::string, PendingArt, Hash, std::equal_to<>> m_pendingArt;
    ArtCache m_artCache;
    std::unordered_set<std::string, Hash, std::equal_to<>> m_missing;
};

} // namespace pv
