// pv-icon-raster: draws an SVG picture into a square PNG of a given size, for the icon sizes a desktop
// menu asks for. Uses SDL_image's own SVG reader, the one the game draws its art with.
//   pv-icon-raster PICTURE.svg SIZE OUT.png

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <string_view>

namespace
{

struct SurfaceFree
{
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

int Fail(const char* what, const char* detail)
{
    std::fprintf(stderr, "pv-icon-raster: %s: %s\n", what, detail);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: pv-icon-raster PICTURE.svg SIZE OUT.png\n");
        return 2;
    }
    const std::string_view sizeText(argv[2]);
    int size = 0;
    const auto [end, ec] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
    if (ec != std::errc() || end != sizeText.data() + sizeText.size() || size < 1 || size > 4096)
    {
        return Fail("not a size", argv[2]);
    }
    SDL_RWops* file = SDL_RWFromFile(argv[1], "rb");
    if (file == nullptr)
    {
        return Fail(argv[1], SDL_GetError());
    }
    const Surface drawn(IMG_LoadSizedSVG_RW(file, size, size));
    SDL_RWclose(file);
    if (!drawn)
    {
        return Fail(argv[1], IMG_GetError());
    }
    // PNG with straight alpha, 8 bits a channel, exactly size x size.
    const Surface rgba(SDL_ConvertSurfaceFormat(drawn.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba || rgba->w != size || rgba->h != size)
    {
        return Fail(argv[1], "the picture is not square");
    }
    if (IMG_SavePNG(rgba.get(), argv[3]) != 0)
    {
        return Fail(argv[3], IMG_GetError());
    }
    return 0;
}
