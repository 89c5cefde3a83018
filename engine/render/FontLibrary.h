#pragma once
// Finds the engine's font faces through fontconfig and opens them with SDL_ttf, one TTF_Font per face and
// pixel size, kept for the library's life.

#include "engine/render/FontFace.h"
#include "engine/render/SdlHandles.h"

#include <array>
#include <string>
#include <unordered_map>

namespace pv
{

/// Where one face was found.
struct FontFile
{
    std::string path;   ///< font file; empty when no installed font fits
    int index = 0;      ///< face index inside a collection (.ttc)
    std::string family; ///< family name fontconfig reported
};

/// Font faces by FontFace and size. Create after SDL is up; all calls on the main thread.
class FontLibrary
{
public:
    /// Resolves every face through fontconfig (logs a line for each face that is missing).
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    /// The file a face resolved to.
    const FontFile& FileOf(FontFace face) const { return m_files[static_cast<int>(face)]; }

    /// True when the face resolved to an installed font.
    bool IsAvailable(FontFace face) const { return !FileOf(face).path.empty(); }

    /// The face at a pixel size (em height, 1..1000), opened on first use; null (logged once) when
    /// unavailable.
    TTF_Font* Get(FontFace face, int sizePx);

    /// True when SDL_ttf was built with HarfBuzz, so complex scripts are shaped.
    static bool HasShaping();

private:
    std::array<FontFile, kFontFaceCount> m_files;
    std::unordered_map<int, FontPtr> m_open;
    bool m_ttfStarted = false;
};

} // namespace pv
