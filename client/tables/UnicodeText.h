#pragma once
// UTF-8 is the text type of the code base. These helpers convert to UTF-16 where a table counts or reverses
// UTF-16 units, and give the case folding that the forbidden-name table and the account server's name key
// share (ICU's, independent of the process locale).

#include <cstddef>
#include <string>
#include <string_view>

namespace UnicodeText
{
/// Decodes the code point at pos and advances pos past it; an invalid or truncated sequence yields U+FFFD and
/// advances by one byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);
/// Appends the UTF-8 form of a code point (surrogates and values above U+10FFFF become U+FFFD).
void AppendUtf8(std::string& out, char32_t codePoint);

/// UTF-8 to UTF-16; invalid bytes become U+FFFD.
std::u16string ToUtf16(std::string_view utf8);
/// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view utf16);
/// Whether text holds no unpaired surrogate.
bool IsWellFormed(std::u16string_view utf16);

/// Case folding of one code point with ICU, one to one and without context: its simple lower-case mapping,
/// then its simple case folding, for every script Unicode knows. So capital and small letters fold alike,
/// final sigma folds to sigma, the Kelvin sign to k, and the Turkish capital I with dot to i (which simple
/// folding alone leaves as it is). Code points keep their number, so the UTF-16 pieces of a folded name
/// still line up with the name's characters. Fullwidth letters fold to fullwidth ones.
char32_t FoldCaseCodePoint(char32_t c);
/// The text with every code point folded by FoldCaseCodePoint (invalid bytes become U+FFFD).
std::string FoldCase(std::string_view utf8);
/// The text with ASCII a-z upper-cased (other bytes unchanged).
std::string ToUpperAscii(std::string_view text);

/// Unicode White_Space (tab to carriage return, space, U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029,
/// U+202F, U+205F, U+3000).
bool IsWhiteSpace(char32_t c);
/// The text without white space at both ends.
std::string_view Trim(std::string_view utf8);
} // namespace UnicodeText
