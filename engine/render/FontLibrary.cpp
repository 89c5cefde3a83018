/*
 * Settles on one font file per FontFace at construction, then hands out opened fonts by face and
 * pixel size. The constructor starts SDL_ttf and fills the file table, from bundled paths under
 * Emscripten and otherwise by asking fontconfig for preferred families, then for a language. Get
 * reads that table, opens a font on the first request for a face and size, and keeps it in a map.
 * Returned pointers are therefore good only while the library lives, and the destructor empties
 * the map before it shuts SDL_ttf down.
 */
#include "engine/render/FontLibrary.h"

#include "engine/core/Log.h"

#ifdef __EMSCRIPTEN__
#include <filesystem>
#else
#include <fontconfig/fontconfig.h>
#endif

#include <cctype>

namespace pv
{

namespace
{

#ifdef __EMSCRIPTEN__
/// The web page has no fontconfig: it bundles one file per face under /fonts (web/subset-fonts.py).
FontFile BundledFile(FontFace face)
{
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
    // The error_code overload returns false on a failed lookup instead of throwing, so a missing
    // file ends as an empty path, which IsAvailable reports as false.
    std::error_code ec;
    return std::filesystem::is_regular_file(file.path, ec) ? file : FontFile{};
}
#else
// What to ask fontconfig for: named families first, the language only when none of them matches.
struct FaceRequest
{
    std::array<const char*, 3> families; ///< preferred family names, best first (unused slots null)
    const char* lang;                    ///< language fontconfig falls back to
};

// Faces with two names leave the third slot null, which Resolve skips.
FaceRequest RequestFor(FontFace face)
{
    switch (face)
    {
    case FontFace::Korean:
        return {{"NanumGothic", "NanumBarunGothic", "Noto Sans CJK KR"}, "ko"};
    case FontFace::Japanese:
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

// Ignores letter case but not spacing: "nanumgothic" equals "NanumGothic", while "Nanum Gothic"
// fails on length. The unsigned char casts are needed because std::tolower is undefined for
// negative values other than EOF, which bytes of non-ASCII names can be.
bool SameFamily(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i)
    {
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
    // Both substitutions have to run before FcFontMatch: the first applies the configuration's
    // rules, the second fills in properties the pattern leaves unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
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
        // The strings belong to `match`, so they are copied into `out` before FcPatternDestroy
        // frees them.
        out.path = reinterpret_cast<const char*>(file);
        // A font lists several family names (localised ones too); keep the one asked for when present.
        out.family.clear();
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i)
        {
            // Name 0 is taken as a default, so a font that lacks `wanted` still reports a family,
            // which Resolve can then compare and reject.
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
        // Fontconfig answers with its nearest font even when the family is not installed, so a
        // match counts only if the name agrees. If a request for "Garuda" comes back as another
        // family, it is dropped here and "Loma" is tried next.
        if (ok && SameFamily(file.family, family))
        {
            return file;
        }
    }
    // None of the preferred families is installed: take whatever covers the language.
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(request.lang));
    FontFile file;
    if (Match(config, pattern, nullptr, file))
    {
        Log::Warning("font: no preferred " + std::string(FontFaceName(face)) + " face, using " + file.path);
    }
    FcPatternDestroy(pattern);
    return file;
}
#endif

} // namespace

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

FontLibrary::FontLibrary()
{
    if (TTF_Init() != 0) // reference counted: balanced by TTF_Quit in the destructor
    {
        Log::Error(std::string("font: TTF_Init failed: ") + TTF_GetError());
    }
    else
    {
        // TTF_Quit may only balance a TTF_Init that succeeded, and Get returns null while this is
        // false.
        m_ttfStarted = true;
    }
#ifdef __EMSCRIPTEN__
    const auto locate = [](FontFace face) { return BundledFont(face); };
#else
    // One configuration serves every face and is destroyed after the loop; the FontFile entries
    // hold their own strings and do not depend on it.
    FcConfig* config = FcInitLoadConfigAndFonts();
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
#ifndef __EMSCRIPTEN__
    if (config != nullptr)
    {
        FcConfigDestroy(config);
    }
#endif
}

FontLibrary::~FontLibrary()
{
    // Members are destroyed after this body, so without the explicit clear the fonts would be
    // closed after TTF_Quit.
    m_open.clear();
    if (m_ttfStarted)
    {
        TTF_Quit();
    }
}

TTF_Font* FontLibrary::Get(FontFace face, int sizePx)
{
    if (sizePx < 1 || sizePx > 1000 || !IsAvailable(face) || !m_ttfStarted)
    {
        return nullptr;
    }
    // The size limit of 1000 fits in the low 16 bits, so no two pairs share a key: Korean (1) at
    // 24 px gives 65536 + 24 = 65560.
    const int key = static_cast<int>(face) << 16 | sizePx;
    const auto it = m_open.find(key);
    if (it != m_open.end())
    {
        return it->second.get();
    }
    const FontFile& file = FileOf(face);
    FontPtr font(TTF_OpenFontIndex(file.path.c_str(), sizePx, file.index));
    if (!font)
    {
        Log::Error("font: cannot open " + file.path + ": " + TTF_GetError());
    }
    // Taken before the move below, which leaves `font` empty.
    TTF_Font* raw = font.get();
    m_open.emplace(key, std::move(font)); // a failed open is remembered as null and not retried
    return raw;
}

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
