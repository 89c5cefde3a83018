#pragma once
// Finds the engine's font faces through fontconfig and opens them with SDL_ttf, one TTF_Font per font file
// and pixel size, kept for the library's life. A character that a face has no glyph for is drawn in another
// installed font that has one: the first in fontconfig's order of fonts for the face's family and language
// (the web build has no fontconfig and tries its other bundled faces instead). Each font file the library
// draws with has a slot: the faces take the first kFontFaceCount slots, fallback fonts follow as they are
// found.

#include "engine/render/FontFace.h"
#include "engine/render/SdlHandles.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace pv
{

/// Where one font was found.
struct FontFile
{
    std::string path;   ///< font file; empty when no installed font fits
    int index = 0;      ///< face index inside a collection (.ttc)
    std::string family; ///< family name fontconfig reported
};

/// Index of a font file in a FontLibrary: the faces first (in FontFace order), then fallback fonts.
using FontSlot = std::uint16_t;

/// Font faces by FontFace and size, with per-character fallback. Create after SDL is up; all calls on the
/// main thread.
class FontLibrary
{
public:
    /// Resolves every face through fontconfig (logs a line for each face that is missing).
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    /// The slot of a face.
    static constexpr FontSlot SlotOf(FontFace face) { return static_cast<FontSlot>(face); }

    /// The file a face resolved to.
    const FontFile& FileOf(FontFace face) const { return m_files[SlotOf(face)]; }
    /// The file of a slot (a face's or a fallback's).
    const FontFile& FileOfSlot(FontSlot slot) const { return m_files[slot]; }
    /// Number of slots so far (the faces and the fallback fonts found until now).
    std::size_t SlotCount() const { return m_files.size(); }

    /// True when the face resolved to an installed font.
    bool IsAvailable(FontFace face) const { return !FileOf(face).path.empty(); }

    /// The face at a pixel size (em height, 1..1000), opened on first use; null (logged once) when
    /// unavailable.
    TTF_Font* Get(FontFace face, int sizePx) { return GetSlot(SlotOf(face), sizePx); }
    /// The font of a slot at a pixel size, as Get.
    TTF_Font* GetSlot(FontSlot slot, int sizePx);

    /// The slot whose font draws c for a face: the face's own when it has a glyph for c, else the first
    /// fallback font that has one, else the face's (which then draws its missing-glyph box). Remembered per
    /// face and character.
    FontSlot SlotFor(FontFace face, char32_t c);
    /// True when the slot's font has a glyph for c.
    bool Provides(FontSlot slot, char32_t c);
    /// True when text of the face can draw c (in the face or a fallback font).
    bool Covers(FontFace face, char32_t c) { return Provides(SlotFor(face, c), c); }

    /// True when SDL_ttf was built with HarfBuzz, so complex scripts are shaped.
    static bool HasShaping();

private:
    struct Candidates; // fallback fonts of one face, best first

    FontSlot FindFallback(FontFace face, char32_t c);
    FontSlot AddFile(const FontFile& file);
    Candidates& CandidatesOf(FontFace face);

    std::vector<FontFile> m_files;
    std::unordered_map<std::uint32_t, FontPtr> m_open;       // slot << 16 | size
    std::unordered_map<std::uint64_t, FontSlot> m_fallbacks; // face << 32 | character
    std::array<std::unique_ptr<Candidates>, kFontFaceCount> m_candidates;
    struct ConfigDeleter
    {
        void operator()(void* config) const;
    };
    std::unique_ptr<void, ConfigDeleter> m_config; // fontconfig's configuration (none on the web)
    bool m_ttfStarted = false;
};

} // namespace pv
