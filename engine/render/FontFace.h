#pragma once

#include <cstdint>
#include <string_view>

namespace pv
{

/// The font faces the engine ships with, one per group of scripts.
enum class FontFace : std::uint8_t
{
    Latin,    ///< Latin, Cyrillic, Greek, Arabic and the rest (DejaVu Sans)
    Korean,   ///< Hangul (Nanum Gothic)
    Japanese, ///< Kana and Kanji (WenQuanYi Micro Hei)
    Chinese,  ///< Han (WenQuanYi Micro Hei)
    Thai,     ///< Thai (Garuda, else Loma)
    Count
};

/// Number of faces in FontFace.
inline constexpr int kFontFaceCount = static_cast<int>(FontFace::Count);

/// Short lower-case name of a face ("latin", "korean", ...), for logs.
std::string_view FontFaceName(FontFace face);

} // namespace pv
