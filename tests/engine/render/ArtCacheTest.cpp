// Rasterised art kept on disk: a picture comes back as it was kept, only for the same text and scale, and a
// damaged or foreign file counts as missing. The sprite library makes art when it is first asked for, keeps
// it in the cache and takes it from there the next time, and never rasterises a picture larger than its
// side limit, whatever scale it is asked for.

#include "engine/render/ArtCache.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace pv
{
namespace
{

// The left half is a red square and the right half holds a blue circle, so a pixel's colour tells
// which part of the art it came from. The 20 x 10 size is the base for the sizes expected below.
constexpr const char* kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10">
<rect x="0" y="0" width="10" height="10" fill="#ff4020"/><circle cx="15" cy="5" r="4" fill="#20a0ff"/></svg>)";

// Fills a surface with a byte pattern that does not repeat within 256 bytes, because 37 is odd: it
// starts 11, 48, 85, and byte 7 wraps from 270 to 14. Shifted or swapped rows therefore show up in
// a comparison.
SurfacePtr Picture(int w, int h)
{
    SurfacePtr picture(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    auto* bytes = static_cast<Uint8*>(picture->pixels);
    for (int i = 0; i < picture->pitch * h; ++i)
        bytes[i] = static_cast<Uint8>(i * 37 + 11);
    return picture;
}

// Compares row by row, at 4 bytes a pixel, because the two surfaces may have different pitches and
// the padding after a row carries no picture. Both must already use the same pixel format.
bool SamePixels(const SDL_Surface& a, const SDL_Surface& b)
{
    if (a.w != b.w || a.h != b.h)
        return false;
    for (int y = 0; y < a.h; ++y)
    {
        if (std::memcmp(static_cast<const Uint8*>(a.pixels) + y * a.pitch,
                        static_cast<const Uint8*>(b.pixels) + y * b.pitch,
                        static_cast<std::size_t>(a.w) * 4) != 0)
            return false;
    }
    return true;
}

TEST(ArtCache, APictureComesBackOnlyForItsTextAndScale)
{
    testing::TempDir folder;
    const ArtCache cache(folder.GetPath() / "art");
    const SurfacePtr picture = Picture(7, 5);
    // The density, 1.5, differs from the scale, 2, to show that it is stored with the picture and
    // not derived from the scale used for the lookup.
    ASSERT_TRUE(cache.Write(kSvg, 2.0f, 1.5f, *picture));
    float density = 0.0f;
    const SurfacePtr back = cache.Read(kSvg, 2.0f, density);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(SamePixels(*picture, *back));
    EXPECT_FLOAT_EQ(density, 1.5f);
    EXPECT_EQ(cache.Read(kSvg, 2.5f, density), nullptr) << "another scale";
    EXPECT_EQ(cache.Read(std::string(kSvg) + " ", 2.0f, density), nullptr) << "another text";
    EXPECT_FALSE(ArtCache().Write(kSvg, 2.0f, 2.0f, *picture)) << "no folder keeps nothing";
    EXPECT_EQ(ArtCache().Read(kSvg, 2.0f, density), nullptr);
}

TEST(ArtCache, ADamagedFileCountsAsMissing)
{
    testing::TempDir folder;
    const ArtCache cache(folder.GetPath());
    const SurfacePtr picture = Picture(9, 4);
    const std::filesystem::path file = cache.PathOf(kSvg, 1.0f);
    // In order: the end cut off by 3 bytes, 4 bytes too many, the first 4 bytes overwritten with
    // the length unchanged, and nothing left but 8 bytes. The third opens for reading as well as
    // writing, since writing alone would empty the file.
    const std::function<void()> damages[] = {
        [&] { std::filesystem::resize_file(file, std::filesystem::file_size(file) - 3); },
        [&] { std::ofstream(file, std::ios::binary | std::ios::app) << "tail"; },
        [&] { std::fstream(file, std::ios::binary | std::ios::in | std::ios::out).write("XXXX", 4); },
        [&] { std::ofstream(file, std::ios::binary | std::ios::trunc) << "PVART01\n"; },
    };
    for (const auto& damage : damages)
    {
        // Writing the picture anew repairs the damage of the round before, so each kind is tested
        // alone.
        ASSERT_TRUE(cache.Write(kSvg, 1.0f, 1.0f, *picture));
        damage();
        float density = 0.0f;
        EXPECT_EQ(cache.Read(kSvg, 1.0f, density), nullptr);
    }
}

// An art folder with one good and one broken SVG, and a separate cache folder that outlives the
// libraries made in a test. Two libraries from Library() share no loaded sprites, so what passes
// between them goes through the cache files.
class ArtFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = RenderDevice::Create({.width = 64, .height = 64, .headless = true});
        ASSERT_NE(device, nullptr);
        factory = std::make_unique<SpriteFactory>(device->Renderer(), 1.0f);
        std::filesystem::create_directories(art.GetPath());
        std::ofstream(art.GetPath() / "badge.svg") << kSvg;
        std::ofstream(art.GetPath() / "broken.svg") << "<svg this is not";
    }
    std::unique_ptr<SpriteLibrary> Library() const
    {
        auto library = std::make_unique<SpriteLibrary>(device->Renderer(), *factory);
        library->SetArtCache(ArtCache(cache.GetPath()));
        return library;
    }
    std::size_t CachedFiles() const
    {
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(cache.GetPath()))
            ++files;
        return files;
    }

    testing::TempDir art;
    testing::TempDir cache;
    // The device is declared before the factory that uses its renderer, so the factory is
    // destroyed first.
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<SpriteFactory> factory;
};

TEST_F(ArtFolder, ArtIsMadeWhenFirstAskedForAndTakenFromTheCacheNextTime)
{
    const std::unique_ptr<SpriteLibrary> first = Library();
    // The count is 2 although one file is broken: loading the folder registers files without
    // rasterising them, and the fault shows when Get asks for the picture.
    EXPECT_EQ(first->LoadArtFolder(art.GetPath(), 2.0f), 2);
    // Find looks without making anything, while Get below rasterises the art and writes the cache
    // file.
    EXPECT_EQ(first->Find("art/badge"), nullptr) << "not made before it is asked for";
    EXPECT_EQ(CachedFiles(), 0u);
    const Sprite* made = first->Get("art/badge");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->region.w, 40);
    EXPECT_EQ(made->region.h, 20);
    EXPECT_FLOAT_EQ(made->density, 2.0f);
    EXPECT_EQ(CachedFiles(), 1u);
    EXPECT_EQ(first->Get("art/broken"), nullptr);
    EXPECT_NE(first->Get("art/broken", "circle"), nullptr) << "the fallback shape";

    // The kept picture is painted over, so what the next library shows can only have come from the cache.
    const std::filesystem::path kept = ArtCache(cache.GetPath()).PathOf(kSvg, 2.0f);
    {
        // The inner block closes the stream, which flushes the new pixels to disk before the
        // second library reads the file.
        std::fstream file(kept, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(32);
        // Each of the 800 pixels becomes opaque green. The length is given because the literal
        // starts with a zero byte and would otherwise count as empty.
        for (int i = 0; i < 40 * 20; ++i)
            file.write("\x00\xff\x00\xff", 4);
    }
    const std::unique_ptr<SpriteLibrary> second = Library();
    second->LoadArtFolder(art.GetPath(), 2.0f);
    const Sprite* taken = second->Get("art/badge");
    ASSERT_NE(taken, nullptr);
    device->Clear({0, 0, 0, 255});
    const SDL_FRect dst{0, 0, 40, 20};
    SDL_RenderCopyF(device->Renderer(), taken->texture, &taken->region, &dst);
    const SurfacePtr shown = device->ReadPixels();
    // Pixel (30, 5) lies inside the blue circle of the real art, whose centre at scale 2 is (30,
    // 10) with radius 8. Freshly rasterised art would show blue here, so pure green proves the
    // cache was used.
    const auto* pixel = static_cast<const Uint8*>(shown->pixels) + 5 * shown->pitch + 30 * 4;
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[2], 0);
    // Still one file: the broken art left none, and the second library added none under another
    // name.
    EXPECT_EQ(CachedFiles(), 1u);
}

TEST_F(ArtFolder, NoPictureIsRasterisedLargerThanTheSideLimit)
{
    const std::unique_ptr<SpriteLibrary> library = Library();
    // Unlimited, this would be a picture of 20000 x 10000 pixels.
    library->LoadArtFolder(art.GetPath(), 1000.0f); // a 20 x 10 file at 1000 texture pixels a design pixel
    const Sprite* badge = library->Get("art/badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->region.w, SpriteLibrary::kMaxArtSide);
    EXPECT_EQ(badge->region.h, SpriteLibrary::kMaxArtSide / 2);
    // The density is the one reached, not the 1000 asked for: the longer side is held at the
    // limit, and dividing it by the 20 design pixels gives the true ratio.
    EXPECT_FLOAT_EQ(badge->density, static_cast<float>(SpriteLibrary::kMaxArtSide) / 20.0f);
}

} // namespace
} // namespace pv
