// Draws the installed game's icons from the game's own art: the lobby's prism on the game's dark ground,
// rasterised by SDL_image's SVG loader as the game rasterises its art, at the sizes the web app manifest
// and the browsers ask for. The web build compiles it and runs it under node while building:
//   make-icons ART.svg OUT_DIR
// writes OUT_DIR/icon-32.png, icon-180.png, icon-192.png, icon-512.png and icon-maskable-512.png.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
struct Icon
{
    const char* name;
    int size;       ///< pixels, square
    float artShare; ///< the art's width as a share of the size
};

// A maskable icon may be cut to a circle of 80 % of its size: its art stays inside that (the prism's
// corners reach 0.4 of the size from the centre at 0.66).
constexpr Icon kIcons[] = {
    {"icon-32.png", 32, 0.9f},   {"icon-180.png", 180, 0.8f},           {"icon-192.png", 192, 0.8f},
    {"icon-512.png", 512, 0.8f}, {"icon-maskable-512.png", 512, 0.66f},
};

constexpr Uint8 kGround[] = {0x05, 0x06, 0x0f}; // the game's background, also the manifest's colours

struct SurfaceFree
{
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

/// The art at a width, its height from its own proportions; empty when it cannot be read.
Surface Art(const std::string& file, int width, int artWidth, int artHeight)
{
    SDL_RWops* source = SDL_RWFromFile(file.c_str(), "rb");
    if (source == nullptr)
        return nullptr;
    Surface art(IMG_LoadSizedSVG_RW(source, width, width * artHeight / artWidth));
    SDL_RWclose(source);
    return art;
}

bool Write(const std::string& artFile, const Icon& icon, const std::string& folder, int artWidth,
           int artHeight)
{
    Surface ground(SDL_CreateRGBSurfaceWithFormat(0, icon.size, icon.size, 32, SDL_PIXELFORMAT_RGBA32));
    const Surface art = Art(artFile, static_cast<int>(icon.size * icon.artShare), artWidth, artHeight);
    if (!ground || !art)
    {
        std::fprintf(stderr, "make-icons: %s: %s\n", icon.name, SDL_GetError());
        return false;
    }
    SDL_FillRect(ground.get(), nullptr, SDL_MapRGBA(ground->format, kGround[0], kGround[1], kGround[2], 255));
    SDL_SetSurfaceBlendMode(art.get(), SDL_BLENDMODE_BLEND);
    SDL_Rect at{(icon.size - art->w) / 2, (icon.size - art->h) / 2, art->w, art->h};
    SDL_BlitSurface(art.get(), nullptr, ground.get(), &at);
    const std::string path = folder + "/" + icon.name;
    if (IMG_SavePNG(ground.get(), path.c_str()) != 0)
    {
        std::fprintf(stderr, "make-icons: cannot write %s: %s\n", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: make-icons ART.svg OUT_DIR\n");
        return 2;
    }
    // The art's own size tells its proportions (the loader scales it to the width asked for).
    SDL_RWops* source = SDL_RWFromFile(argv[1], "rb");
    const Surface own(source ? IMG_LoadSVG_RW(source) : nullptr);
    if (source)
        SDL_RWclose(source);
    if (!own)
    {
        std::fprintf(stderr, "make-icons: cannot read %s: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[2], ec);
    bool ok = true;
    for (const Icon& icon : kIcons)
        ok = Write(argv[1], icon, argv[2], own->w, own->h) && ok;
    return ok ? 0 : 1;
}
