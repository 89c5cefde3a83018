#pragma once
// Rasterised art kept on disk, so a start-up reads its pictures instead of rasterising every SVG file again.
// A picture is known by the SVG text it was made from and the scale it was made at (a changed file or
// another pixel density is another picture), and lies in its own file: a short header (a tag, the size, the
// key) and the RGBA pixels as they are. Files are written to a temporary name and renamed, so a reader (also
// another process starting at the same moment) never takes half of one; a file that does not read back as
// what its name says (cut short, damaged, another format) counts as missing and is made again.

#include "engine/render/SdlHandles.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace pv
{

/// Rasterised pictures on disk by content and scale (see the file comment). An empty folder keeps nothing.
class ArtCache
{
public:
    /// Pictures larger than this on either side are neither kept nor read.
    static constexpr int kMaxSide = 8192;

    explicit ArtCache(std::filesystem::path folder = {});

    /// The kept picture of `svg` (the file's text) asked for at `scale`, as a 32-bit RGBA surface, with the
    /// texture pixels per design pixel it was made at (`density`); null when there is none (or it does not
    /// read back whole).
    SurfacePtr Read(std::string_view svg, float scale, float& density) const;
    /// Keeps the picture of `svg` asked for at `scale` and made at `density`; false (logged once) when it
    /// cannot be written.
    bool Write(std::string_view svg, float scale, float density, SDL_Surface& picture) const;

    /// The file a picture is kept in.
    std::filesystem::path PathOf(std::string_view svg, float scale) const;

private:
    static std::uint64_t Key(std::string_view svg, float scale);

    std::filesystem::path m_folder;
    mutable bool m_warned = false;
};

} // namespace pv
