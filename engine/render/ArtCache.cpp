/*
 * Keeps rasterised pictures as files named after a hash of their SVG text and scale. Read takes a
 * file only when its header, key and exact length agree; null means the picture has to be made
 * again. Write fills a temporary file and renames it to the final name as its last step. Both go
 * through Key, so a change to it leaves the files already on disk unused.
 */
#include "engine/render/ArtCache.h"

#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

namespace pv
{

namespace
{
/// The tag of a file of this layout; a file of another layout is made again.
constexpr char kTag[8] = {'P', 'V', 'A', 'R', 'T', '0', '1', '\n'};

// Written and read as raw bytes in the machine's own byte order. The fields add up to 8 + 4 + 4 +
// 8 + 4 + 4 = 32 with no padding; unused fills the 4 bytes that alignment would otherwise add at
// the end. A changed layout needs a new kTag.
struct Header
{
    char tag[8];
    std::uint32_t width;
    std::uint32_t height;
    std::uint64_t key;
    float density;
    std::uint32_t unused;
};
static_assert(sizeof(Header) == 32);

std::uint64_t Fnv1a(std::uint64_t hash, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
    {
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    }
    return hash;
}

std::string Hex(std::uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}
} // namespace

ArtCache::ArtCache(std::filesystem::path folder) : m_folder(std::move(folder)) {}

// The tag is hashed first, so a new kTag also gives new file names. Tag and scale have fixed sizes
// and the text comes last, so no separators are needed. The scale counts by its bytes: 1.0 and
// 1.0001 are two pictures.
std::uint64_t ArtCache::Key(std::string_view svg, float scale)
{
    std::uint64_t hash = Fnv1a(0xCBF29CE484222325ull, kTag, sizeof kTag);
    hash = Fnv1a(hash, &scale, sizeof scale);
    return Fnv1a(hash, svg.data(), svg.size());
}

std::filesystem::path ArtCache::PathOf(std::string_view svg, float scale) const
{
    return m_folder.empty() ? std::filesystem::path() : m_folder / (Hex(Key(svg, scale)) + ".rgba");
}

SurfacePtr ArtCache::Read(std::string_view svg, float scale, float& density) const
{
    if (m_folder.empty())
    {
        return nullptr;
    }
    std::ifstream in(PathOf(svg, scale), std::ios::binary);
    Header header{};
    // The sizes are checked before they reach the surface allocation, and the negated density test
    // also turns away NaN.
    if (!in || !in.read(reinterpret_cast<char*>(&header), sizeof header) ||
        std::memcmp(header.tag, kTag, sizeof kTag) != 0 || header.key != Key(svg, scale) ||
        header.width == 0 || header.height == 0 || header.width > kMaxSide || header.height > kMaxSide ||
        !(header.density > 0.0f))
    {
        return nullptr;
    }
    const int w = static_cast<int>(header.width);
    const int h = static_cast<int>(header.height);
    SurfacePtr picture(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!picture)
    {
        return nullptr;
    }
    // The file holds rows of w * 4 bytes back to back, but the surface's pitch may be wider, so
    // rows are read one at a time.
    const std::streamsize row = static_cast<std::streamsize>(w) * 4;
    auto* pixels = static_cast<char*>(picture->pixels);
    for (int y = 0; y < h; ++y)
    {
        if (!in.read(pixels + static_cast<std::ptrdiff_t>(y) * picture->pitch, row))
        {
            return nullptr; // cut short
        }
    }
    if (in.peek() != std::char_traits<char>::eof())
    {
        return nullptr; // longer than its header says
    }
    density = header.density;
    return picture;
}

bool ArtCache::Write(std::string_view svg, float scale, float density, SDL_Surface& picture) const
{
    if (m_folder.empty() || picture.w <= 0 || picture.h <= 0 || picture.w > kMaxSide || picture.h > kMaxSide)
    {
        return false;
    }
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(&picture, SDL_PIXELFORMAT_RGBA32, 0));
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    // The process id and this counter together keep two writers, in one process or in two, off the
    // same temporary file.
    static std::atomic<unsigned> serial{0};
    const std::filesystem::path path = PathOf(svg, scale);
    std::filesystem::path temporary = path;
    temporary += ".part-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    bool ok = rgba != nullptr && !ec;
    if (ok)
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        Header written{{},
                       static_cast<std::uint32_t>(rgba->w),
                       static_cast<std::uint32_t>(rgba->h),
                       Key(svg, scale),
                       density,
                       0};
        std::memcpy(written.tag, kTag, sizeof kTag);
        out.write(reinterpret_cast<const char*>(&written), sizeof written);
        const auto* pixels = static_cast<const char*>(rgba->pixels);
        for (int y = 0; y < rgba->h && out; ++y)
        {
            out.write(pixels + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                      static_cast<std::streamsize>(rgba->w) * 4);
        }
        // Closing flushes the last buffered bytes, so a write error that shows only then still
        // stops the rename.
        out.close();
        ok = static_cast<bool>(out);
        if (ok)
        {
            std::filesystem::rename(temporary, path, ec);
            ok = !ec;
        }
    }
    if (!ok)
    {
        std::filesystem::remove(temporary, ec);
        if (!m_warned)
        {
            Log::Warning("sprite: cannot keep rasterised art in " + m_folder.string() +
                         "; it is rasterised again at every start");
            m_warned = true;
        }
    }
    return ok;
}

} // namespace pv
