/*
 * Each face is resolved to a font file once, in the constructor, and its index in m_files doubles
 * as its slot number. SlotFor is the per-character path: it looks up the remembered answer, then
 * probes the face's own font, and only then runs FindFallback, which in the fontconfig build can
 * append files to m_files through AddFile. GetSlot is the one place where fonts are opened, and
 * glyph probes go through it too, so drawing and probing share one cache. The Emscripten build
 * replaces the fontconfig lookups with a fixed table of bundled files and has its own
 * FindFallback.
 */
#include "engine/render/FontLibrary.h"

#include "engine/core/Log.h"

#ifdef __EMSCRIPTEN__
#include <filesystem>
#else
#include <fontconfig/fontconfig.h>
#endif

#include <cctype>
#include <utility>

namespace pv
{

namespace
{

#ifdef __EMSCRIPTEN__
/// The web page has no fontconfig: it bundles one file per face under /fonts (web/subset-fonts.py).
FontFile BundledFile(FontFace face)
{
    // Japanese and Chinese name the same file, so on the web they are two slots with one path,
    // each opened separately by GetSlot.
    switch (face)
    {
    case FontFace::Korean:
        return {"/fonts/korean.ttf", 0, "NanumGothic"};
    case FontFace::Japanese:
    case FontFace::Chinese:
        return {"/fonts/cjk.ttf", 0, "WenQuanYi Micro Hei"};
    case FontFace::Thai:
        return {"/fonts/thai.ttf", 0, "Garuda"};
    case FontFace::Latin:
    case FontFace::Count:
        break;
    }
    return {"/fonts/latin.ttf", 0, "DejaVu Sans"};
}

/// The bundled file of a face; empty when the page came without it.
FontFile BundledFont(FontFace face)
{
    FontFile file = BundledFile(face);
    // The error_code overload makes a failed lookup count as "not a file" instead of throwing. The
    // empty path returned then is what the constructor and GetSlot take as a missing face.
    std::error_code ec;
    return std::filesystem::is_regular_file(file.path, ec) ? file : FontFile{};
}
#else
struct FaceRequest
{
    std::array<const char*, 3> families; ///< preferred family names, best first (unused slots null)
    const char* lang;                    ///< language fontconfig falls back to
};

FaceRequest RequestFor(FontFace face)
{
    switch (face)
    {
    case FontFace::Korean:
        return {{"NanumGothic", "NanumBarunGothic", "Noto Sans CJK KR"}, "ko"};
    case FontFace::Japanese:
        // With two names given, the third array element is initialised to null, which Resolve
        // skips.
        return {{"WenQuanYi Micro Hei", "Noto Sans CJK JP"}, "ja"};
    case FontFace::Chinese:
        return {{"WenQuanYi Micro Hei", "Noto Sans CJK SC"}, "zh-cn"};
    case FontFace::Thai:
        return {{"Garuda", "Loma", "Noto Sans Thai"}, "th"};
    case FontFace::Latin:
    case FontFace::Count:
        break;
    }
    return {{"DejaVu Sans", "DejaVu Sans Condensed", "Noto Sans"}, "en"};
}

bool SameFamily(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        // tolower is undefined for negative values other than EOF, and a plain char can be
        // negative for the non-ASCII bytes of localised names, hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
        {
            return false;
        }
    }
    return true;
}

/// Asks fontconfig for the best match of a pattern; fills `out` and returns true when it names a file.
bool Match(FcConfig* config, FcPattern* pattern, const char* wanted, FontFile& out)
{
    // FcFontMatch expects both substitutions to have been applied to the pattern: the
    // configuration's rules first, then the defaults for whatever is still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // This returns the nearest font, not necessarily one of the requested family, so success here
    // only means that some font was found.
    FcPattern* match = FcFontMatch(config, pattern, &result);
    if (match == nullptr)
    {
        return false;
    }
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0;
    bool found = false;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
    {
        // The strings belong to the match pattern, so they are copied into `out` before it is
        // destroyed below.
        out.path = reinterpret_cast<const char*>(file);
        // A font lists several family names (localised ones too); keep the one asked for when present.
        out.family.clear();
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i)
        {
            // The first name is the default and a later one replaces it only when it equals
            // `wanted`. For a font listing a localised name and then "NanumGothic", asking for
            // "NanumGothic" ends with the second.
            if (i == 0 || (wanted != nullptr && SameFamily(reinterpret_cast<const char*>(family), wanted)))
            {
                out.family = reinterpret_cast<const char*>(family);
            }
        }
        out.index = FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
        found = true;
    }
    FcPatternDestroy(match);
    return found;
}

FontFile Resolve(FcConfig* config, FontFace face)
{
    const FaceRequest request = RequestFor(face);
    for (const char* family : request.families)
    {
        if (family == nullptr)
        {
            continue;
        }
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
        FontFile file;
        const bool ok = pattern != nullptr && Match(config, pattern, family, file);
        if (pattern != nullptr)
        {
            FcPatternDestroy(pattern);
        }
        // Fontconfig answers with a substitute when a family is not installed. Comparing names
        // rejects that, so the next preferred family gets its turn before any substitute is
        // accepted.
        if (ok && SameFamily(file.family, family))
        {
            return file;
        }
    }
    // None of the preferred families is installed: take whatever covers the language.
    FcPattern* pattern = FcPatternCreate();
    // Only the language is requested here, and the null `wanted` below keeps the font's first
    // family name. If this match fails too, the returned file has an empty path.
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(request.lang));
    FontFile file;
    if (Match(config, pattern, nullptr, file))
    {
        Log::Warning("font: no preferred " + std::string(FontFaceName(face)) + " face, using " + file.path);
    }
    FcPatternDestroy(pattern);
    return file;
}

/// Fontconfig's fonts for a face, best first: the fonts it would pick for the face's family and language.
std::vector<FontFile> SortedFonts(FcConfig* config, const FontFile& file, FontFace face,
                                  std::vector<FcCharSet*>& charsets)
{
    // `fonts` and `charsets` grow together, so fonts[i] is always described by charsets[i];
    // FindFallback relies on the shared index.
    std::vector<FontFile> fonts;
    FcPattern* pattern = FcPatternCreate();
    if (!file.family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(file.family.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(RequestFor(face).lang));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcTrue trims the list: fonts that add no characters beyond those of the fonts before them
    // are dropped.
    FcFontSet* set = FcFontSort(config, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    if (set == nullptr)
        return fonts;
    for (int i = 0; i < set->nfont; ++i)
    {
        FcChar8* path = nullptr;
        FcCharSet* charset = nullptr;
        FcBool scalable = FcFalse;
        int index = 0;
        // An entry needs both a file and a character set. It is also skipped when it says it is
        // not scalable, while one that does not state the property is kept.
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &path) != FcResultMatch ||
            FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch ||
            (FcPatternGetBool(set->fonts[i], FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable))
            continue;
        FcChar8* family = nullptr;
        // These two results may be missing without harm: the family then becomes an empty string
        // and the index stays 0.
        FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family);
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        fonts.push_back({reinterpret_cast<const char*>(path), index,
                         family != nullptr ? reinterpret_cast<const char*>(family) : ""});
        // The set belongs to the pattern and would go with FcFontSetDestroy. The copy holds its
        // own reference, which the Candidates destructor gives back.
        charsets.push_back(FcCharSetCopy(charset));
    }
    FcFontSetDestroy(set);
    return fonts;
}
#endif

} // namespace

#ifdef __EMSCRIPTEN__
// Empty on the web, but still defined, because the unique_ptr members in m_candidates need a
// complete type to delete.
struct FontLibrary::Candidates
{
};
#else
/// Fontconfig's sorted fonts of a face with their character sets (owned: released with the list).
struct FontLibrary::Candidates
{
    std::vector<FontFile> fonts;
    std::vector<FcCharSet*> charsets;
    Candidates() = default;
    // A copy would hold the same charset pointers and release each reference twice.
    Candidates(const Candidates&) = delete;
    Candidates& operator=(const Candidates&) = delete;
    ~Candidates()
    {
        for (FcCharSet* charset : charsets)
            FcCharSetDestroy(charset);
    }
};
#endif

void FontLibrary::ConfigDeleter::operator()(void* config) const
{
#ifndef __EMSCRIPTEN__
    // The header stores the configuration as void, which keeps fontconfig's types out of it; the
    // real type is restored here.
    FcConfigDestroy(static_cast<FcConfig*>(config));
#else
    (void)config;
#endif
}

std::string_view FontFaceName(FontFace face)
{
    switch (face)
    {
    case FontFace::Latin:
        return "latin";
    case FontFace::Korean:
        return "korean";
    case FontFace::Japanese:
        return "japanese";
    case FontFace::Chinese:
        return "chinese";
    case FontFace::Thai:
        return "thai";
    case FontFace::Count:
        break;
    }
    return "?";
}

FontLibrary::FontLibrary() : m_files(kFontFaceCount)
{
    if (TTF_Init() != 0) // reference counted: balanced by TTF_Quit in the destructor
    {
        Log::Error(std::string("font: TTF_Init failed: ") + TTF_GetError());
    }
    else
    {
        m_ttfStarted = true;
    }
#ifdef __EMSCRIPTEN__
    const auto locate = [](FontFace face) { return BundledFont(face); };
#else
    FcConfig* config = FcInitLoadConfigAndFonts();
    // m_config takes ownership while the lambda keeps the raw pointer for the loop below. If
    // fontconfig fails to load, every face gets an empty file and is logged as missing.
    m_config.reset(config);
    const auto locate = [config](FontFace face)
    { return config != nullptr ? Resolve(config, face) : FontFile{}; };
#endif
    for (int i = 0; i < kFontFaceCount; ++i)
    {
        m_files[i] = locate(static_cast<FontFace>(i));
        if (m_files[i].path.empty())
        {
            Log::Error("font: no font for the " + std::string(FontFaceName(static_cast<FontFace>(i))) +
                       " face");
        }
    }
}

FontLibrary::~FontLibrary()
{
    // Open fonts have to go before TTF_Quit. Left to member destruction, they would be released
    // only after this body had run.
    m_open.clear();
    if (m_ttfStarted)
    {
        TTF_Quit();
    }
}

TTF_Font* FontLibrary::GetSlot(FontSlot slot, int sizePx)
{
    // The upper limit also guarantees that the size fits the low 16 bits of the key.
    if (sizePx < 1 || sizePx > 1000 || slot >= m_files.size() || m_files[slot].path.empty() || !m_ttfStarted)
    {
        return nullptr;
    }
    // Slot 2 at 24 pixels gives 2 << 16 | 24 = 131096, so no two pairs of slot and size share a
    // key.
    const std::uint32_t key = static_cast<std::uint32_t>(slot) << 16 | static_cast<std::uint32_t>(sizePx);
    const auto it = m_open.find(key);
    if (it != m_open.end())
    {
        return it->second.get();
    }
    const FontFile& file = m_files[slot];
    FontPtr font(TTF_OpenFontIndex(file.path.c_str(), sizePx, file.index));
    if (!font)
    {
        Log::Error("font: cannot open " + file.path + ": " + TTF_GetError());
    }
    TTF_Font* raw = font.get();
    m_open.emplace(key, std::move(font)); // a failed open is remembered as null and not retried
    return raw;
}

bool FontLibrary::Provides(FontSlot slot, char32_t c)
{
    // Glyph coverage does not depend on the size: ask a font opened at a small one.
    constexpr int kProbeSize = 12;
    // An unavailable slot comes back as null and counts as having no glyph. The small font opened
    // for the probe stays in m_open, so later probes of the slot cost only a lookup.
    TTF_Font* font = GetSlot(slot, kProbeSize);
    return font != nullptr && TTF_GlyphIsProvided32(font, static_cast<Uint32>(c)) != 0;
}

FontSlot FontLibrary::SlotFor(FontFace face, char32_t c)
{
    const FontSlot own = SlotOf(face);
    // The shortcut spares common text both the map lookup and the probe. Control characters below
    // 0x20 take the full path.
    if (c < 0x80 && c >= 0x20)
    {
        return own; // every face has ASCII
    }
    // Korean (slot 1) and U+4E2D give 0x100004E2D: the face is in the upper half and the character
    // in the lower.
    const std::uint64_t key = static_cast<std::uint64_t>(own) << 32 | c;
    const auto known = m_fallbacks.find(key);
    if (known != m_fallbacks.end())
    {
        return known->second;
    }
    const FontSlot slot = Provides(own, c) ? own : FindFallback(face, c);
    // The answer is stored even when no font has the character, so the search is not repeated each
    // time it is drawn.
    m_fallbacks.emplace(key, slot);
    return slot;
}

FontSlot FontLibrary::AddFile(const FontFile& file)
{
    // Path and index together identify a font, since one collection file holds several. The faces
    // are searched too, so a fallback that is already another face's font reuses that slot and its
    // open sizes.
    for (std::size_t i = 0; i < m_files.size(); ++i)
    {
        if (m_files[i].path == file.path && m_files[i].index == file.index)
        {
            return static_cast<FontSlot>(i);
        }
    }
    // Growing the vector can move its elements, so a reference from FileOf or FileOfSlot must not
    // be kept across a call that may add a fallback.
    m_files.push_back(file);
    Log::Info("font: falling back to " + file.path + " (" + file.family + ")");
    return static_cast<FontSlot>(m_files.size() - 1);
}

#ifdef __EMSCRIPTEN__
FontLibrary::Candidates& FontLibrary::CandidatesOf(FontFace face)
{
    std::unique_ptr<Candidates>& list = m_candidates[SlotOf(face)];
    if (!list)
        list = std::make_unique<Candidates>();
    return *list;
}

FontSlot FontLibrary::FindFallback(FontFace face, char32_t c)
{
    // Faces are tried in FontFace order. One whose file is missing fails Provides and is passed
    // over.
    for (int i = 0; i < kFontFaceCount; ++i)
    {
        const auto other = static_cast<FontSlot>(i);
        if (other != SlotOf(face) && Provides(other, c))
            return other;
    }
    return SlotOf(face);
}
#else
FontLibrary::Candidates& FontLibrary::CandidatesOf(FontFace face)
{
    std::unique_ptr<Candidates>& list = m_candidates[SlotOf(face)];
    // The list is built on the first character the face lacks, as sorting the installed fonts is
    // costly. Without a configuration it stays empty and FindFallback returns the face's own slot.
    if (!list)
    {
        list = std::make_unique<Candidates>();
        if (m_config)
            list->fonts =
                SortedFonts(static_cast<FcConfig*>(m_config.get()), FileOf(face), face, list->charsets);
    }
    return *list;
}

FontSlot FontLibrary::FindFallback(FontFace face, char32_t c)
{
    const Candidates& list = CandidatesOf(face);
    for (std::size_t i = 0; i < list.fonts.size(); ++i)
    {
        // Checking the character set first avoids adding a slot and opening a file for fonts that
        // cannot help.
        if (!FcCharSetHasChar(list.charsets[i], static_cast<FcChar32>(c)))
            continue;
        const FontSlot slot = AddFile(list.fonts[i]);
        // SDL_ttf has the last word: if the file does not open or shows no glyph, the search goes
        // on. The slot just added remains.
        if (Provides(slot, c))
            return slot;
    }
    return SlotOf(face);
}
#endif

bool FontLibrary::HasShaping()
{
    // SDL_ttf reports version 0.0.0 when it was built without HarfBuzz.
    int major = 0;
    int minor = 0;
    int patch = 0;
    TTF_GetHarfBuzzVersion(&major, &minor, &patch);
    return major > 0 || minor > 0;
}

} // namespace pv
