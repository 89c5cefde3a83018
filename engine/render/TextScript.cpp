/*
 * Turns UTF-8 text into code points and sorts them into writing systems by fixed ranges.
 * DetectScript drives the first two steps: it walks the bytes with DecodeUtf8, hands each code
 * point to ScriptOf and stops at the first result other than Common. The value it returns can then
 * go to ScriptTag and IsRightToLeft. No state is kept between calls; the caller's position is the
 * only thing that moves.
 */
#include "engine/render/TextScript.h"

#include <unicode/uchar.h>

namespace pv
{

char32_t DecodeUtf8(std::string_view text, std::size_t& pos)
{
    constexpr char32_t kReplacement = 0xFFFD;
    // The byte at pos is read unchecked, so callers must pass a pos below text.size().
    const auto lead = static_cast<unsigned char>(text[pos]);
    int length = 0;
    char32_t cp = 0;
    if (lead < 0x80)
    {
        ++pos;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0)
    {
        length = 2;
        cp = lead & 0x1F;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 3;
        cp = lead & 0x0F;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 4;
        cp = lead & 0x07;
    }
    else
    {
        ++pos;
        return kReplacement;
    }
    if (pos + length > text.size())
    {
        ++pos;
        return kReplacement;
    }
    for (int i = 1; i < length; ++i)
    {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80)
        {
            // Only the lead byte is skipped, so the byte that broke the sequence is decoded
            // afresh: for E4 41 42 this call gives U+FFFD and the next gives 'A'.
            ++pos;
            return kReplacement;
        }
        // Each continuation byte adds six bits: C3 A9 starts with 3, and 3 << 6 | 0x29 gives
        // U+00E9.
        cp = (cp << 6) | (next & 0x3F);
    }
    pos += length;
    return cp;
}

TextScript ScriptOf(char32_t c)
{
    // The multiplication and division signs sit among the accented letters but are symbols, so
    // they fall through to Common.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
        (c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7))
    {
        return TextScript::Latin;
    }
    if (c >= 0x1E00 && c <= 0x1EFF)
    {
        return TextScript::Latin;
    }
    if (c >= 0x0370 && c <= 0x03FF)
    {
        return TextScript::Greek;
    }
    if (c >= 0x0400 && c <= 0x052F)
    {
        return TextScript::Cyrillic;
    }
    if (c >= 0x0590 && c <= 0x05FF)
    {
        return TextScript::Hebrew;
    }
    if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0xFB50 && c <= 0xFDFF) ||
        (c >= 0xFE70 && c <= 0xFEFF))
    {
        return TextScript::Arabic;
    }
    if (c >= 0x0E00 && c <= 0x0E7F)
    {
        return TextScript::Thai;
    }
    if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF))
    {
        return TextScript::Hangul;
    }
    if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F))
    {
        return TextScript::Kana;
    }
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
        (c >= 0x20000 && c <= 0x2FA1F))
    {
        return TextScript::Han;
    }
    return TextScript::Common;
}

TextScript DetectScript(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size())
    {
        // DecodeUtf8 moves pos by at least one byte, which ends the loop even on malformed input;
        // its U+FFFD counts as Common and is passed over.
        const TextScript script = ScriptOf(DecodeUtf8(text, pos));
        if (script != TextScript::Common)
        {
            return script;
        }
    }
    return TextScript::Common;
}

const char* ScriptTag(TextScript script)
{
    switch (script)
    {
    case TextScript::Latin:
        return "Latn";
    case TextScript::Cyrillic:
        return "Cyrl";
    case TextScript::Greek:
        return "Grek";
    case TextScript::Arabic:
        return "Arab";
    case TextScript::Hebrew:
        return "Hebr";
    case TextScript::Thai:
        return "Thai";
    case TextScript::Hangul:
        return "Hang";
    case TextScript::Han:
        return "Hani";
    case TextScript::Kana:
        return "Kana";
    case TextScript::Common:
        break;
    }
    return "Zyyy";
}

bool IsMark(char32_t c)
{
    if (c < 0x300)
    {
        return false;
    }
    // Joiners are format characters in Unicode, so the category test below would miss them.
    if (c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF))
    {
        return true;
    }
    const std::int8_t type = u_charType(static_cast<UChar32>(c));
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

bool IsRightToLeft(TextScript script)
{
    return script == TextScript::Arabic || script == TextScript::Hebrew;
}

} // namespace pv
