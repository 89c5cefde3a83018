#pragma once
// Picks the writing system of a text so that HarfBuzz gets the right script and direction.

#include <cstdint>
#include <string_view>

namespace pv
{

/// Writing systems the text shaper tells apart.
enum class TextScript : std::uint8_t
{
    Common, ///< digits, punctuation and symbols only
    Latin,
    Cyrillic,
    Greek,
    Arabic,
    Hebrew,
    Thai,
    Hangul,
    Han,
    Kana,
};

/// Decodes one UTF-8 code point at `pos` and advances `pos`; malformed bytes give U+FFFD and advance by one.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);

/// Script of one code point (Common for digits, spaces, punctuation and anything unknown).
TextScript ScriptOf(char32_t codePoint);

/// Script of the first code point of `text` that belongs to a script; Common when there is none.
TextScript DetectScript(std::string_view text);

/// ISO 15924 tag HarfBuzz takes for a script ("Latn", "Arab", ...); "Zyyy" for Common.
const char* ScriptTag(TextScript script);

/// True for characters that belong to the character before them and are drawn with it: combining marks
/// (Thai vowel and tone marks, Arabic vowel signs, accents), joiners and variation selectors.
bool IsMark(char32_t codePoint);

/// True for scripts written right to left.
bool IsRightToLeft(TextScript script);

} // namespace pv
